// The player: its life with the external movie player (start with an
// argument vector, the commands, stop), the pointer, drawing and the
// stored record.
//
// Record (tag 23, big-endian; string(2): 2-byte length counting the NUL):
//   control record, fileName string(2), startTime 4, endTime 4,
//   playRate 4 (rate / 10 x 2147483647), callbacks string(2),
//   custom property sets (tag-24 records).
// A temporary player writes nothing.
#include "CXPlayer.h"

#include "CXPlayer_window.h"

#include "CXAudioClip.h"
#include "CXCard.h"
#include "CXDC.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXPropertyCodes.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

CXPlayer *activePlayers = nullptr;

namespace {

constexpr uint8_t PLAYER_TAG = 23;
constexpr uint16_t SLOT_BACK_COLOR = 1;
constexpr uint16_t NEW_PLAYER_SIZE = 128;
// The timer names (compared by identity): a temporary player's stop, and
// the look at whether the external program still runs.
const char *const PLAY_STOPPED = "playStopped";
const char *const PROCESS_CHECK = "internal";
constexpr uint32_t PROCESS_CHECK_MS = 250;
// Property names are never given twice in a run, so that a process ending
// late is never taken for a later player's.
uint32_t propertySerial = 0;

// Whether the program can be run: a path naming an executable file, or a
// name found on PATH.
bool programFound(const std::string &program) {
    if (program.empty()) return false;
    auto runnable = [](const std::string &path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) return runnable(program);
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty()) dir = ".";
        if (runnable(dir + "/" + program)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// The template audio clip's setting, read through its properties.
std::string audioSetting(PropertyCode code, const char *fallback) {
    if (!templateAudioClip) return fallback;
    CXEvalContext value;
    if (static_cast<CXObject *>(templateAudioClip)->getProperty(0, code, value, CXTextSpan(), false) != 1)
        return fallback;
    value.ensureText();
    return value.text.length ? std::string(value.text.view()) : fallback;
}

bool playerAlive(const void *player) { return static_cast<const CXPlayer *>(player)->processAlive(); }

std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

int32_t playRateToStored(double rate) {
    if (!(rate == rate)) return 0;
    const double stored = std::trunc(rate / 10.0 * 2147483647.0);
    return int32_t(std::clamp(stored, -2147483648.0, 2147483647.0));
}

double playRateFromStored(int32_t stored) { return stored * 10.0 / 2147483647.0; }

CXPlayer::CXPlayer() {
    rect.width = NEW_PLAYER_SIZE;
    rect.height = NEW_PLAYER_SIZE;
}

CXPlayer::CXPlayer(const CXPlayer &other)
    : CXControl(other), fileName(other.fileName), playRate(other.playRate), callbacks(other.callbacks),
      storedRate(other.storedRate) {}

CXPlayer::~CXPlayer() {
    if (isRunning()) {
        // Going away: nothing is told and nothing deletes this again.
        temporary = false;
        allowMessages(false);
        stop();
    }
    if (screen) screen->cancelMessages(this);
}

CXControl *CXPlayer::clone(bool attachIt, uint16_t placement) {
    CXPlayer *copy = new CXPlayer(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}

void CXPlayer::setTemporaryClip(const std::string &clipName, const std::string &path, bool deleteWhenStopped) {
    name = clipName;
    fileName = path;
    deleteFile = deleteWhenStopped;
    temporary = true;
}

// The scale goes on the command line: a finite positive one, at most what
// any display could show.
void CXPlayer::setScale(double value) {
    if (value == value && value > 0.0) scale = std::min(value, 1000.0);
}

// --- The external player

std::vector<std::string> CXPlayer::buildArguments(CXTextSpan extra, CXWindow window) const {
    std::vector<std::string> args;
    args.emplace_back(videoClipPlayer && *videoClipPlayer ? videoClipPlayer : "xanim");
    args.push_back("+W" + std::to_string(window));
    args.push_back("+Wn" + propertyName);
    int32_t x = rect.x, y = rect.y;
    if (temporary) {
        x += rect.width / 2;
        y += rect.height / 2;
    }
    args.push_back("+Wx" + std::to_string(x));
    args.push_back("+Wy" + std::to_string(y));
    args.emplace_back("-Zr");
    if (temporary) {
        args.push_back("+Ss" + formatNumber(scale));
        args.emplace_back("+Wc");
    } else {
        args.push_back("+Sx" + std::to_string(rect.width));
        args.push_back("+Sy" + std::to_string(rect.height));
    }
    if (flags & PF_JUMP) args.push_back("+j" + std::to_string(jumpValue));
    if (flags & PF_DONT_REFRESH) args.emplace_back("+Wd");
    if (!(flags & PF_LOOPING)) args.emplace_back("+Ze");
    if (screenVcSharedMemory) args.emplace_back("+B");
    if (isPaused()) args.emplace_back("+Wp");
    int32_t loudness = std::atoi(audioSetting(P_PLAYLOUDNESS, "100").c_str());
    args.push_back("+Av" + std::to_string(std::clamp(loudness, 0, 100)));
    const bool external = textIsWord(CXTextSpan(audioSetting(P_PLAYDESTINATION, "internal").c_str()), "external");
    static const char *const destinations[2][3] = {{"+Ap0", "-Ap1", "-Ap2"}, {"-Ap0", "+Ap1", "+Ap2"}};
    for (const char *word : destinations[external ? 1 : 0]) args.emplace_back(word);
    // The file is one argument whatever it holds; the extra options are
    // options, split as a command line is.
    args.push_back(fileName);
    std::vector<std::string> words;
    if (extra.length && osSplitCommandLine(extra, words))
        for (std::string &w : words)
            if (!w.empty()) args.push_back(std::move(w));
    return args;
}

bool CXPlayer::prepare(CXTextSpan extra) {
    if (isRunning() || fileName.empty()) return true;
    // Headless, in secure mode or without the program nothing starts: the
    // player stays idle rather than waiting later for a window that never
    // comes.
    const CXWindow window = getStackWindow();
    if (window == 0 || secureMode || !playerwindow::available()) return true;
    propertyName = "XANIM_" + std::to_string(++propertySerial);
    propertyAtom = playerwindow::atomOf(propertyName);
    if (!(flags & OF_VISIBLE)) setState(true, PS_PAUSED);
    arguments = buildArguments(extra, window);
    if (!programFound(arguments[0]) || !openProcessReserve()) {
        setState(false, PS_PAUSED);
        return true;
    }
    commandLine.clear();
    for (const std::string &a : arguments) commandLine += (commandLine.empty() ? "" : " ") + a;
    std::vector<char *> argv;
    for (std::string &a : arguments) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // The movie player draws on the engine's display, whatever DISPLAY the
    // engine was started with.
    if (const char *display = screen ? screen->getDisplayName() : nullptr)
        if (*display) setenv("DISPLAY", display, 1);
    const int32_t child = osSpawnChild(argv.data(), -1, -1, true);
    char *entryName = child > 0 ? strdup(commandLine.c_str()) : nullptr;
    if (!entryName) {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        setState(false, PS_PAUSED);
        return true;
    }
    moviePlayerEndedHook = moviePlayerEnded;
    openProcessAdd(entryName, OM_MOVIE_PLAYER, child, nullptr, nullptr, false);
    pid = child;
    playerWindow = window;
    setState(true, PS_RUNNING);
    nextActive = activePlayers;
    activePlayers = this;
    if (screen) screen->addTimer(this, PROCESS_CHECK, PROCESS_CHECK_MS);
    return true;
}

bool CXPlayer::play(CXTextSpan extra) {
    prepare(extra);
    setPaused(false);
    return true;
}

void CXPlayer::sendCommand(const std::string &command) {
    if (isRunning()) playerwindow::write(playerWindow, propertyAtom, command);
}

bool CXPlayer::setPaused(bool paused) {
    if (!isRunning()) return false;
    if (paused != isPaused()) {
        sendCommand(" ");
        setState(paused, PS_PAUSED);
    }
    return true;
}

void CXPlayer::stepForward() { sendCommand("."); }
void CXPlayer::stepBackward() { sendCommand(","); }

void CXPlayer::setVolume(int32_t volume) {
    sendCommand("v" + std::to_string(std::clamp(volume, 0, 100)) + "\n");
}

bool CXPlayer::processAlive() const {
    if (pid <= 0) return false;
    osProcessesReap();
    for (uint16_t i = 0; i < openProcessCount; ++i) {
        const CXOpenEntry &entry = openProcesses[i];
        if (entry.mode == OM_MOVIE_PLAYER && entry.pid == pid && entry.name && commandLine == entry.name) return true;
    }
    return false;
}

bool CXPlayer::waitForPlayerWindow(double seconds) {
    return playerwindow::waitFor(playerWindow, propertyAtom, seconds, playerAlive, this);
}

void CXPlayer::unlinkActive() {
    for (CXPlayer **link = &activePlayers; *link; link = &(*link)->nextActive) {
        if (*link == this) {
            *link = nextActive;
            break;
        }
    }
    nextActive = nullptr;
}

void CXPlayer::stop() {
    formattedWidth = formattedHeight = 0;
    if (!isRunning()) return;
    setState(false, PS_RUNNING | PS_PAUSED);
    // Out of the list first: whatever runs from here on sees it stopped.
    unlinkActive();
    if (screen) screen->cancelMessages(this, PROCESS_CHECK);
    if (processAlive()) {
        if (waitForPlayerWindow(PLAYER_WINDOW_WAIT)) {
            playerwindow::write(playerWindow, propertyAtom, "q");
            // The player reads the property after it hears of the change:
            // give it a moment to do so and end before the window it reads
            // from may go (a quit right after the stop destroys it).
            const auto deadline = std::chrono::steady_clock::now() + PLAYER_QUIT_WAIT;
            while (processAlive() && std::chrono::steady_clock::now() < deadline) usleep(20000);
        } else {
            osKill(pid, SIGTERM);  // it would never hear the "q"
        }
    }
    pid = 0;
    if (deleteFile && !fileName.empty()) {
        // A temporary file is the engine's own: it goes even where scripts
        // may not delete files.
        ::unlink(fileName.c_str());
        fileName.clear();
        deleteFile = false;
    }
    if (!(flags & PF_DONT_REFRESH) && openStacks) openStacks->redrawAll(true);
    if (getStateBit(OS_NO_MESSAGES)) return;
    // The messages go through the queue: a stop may come from inside the
    // process table's walk or from a handler of this player.
    if (!screen) {
        if (!temporary) sendMessageWithText("playStopped", CXTextSpan(name.c_str()));
        return;
    }
    if (temporary) screen->addTimer(this, PLAY_STOPPED, 0);
    else screen->delayMessage(this, "playStopped", name, std::nullopt);
}

void CXPlayer::checkProcess() {
    openProcessesUpdate();
    if (isRunning() && !processAlive()) stop();
    if (isRunning() && screen) screen->addTimer(this, PROCESS_CHECK, PROCESS_CHECK_MS);
}

ExecStatus CXPlayer::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.text == PROCESS_CHECK || textIsWord(message, "internal")) {
        checkProcess();
        return ES_NORMAL;
    }
    if (temporary && textIsWord(message, "playstopped")) {
        stop();
        const std::string clipName = name;
        CXCard *card = getCard(0);
        // Out of every list before the message: its handler may do anything.
        delete this;
        if (card) card->sendMessageWithText("playStopped", CXTextSpan(clipName.c_str()));
        return ES_NORMAL;
    }
    return CXControl::onTimer(message, parameters);
}

void CXPlayer::close() {
    if (openCount == 1) stop();
    CXControl::close();
}

// Whether the process of that pid still runs as an open process.
bool processRunning(int32_t pid) {
    osProcessesReap();
    for (uint16_t i = 0; i < openProcessCount; ++i)
        if (openProcesses[i].pid == pid) return true;
    return false;
}

void stopAllPlayers() {
    // Each player that was asked to quit gets a moment to do so before the
    // engine ends the children that are left.
    constexpr double QUIT_WAIT = 2.0;
    while (CXPlayer *player = activePlayers) {
        const int32_t pid = player->getPid();
        player->allowMessages(false);
        player->stop();
        const double deadline = osTimeNow() + QUIT_WAIT;
        while (pid > 0 && processRunning(pid) && osTimeNow() < deadline) osSleep(0.01);
        if (player->isTemporary()) delete player;
        else player->allowMessages(true);
    }
    playerwindow::close();
}

void stopPlayersOf(CXStack *stack) {
    for (CXPlayer *p = activePlayers; p;) {
        CXPlayer *next = p->getNextActive();
        if (p->isTemporary() && p->getStack() == stack) {
            p->allowMessages(false);
            p->stop();
            delete p;
        }
        p = next;
    }
}

void setPlayersVolume(int32_t volume) {
    for (CXPlayer *p = activePlayers; p; p = p->getNextActive()) p->setVolume(volume);
}

void moviePlayerEnded(const char *processName) {
    if (!processName) return;
    for (CXPlayer *p = activePlayers; p; p = p->getNextActive()) {
        if (p->getCommandLine() == processName) {
            p->stop();
            return;
        }
    }
}

// --- The pointer

bool CXPlayer::onMouseDown(uint16_t button) {
    if ((state & CS_PRESSED) || (flags & OF_DISABLED)) return false;
    if (state & CS_POPUP_MENU) return CXObject::onMouseDown(button);
    state |= CS_PRESSED;
    if (flags & OF_TRAVERSAL) takeKeyFocus();
    if (button == 2 || button == 3) {
        sendMessageWithNumber("mouseDown", button);
        return true;
    }
    if (button != 1) return true;
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE: sendMessageWithText("mouseDown", "1"); return true;
    case T_HELP: return true;
    case T_POINTER:
    case T_PLAYER:
        beginSelect();
        setPaused(true);
        return true;
    default: return true;
    }
}

bool CXPlayer::onMouseUp(uint16_t button) {
    if (state & CS_POPUP_MENU) return CXObject::onMouseUp(button);
    if (!(state & CS_PRESSED)) return false;
    state &= ~(CS_PRESSED | CS_GRABBED);
    const bool inside = rectContainsPoint(rect, lastMouseX, lastMouseY);
    const char *const upOrRelease = inside ? "mouseUp" : "mouseRelease";
    if (button == 2 || button == 3) {
        sendMessageWithNumber(upOrRelease, button);
        return true;
    }
    if (button != 1) return true;
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE: sendMessageWithText(upOrRelease, "1"); return true;
    case T_HELP: sendHelp(); return true;
    case T_POINTER:
    case T_PLAYER: endSelect(); return true;
    default: return true;
    }
}

bool CXPlayer::onMouseMove(int16_t x, int16_t y) {
    if (!(flags & OF_VISIBLE) && !showInvisibles) return false;
    if ((flags & OF_DISABLED) && stackEffectiveTool(getStack()) == T_BROWSE) return false;
    return CXControl::onMouseMove(x, y);
}

// --- Drawing

void CXPlayer::draw(CXDC &dc, const CXRect &) {
    // The area the movie window covers while it plays.
    dc.setForeground(dc.getWhite());
    dc.fillRect(rect);
    setDrawingColor(dc, SLOT_BACK_COLOR, false, false);
    dc.fillRect(rect);
    if (lookAndFeel == LF_MOTIF && (state & CS_KEY_FOCUS)) drawFocusBorder(dc, rect, focusBorderWidth);
    if (flags & OF_SHOW_BORDER) {
        if (lookAndFeel == LF_MACINTOSH && !(flags & PF_ALWAYS_BUFFER)) drawBorder(dc, rect, 1);
        else if (flags & OF_3D) draw3dBorder(dc, rect, 2, borderWidth);
        else drawBorder(dc, rect, borderWidth);
    }
}

// --- The stored record

int CXPlayer::save(CXStream *stream) {
    // A temporary player is no part of the stack.
    if (temporary) return 0;
    if (fileName.size() >= STREAM_STRING_MAX_2 || callbacks.size() >= STREAM_STRING_MAX_2) return 2;
    if (streamWriteUint8(PLAYER_TAG, stream) != IO_NORMAL) return 2;
    if (CXControl::save(stream) != 0) return 2;
    if (streamWriteString(fileName.empty() ? nullptr : fileName.c_str(), stream, 2) != IO_NORMAL) return 2;
    if (streamWriteUint32(startTime, stream) != IO_NORMAL) return 2;
    if (streamWriteUint32(endTime, stream) != IO_NORMAL) return 2;
    if (streamWriteInt32(storedRate.storeFor(playRate, playRateFromStored, playRateToStored), stream) != IO_NORMAL) return 2;
    if (streamWriteString(callbacks.empty() ? nullptr : callbacks.c_str(), stream, 2) != IO_NORMAL) return 2;
    return saveCustomPropertySets(stream) == 0 ? 0 : 2;
}

int CXPlayer::load(CXStream *stream, const char *version) {
    if (int s = loadObjectRecord(stream, version)) return s;
    char *text = nullptr;
    if (StreamStatus s = streamReadString(text, stream, 2)) return s;
    fileName = text ? text : "";
    std::free(text);
    if (StreamStatus s = streamReadUint32(startTime, stream)) return s;
    if (StreamStatus s = streamReadUint32(endTime, stream)) return s;
    int32_t rate = 0;
    if (StreamStatus s = streamReadInt32(rate, stream)) return s;
    playRate = playRateFromStored(rate);
    storedRate.read(rate);
    text = nullptr;
    if (StreamStatus s = streamReadString(text, stream, 2)) return s;
    callbacks = text ? text : "";
    std::free(text);
    return loadCustomPropertySets(stream);
}
