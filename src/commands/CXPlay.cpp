// The play and prepare commands and the media part of start and stop.
// Sounds play through the audio clip; movies through players, a temporary
// one made for a clip, file or URL.
#include "CXPlay.h"

#include "CXAudioClip.h"
#include "CXCard.h"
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
#include "CXOsProcess.h"
#include "CXOsServices.h"
#include "CXPlayer.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTextConv.h"

#include <strings.h>

namespace {

// A longer text is the movie's data itself, never a name.
constexpr size_t MAX_MOVIE_NAME = 4094;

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
    if (video || player || pause) return playMovie(context, from, text);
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

// The player the text names: a player control of the default stack's card
// (with the player word), else the running player of that clip.  A new
// temporary player plays a clip, file or URL that none plays yet.
ExecStatus CXMM::playMovie(CXEvalContext &context, CXStack *from, const std::string &text) {
    openProcessesUpdate();
    const CXTextSpan name = fileio::spanOf(text);
    CXPlayer *found = nullptr;
    if (player) {
        CXCard *card = defaultStack ? defaultStack->getCurrentCard() : nullptr;
        CXObject *control = card ? card->findControl(CARD_FIND_EXPRESSION, name, CT_PLAYER, CT_UNDEFINED) : nullptr;
        if (control && control->getType() == CT_PLAYER) found = static_cast<CXPlayer *>(control);
    } else if ((found = findPlayingMovie(name)) && !prepare) {
        found->setFlag(true, OF_VISIBLE);
    }
    if (found) return controlPlayer(found);
    if (pause || stop || stepForward || stepBack) {
        osSetResult(CXTextSpan("videoClip is not playing"));
        return ES_NORMAL;
    }
    CXMovieRequest request;
    request.stack = from;
    request.clip = text;
    request.looping = looping;
    request.prepareOnly = prepare;
    // Neither a clip nor a file: the movie comes from the URL.
    std::string fetched;
    const bool isClip = from && from->findObjectByName(CT_VIDEO_CLIP, name);
    if (!isClip && text.size() <= MAX_MOVIE_NAME && !osPathExists(text.c_str(), true)) {
        CXEvalContext url(context);
        url.setText(name);
        urlGet(url);
        url.ensureText();
        fetched.assign(url.text.view());
        request.data = &fetched;
    }
    if (location) {
        CXEvalContext where(context);
        if (!location->eval(where)) return execFailed(357, line, column);
        where.ensureText();
        if (!textToPoint(where.text, request.x, request.y)) return execFailed(357, line, column, where.text);
        request.hasLocation = true;
    }
    if (options) {
        CXEvalContext extra(context);
        if (!options->eval(extra)) return execFailed(358, line, column);
        extra.ensureText();
        request.options.assign(extra.text.view());
    }
    std::string result;
    uint16_t error = 0;
    if (::playMovie(request, result, error)) return ES_NORMAL;
    if (!result.empty()) {
        osSetResult(fileio::spanOf(result));
        return ES_NORMAL;
    }
    return execFailed(error ? error : 359, line, column, name);
}

ExecStatus CXMM::controlPlayer(CXPlayer *found) {
    if (pause) {
        found->setPaused(true);
    } else if (stepForward) {
        found->stepForward();
    } else if (stepBack) {
        found->stepBackward();
    } else if (stop) {
        // A clip's temporary player stops; a player object only pauses.
        if (found->isTemporary()) found->stop();
        else found->setPaused(true);
    } else if (!prepare && !found->setPaused(false)) {
        found->stop();
    }
    return ES_NORMAL;
}

// No clip named: the first running player gets the step, pause, stop or
// resume.
ExecStatus CXMM::controlRunningPlayer() {
    if (!activePlayers) return ES_NORMAL;
    return controlPlayer(activePlayers);
}

// --- start and stop

void stopPlaying() { soundStop(); }
