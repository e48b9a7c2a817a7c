// The player: its defaults, properties and record; and on a private X
// server, the external movie player it starts (the stand-in under
// player-standin, which logs its arguments and every value the engine
// writes into its property): the argument vector, the commands, the stop
// with its wait, players whose program is missing or ended, temporary
// players of video clips and the stop of every player at shutdown.
#include "CXPlayer.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXPropertyTable.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTestFiles.h"
#include "CXUIDC.h"
#include "CXVideoClip.h"
#include "CXXvfb.h"
#include "MediaTestSupport.h"

#include <gtest/gtest.h>

// After gtest, whose None the X headers would shadow.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes the bytes by value, so the byte appended behind the record goes onto a copy and the
// caller's record stays as it was. The tag is read here because player.load expects the stream
// just behind it. A result of 99 is this helper's own and means the tag was not 23; other nonzero
// results come from the stream or from the load.
int load(CXPlayer &player, Bytes bytes) {
    bytes.push_back(4);
    // The span points into bytes, which stays alive and unchanged until after the stream is
    // closed.
    CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()), uint32_t(bytes.size())));
    uint8_t tag = 0;
    int status = streamReadUint8(tag, s);
    if (status == 0) status = tag == 23 ? player.load(s, "2.3") : 99;
    osStreamClose(s);
    return status;
}

// Puts the fixture's own error log in place of the global one for the length of a test, so a test
// can read which error numbers a property setter reported.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old pointer has to be kept before it is replaced, as TearDown puts it back before
        // errors is destroyed.
        savedLog = execErrors;
        execErrors = &errors;
    }
    void TearDown() override { execErrors = savedLog; }
    CXErrorLog errors;
    CXErrorLog *savedLog = nullptr;
};

}  // namespace

// Goes by the property table itself: a row's default text is compared with what a fresh player
// answers for its code, so a new row is checked without a change here.
TEST_F(PlayerTest, ANewPlayerAnswersItsDefaults) {
    CXPlayer player;
    for (const CXPropertyRow<CXPlayer> &row : playerPropertyTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(get(player, row.code), row.defaultText);
    }
    EXPECT_EQ(player.getRect().width, 128);
    EXPECT_EQ(player.getRect().height, 128);
    EXPECT_FALSE(player.isRunning());
    EXPECT_STREQ(CXPlayer::getQTVersion(), "2.0");
}

// Start and end are set in turn and both are read after each step. An end of 5 below a start of 10
// pulls the start down to 5; a start of 30 beyond an end of 20 pushes the end to 30. An empty end
// clears both, and an end of 7 set after that makes the start 0.
TEST_F(PlayerTest, SelectionTimesKeepTheirOrder) {
    struct Step {
        PropertyCode code;
        const char *value;
        const char *start, *end;
    } steps[] = {
        {P_STARTTIME, "10", "10", "0"},
        {P_ENDTIME, "5", "5", "5"},
        {P_ENDTIME, "20", "5", "20"},
        {P_STARTTIME, "30", "30", "30"},
        {P_ENDTIME, "", "", ""},
        {P_ENDTIME, "7", "0", "7"},
    };
    // One player goes through all the steps, so a row's expected answer depends on the rows before
    // it.
    CXPlayer player;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.value);
        ASSERT_EQ(set(player, s.code, s.value), 1);
        EXPECT_EQ(get(player, P_STARTTIME), s.start);
        EXPECT_EQ(get(player, P_ENDTIME), s.end);
    }
}

// A value that is refused answers 0, puts its error number into the log and leaves the property
// readable. Accepting a value does not mean it reads back: with no movie running, currentTime
// takes 12 but stays 0, and paused takes false but stays true. An infinite play rate is refused
// like a word.
TEST_F(PlayerTest, PropertiesAndTheirErrors) {
    struct Case {
        PropertyCode code;
        const char *value;
        int result;
        PropertyCode read;
        const char *answer;
        const char *error;
    } cases[] = {
        {P_LOOPING, "true", 1, P_LOOPING, "true", ""},
        {P_LOOPING, "often", 0, P_LOOPING, "false", "318"},
        {P_PLAYRATE, "2.5", 1, P_PLAYRATE, "2.5", ""},
        {P_PLAYRATE, "fast", 0, P_PLAYRATE, "1", "320"},
        {P_PLAYRATE, "inf", 0, P_PLAYRATE, "1", "320"},
        {P_CURRENTTIME, "12", 1, P_CURRENTTIME, "0", ""},
        {P_CURRENTTIME, "later", 0, P_CURRENTTIME, "0", "320"},
        {P_STARTTIME, "-1", 0, P_STARTTIME, "", "320"},
        {P_PAUSED, "false", 1, P_PAUSED, "true", ""},
        {P_CALLBACKS, "10,frame", 1, P_CALLBACKS, "10,frame", ""},
        {P_SHOWBADGE, "true", 1, P_SHOWBADGE, "true", ""},
        {P_FILENAME, "/tmp/Movie.mov", 1, P_FILENAME, "/tmp/Movie.mov", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh player for each row, so the answer after a refused value is the default and not
        // something an earlier row left.
        CXPlayer player;
        // Without this an error number from an earlier row could be found again and pass for this
        // row's.
        errors.clear();
        EXPECT_EQ(set(player, c.code, c.value), c.result);
        EXPECT_EQ(get(player, c.read), c.answer);
        EXPECT_NE(std::string(errors.getText().view()).find(c.error), std::string::npos);
    }
    // The badge stays as it is while the movie is buffered.
    CXPlayer buffered;
    // The buffering has to be on before the badge is set. The set still answers 1, so a script
    // gets no error although the badge stays off.
    ASSERT_EQ(set(buffered, P_ALWAYSBUFFER, "true"), 1);
    ASSERT_EQ(set(buffered, P_SHOWBADGE, "true"), 1);
    EXPECT_EQ(get(buffered, P_SHOWBADGE), "false");
    // A new file name ends the selection; names differing by case differ.
    CXPlayer named;
    ASSERT_EQ(set(named, P_FILENAME, "/tmp/a.mov"), 1);
    ASSERT_EQ(set(named, P_STARTTIME, "3"), 1);
    ASSERT_EQ(set(named, P_FILENAME, "/tmp/a.mov"), 1);
    EXPECT_EQ(get(named, P_STARTTIME), "3") << "the same name changes nothing";
    ASSERT_EQ(set(named, P_FILENAME, "/tmp/A.mov"), 1);
    EXPECT_EQ(get(named, P_FILENAME), "/tmp/A.mov");
    EXPECT_EQ(get(named, P_STARTTIME), "");
}

// Saves a player, loads the record into a second one and saves that: the two records must be equal
// byte for byte. The stored rates fit the rate times 2147483647 / 10 with the fraction cut off: 1
// gives 214748364 and -2 gives -429496729. A rate too large for the 32-bit field, such as 1e30, is
// held at 2147483647.
TEST_F(PlayerTest, RecordsRoundTripByteForByte) {
    struct Case {
        const char *what;
        const char *file, *rate, *start, *end, *callbacks;
        int32_t storedRate;
    } cases[] = {
        {"defaults", "", "1", "", "", "", 214748364},
        {"a selection and callbacks", "/m/a b.mov", "-2", "5", "9", "5,hit", -429496729},
        {"a rate beyond the field", "x", "1e30", "", "", "", 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXPlayer player;
        player.setId(40);
        ASSERT_EQ(set(player, P_FILENAME, c.file), 1);
        ASSERT_EQ(set(player, P_PLAYRATE, c.rate), 1);
        ASSERT_EQ(set(player, P_ENDTIME, c.end), 1);
        ASSERT_EQ(set(player, P_STARTTIME, c.start), 1);
        ASSERT_EQ(set(player, P_CALLBACKS, c.callbacks), 1);
        // Checks the conversion by itself, so a wrong rate can be told from a wrong record.
        EXPECT_EQ(playRateToStored(std::atof(c.rate)), c.storedRate);
        const Bytes first = saved(player);
        CXPlayer copy;
        ASSERT_EQ(load(copy, first), 0);
        EXPECT_EQ(saved(copy), first);
        EXPECT_EQ(get(copy, P_FILENAME), c.file);
        EXPECT_EQ(get(copy, P_STARTTIME), c.start);
        EXPECT_EQ(get(copy, P_CALLBACKS), c.callbacks);
        // The copy is compared with the rate of the stored number, not with the rate that was set:
        // 1e30 was limited on the way into the record and cannot come back.
        EXPECT_NEAR(std::atof(get(copy, P_PLAYRATE).c_str()), playRateFromStored(c.storedRate), 1e-6);
        // Every cut is refused.
        for (size_t length = 1; length + 1 < first.size(); ++length) {
            // The load helper is not used here, since the byte it appends would make the cut one
            // longer. Lengths begin at 1 so that the tag can still be read and it is the player's
            // own load that has to refuse the rest.
            Bytes cut(first.begin(), first.begin() + long(length));
            CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(cut.data()), uint32_t(cut.size())));
            uint8_t tag = 0;
            ASSERT_EQ(streamReadUint8(tag, s), 0);
            CXPlayer partial;
            EXPECT_NE(partial.load(s, "2.3"), 0) << length;
            osStreamClose(s);
        }
    }
    // The fraction lost in storing leaves the rate some billionths below 1, so it is compared with
    // a tolerance and not for equality.
    EXPECT_NEAR(playRateFromStored(214748364), 1.0, 1e-8);
    // A temporary player is no part of a saved stack.
    CXPlayer temporary;
    // Being marked as temporary is enough to keep a player out of the record; it does not have to
    // be running.
    temporary.setTemporaryClip("Intro", "/tmp/none", false);
    EXPECT_TRUE(saved(temporary).empty());
}

// Without a display play still answers true, so its result does not tell whether a program runs;
// isRunning does. setPaused answers false with nothing to command, and stop on an idle player has
// to be harmless.
TEST_F(PlayerTest, HeadlessNothingStarts) {
    CXPlayer player;
    ASSERT_EQ(set(player, P_FILENAME, "/tmp/a.mov"), 1);
    EXPECT_TRUE(player.play(CXTextSpan()));
    EXPECT_FALSE(player.isRunning());
    EXPECT_FALSE(player.setPaused(true));
    EXPECT_EQ(activePlayers, nullptr);
    player.stop();
    EXPECT_EQ(get(player, P_FORMATTEDWIDTH), "0");
}

// --- The external player on a private X server

namespace {

const std::string standin = std::string(CX_SOURCE_DIR) + "/tests/controls/player-standin/cx-movie-standin";

double secondsNow() { return xvfbSecondsNow(); }

// User plus system time of this process alone. RUSAGE_SELF leaves child processes out, so what the
// started player programs use does not count.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A display that names the private server; the rest is the plain device.
class NamedDisplay : public CXUIDC {
public:
    std::string name;
    // The pointer is good until name changes, so SetUp fills in the name before the global screen
    // points here.
    const char *getDisplayName() override { return name.c_str(); }
};

class ExternalPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfbInstalled() || std::system("command -v xprop >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Xvfb or xprop is not installed";
        server = std::make_unique<CXXvfb>();
        ASSERT_TRUE(server->running());
        x = XOpenDisplay(server->display.c_str());
        ASSERT_NE(x, nullptr);
        // The window is not mapped; the tests need its id and its properties, not its picture.
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 300, 200, 0, 0, 0);
        // The player program talks to the server over a connection of its own, so the window has
        // to exist there before the program is given its id.
        XSync(x, False);
        ASSERT_FALSE(dir.path.empty());
        logPath = dir.path + "/player.log";
        setenv("CX_PLAYER_LOG", logPath.c_str(), 1);
        setenv("DISPLAY", server->display.c_str(), 1);
        // Has to come before setPlayerProgram, which compares with this pointer to decide whether
        // the current name may be freed.
        savedPlayer = videoClipPlayer;
        setPlayerProgram(standin);
        display.name = server->display;
        savedScreen = screen;
        screen = &display;
        stack.setWindow(window);
        stack.setRect(CXRect{0, 0, 300, 200});
        // Blanks and quotes in the name show whether the file reaches the program as one argument
        // or is split or unquoted on the way.
        movie = dir.path + "/a movie \"one\".mov";
        std::FILE *f = std::fopen(movie.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // The players are stopped first, while the screen, the stack's window and the server they need
    // are still there; then the bookkeeping takes note of ended programs, and only after that are
    // the globals put back.
    void TearDown() override {
        stopAllPlayers();
        openProcessesUpdate();
        screen = savedScreen;
        // Only a copy made by setPlayerProgram is freed here; the saved name belongs to the
        // global.
        if (videoClipPlayer != savedPlayer) std::free(videoClipPlayer);
        videoClipPlayer = savedPlayer;
        unsetenv("CX_PLAYER_LOG");
        // Set by the test of the movie's end; left in place it would be inherited by the programs
        // of later tests.
        unsetenv("CX_PLAYER_LENGTH");
        if (x) XCloseDisplay(x);
    }
    // Replaces the global name with a copy from strdup. The first call keeps the saved original
    // for TearDown; a later one frees the copy the call before it made.
    void setPlayerProgram(const std::string &path) {
        if (videoClipPlayer != savedPlayer) std::free(videoClipPlayer);
        videoClipPlayer = strdup(path.c_str());
    }
    // Waits up to 10 s for the log to hold the line.
    bool logHas(const std::string &line) {
        const double deadline = secondsNow() + 10.0;
        for (;;) {
            // The file is read afresh in each round because another process is still adding to it,
            // and whole lines are compared, so a longer line that contains the text does not
            // count.
            std::istringstream lines(readFile(logPath));
            for (std::string l; std::getline(lines, l);)
                if (l == line) return true;
            // Tested after the reading, so the log is looked at at least once; a line that never
            // comes costs the full 10 s.
            if (secondsNow() > deadline) return false;
            usleep(20000);
        }
    }
    // A snapshot without a wait: callers first wait for "started", or the list could be
    // incomplete. A log line "arg +Wx10" gives "+Wx10".
    std::vector<std::string> loggedArguments() {
        std::vector<std::string> args;
        std::istringstream lines(readFile(logPath));
        for (std::string l; std::getline(lines, l);)
            if (l.compare(0, 4, "arg ") == 0) args.push_back(l.substr(4));
        return args;
    }
    // A player object on the stack's card, not started. The rect of 10,20 with 160 by 120 is what
    // later shows up as +Wx10, +Wy20, +Sx160 and +Sy120. The caller owns the player, which has to
    // go before the fixture's stack does.
    std::unique_ptr<CXPlayer> makePlayer(bool visible = true) {
        auto player = std::make_unique<CXPlayer>();
        player->setOwner(&stack);
        player->setRect(CXRect{10, 20, 160, 120});
        player->setFlag(visible, OF_VISIBLE);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // function returns the player.
        EXPECT_EQ(set(*player, P_FILENAME, movie), 1);
        return player;
    }
    // The message names queued for the target.
    std::vector<std::string> queued(CXObject *target) {
        // Only looks at the queue: the messages stay pending. The target is compared as an address
        // and not followed, so it may be a player that has already gone.
        std::vector<std::string> names;
        for (size_t i = 0; i < display.pendingCount(); ++i)
            if (display.pendingAt(i).target == target) names.emplace_back(display.pendingAt(i).message);
        return names;
    }

    // Declared first and therefore destroyed last, after the stack and the display that refer to
    // its window and name.
    std::unique_ptr<CXXvfb> server;
    Display *x = nullptr;
    Window window = 0;
    CXTempDir dir{"cxplayer"};
    std::string logPath;
    std::string movie;
    char *savedPlayer = nullptr;
    NamedDisplay display;
    CXUIDC *savedScreen = nullptr;
    CXStack stack;
};

// The names in the directory.
std::string listing(const std::string &path) {
    // A newline follows each name, "." and ".." included; a directory that cannot be opened gives
    // an empty text.
    std::string names;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d)) names += std::string(e->d_name) + "\n";
        closedir(d);
    }
    return names;
}

bool contains(const std::vector<std::string> &list, const std::string &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// Compares the whole argument vector in order. The words passed to play come last, behind the
// file: the quotes around "two words" are taken off and it stays one argument. The program is not
// in the logged list; it is the first entry of getArguments.
TEST_F(ExternalPlayer, AVisiblePlayerStartsWithOneArgumentPerWord) {
    auto player = makePlayer();
    ASSERT_TRUE(player->play(CXTextSpan("-extra \"two words\"")));
    ASSERT_TRUE(player->isRunning());
    EXPECT_EQ(activePlayers, player.get());
    const std::vector<std::string> expected = {
        "+W" + std::to_string(window), "+Wn" + player->getPropertyName(), "+Wx10", "+Wy20", "-Zr", "+Sx160",
        "+Sy120", "+Ze", "+Av100", "+Ap0", "-Ap1", "-Ap2", movie, "-extra", "two words"};
    ASSERT_TRUE(logHas("started")) << readFile(logPath);
    EXPECT_EQ(loggedArguments(), expected);
    EXPECT_EQ(player->getArguments()[0], standin);
    EXPECT_EQ(player->getPropertyName().compare(0, 6, "XANIM_"), 0);

    // stop returns with the player already idle and off the active list, and its message is queued
    // rather than sent. The log is written by the other process, so the "q" has to be waited for.
    player->stop();
    EXPECT_TRUE(logHas("value \"q\"")) << readFile(logPath);
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(activePlayers, nullptr);
    EXPECT_EQ(queued(player.get()), std::vector<std::string>{"playStopped"});
    EXPECT_EQ(get(*player, P_FILENAME), movie) << "a player object keeps its file";
}

// Each command becomes a short text in the window property. A blank switches between playing and
// paused, so the first step, which resumes, and the last, which pauses, write the same value. A
// volume of 150 is limited to 100 before it is written.
TEST_F(ExternalPlayer, CommandsReachThePropertyInOrder) {
    auto player = makePlayer(false);
    ASSERT_TRUE(player->prepare(CXTextSpan()));
    ASSERT_TRUE(player->isRunning());
    ASSERT_TRUE(logHas("started"));
    EXPECT_TRUE(contains(loggedArguments(), "+Wp")) << "an invisible player starts paused";
    EXPECT_TRUE(player->isPaused());
    struct Step {
        void (*command)(CXPlayer &);
        const char *logged;
    } steps[] = {
        {[](CXPlayer &p) { p.play(CXTextSpan()); }, "value \" \""},
        {[](CXPlayer &p) { p.stepForward(); }, "value \".\""},
        {[](CXPlayer &p) { p.stepBackward(); }, "value \",\""},
        {[](CXPlayer &p) { p.setVolume(150); }, "value \"v100\\n\""},
        {[](CXPlayer &p) { p.setPaused(true); }, "value \" \""},
    };
    // Counts the commands sent. The blank occurs twice in the steps, so the wait below goes by the
    // number of logged values and not by their text.
    size_t count = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.logged);
        s.command(*player);
        ++count;
        // Each value is seen before the next is written.
        const double deadline = secondsNow() + 10.0;
        for (;;) {
            size_t values = 0;
            std::istringstream lines(readFile(logPath));
            for (std::string l; std::getline(lines, l);) values += l.compare(0, 6, "value ") == 0;
            if (values >= count || secondsNow() > deadline) break;
            usleep(20000);
        }
        EXPECT_TRUE(logHas(s.logged)) << readFile(logPath);
    }
    EXPECT_TRUE(player->isPaused());
    EXPECT_TRUE(player->setPaused(true)) << "already paused: nothing is written";
    EXPECT_EQ(get(*player, P_PAUSED), "true");
}

// A null in present or absent means that side is not checked. Looping is seen by what is missing:
// +Ze is among the arguments of a player without the flag.
TEST_F(ExternalPlayer, FlagsChooseTheOptions) {
    struct Case {
        const char *what;
        uint32_t flags;
        const char *present;
        const char *absent;
    } cases[] = {
        {"looping", PF_LOOPING, nullptr, "+Ze"},
        {"dontRefresh", PF_DONT_REFRESH, "+Wd", nullptr},
        {"jump", PF_JUMP, "+j0", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the "started" and the arguments of the row before would be taken for this
        // one's.
        std::remove(logPath.c_str());
        auto player = makePlayer();
        // The flag has to be set before prepare, which builds the arguments and starts the
        // program.
        player->setFlag(true, c.flags);
        ASSERT_TRUE(player->prepare(CXTextSpan()));
        ASSERT_TRUE(logHas("started"));
        if (c.present) {
            EXPECT_TRUE(contains(loggedArguments(), c.present));
        }
        if (c.absent) {
            EXPECT_FALSE(contains(loggedArguments(), c.absent));
        }
        player->stop();
        // Waits until the old program has written its last word, so that it does not write into
        // the log the next row starts afresh.
        EXPECT_TRUE(logHas("quit"));
    }
}

// Four reasons for a program not to start, with one outcome: play still answers true, the player
// stays idle, a pause is refused, and stop neither waits nor queues a message.
TEST_F(ExternalPlayer, NoProgramNoFileOrSecureModeMeansIdle) {
    struct Case {
        const char *what;
        std::string program;
        bool secure;
        bool file;
    } cases[] = {
        {"a program that is not there", dir.path + "/no-such-player", false, true},
        {"a name not on PATH", "cx-no-such-movie-player", false, true},
        {"secure mode", standin, true, true},
        {"no file", standin, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setPlayerProgram(c.program);
        secureMode = c.secure;
        auto player = makePlayer();
        if (!c.file) {
            ASSERT_EQ(set(*player, P_FILENAME, ""), 1);
        }
        EXPECT_TRUE(player->play(CXTextSpan()));
        // Secure mode is global, so it is on only around play and the checks below run without it.
        secureMode = false;
        EXPECT_FALSE(player->isRunning());
        EXPECT_FALSE(player->setPaused(false));
        const double before = secondsNow();
        player->stop();
        EXPECT_LT(secondsNow() - before, 1.0) << "nothing to wait for";
        EXPECT_TRUE(queued(player.get()).empty());
    }
}

// isRunning is still true right after play, even if the script has already exited, because the end
// is noticed only when openProcessesUpdate runs. That update then stops the player and queues the
// same message as an ordinary stop.
TEST_F(ExternalPlayer, AProgramThatEndedIsNotWaitedFor) {
    const std::string quitter = dir.path + "/quitter";
    std::FILE *f = std::fopen(quitter.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("#!/bin/sh\nexit 0\n", f);
    // The text may sit in the stdio buffer until the close, so the script must not be run before
    // it.
    std::fclose(f);
    // fopen creates the file without the execute bit.
    chmod(quitter.c_str(), 0755);
    setPlayerProgram(quitter);
    auto player = makePlayer();
    ASSERT_TRUE(player->play(CXTextSpan()));
    ASSERT_TRUE(player->isRunning()) << "it started";
    // The process bookkeeping stops the player once the program ended.
    const double deadline = secondsNow() + 10.0;
    while (player->isRunning() && secondsNow() < deadline) {
        openProcessesUpdate();
        usleep(20000);
    }
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(activePlayers, nullptr);
    EXPECT_EQ(queued(player.get()), std::vector<std::string>{"playStopped"});
}

TEST_F(ExternalPlayer, TheEndOfTheMovieStopsThePlayer) {
    // Has to be set before play, since the program gets a copy of the environment when it starts.
    setenv("CX_PLAYER_LENGTH", "1", 1);
    auto player = makePlayer();
    ASSERT_TRUE(player->play(CXTextSpan()));
    ASSERT_TRUE(logHas("started"));
    const double deadline = secondsNow() + 10.0;
    while (player->isRunning() && secondsNow() < deadline) {
        // What the player's own timer does between events.
        openProcessesUpdate();
        usleep(50000);
    }
    // Nothing here calls stop: the program ends by itself and the update alone makes the player
    // idle, with the message queued once.
    EXPECT_TRUE(logHas("ended"));
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(queued(player.get()), std::vector<std::string>{"playStopped"});
}

// A program that never makes its property: the stop waits the whole bound,
// blocked on the server rather than spinning, then ends the program.
TEST_F(ExternalPlayer, APropertyThatNeverComesIsWaitedForBoundedly) {
    const std::string silent = dir.path + "/silent";
    std::FILE *f = std::fopen(silent.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // exec makes sleep take over the shell's process, so the pid the player holds is that of the
    // sleeping program itself.
    std::fputs("#!/bin/sh\necho running >>\"$CX_PLAYER_LOG\"\nexec sleep 60\n", f);
    std::fclose(f);
    chmod(silent.c_str(), 0755);
    setPlayerProgram(silent);
    auto player = makePlayer();
    ASSERT_TRUE(player->play(CXTextSpan()));
    ASSERT_TRUE(logHas("running"));
    // Other properties of the window change meanwhile: their events are
    // not the one waited for.
    Atom other = XInternAtom(x, "CX_OTHER", False);
    XChangeProperty(x, window, other, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"), 1);
    XSync(x, False);
    // Taken while the program runs, to look for that process after the stop.
    const int32_t pid = player->getPid();
    const double cpu = cpuSeconds();
    const double before = secondsNow();
    player->stop();
    const double waited = secondsNow() - before;
    // The lower limit shows that the event of the other property did not end the wait early; the
    // upper one that the stop gives up by itself, although the program would sleep for 60 s.
    EXPECT_GE(waited, PLAYER_WINDOW_WAIT - 0.5);
    EXPECT_LT(waited, PLAYER_WINDOW_WAIT + 3.0);
    // A loop that kept asking the server would use up processor time for about as long as it
    // waits, well over this limit.
    EXPECT_LT(cpuSeconds() - cpu, 1.0) << "the wait blocks";
    EXPECT_TRUE(waitChild(pid, 5.0)) << "the program was ended";
}

TEST_F(ExternalPlayer, AVideoClipPlaysInATemporaryPlayerThatGoesAway) {
    // Sends the temporary files into the test's own directory, where the path can be checked and
    // leftovers can be found.
    setenv("TMPDIR", dir.path.c_str(), 1);
    auto *clip = new CXVideoClip;
    clip->setName("Intro");
    // The zero inside the data shows whether the file is written by length or ends at the first
    // zero.
    clip->setBytes({'M', 'O', 'V', 0, 1});
    CXEvalContext scale;
    scale.setText(CXTextSpan("2"));
    ASSERT_EQ(clip->setProperty(0, P_SCALE, scale, "", ""), 1);
    stack.addVideoClip(clip);
    // The global points to an object local to this test, so it has to be put back before the test
    // returns.
    CXPlayer *savedTemplate = templatePlayer;
    CXPlayer templateObject;
    templatePlayer = &templateObject;

    CXMovieRequest request;
    request.stack = &stack;
    // Differs from the clip's name by case and still finds it; so does "INTRO" in findPlayingMovie
    // below.
    request.clip = "intro";
    request.hasLocation = true;
    request.x = 50;
    request.y = 60;
    std::string result;
    uint16_t error = 0;
    CXPlayer *player = playMovie(request, result, error);
    ASSERT_NE(player, nullptr) << result << " " << error;
    EXPECT_TRUE(player->isTemporary());
    EXPECT_EQ(findPlayingMovie(CXTextSpan("INTRO")), player);
    EXPECT_EQ(playingMovieNames(), "intro") << "the name the play asked for";
    ASSERT_TRUE(logHas("started"));
    const std::vector<std::string> args = loggedArguments();
    EXPECT_TRUE(contains(args, "+Ss2") && contains(args, "+Wc") && contains(args, "+Wx50") && contains(args, "+Wy60"));
    // Copied now, as the path is needed after the stop to see that the file is gone.
    const std::string temp = player->getFileName();
    EXPECT_EQ(temp.compare(0, dir.path.size(), dir.path), 0);
    // The length of 5 is given because a string made from the literal alone would end at the zero.
    EXPECT_EQ(readFile(temp), std::string("MOV\0\1", 5));

    player->stop();
    EXPECT_TRUE(logHas("quit"));
    struct stat info;
    EXPECT_NE(stat(temp.c_str(), &info), 0) << "the temporary file went";
    EXPECT_EQ(queued(player), std::vector<std::string>{"playStopped"});
    // The main loop delivers the stop: the player goes away.
    double now = osTimeNow() + 1.0, wake = now + 1.0;
    // The time passed in is a second ahead of the clock, so the queued playStopped is due. Its
    // delivery removes the player; from here on the pointer serves only as an address to compare
    // with.
    display.sendDueMessages(now, wake, true);
    EXPECT_TRUE(queued(player).empty());
    EXPECT_EQ(findPlayingMovie(CXTextSpan("Intro")), nullptr);
    EXPECT_EQ(playingMovieNames(), "");

    // Neither a clip, a file nor data: nothing starts and nothing is left.
    request.clip = "nothing here";
    // A failure is told in two ways: a clip without data gives a text in result, while a player
    // that cannot start gives a number in error.
    EXPECT_EQ(playMovie(request, result, error), nullptr);
    EXPECT_EQ(result, "no data in videoClip");
    // A clip whose player cannot start leaves no file.
    setPlayerProgram(dir.path + "/missing");
    request.clip = "Intro";
    EXPECT_EQ(playMovie(request, result, error), nullptr);
    EXPECT_EQ(error, 359);
    const std::string left = listing(dir.path);
    // A temporary file left behind would show here as a name that begins with cx.
    EXPECT_EQ(left.find("\ncx"), std::string::npos) << left;
    templatePlayer = savedTemplate;
    unsetenv("TMPDIR");
}

// Runs a player object and a temporary player side by side. The shutdown stops both and removes
// the temporary file, but the player object itself stays with its owner, which can still ask
// whether it is running.
TEST_F(ExternalPlayer, ShutdownStopsEveryPlayer) {
    setenv("TMPDIR", dir.path.c_str(), 1);
    CXPlayer *savedTemplate = templatePlayer;
    CXPlayer templateObject;
    templatePlayer = &templateObject;
    auto own = makePlayer();
    ASSERT_TRUE(own->play(CXTextSpan()));
    ASSERT_TRUE(logHas("started"));
    CXMovieRequest request;
    request.stack = &stack;
    request.clip = "movie";
    const std::string data = "MOVIE DATA";
    // The request holds only a pointer, so the string has to live until playMovie has returned.
    request.data = &data;
    std::string result;
    uint16_t error = 0;
    CXPlayer *temporary = playMovie(request, result, error);
    ASSERT_NE(temporary, nullptr);
    const std::string temp = temporary->getFileName();
    EXPECT_EQ(readFile(temp), data);
    stopAllPlayers();
    EXPECT_EQ(activePlayers, nullptr);
    EXPECT_FALSE(own->isRunning());
    struct stat info;
    EXPECT_NE(stat(temp.c_str(), &info), 0);
    EXPECT_TRUE(queued(own.get()).empty()) << "nothing is told at shutdown";
    templatePlayer = savedTemplate;
    unsetenv("TMPDIR");
}

// A stored rate whose double does not convert back to it exactly is still
// written as it was read; a rate set anew is converted.
TEST_F(PlayerTest, StoredRatesThatDoNotConvertBackExactlyRoundTrip) {
    for (uint32_t stored : {3355479u, 3355535u, 214748364u}) {
        SCOPED_TRACE(stored);
        CXPlayer player;
        Bytes record = saved(player);
        // The rate precedes the callbacks' empty length.
        const size_t at = record.size() - 2 - 4;
        // Highest byte first: 3355479 is 0x00333357 and goes in as 00 33 33 57.
        for (int i = 0; i < 4; ++i) record[at + size_t(i)] = uint8_t(stored >> (24 - 8 * i));
        CXPlayer copy;
        ASSERT_EQ(load(copy, record), 0);
        EXPECT_EQ(saved(copy), record);
        // Setting the rate drops the number kept from the record, so the next save converts 1 to
        // 214748364, which is 0c cc cc cc, whatever was loaded.
        ASSERT_EQ(set(copy, P_PLAYRATE, "1"), 1);
        const Bytes changed = saved(copy);
        EXPECT_EQ(std::vector<uint8_t>(changed.end() - 6, changed.end() - 2), (Bytes{0x0c, 0xcc, 0xcc, 0xcc}));
    }
}

TEST_F(ExternalPlayer, AStackThatGoesAwayTakesItsMoviesAlong) {
    setenv("TMPDIR", dir.path.c_str(), 1);
    CXPlayer *savedTemplate = templatePlayer;
    CXPlayer templateObject;
    templatePlayer = &templateObject;
    // On the heap so that the test can end the stack's life while its movie plays; it shares the
    // window of the fixture's stack.
    auto *other = new CXStack;
    other->setWindow(window);
    CXMovieRequest request;
    request.stack = other;
    request.clip = "scene";
    const std::string data = "SCENE";
    request.data = &data;
    std::string result;
    uint16_t error = 0;
    CXPlayer *player = playMovie(request, result, error);
    ASSERT_NE(player, nullptr) << result << " " << error;
    const std::string temp = player->getFileName();
    ASSERT_TRUE(logHas("started"));
    // Deleting the stack stops the temporary player that was started for it. The player pointer is
    // not used after this, only the path copied before.
    delete other;
    EXPECT_EQ(activePlayers, nullptr);
    EXPECT_TRUE(logHas("quit"));
    struct stat info;
    EXPECT_NE(stat(temp.c_str(), &info), 0) << "the temporary file went";
    templatePlayer = savedTemplate;
    unsetenv("TMPDIR");
}
