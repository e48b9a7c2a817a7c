// The tool-tip window: timing its opening and closing from the pointer's
// moves, placing it below the pointer and drawing the text.
#include "CXTooltip.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXUIDC.h"

namespace {

// Both messages are queued for this one window, so cancelMessages(this) drops a pending show and a
// pending close together.
const char showMessage[] = "internal";
const char closeMessage[] = "internal2";
const char tipFontName[] = "Helvetica";
constexpr uint16_t tipFontSize = 12;
constexpr uint16_t tipFontStyle = 0x55;  // plain
constexpr uint16_t backSlot = 1;
constexpr uint16_t pointerSquare = 16;
constexpr uint16_t tipMode = 6;

}  // namespace

CXTooltip::CXTooltip() {
    setName("Tool Tip");
    allowMessages(false);
    // Without a template card the window still gets a plain one, so it has a current card from the
    // start.
    CXCard *card = templateCard ? new CXCard(*templateCard) : new CXCard;
    card->allowMessages(false);
    addCard(card);
    setCurrentCard(card, false, false);
}

CXTooltip::~CXTooltip() {
    // The cards and controls the stack deletes after this ask the tip
    // window about themselves: there is none from here on.
    if (tooltipWindow == this) tooltipWindow = nullptr;
    // Pending messages name this object; one delivered after the destructor would reach a window
    // that is gone.
    if (screen) screen->cancelMessages(this);
}

ExecStatus CXTooltip::onTimer(CXTextSpan message, CXArgNode *) {
    if (message.view() == showMessage)
        showTip();
    else
        close();
    return ES_NORMAL;
}

void CXTooltip::setTip(const char *text, const CXObject *control) {
    // No text means no control either, so repeated calls for "no tip" compare equal whatever
    // control they name.
    if (!text) control = nullptr;
    // hasText is compared besides the text because tipText is empty both for no tip and for a tip
    // of "".
    if (control == tipControl && (text ? hasText && tipText == text : !hasText)) return;
    hasText = text != nullptr;
    tipText = text ? text : "";
    tipControl = control;
    shown = false;
    // An open window takes the new text at once, without the delay; closing first lets showTip
    // size and place it afresh.
    if (getMode() != 0) {
        close();
        if (hasText) showTip();
        return;
    }
    if (hasText && tooltipDelay == 0) return;
    if (!screen) return;
    if (hasText)
        screen->addTimer(this, showMessage, tooltipDelay);
    else
        screen->cancelMessages(this);
}

void CXTooltip::trackPointer(int16_t x, int16_t y, CXCard *card) {
    // Every move restarts the full wait. With a delay of 500 ms, moves 100 ms apart keep the tip
    // from opening.
    if (screen) screen->cancelMessages(this);
    pointerX = x;
    pointerY = y;
    pointerCard = card;
    if (!hasText || !screen) return;
    if (getMode() != 0)
        screen->addTimer(this, closeMessage, durationMs);
    else if (!shown && tooltipDelay != 0)
        screen->addTimer(this, showMessage, tooltipDelay);
}

void CXTooltip::dismiss() {
    if (screen) screen->cancelMessages(this);
    if (getMode() != 0) close();
}

void CXTooltip::sizeForText() {
    // Looked up once and kept; while there is no dispatcher the font stays null and the next call
    // tries again.
    if (!font && dispatcher) font = dispatcher->getFont(CXTextSpan(tipFontName), tipFontSize, tipFontStyle, false);
    const uint16_t textWidth = screen ? screen->textWidth(font, tipText.data(), uint32_t(tipText.size())) : 0;
    CXRect r = getRect();
    // 8 is the left margin of 4 that drawExposed uses, plus the same on the right. The height is
    // 12 * 4 / 3 + 2 = 18.
    r.width = uint16_t(textWidth + 8);
    r.height = uint16_t(tipFontSize * 4 / 3 + 2);
    setRect(r);
}

void CXTooltip::showTip() {
    if (!hasText) return;
    // Shown now, whoever asked: a show still pending would only reopen it.
    if (screen) screen->cancelMessages(this);
    setOwner(dispatcher);
    setSizeLimits(1, 1, getMaxWidth(), getMaxHeight());
    setColorFromText(backSlot, CXTextSpan("255,255,207"));
    sizeForText();
    CXStack *over = pointerCard ? pointerCard->getStack() : nullptr;
    // The pointer is relative to the card's window, so the square is moved by that stack's
    // rectangle; without a card it is used as it is.
    const CXRect square{pointerX, pointerY, pointerSquare, pointerSquare};
    const CXRect at = over ? rectToScreen(over->getRect(), 0, square) : square;
    openInMode(at, tipMode);
    if (screen) screen->addTimer(this, closeMessage, durationMs);
    shown = true;
}

void CXTooltip::drawExposed() {
    if (!hasText || !screen || getWindow() == 0) return;
    const CXRect r = getRect();
    const CXRect whole{0, 0, r.width, r.height};
    // endDrawing is reached only when setDrawable succeeded.
    if (!screen->setDrawable(getWindow(), 0)) return;
    setDrawingColor(*screen, backSlot, false, true);
    screen->fillRect(whole);
    screen->setForeground(screen->getBlack());
    screen->setFont(CXTextSpan(tipFontName), tipFontSize, tipFontStyle, font);
    // The baseline is ascent + 3; without a font the size stands in, giving 15 in a window 18
    // high.
    const int16_t ascent = font ? font->ascent : tipFontSize;
    screen->drawText(4, int16_t(ascent + 3), tipText.data(), uint32_t(tipText.size()), font, false);
    drawBorder(*screen, whole, 1);
    screen->endDrawing();
}
