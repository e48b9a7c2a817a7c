// The player control: a movie shown in the stack window by the external
// movie player program (videoClipPlayer), started as a child process with
// an argument vector and steered through a property of the stack window it
// watches.  Temporary players play video clips and movie files for the play
// command and go away when they stop.
#pragma once

#include "CXControl.h"
#include "CXStoredNumber.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct CXStream;
class CXStack;
template <class T> class CXPropertyTable;

// Flag-word bits of the player.
constexpr uint32_t PF_JUMP = 0x4000;
constexpr uint32_t PF_ALWAYS_BUFFER = 0x8000;
constexpr uint32_t PF_DONT_REFRESH = 0x10000;
constexpr uint32_t PF_SHOW_CONTROLLER = 0x20000;
constexpr uint32_t PF_SHOW_BADGE = 0x40000;
constexpr uint32_t PF_LOOPING = 0x80000;
constexpr uint32_t PF_PLAY_SELECTION = 0x100000;
constexpr uint32_t PF_SHOW_SELECTION = 0x200000;
// State-word bits (never saved): the external player runs, and is paused.
constexpr uint32_t PS_RUNNING = 0x00010000;
constexpr uint32_t PS_PAUSED = 0x00020000;
// No selection time.
constexpr uint32_t PLAYER_NO_TIME = 0xFFFFFFFFu;
// How long stop waits for the external player's property.
constexpr double PLAYER_WINDOW_WAIT = 10.0;
// How long stopping waits for the player to end after its "q".
constexpr std::chrono::milliseconds PLAYER_QUIT_WAIT{1000};

class CXPlayer;
// The running players, most recently started first.
extern CXPlayer *activePlayers;

class CXPlayer : public CXControl {
public:
    // 128 by 128, no file, rate 1, no selection, idle.
    CXPlayer();
    // The control, file name, rate and callbacks; the copy is idle, not
    // temporary, without selection, at scale 1.
    CXPlayer(const CXPlayer &other);
    CXPlayer &operator=(const CXPlayer &) = delete;
    // Stops a running external player first.
    ~CXPlayer() override;

    ChunkType getType() const override { return CT_PLAYER; }
    const char *getTypeName() const override { return "player"; }
    // The last close stops the movie.
    void close() override;
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onMouseMove(int16_t x, int16_t y) override;
    // "playStopped" stops a temporary player (which then goes away); the
    // player's own check of its external program; others as for controls.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // The area behind the movie window, the borders, the focus.  Draws.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // The record with its tag 23; a temporary player writes only its custom
    // property sets.  0, or 2 when a write failed.
    int save(CXStream *stream) override;
    CXControl *clone(bool attachIt, uint16_t placement) override;

    // The record after its tag; 0 or the stream's status.
    int load(CXStream *stream, const char *version);

    // --- The external player

    // Starts the external player unless it runs or there is no file; true
    // in every case.  Nothing starts without a stack window, in secure mode
    // or when the program cannot be found.
    bool prepare(CXTextSpan extra);
    // prepare, then makes sure the movie is not paused.
    bool play(CXTextSpan extra);
    // Pauses or resumes; false when the external player does not run.
    bool setPaused(bool paused);
    void stepForward();
    void stepBackward();
    // 0 to 100.
    void setVolume(int32_t volume);
    // Asks the external player to quit (once its property exists), forgets
    // it, deletes a temporary file and queues "playStopped"; a temporary
    // player is deleted from the main loop afterwards.
    void stop();
    // Makes this the temporary player of a clip: its name, the file it
    // plays, and whether the file goes when it stops.
    void setTemporaryClip(const std::string &clipName, const std::string &path, bool deleteWhenStopped);
    void setScale(double value);
    static const char *getQTVersion() { return "2.0"; }

    bool isRunning() const { return getStateBit(PS_RUNNING); }
    bool isPaused() const { return getStateBit(PS_PAUSED); }
    bool isTemporary() const { return temporary; }
    const std::string &getFileName() const { return fileName; }
    int32_t getPid() const { return pid; }
    // The arguments the external player was last started with, the program
    // first; and the name of its control property.
    const std::vector<std::string> &getArguments() const { return arguments; }
    const std::string &getPropertyName() const { return propertyName; }
    // The name of its entry in the process table.
    const std::string &getCommandLine() const { return commandLine; }
    CXPlayer *getNextActive() const { return nextActive; }

    // Whether the program's process is still there (reaped ones are not).
    bool processAlive() const;

private:
    friend struct CXPlayerProps;
    // The argument vector of the external player for the extra options.
    std::vector<std::string> buildArguments(CXTextSpan extra, CXWindow window) const;
    // One command written into the control property; nothing unless running.
    void sendCommand(const std::string &command);
    // Waits until the external player's property exists, at most the
    // seconds given; false when it never appeared or the program ended.
    bool waitForPlayerWindow(double seconds);
    void unlinkActive();
    // The process entry of the program is gone or ended: stop here.
    void checkProcess();

    std::string fileName;
    uint16_t jumpValue = 0;
    bool temporary = false;
    bool deleteFile = false;
    double scale = 1.0;
    double playRate = 1.0;
    uint32_t startTime = PLAYER_NO_TIME;
    uint32_t endTime = PLAYER_NO_TIME;
    std::string callbacks;
    uint16_t formattedWidth = 0;
    uint16_t formattedHeight = 0;
    std::vector<std::string> arguments;
    // The process table's name for the external player: its arguments.
    std::string commandLine;
    std::string propertyName;
    unsigned long propertyAtom = 0;
    CXWindow playerWindow = 0;
    int32_t pid = 0;
    CXPlayer *nextActive = nullptr;
    CXStoredNumber storedRate;
};

const CXPropertyTable<CXPlayer> &playerPropertyTable();

// The fixed-point rate of the record: rate / 10 x 2147483647, clamped.
int32_t playRateToStored(double rate);
double playRateFromStored(int32_t stored);

// Stops every running player (shutdown: temporary players are deleted at
// once, no message is sent).
void stopAllPlayers();
// Stops and deletes the temporary players of a stack that goes away (its
// own players go with its controls).
void stopPlayersOf(CXStack *stack);
// Sends the volume to every running player (the template audio clip's
// loudness changed).
void setPlayersVolume(int32_t volume);
// The process bookkeeping's report that the process named so ended.
void moviePlayerEnded(const char *processName);

// --- Playing a movie in a temporary player (the play and prepare commands)

struct CXMovieRequest {
    // The stack whose video clips are searched; the default stack if none.
    CXStack *stack = nullptr;
    // A video clip's name, else a movie file's path.
    std::string clip;
    // Movie bytes the caller fetched (by URL) for a clip that names neither a
    // clip nor a file; none: "no data in videoClip".
    const std::string *data = nullptr;
    // Where the 1 x 1 player goes; the centre of the current card if not.
    bool hasLocation = false;
    int16_t x = 0;
    int16_t y = 0;
    // Extra options for the movie player, split at blanks ("..." quotes).
    std::string options;
    bool looping = false;
    // Prepare only: the player starts paused and hidden.
    bool prepareOnly = false;
};

// The names of the running players, one a line, most recent first; empty
// when none runs (the movie function answers "done" then).
std::string playingMovieNames();

// The running player whose clip name is the text (any case); null if none.
CXPlayer *findPlayingMovie(CXTextSpan clipName);

// Makes a temporary player for the request and starts it.  Answers the
// running player; null when it did not start, with result holding the
// play command's result text ("no data in videoClip", "error opening temp
// file", "error writing videoClip") or, when that is empty, error the
// execution error to report with the clip text (359).  No temporary file
// or player is left behind on failure.
CXPlayer *playMovie(const CXMovieRequest &request, std::string &result, uint16_t &error);
