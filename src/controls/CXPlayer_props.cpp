// The properties a player answers itself: its movie file, the flags the
// external player is started with, the rate, the selection times and the
// pause.  The rest are the control's.
#include "CXPlayer.h"

#include "CXEvalContext.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cmath>

namespace {

// Serves reads and writes of a movie player's own properties from one table of rows, each pairing
// a name and code with handlers. CXPlayer::getProperty() and setProperty() pass the request to the
// table together with a fallback to CXControl. A handler works on the player and on the call,
// which carries the evaluation context, the property code, the flag bits and the options. Setters
// read and check the value first, then change the player, and several of them end in done(), which
// decides on the redraw.
constexpr uint16_t EE_NOT_BOOLEAN = 318;
constexpr uint16_t EE_NOT_NUMBER = 320;

}  // namespace

// The handlers share one signature so that the rows can point to them. They keep no state of their
// own: what they change lies in the player or in the context. A result of 1 means done, and 0
// follows a value that could not be read.
struct CXPlayerProps {
    using Call = CXPropertyCall;

    static int done(CXPlayer &p, Call &c) {
        // A closed player is not redrawn, and a call without PR_REDRAW merely reports success: the
        // rate's row lacks the option, so setPlayRate() ends here without drawing.
        if ((c.options & PR_REDRAW) && p.openCount) p.redrawRect(p.rect, false);
        return 1;
    }
    static int zero(CXPlayer &, Call &c) {
        c.context.setInteger(0);
        return 1;
    }

    static int getFlag(CXPlayer &p, Call &c) { return putPropertyBoolean(c.context, (p.flags & c.flag) != 0); }
    static int setFlag(CXPlayer &p, Call &c) {
        bool value = false;
        // The flags change only after a successful read, so a value that is not a boolean leaves
        // them as they were.
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        p.setFlag(value, c.flag);
        return done(p, c);
    }
    // The badge is left alone while the movie is buffered.
    static int setShowBadge(CXPlayer &p, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        // The value is read before this test, so a bad one fails even while the badge is left
        // alone.
        if (!(p.flags & PF_ALWAYS_BUFFER)) p.setFlag(value, PF_SHOW_BADGE);
        return done(p, c);
    }

    static int getFileName(CXPlayer &p, Call &c) { return putPropertyText(c.context, p.fileName); }
    // File names compare exactly: Unix names differ by case.
    static int setFileName(CXPlayer &p, Call &c) {
        c.context.ensureText();
        std::string path(c.context.text.view());
        // Setting the same name again returns here, so it neither stops the player nor clears the
        // selection.
        if (path == p.fileName) return 1;
        // The stop comes before the new name is stored, while fileName still names the movie that
        // was playing.
        p.stop();
        p.fileName = std::move(path);
        // Selection times belong to the old movie, so both are cleared with it.
        p.startTime = p.endTime = PLAYER_NO_TIME;
        if (p.openCount) p.redrawRect(p.rect, false);
        return 1;
    }

    static int getCallbacks(CXPlayer &p, Call &c) { return putPropertyText(c.context, p.callbacks); }
    static int setCallbacks(CXPlayer &p, Call &c) {
        c.context.ensureText();
        p.callbacks.assign(c.context.text.view());
        return 1;
    }

    // Accepted and without effect: nothing reports the movie's time here.
    static int setCurrentTime(CXPlayer &, Call &c) {
        double value = 0.0;
        // The value is still checked: one that getReal() refuses makes the call fail.
        return c.context.getReal(value, 0, 0, EE_NOT_NUMBER) ? 1 : 0;
    }

    static int getPlayRate(CXPlayer &p, Call &c) {
        c.context.setNumber(p.playRate);
        return 1;
    }
    static int setPlayRate(CXPlayer &p, Call &c) {
        double value = 0.0;
        if (!c.context.getReal(value, 0, 0, EE_NOT_NUMBER)) return 0;
        // An infinity or NaN that passes as a number is turned down here, before the assignment,
        // so the old rate stays in force.
        if (!std::isfinite(value)) {
            c.context.ensureText();
            return propertyFailed(EE_NOT_NUMBER, c.context.text);
        }
        p.playRate = value;
        return done(p, c);
    }

    static int getTime(CXPlayer &p, Call &c) {
        const uint32_t value = c.code == P_STARTTIME ? p.startTime : p.endTime;
        // An unset time reads as empty, the same value that setTime() takes to clear the
        // selection.
        if (value == PLAYER_NO_TIME) c.context.clear();
        else c.context.setNumber(double(value));
        return 1;
    }
    // Empty clears the selection; a time sets one end and keeps the other in
    // order with it.
    static int setTime(CXPlayer &p, Call &c) {
        c.context.ensureText();
        // Either property clears both ends, since emptiness is tested before the code is looked
        // at.
        if (c.context.text.length == 0) {
            p.startTime = p.endTime = PLAYER_NO_TIME;
            return done(p, c);
        }
        int32_t value = 0;
        // Between 0 and INT32_MAX the cast to uint32_t below keeps the value unchanged.
        if (!readPropertyInteger(c.context, 0, INT32_MAX, EE_NOT_NUMBER, value)) return 0;
        const uint32_t time = uint32_t(value);
        if (c.code == P_STARTTIME) {
            p.startTime = time;
            p.endTime = p.endTime == PLAYER_NO_TIME ? 0 : std::max(p.endTime, time);
        } else {
            p.endTime = time;
            // An end placed before the start pulls the start back: with a start of 500, an end of
            // 300 gives 300 to 300. With no start set, the selection begins at 0.
            p.startTime = p.startTime == PLAYER_NO_TIME ? 0 : std::min(p.startTime, time);
        }
        return done(p, c);
    }

    static int getPaused(CXPlayer &, Call &c) { return putPropertyBoolean(c.context, true); }
    static int setPaused(CXPlayer &p, Call &c) {
        c.context.ensureText();
        // Unlike the other boolean setters, this one raises no error: text that does not match
        // "true" is passed on as false.
        p.setPaused(textIsWord(c.context.text, "true"));
        return 1;
    }

    static int getFormatted(CXPlayer &p, Call &c) {
        // One getter serves two rows, so the code tells the width from the height.
        c.context.setInteger(c.code == P_FORMATTEDWIDTH ? p.formattedWidth : p.formattedHeight);
        return 1;
    }
};

namespace {

using P = CXPlayerProps;
using Row = CXPropertyRow<CXPlayer>;

// The flag column is what getFlag() and setFlag() act on, so a plain flag property needs only a
// row. Properties that share a handler without a flag, such as the two times, are told apart by
// their code.
const Row playerRows[] = {
    {"filename", P_FILENAME, PT_TEXT, "", P::getFileName, P::setFileName},
    {"alwaysbuffer", P_ALWAYSBUFFER, PT_BOOLEAN, "false", P::getFlag, P::setFlag, PF_ALWAYS_BUFFER, PR_REDRAW},
    {"dontrefresh", P_DONTREFRESH, PT_BOOLEAN, "false", P::getFlag, P::setFlag, PF_DONT_REFRESH},
    {"callbacks", P_CALLBACKS, PT_TEXT, "", P::getCallbacks, P::setCallbacks},
    {"currenttime", P_CURRENTTIME, PT_INTEGER, "0", P::zero, P::setCurrentTime},
    {"duration", P_DURATION, PT_INTEGER, "0", P::zero, nullptr},
    {"looping", P_LOOPING, PT_BOOLEAN, "false", P::getFlag, P::setFlag, PF_LOOPING},
    {"playrate", P_PLAYRATE, PT_TEXT, "1", P::getPlayRate, P::setPlayRate},
    {"showbadge", P_SHOWBADGE, PT_BOOLEAN, "false", P::getFlag, P::setShowBadge, PF_SHOW_BADGE, PR_REDRAW},
    {"showcontroller", P_SHOWCONTROLLER, PT_BOOLEAN, "false", P::getFlag, P::setFlag, PF_SHOW_CONTROLLER, PR_REDRAW},
    {"starttime", P_STARTTIME, PT_INTEGER, "", P::getTime, P::setTime, 0, PR_REDRAW},
    {"endtime", P_ENDTIME, PT_INTEGER, "", P::getTime, P::setTime, 0, PR_REDRAW},
    {"timescale", P_TIMESCALE, PT_INTEGER, "0", P::zero, nullptr},
    {"playselection", P_PLAYSELECTION, PT_BOOLEAN, "false", P::getFlag, P::setFlag, PF_PLAY_SELECTION},
    {"showselection", P_SHOWSELECTION, PT_BOOLEAN, "false", P::getFlag, P::setFlag, PF_SHOW_SELECTION, PR_REDRAW},
    {"paused", P_PAUSED, PT_BOOLEAN, "true", P::getPaused, P::setPaused},
    {"formattedwidth", P_FORMATTEDWIDTH, PT_INTEGER, "0", P::getFormatted, nullptr},
    {"formattedheight", P_FORMATTEDHEIGHT, PT_INTEGER, "0", P::getFormatted, nullptr},
};

// Defined after playerRows because objects at namespace scope are initialized in the order of
// their definitions within a file.
const CXPropertyTable<CXPlayer> playerTable(playerRows);

}  // namespace

const CXPropertyTable<CXPlayer> &playerPropertyTable() { return playerTable; }

int CXPlayer::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                          bool effective) {
    // The lambda captures the arguments by reference, so it may be called only while this call is
    // running.
    return playerTable.get(*this, cardId, code, context, index, effective,
                           [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

int CXPlayer::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                          CXTextSpan index) {
    return playerTable.set(*this, cardId, code, context, name, index,
                           [&] { return CXControl::setProperty(cardId, code, context, name, index); });
}
