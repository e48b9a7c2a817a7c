// The properties of a group: its behaviour flags, label, hilited button,
// bounds, scroll state and size; the rest are the control's.
#include "CXGroup.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXStack.h"
#include "CXErrorLog.h"
#include "CXGeometry.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cstdio>

namespace {

// The flag each boolean property of a group stands for; 0 for the others.
uint32_t flagOf(PropertyCode code) {
    switch (code) {
    case P_CANTDELETE: return GF_CANT_DELETE;
    case P_DONTSEARCH: return GF_DONT_SEARCH;
    case P_RADIOBEHAVIOR: return GF_RADIO_BEHAVIOR;
    case P_TABGROUPBEHAVIOR: return GF_TAB_GROUP_BEHAVIOR;
    case P_SHOWNAME: return GF_SHOW_NAME;
    case P_HSCROLLBAR: return GF_HSCROLLBAR;
    case P_VSCROLLBAR: return GF_VSCROLLBAR;
    default: return 0;
    }
}

void setBoolean(CXEvalContext &context, bool value) { context.setText(CXTextSpan(value ? "true" : "false")); }

bool copyFormatted(CXEvalContext &context, const char *format, int a, int b, int c = 0, int d = 0) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, a, b, c, d);
    return context.copyText(text, uint32_t(n));
}

CXRect unionOf(const CXRect &a, const CXRect &b) { return rectUnion(a, b); }

}  // namespace

int CXGroup::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                         bool effective) {
    if (uint32_t mask = flagOf(code)) {
        setBoolean(context, (flags & mask) != 0);
        return 1;
    }
    switch (code) {
    case P_SHOWPICT: setBoolean(context, true); return 1;
    case P_HILITEDBUTTON:
    case P_HILITEDBUTTONID:
    case P_HILITEDBUTTONNAME: return getHilitedButtonProperty(cardId, code, context);
    case P_LABEL: return context.copyText(label.data(), uint32_t(label.size())) ? 1 : 0;
    case P_HSCROLL: context.setInteger(hScroll); return 1;
    case P_VSCROLL: context.setInteger(vScroll); return 1;
    case P_SCROLLBARWIDTH: context.setInteger(scrollbarWidth); return 1;
    case P_FORMATTEDLEFT: context.setInteger(formattedRect.x); return 1;
    case P_FORMATTEDTOP: context.setInteger(formattedRect.y); return 1;
    case P_FORMATTEDWIDTH: context.setInteger(formattedRect.width); return 1;
    case P_FORMATTEDHEIGHT: context.setInteger(formattedRect.height); return 1;
    case P_FORMATTEDRECT:
        return copyFormatted(context, "%d,%d,%d,%d", formattedRect.x, formattedRect.y,
                             formattedRect.x + formattedRect.width, formattedRect.y + formattedRect.height)
                   ? 1
                   : 0;
    case P_BACKSIZE: return copyFormatted(context, "%d,%d", rect.width, rect.height) ? 1 : 0;
    case P_CARDNAMES: return getCardNames(context);
    default: return CXControl::getProperty(cardId, code, context, index, effective);
    }
}

CXCard *CXGroup::cardsOfStack() {
    CXStack *stack = getStack();
    return stack ? stack->getCards() : nullptr;
}

int CXGroup::getCardNames(CXEvalContext &context) {
    std::string names;
    bool first = true;
    for (CXCard *card : ringOf(cardsOfStack())) {
        if (!card->matchesFilter(this, false)) continue;
        std::string one;
        card->getNameProperty(P_SHORT_NAME, one);
        if (!first) names += '\n';
        names += one;
        first = false;
    }
    return context.copyText(names.data(), uint32_t(names.size())) ? 1 : 0;
}

int CXGroup::getHilitedButtonProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context) {
    uint16_t number = 0;
    CXControl *button = hilitedButton(cardId, number);
    if (code == P_HILITEDBUTTON) {
        context.setInteger(number);
    } else if (code == P_HILITEDBUTTONID) {
        context.setInteger(button ? int32_t(button->getId()) : 0);
    } else {
        std::string shortName;
        if (button) button->getNameProperty(P_SHORT_NAME, shortName);
        return context.copyText(shortName.data(), uint32_t(shortName.size())) ? 1 : 0;
    }
    return 1;
}

int CXGroup::setFlagProperty(CXEvalContext &context, uint32_t mask, bool inverted) {
    bool value = false;
    if (!context.getBoolean(value, 0, 0, EE_GROUP_NOT_BOOLEAN)) return 0;
    setFlag(value != inverted, mask);
    return 1;
}

int CXGroup::setHilitedButtonProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context) {
    context.ensureText();
    const CXTextSpan text = context.text;
    CXControl *chosen = nullptr;
    uint16_t n = 0;
    uint16_t number = 0;
    uint32_t wanted = 0;
    if (code == P_HILITEDBUTTON && !textToUint16(text, number)) {
        if (execErrors) execErrors->addWithText(EE_GROUP_BAD_HILITE, 0, 0, text);
        return 0;
    }
    if (code == P_HILITEDBUTTONID && !textToUint32(text, wanted)) {
        if (execErrors) execErrors->addWithText(EE_GROUP_BAD_HILITE, 0, 0, text);
        return 0;
    }
    if (CXControl *c = controls) {
        do {
            if (c->getType() == CT_BUTTON && !chosen) {
                ++n;
                const std::string &childName = c->getName();
                if ((code == P_HILITEDBUTTON && n == number) ||
                    (code == P_HILITEDBUTTONID && c->getId() == wanted) ||
                    (code == P_HILITEDBUTTONNAME && childName.size() == text.length &&
                     textEqualNoCase(childName.data(), text.text, text.length)))
                    chosen = c;
            }
            c = listNext(c);
        } while (c != controls);
    }
    hiliteOnly(cardId, chosen);
    return 1;
}

int CXGroup::setDisabledProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                                 CXTextSpan index) {
    const uint32_t old = flags;
    if (!setFlagProperty(context, OF_DISABLED, code == P_ENABLED)) return 0;
    if (flags == old || !controls) return 1;
    const bool quiet = controls != nullptr;
    ++lockScreenCount;
    if (quiet) ++errorSuppressCount;
    CXControl *c = controls;
    do {
        CXControl *next = listNext(c);
        c->setProperty(cardId, code, context, name, index);
        c = next;
    } while (c != controls);
    if (quiet) --errorSuppressCount;
    --lockScreenCount;
    return 1;
}

// Every change redraws the damaged area (the group rectangle unless said
// otherwise) when the group is open.
int CXGroup::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                         CXTextSpan index) {
    const CXRect oldRect = rect;
    const uint32_t oldFlags = flags;
    CXRect damaged = rect;
    int result = 1;
    switch (code) {
    case P_SHOWBORDER:
    case P_BORDERWIDTH:
    case P_TEXTSIZE:
        result = CXControl::setProperty(cardId, code, context, name, index);
        if (result) computeBounds(false);
        damaged = unionOf(oldRect, rect);
        break;
    case P_TEXTHEIGHT:
        result = CXControl::setProperty(cardId, code, context, name, index);
        if (result) {
            flags |= OF_HAS_FONT;
            resetScrollbars(false);
        }
        return result;
    case P_DISABLED:
    case P_ENABLED: result = setDisabledProperty(cardId, code, context, name, index); break;
    case P_CANTDELETE:
    case P_DONTSEARCH:
    case P_TABGROUPBEHAVIOR: result = setFlagProperty(context, flagOf(code), false); break;
    case P_RADIOBEHAVIOR:
        result = setFlagProperty(context, GF_RADIO_BEHAVIOR, false);
        if (result && (flags & GF_RADIO_BEHAVIOR)) flags |= GF_TAB_GROUP_BEHAVIOR;
        if (result) {
            updateRadioFamily(cardId, keyFocus);
            updateRadioFamily(cardId, mouseFocus);
        }
        break;
    case P_HILITEDBUTTON:
    case P_HILITEDBUTTONID:
    case P_HILITEDBUTTONNAME: result = setHilitedButtonProperty(cardId, code, context); break;
    case P_SHOWPICT: return 1;
    case P_BACKSIZE: {
        context.ensureText();
        int16_t width = 0, height = 0;
        if (!textToPoint(context.text, width, height) || width < 0 || height < 0) {
            if (execErrors) execErrors->addWithText(EE_GROUP_BAD_BACKSIZE, 0, 0, context.text);
            return 0;
        }
        rect.width = uint16_t(width);
        rect.height = uint16_t(height);
        damaged = CXRect{rect.x, rect.y, std::max(oldRect.width, rect.width), std::max(oldRect.height, rect.height)};
        break;
    }
    case P_SHOWNAME:
        result = setFlagProperty(context, GF_SHOW_NAME, false);
        if (result && flags != oldFlags) computeBounds(false);
        damaged = unionOf(oldRect, rect);
        break;
    case P_MARGINS:
    case P_LEFTMARGIN:
    case P_RIGHTMARGIN:
    case P_TOPMARGIN:
    case P_BOTTOMMARGIN:
        result = CXControl::setProperty(cardId, code, context, name, index);
        if (!result) return 0;
        setFlag(!(leftMargin == defaultMargin && rightMargin == defaultMargin && topMargin == defaultMargin &&
                  bottomMargin == defaultMargin),
                GF_MARGINS);
        computeBounds(false);
        damaged = unionOf(oldRect, rect);
        resetScrollbars(false);
        break;
    case P_LABEL: {
        context.ensureText();
        const std::string text(context.text.view());
        if (text == label) return 1;
        label = text;
        setFlag(!label.empty(), GF_LABEL);
        break;
    }
    case P_HSCROLL:
    case P_VSCROLL: {
        int32_t value = 0;
        if (!context.getInt4(value, 0, 0, 0)) return 0;
        // Offsets lie between 0 and the widest formatted size.
        value = std::clamp<int32_t>(value, 0, UINT16_MAX);
        if (code == P_HSCROLL) scrollHorizontallyBy(value - hScroll);
        else scrollVerticallyBy(value - vScroll, true);
        return 1;
    }
    case P_HSCROLLBAR:
    case P_VSCROLLBAR:
        result = setFlagProperty(context, flagOf(code), false);
        if (result && flags != oldFlags) computeBounds(false);
        damaged = unionOf(oldRect, rect);
        break;
    case P_SCROLLBARWIDTH: {
        int32_t value = 0;
        if (!context.getInt4(value, 0, 0, 0)) return 0;
        scrollbarWidth = uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX));
        computeBounds(false);
        damaged = unionOf(oldRect, rect);
        break;
    }
    default: return CXControl::setProperty(cardId, code, context, name, index);
    }
    if (result && openCount != 0 && (flags != oldFlags || !(rect == oldRect) || code == P_LABEL ||
                                     code == P_HILITEDBUTTON || code == P_HILITEDBUTTONID ||
                                     code == P_HILITEDBUTTONNAME))
        redrawRect(damaged, false);
    return result;
}
