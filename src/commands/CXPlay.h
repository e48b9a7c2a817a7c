// The play and prepare commands: sounds (audio clips, sound files and sound
// data fetched over HTTP) through the audio clip's playback, and movies and
// players; and the media half of start and stop.
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <string>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXPlayer;
class CXStack;

// The words of the play table, in its numbering.
enum PlayWord : uint16_t {
    PW_AUDIOCLIP = 1,
    PW_BACK = 2,
    PW_FORWARD = 3,
    PW_LOOPING = 4,
    PW_OPTIONS = 5,
    PW_PAUSE = 6,
    PW_PLAYER = 7,
    PW_RESUME = 8,
    PW_STEP = 9,
    PW_STOP = 10,
    PW_TEMPO = 11,
    PW_VIDEOCLIP = 12,
};

class CXMM : public CXStatement {
public:
    ~CXMM() override;
    // play ::= ( "play" | "prepare" ) [ "step" [ "forward" ] [ "back" ] ] [ "pause" | "resume" ] [ "stop" ]
    //          [ "audioclip" ] [ "videoclip" ] [ "player" ]
    //          [ [ "url" ] expr [ "of" stack ] [ "looping" ]
    //            ( [ "at" expr ] [ "options" expr ] | [ "tempo" expr ] [ expr ] ) ]
    // Parse errors 255 no clip where one is needed, 259 stack, 256
    // location, 257 options, 258 tempo.
    int parse(CXScriptPoint &point) override;
    // Stops the sound that plays, then plays the named sound: an audio
    // clip of the stack, else a sound file, else (for "http://") the data
    // of the URL.  Without an audio device the result is "no sound
    // support".  May send "playStopped" (runs scripts), reads files and
    // the network.  Execution errors 356 stack or clip, 359 the import
    // failed, 360 no readable sound file; 357, 358 for movies.
    ExecStatus exec(CXEvalContext &context) override;

protected:
    explicit CXMM(bool preparing) : prepare(preparing) {}

private:
    int parseMovieTail(CXScriptPoint &point);
    int parseSoundTail(CXScriptPoint &point);
    bool findStack(CXEvalContext &context, CXStack *&stack);
    ExecStatus playSound(CXEvalContext &context, CXStack *stack, const std::string &text);
    ExecStatus playMovie(CXEvalContext &context, CXStack *stack, const std::string &text);
    // Pause, step, stop or play (prepare: nothing) of a player found.
    ExecStatus controlPlayer(CXPlayer *found);
    ExecStatus controlRunningPlayer();

    CXExpression *clip = nullptr;
    CXExpression *tempo = nullptr;
    CXExpression *location = nullptr;  // "at" for movies; the notes for sounds
    CXExpression *options = nullptr;
    CXChunk *stack = nullptr;
    bool audio = false;
    bool video = false;
    bool player = false;
    bool pause = false;
    bool resume = false;
    bool stepForward = false;
    bool stepBack = false;
    bool looping = false;
    bool stop = false;
    // A prepared movie's player stays hidden; sounds play either way.  Read
    // once players are reachable from playMovie.
    bool prepare = false;
};

class CXPlay : public CXMM {
public:
    CXPlay() : CXMM(false) {}
};

class CXPrepare : public CXMM {
public:
    CXPrepare() : CXMM(true) {}
};

// stop player, stop playing without a player: the sound stops (which sends
// "playStopped" and runs scripts).
void stopPlaying();
