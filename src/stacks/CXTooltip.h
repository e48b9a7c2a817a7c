// The single tool-tip window: a stack of its own, made at start-up, that
// shows a control's toolTip text near the pointer once the pointer has
// rested on the control, and closes again after a while.
#pragma once

#include "CXStack.h"

#include <string>

class CXCard;
class CXDC;
class CXFont;

class CXTooltip : public CXStack {
public:
    CXTooltip();
    ~CXTooltip() override;

    // "internal" shows the tip; any other message (the duration's
    // "internal2") closes the window.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;

    // Assigns the tip of the control under the pointer, or none (null
    // text).  The text is copied; the control is remembered only to tell
    // one control's tip from another's and to forget it when it goes.
    // The same control with the same text changes nothing.  May open or
    // close the window.
    void setTip(const char *text, const CXObject *control = nullptr);
    bool hasTip() const { return hasText; }
    // The text assigned, null when none.
    const char *getTip() const { return hasText ? tipText.c_str() : nullptr; }
    const CXObject *getTipControl() const { return tipControl; }
    // The pointer moved to (x, y) in card's window: the pending messages
    // are timed again from now.
    void trackPointer(int16_t x, int16_t y, CXCard *card);
    // The card goes away: the tip no longer places itself by it.
    void forgetCard(const CXCard *card) {
        if (pointerCard == card) pointerCard = nullptr;
    }
    // A mouse or key press: every pending message goes and the window
    // closes.
    void dismiss();
    // Opens the window below (or above) the last pointer position.
    void showTip();
    // Draws the tip into its window.
    void drawExposed();

    // How long the open tip stays while the pointer rests, in ms.
    static constexpr uint32_t durationMs = 5000;

private:
    // The window's size for the text: its width in the tip font and one
    // line's height.
    void sizeForText();

    std::string tipText;
    bool hasText = false;
    // The tip has shown for the current text: moving within the control
    // after it closed does not bring it back.  A member, not a state bit:
    // the stack's state bits are all taken by the window code.
    bool shown = false;
    const CXObject *tipControl = nullptr;
    CXFont *font = nullptr;
    int16_t pointerX = 0;
    int16_t pointerY = 0;
    CXCard *pointerCard = nullptr;
};
