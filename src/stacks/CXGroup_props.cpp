// The properties a group answers itself: its behaviour flags, label,
// hilited button, bounds, scroll state and size, one row each in the group
// table below; the rest are the control's.
#include "CXGroup.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXStack.h"
#include "CXErrorLog.h"
#include "CXGeometry.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Formats two to four integers and hands the result to the context as text. Returns 1 on success
// and 0 when the context refuses the copy, which is the result convention of the row functions
// below.
bool copyFormatted(CXEvalContext &context, const char *format, int a, int b, int c = 0, int d = 0) {
    char text[64];
    // The buffer cannot be outgrown: four 32-bit numbers take at most 11 characters each, so with
    // three commas and the NUL the longest text is 48 bytes. With a format of two numbers, the
    // extra arguments are ignored.
    const int n = std::snprintf(text, sizeof text, format, a, b, c, d);
    return context.copyText(text, uint32_t(n)) ? 1 : 0;
}

}  // namespace

// The rows' functions; a struct so that they may reach the group's fields.
struct CXGroupProps {
    using Call = CXPropertyCall;

    // Lets the control store the value before a row adds the group's own follow-up work. The call
    // must name CXControl: a plain setProperty would enter the group's table again, find the same
    // row and recurse without end.
    static int passOn(CXGroup &g, Call &c) {
        return g.CXControl::setProperty(c.cardId, c.code, c.context, c.name, c.index);
    }

    // Together with ignore() this makes a property fixed: it reads as true whatever was set, and
    // setting it succeeds without the value being looked at.
    static int getTrue(CXGroup &, Call &c) { return putPropertyBoolean(c.context, true); }
    static int ignore(CXGroup &, Call &) { return 1; }
    // One getter and one setter serve all the plain flags; the row's mask arrives in c.flag, so a
    // new flag needs only a new row.
    static int getFlag(CXGroup &g, Call &c) { return putPropertyBoolean(c.context, g.getFlag(c.flag)); }
    static int setFlag(CXGroup &g, Call &c) { return g.setFlagProperty(c.context, c.flag, false); }
    // A flag or size that changes the layout: the bounds are computed again.
    static int setLayoutFlag(CXGroup &g, Call &c) {
        // The whole flag word is compared, so setting a flag to the value it already has succeeds
        // without computing the bounds again.
        const uint32_t old = g.flags;
        if (!setFlag(g, c)) return 0;
        if (g.flags == old) return 1;
        g.computeBounds(false);
        return 1;
    }
    // The control's step on the group's offsets, width and slots.
    static int setScrollbarPart(CXGroup &g, Call &c, bool &changed) {
        return g.setScrollbarProperty(c.code, c.context, g.hScroll, g.vScroll, g.scrollbarWidth, g.hScrollbarObject,
                                      g.vScrollbarObject, changed);
    }
    // The shared step makes or drops the scrollbar; the bounds follow.
    static int setScrollbarFlag(CXGroup &g, Call &c) {
        bool changed = false;
        if (!setScrollbarPart(g, c, changed)) return 0;
        if (!changed) return 1;
        // The bounds come first, so that the scrollbars are laid out against the new ones.
        g.computeBounds(false);
        g.layoutScrollbars();
        return 1;
    }
    // The implication runs one way: switching radio behaviour on also sets the tab-group flag, but
    // switching it off leaves that flag as it is.
    static int setRadioBehavior(CXGroup &g, Call &c) {
        if (!setFlag(g, c)) return 0;
        // Radio behaviour implies tab-group behaviour.
        if (g.flags & GF_RADIO_BEHAVIOR) g.flags |= GF_TAB_GROUP_BEHAVIOR;
        // The family is updated for both the key focus and the mouse focus, and after the flags
        // are final. This also runs when the flag kept its value.
        g.updateRadioFamily(c.cardId, g.keyFocus);
        g.updateRadioFamily(c.cardId, g.mouseFocus);
        return 1;
    }
    // Serves both "disabled" and "enabled"; c.code tells the group's method which of the two was
    // set and so whether to invert the value.
    static int setDisabled(CXGroup &g, Call &c) {
        return g.setDisabledProperty(c.cardId, c.code, c.context, c.name, c.index);
    }
    // The control must store the new value before the bounds are computed, since they would
    // otherwise come from the old one. A refused value returns first and leaves the bounds alone.
    static int setBorderOrSize(CXGroup &g, Call &c) {
        if (!passOn(g, c)) return 0;
        g.computeBounds(false);
        return 1;
    }
    static int setTextHeight(CXGroup &g, Call &c) {
        if (!passOn(g, c)) return 0;
        // The font flag is raised only once the control has accepted the height, so a refused
        // value does not mark the group as having a font of its own.
        g.flags |= OF_HAS_FONT;
        g.resetScrollbars(false);
        return 1;
    }
    // One setter for "margins" and the four single sides: the control works out from the code
    // which fields to store, and the steps after it look at all four.
    static int setMargin(CXGroup &g, Call &c) {
        if (!passOn(g, c)) return 0;
        const int16_t m = defaultMargin;
        // The flag means that at least one margin differs from the default, and save() writes the
        // margins only when it is set. Changing one side sets it; bringing the last differing side
        // back to the default clears it, and load then relies on the default values.
        g.setFlag(!(g.leftMargin == m && g.rightMargin == m && g.topMargin == m && g.bottomMargin == m), GF_MARGINS);
        g.computeBounds(false);
        g.resetScrollbars(false);
        return 1;
    }

    static int getHilited(CXGroup &g, Call &c) { return g.getHilitedButtonProperty(c.cardId, c.code, c.context); }
    // The buttons' hilite changes without a flag of the group: always redrawn.
    static int setHilited(CXGroup &g, Call &c) {
        if (!g.setHilitedButtonProperty(c.cardId, c.code, c.context)) return 0;
        g.redrawIfOpen(g.rect);
        return 1;
    }
    static int getLabel(CXGroup &g, Call &c) { return putPropertyText(c.context, g.label); }
    static int setLabel(CXGroup &g, Call &c) {
        c.context.ensureText();
        const std::string text(c.context.text.view());
        // An unchanged label returns early and so costs no redraw.
        if (text == g.label) return 1;
        g.label = text;
        // The flag has to follow the text: save() writes the label only when the flag is set, and
        // loading reads one only then. An empty label therefore takes no space in the record.
        g.setFlag(!g.label.empty(), GF_LABEL);
        g.redrawIfOpen(g.rect);
        return 1;
    }

    static int getScroll(CXGroup &g, Call &c) {
        c.context.setInteger(c.code == P_HSCROLL ? g.hScroll : g.vScroll);
        return 1;
    }
    // Scrolling redraws what it moves itself.
    // A closed group moves its children all the same, drawing nothing.
    static int setScroll(CXGroup &g, Call &c) {
        bool changed = false;
        // An open group leaves the whole step to the shared scrollbar code; everything below is
        // for a closed one.
        if (g.openCount != 0) return setScrollbarPart(g, c, changed);
        int32_t value = 0;
        if (!c.context.getInt4(value, 0, 0, 0)) return 0;
        // The scroll methods take a distance, not a position: going from 20 to 50 passes 30, and
        // from 50 to 20 passes -30. The subtraction is done in 64 bits because a value near the
        // 32-bit limits could overflow: the lowest integer minus 10 is clamped back to the lowest
        // integer.
        const int64_t delta = int64_t(value) - (c.code == P_HSCROLL ? g.hScroll : g.vScroll);
        const int32_t d = int32_t(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
        if (c.code == P_HSCROLL) g.scrollHorizontallyBy(d);
        else g.scrollVerticallyBy(d, true);
        // Done after the move, so that the scrollbars are reset from the new offsets.
        g.resetScrollbars(true);
        return 1;
    }
    static int getScrollbarWidth(CXGroup &g, Call &c) {
        c.context.setInteger(g.scrollbarWidth);
        return 1;
    }
    // A width the 16 bits do not hold is refused, not cut short.
    static int setScrollbarWidth(CXGroup &g, Call &c) {
        bool changed = false;
        if (!setScrollbarPart(g, c, changed)) return 0;
        if (changed) g.computeBounds(false);
        return 1;
    }

    // Reads the stored formattedRect without computing it again. The four single codes give one
    // number each; the remaining code gives the corners, so x 10, y 20, width 100 and height 50
    // read as "10,20,110,70".
    static int getFormatted(CXGroup &g, Call &c) {
        const CXRect &r = g.formattedRect;
        int32_t value = 0;
        switch (c.code) {
        case P_FORMATTEDLEFT: value = r.x; break;
        case P_FORMATTEDTOP: value = r.y; break;
        case P_FORMATTEDWIDTH: value = r.width; break;
        case P_FORMATTEDHEIGHT: value = r.height; break;
        default: return copyFormatted(c.context, "%d,%d,%d,%d", r.x, r.y, r.x + r.width, r.y + r.height);
        }
        c.context.setInteger(value);
        return 1;
    }
    static int getBackSize(CXGroup &g, Call &c) {
        return copyFormatted(c.context, "%d,%d", g.rect.width, g.rect.height);
    }
    // Changes the size only; the top left corner stays. Both numbers are parsed into 16-bit signed
    // values and checked before either is stored, so a refused text leaves the rectangle
    // untouched. Zero is accepted, a negative number is not.
    static int setBackSize(CXGroup &g, Call &c) {
        c.context.ensureText();
        int16_t width = 0, height = 0;
        if (!textToPoint(c.context.text, width, height) || width < 0 || height < 0)
            return propertyFailed(EE_GROUP_BAD_BACKSIZE, c.context.text);
        g.rect.width = uint16_t(width);
        g.rect.height = uint16_t(height);
        return 1;
    }
    static int getCardNames(CXGroup &g, Call &c) { return g.getCardNames(c.context); }
};

namespace {

using G = CXGroupProps;
using Row = CXPropertyRow<CXGroup>;

// Rows with PR_REDRAW redraw the group, old and new area, when the change
// left its flags or rectangle different; the others redraw what they
// change themselves, or nothing.
const Row groupRows[] = {
    {"cantdelete", P_CANTDELETE, PT_BOOLEAN, "false", G::getFlag, G::setFlag, GF_CANT_DELETE, PR_REDRAW},
    {"dontsearch", P_DONTSEARCH, PT_BOOLEAN, "false", G::getFlag, G::setFlag, GF_DONT_SEARCH, PR_REDRAW},
    {"radiobehavior", P_RADIOBEHAVIOR, PT_BOOLEAN, "true", G::getFlag, G::setRadioBehavior, GF_RADIO_BEHAVIOR,
     PR_REDRAW},
    {"tabgroupbehavior", P_TABGROUPBEHAVIOR, PT_BOOLEAN, "false", G::getFlag, G::setFlag, GF_TAB_GROUP_BEHAVIOR,
     PR_REDRAW},
    {"showname", P_SHOWNAME, PT_BOOLEAN, "false", G::getFlag, G::setLayoutFlag, GF_SHOW_NAME, PR_REDRAW},
    {"hscrollbar", P_HSCROLLBAR, PT_BOOLEAN, "false", G::getFlag, G::setScrollbarFlag, GF_HSCROLLBAR, PR_REDRAW},
    {"vscrollbar", P_VSCROLLBAR, PT_BOOLEAN, "false", G::getFlag, G::setScrollbarFlag, GF_VSCROLLBAR, PR_REDRAW},
    {"disabled", P_DISABLED, PT_BOOLEAN, "false", nullptr, G::setDisabled, 0, PR_REDRAW},
    {"enabled", P_ENABLED, PT_BOOLEAN, "true", nullptr, G::setDisabled, 0, PR_REDRAW},
    {"showborder", P_SHOWBORDER, PT_BOOLEAN, "false", nullptr, G::setBorderOrSize, 0, PR_REDRAW},
    {"borderwidth", P_BORDERWIDTH, PT_INTEGER, "2", nullptr, G::setBorderOrSize, 0, PR_REDRAW},
    {"textsize", P_TEXTSIZE, PT_INTEGER, "", nullptr, G::setBorderOrSize, 0, PR_REDRAW},
    {"textheight", P_TEXTHEIGHT, PT_INTEGER, "", nullptr, G::setTextHeight},
    {"margins", P_MARGINS, PT_TEXT, nullptr, nullptr, G::setMargin, 0, PR_REDRAW},
    {"leftmargin", P_LEFTMARGIN, PT_INTEGER, nullptr, nullptr, G::setMargin, 0, PR_REDRAW},
    {"rightmargin", P_RIGHTMARGIN, PT_INTEGER, nullptr, nullptr, G::setMargin, 0, PR_REDRAW},
    {"topmargin", P_TOPMARGIN, PT_INTEGER, nullptr, nullptr, G::setMargin, 0, PR_REDRAW},
    {"bottommargin", P_BOTTOMMARGIN, PT_INTEGER, nullptr, nullptr, G::setMargin, 0, PR_REDRAW},
    {"showpict", P_SHOWPICT, PT_BOOLEAN, "true", G::getTrue, G::ignore},
    {"hilitedbutton", P_HILITEDBUTTON, PT_INTEGER, "0", G::getHilited, G::setHilited},
    {"hilitedbuttonid", P_HILITEDBUTTONID, PT_INTEGER, "0", G::getHilited, G::setHilited},
    {"hilitedbuttonname", P_HILITEDBUTTONNAME, PT_TEXT, "", G::getHilited, G::setHilited},
    {"label", P_LABEL, PT_TEXT, "", G::getLabel, G::setLabel},
    {"hscroll", P_HSCROLL, PT_INTEGER, "0", G::getScroll, G::setScroll},
    {"vscroll", P_VSCROLL, PT_INTEGER, "0", G::getScroll, G::setScroll},
    {"scrollbarwidth", P_SCROLLBARWIDTH, PT_INTEGER, nullptr, G::getScrollbarWidth, G::setScrollbarWidth, 0,
     PR_REDRAW},
    {"formattedleft", P_FORMATTEDLEFT, PT_INTEGER, nullptr, G::getFormatted, nullptr},
    {"formattedtop", P_FORMATTEDTOP, PT_INTEGER, nullptr, G::getFormatted, nullptr},
    {"formattedwidth", P_FORMATTEDWIDTH, PT_INTEGER, nullptr, G::getFormatted, nullptr},
    {"formattedheight", P_FORMATTEDHEIGHT, PT_INTEGER, nullptr, G::getFormatted, nullptr},
    {"formattedrect", P_FORMATTEDRECT, PT_RECT, nullptr, G::getFormatted, nullptr},
    {"backsize", P_BACKSIZE, PT_POINT, nullptr, G::getBackSize, G::setBackSize, 0, PR_REDRAW},
    {"cardnames", P_CARDNAMES, PT_LINES, nullptr, G::getCardNames, nullptr},
};

// The table is built from the rows once, at start-up, and is shared by all groups; a group's own
// state reaches the row functions through their first argument.
const CXPropertyTable<CXGroup> groupTable(groupRows);

}  // namespace

const CXPropertyTable<CXGroup> &groupPropertyTable() { return groupTable; }

int CXGroup::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                         bool effective) {
    // The lambda is the way back to the control for what the table does not answer itself, such as
    // rows that have a setter but no getter of their own.
    return groupTable.get(*this, cardId, code, context, index, effective,
                          [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

// A PR_REDRAW row's change redraws the union of the old and new rectangle
// when the group is open.
int CXGroup::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                         CXTextSpan index) {
    // Copies, not references: the row functions change rect and flags in place, and the comparison
    // below needs the state from before.
    const CXRect oldRect = rect;
    const uint32_t oldFlags = flags;
    // The last fields start out empty; the row's flag mask and options are read from the call only
    // after the table has matched a row.
    CXPropertyCall call{cardId, code, context, name, index, false, 0, 0};
    bool handled = false;
    const int result = groupTable.call(*this, call, true, handled);
    if (!handled) return CXControl::setProperty(cardId, code, context, name, index);
    // Margins set to the values they had leave flags and rectangle equal, so nothing is redrawn
    // here. The union matters when the group shrinks: the old rectangle covers the strip it no
    // longer fills.
    if (result && (call.options & PR_REDRAW) && (flags != oldFlags || !(rect == oldRect)))
        redrawIfOpen(rectUnion(oldRect, rect));
    return result;
}

// Gives null when the group is in no stack.
CXCard *CXGroup::cardsOfStack() {
    CXStack *stack = getStack();
    return stack ? stack->getCards() : nullptr;
}

// Lists the short names of the cards that match this group, one per line in ring order, with no
// newline at the end.
int CXGroup::getCardNames(CXEvalContext &context) {
    std::string names;
    bool first = true;
    for (CXCard *card : ringOf(cardsOfStack())) {
        if (!card->matchesFilter(this, false)) continue;
        std::string one;
        card->getNameProperty(P_SHORT_NAME, one);
        // A separate flag is used instead of testing for empty text, because a first card with an
        // empty name must still be followed by a newline: "" and "b" give an empty line, then "b".
        if (!first) names += '\n';
        names += one;
        first = false;
    }
    return context.copyText(names.data(), uint32_t(names.size())) ? 1 : 0;
}

// One lookup finds both the button and its number, and the code picks the form of the answer. With
// no hilited button the id reads as 0 and the name as empty.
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
    // The inequality flips the value when inverted is set: "enabled" set to false gives false !=
    // true, so the disabled flag is switched on. Plain flags pass false and keep their value.
    setFlag(value != inverted, mask);
    return 1;
}

// Finds the wanted button by number, id or name and makes it the hilited one. A number or id that
// does not parse fails before anything changes; a well-formed one that matches no button still
// succeeds, with null passed to hiliteOnly().
int CXGroup::setHilitedButtonProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context) {
    context.ensureText();
    const CXTextSpan text = context.text;
    uint16_t number = 0;
    uint32_t wanted = 0;
    if (code == P_HILITEDBUTTON && !textToUint16(text, number)) return propertyFailed(EE_GROUP_BAD_HILITE, text);
    if (code == P_HILITEDBUTTONID && !textToUint32(text, wanted)) return propertyFailed(EE_GROUP_BAD_HILITE, text);
    CXControl *chosen = nullptr;
    uint16_t n = 0;
    for (CXControl *c : ringOf(controls)) {
        // Only buttons are counted, so in a group of button, field, button the last one is number
        // 2. Counting starts at 1, which means that 0 matches no button.
        if (c->getType() != CT_BUTTON) continue;
        ++n;
        const std::string &childName = c->getName();
        if ((code == P_HILITEDBUTTON && n == number) || (code == P_HILITEDBUTTONID && c->getId() == wanted) ||
            (code == P_HILITEDBUTTONNAME && childName.size() == text.length &&
             textEqualNoCase(childName.data(), text.text, text.length))) {
            chosen = c;
            break;
        }
    }
    hiliteOnly(cardId, chosen);
    return 1;
}

// The children follow the group's disabled state, quietly: a child that
// refuses the property does not make the group's change fail.
int CXGroup::setDisabledProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                                 CXTextSpan index) {
    const uint32_t old = flags;
    if (!setFlagProperty(context, OF_DISABLED, code == P_ENABLED)) return 0;
    // Children are touched only when the group's state really changed; disabling a disabled group
    // again leaves a child that was enabled on its own as it is.
    if (flags == old || !controls) return 1;
    // Both counters are global and must go down as often as they go up, so no return may be added
    // between here and the decrements. They keep the children from drawing one by one and from
    // reporting errors; the group's own redraw follows in setProperty(), after the lock is
    // released.
    ++lockScreenCount;
    ++errorSuppressCount;
    // The children get the original code and value, not the flag, so "enabled" stays "enabled" and
    // each inverts it for itself.
    for (CXControl *c : ringOf(controls)) c->setProperty(cardId, code, context, name, index);
    --errorSuppressCount;
    --lockScreenCount;
    return 1;
}
