// The play and prepare commands and the media part of start and stop.
// Sounds play through the audio clip; movies need the players, which are
// reached from playMovie alone.
#include "CXPlay.h"

#include "CXAudioClip.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXGlobals.h"
#include "CXHttpURL.h"
#include "CXKeywords.h"
#include "CXOsFiles.h"
#include "CXOsServices.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStream.h"

#include <strings.h>

namespace {

const CXTextSpan notSupported("not supported");

// Takes the next token when it is that word of the play table.
bool skipPlayWord(CXScriptPoint &point, PlayWord word) {
    return point.skipToken(KT_PLAY, KW_WORD, word) == PS_NORMAL;
}

// An expression tried with its parse errors dropped: the point is put back
// and the result is null when it does not parse.
CXExpression *tryExpression(CXScriptPoint &point) {
    const CXScriptPoint before(point);
    CXExpression *expression = nullptr;
    ++errorSuppressCount;
    const bool parsed = point.parseExpression(false, true, expression) != 0;
    --errorSuppressCount;
    if (parsed) return expression;
    point = before;
    return nullptr;
}

// A fresh temporary clip holding the sound in the stream, or null after
// execution error 359 with the text.
CXAudioClip *importSound(const std::string &text, CXStream *stream, uint16_t line, uint16_t column) {
    auto *imported = new CXAudioClip;
    const bool ok = imported->importFile(text.c_str(), stream);
    osStreamClose(stream);
    if (ok) {
        imported->setTemporary();
        return imported;
    }
    delete imported;
    execFailed(359, line, column, fileio::spanOf(text));
    return nullptr;
}

}  // namespace

CXMM::~CXMM() {
    delete clip;
    delete tempo;
    delete location;
    delete options;
    delete stack;
}

// play ::= ( "play" | "prepare" ) [ step ] [ "pause" | "resume" ] [ "stop" ] [ kinds ] [ [ "url" ] expr tail ]
int CXMM::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (skipPlayWord(point, PW_STEP)) {
        video = true;
        stepForward = skipPlayWord(point, PW_FORWARD);
        stepBack = skipPlayWord(point, PW_BACK);
        if (!stepBack) stepForward = true;
    }
    if (skipPlayWord(point, PW_PAUSE)) pause = true;
    else if (skipPlayWord(point, PW_RESUME)) resume = true;
    stop = skipPlayWord(point, PW_STOP);
    if (skipPlayWord(point, PW_AUDIOCLIP)) audio = true;
    if (skipPlayWord(point, PW_VIDEOCLIP)) video = true;
    if (skipPlayWord(point, PW_PLAYER)) player = true;
    if (stop && !video && !player && !pause) {
        audio = true;
        return 1;
    }
    if (!video && !player) audio = true;
    // "url" only says that the text is a URL, which the text shows anyway.
    (void)fileio::skipWord(point, "url");
    clip = tryExpression(point);
    if (!clip) return stepForward || stepBack || stop || pause || resume ? 1 : parseFailed(255, point);
    if (point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF) == PS_NORMAL) {
        stack = new CXChunk(false);
        if (!stack->parse(point, false)) return parseFailed(259, point);
    }
    looping = skipPlayWord(point, PW_LOOPING);
    return video && !player ? parseMovieTail(point) : parseSoundTail(point);
}

// [ "at" expr ] [ "options" expr ]
int CXMM::parseMovieTail(CXScriptPoint &point) {
    if (fileio::skipWord(point, "at") && !point.parseExpression(false, true, location)) return parseFailed(256, point);
    if (skipPlayWord(point, PW_OPTIONS) && !point.parseExpression(false, true, options))
        return parseFailed(257, point);
    return 1;
}

// [ "tempo" expr ] [ notes ]: both are read and not used.
int CXMM::parseSoundTail(CXScriptPoint &point) {
    if (skipPlayWord(point, PW_TEMPO) && !point.parseExpression(false, true, tempo)) return parseFailed(258, point);
    location = tryExpression(point);
    return 1;
}

bool CXMM::findStack(CXEvalContext &context, CXStack *&found) {
    found = defaultStack;
    if (!stack) return found != nullptr;
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    if (!stack->getObject(context, object, cardId, true) || !object || object->getType() != CT_STACK) return false;
    found = static_cast<CXStack *>(object);
    return true;
}

ExecStatus CXMM::exec(CXEvalContext &context) {
    osSetResult(CXTextSpan());
    if (audio) soundStop();
    if (!clip) return audio ? ES_NORMAL : controlRunningPlayer();
    CXStack *from = nullptr;
    if (!findStack(context, from)) return execFailed(356, line, column);
    std::string text;
    if (!fileio::evaluateName(clip, context, text)) return execFailed(356, line, column);
    if (video || player || pause) return playMovie(context, text);
    return playSound(context, from, text);
}

ExecStatus CXMM::playSound(CXEvalContext &context, CXStack *from, const std::string &text) {
    if (!CXAudioClip::isAudioAvailable()) {
        osSetResult(CXTextSpan("no sound support"));
        return ES_NORMAL;
    }
    CXAudioClip *sound = static_cast<CXAudioClip *>(from->findObjectByName(CT_AUDIO_CLIP, fileio::spanOf(text)));
    if (!sound && strncasecmp(text.c_str(), "http://", 7) == 0) {
        context.setText(fileio::spanOf(text));
        urlGet(context);
        context.ensureText();
        if (context.text.length == 0) return ES_NORMAL;
        // The memory stream borrows its bytes: they are copied first, since
        // the import may outlast this context's value.
        const std::string data(context.text.view());
        sound = importSound(text, osStreamOpenMemory(fileio::spanOf(data)), line, column);
        if (!sound) return ES_ERROR;
    } else if (!sound) {
        CXStream *file = osPathExists(text.c_str(), true) ? osStreamOpen(text.c_str(), "r") : nullptr;
        if (!file) return execFailed(360, line, column, fileio::spanOf(text));
        sound = importSound(text, file, line, column);
        if (!sound) return ES_ERROR;
    }
    soundStart(sound, looping);
    // A clip played without a device queues its "playStopped", which sets
    // the result to the message's id.
    osSetResult(CXTextSpan());
    return ES_NORMAL;
}

// Movies play in players, which are not reachable from here yet: no player
// can be running, and none can be made for a new movie.
ExecStatus CXMM::playMovie(CXEvalContext &, const std::string &text) {
    if (pause || stop || stepForward || stepBack) {
        osSetResult(CXTextSpan("videoClip is not playing"));
        return ES_NORMAL;
    }
    return execFailed(359, line, column, fileio::spanOf(text));
}

// No clip named: the first running player would get the step, pause, stop
// or resume; none runs yet.
ExecStatus CXMM::controlRunningPlayer() { return ES_NORMAL; }

// --- start and stop

void stopPlaying() { soundStop(); }
