// The properties a card answers itself: its number, flags, formatted
// bounds, background names and default button; the geometry and control
// properties a card has not are refused.  The rest are the object's.
#include "CXCard.h"

#include "CXEvalContext.h"
#include "CXObjptr.h"
#include "CXPropertyTable.h"
#include "CXStack.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Answers a card's own properties through a table that pairs property codes with static getters
// and setters, all taking the card and the call. CXCard's getProperty and setProperty hand each
// request to that table, along with a lambda that asks CXObject for what the table leaves to it. A
// getter writes its answer into the call's context and a setter reads its new value from there, so
// setters make sure of the text form first. The flag rows share one getter and one setter, which
// learn their bit from the row, and the formatted rows share a getter that goes by the code.
struct CXCardProps {
    using Call = CXPropertyCall;

    static int refuse(CXCard &, Call &) { return propertyFailed(328); }
    // Reports success without reading the value, so setting showpict raises no error and getTrue
    // still answers true afterwards.
    static int ignore(CXCard &, Call &) { return 1; }
    static int getTrue(CXCard &, Call &c) { return putPropertyBoolean(c.context, true); }

    // Asks the stack for the card's position; a card without a stack answers 0.
    static int getNumber(CXCard &card, Call &c) {
        CXStack *stack = card.getStack();
        c.context.setInteger(int32_t(stack ? stack->cardNumber(&card) : 0));
        return 1;
    }
    // "top" is past the last card, "bottom" the first.
    static int setNumber(CXCard &card, Call &c) {
        c.context.ensureText();
        CXStack *stack = card.getStack();
        // Without a stack the count is 0, so "top" becomes 1; nothing is moved in that case
        // anyway.
        const uint32_t count = stack ? listCount(stack->getCards()) : 0;
        uint32_t number = 0;
        if (textIsWord(c.context.text, "top")) number = count + 1;
        else if (textIsWord(c.context.text, "bottom")) number = 1;
        else if (!textToUint32(c.context.text, number)) return propertyFailed(320, c.context.text);
        // A card with no owner or no stack accepts the number without effect. The cap comes before
        // the cast: 3000000000 fits an unsigned number but would turn negative as int32_t.
        if (card.owner && stack) stack->moveCard(&card, int32_t(std::min<uint32_t>(number, INT32_MAX)));
        return 1;
    }
    static int getFlag(CXCard &card, Call &c) { return putPropertyBoolean(c.context, card.getFlag(c.flag)); }
    // Text that is no flag value fails with 318 and the offending text.
    static int setFlag(CXCard &card, Call &c) {
        c.context.ensureText();
        bool changed = false;
        // The bit named by the row is set or cleared directly in card.flags.
        if (textToFlagBit(c.context.text, card.flags, c.flag, changed)) return 1;
        return propertyFailed(318, c.context.text);
    }
    // Takes the rectangle once and picks the part that the property code asks for.
    static int getFormatted(CXCard &card, Call &c) {
        const CXRect r = card.getFormattedRect();
        int32_t value = 0;
        switch (c.code) {
        case P_FORMATTEDLEFT: value = r.x; break;
        case P_FORMATTEDTOP: value = r.y; break;
        case P_FORMATTEDWIDTH: value = r.width; break;
        case P_FORMATTEDHEIGHT: value = r.height; break;
        // The whole rectangle is given as left, top, right and bottom, not as sizes: x 10, y 20,
        // width 300 and height 200 give "10,20,310,220".
        default: {
            // Four ints of at most 11 characters, three commas and the end mark come to 48, so the
            // text is never cut and n is its true length.
            char text[48];
            const int n = std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.x, r.y, r.x + r.width, r.y + r.height);
            return c.context.copyText(text, uint32_t(n)) ? 1 : 0;
        }
        }
        c.context.setInteger(value);
        return 1;
    }
    // Lists the short names of the card's groups in ring order, one to a line with no line end
    // after the last. Other controls, and groups that yield no name, are left out.
    static int getBackgroundNames(CXCard &card, Call &c) {
        std::string names;
        // Noted before the walk, so that the objects are forgotten afterwards only if they were
        // resolved here; an open card keeps its resolved objects.
        const bool closed = card.openCount == 0;
        if (closed) card.resolveObjects();
        for (CXObjptr *r : ringOf(card.objects)) {
            CXObject *control = r->getObject();
            std::string one;
            // An entry may have no object behind it, so the pointer is tested before its type is
            // asked.
            if (control && control->getType() == CT_GROUP && control->getNameProperty(P_SHORT_NAME, one)) {
                if (!names.empty()) names += '\n';
                names += one;
            }
        }
        if (closed) card.forgetObjects();
        return putPropertyText(c.context, names);
    }
    // The active default button goes before the card's set one; with neither, the answer is empty
    // and still a success.
    static int getDefaultButton(CXCard &card, Call &c) {
        CXObject *button = card.activeDefaultButton ? card.activeDefaultButton : card.defaultButton;
        if (!button) {
            c.context.clear();
            return 1;
        }
        return putPropertyText(c.context, button->getLongId());
    }
};

namespace {

using C = CXCardProps;
using Row = CXPropertyRow<CXCard>;

// The number and layer rows share their functions, so both read and set the card's position in the
// stack. The flag rows end with the bit that getFlag and setFlag work on; a new flag property
// needs only a row with its own bit.
const Row cardRows[] = {
    {"number", P_NUMBER, PT_INTEGER, nullptr, C::getNumber, C::setNumber},
    {"layer", P_LAYER, PT_INTEGER, nullptr, C::getNumber, C::setNumber},
    {"cantdelete", P_CANTDELETE, PT_BOOLEAN, "false", C::getFlag, C::setFlag, CF_CANT_DELETE},
    {"mark", P_MARK, PT_BOOLEAN, "false", C::getFlag, C::setFlag, CF_MARKED},
    {"dontsearch", P_DONTSEARCH, PT_BOOLEAN, "false", C::getFlag, C::setFlag, CF_DONT_SEARCH},
    {"showpict", P_SHOWPICT, PT_BOOLEAN, "true", C::getTrue, C::ignore},
    {"formattedleft", P_FORMATTEDLEFT, PT_INTEGER, nullptr, C::getFormatted, nullptr},
    {"formattedtop", P_FORMATTEDTOP, PT_INTEGER, nullptr, C::getFormatted, nullptr},
    {"formattedwidth", P_FORMATTEDWIDTH, PT_INTEGER, nullptr, C::getFormatted, nullptr},
    {"formattedheight", P_FORMATTEDHEIGHT, PT_INTEGER, nullptr, C::getFormatted, nullptr},
    {"formattedrect", P_FORMATTEDRECT, PT_RECT, nullptr, C::getFormatted, nullptr},
    {"backgroundnames", P_BACKGROUNDNAMES, PT_LINES, "", C::getBackgroundNames, nullptr},
    {"defaultbutton", P_DEFAULTBUTTON, PT_TEXT, "", C::getDefaultButton, nullptr},
    // A card's place and size are its stack's; it has no control flags.
    {"lockloc", P_LOCKLOCATION, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"disabled", P_DISABLED, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"enabled", P_ENABLED, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"opaque", P_OPAQUE, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"shadow", P_SHADOW, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"invisible", P_INVISIBLE, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"visible", P_VISIBLE, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"tooltip", P_TOOLTIP, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"traversalon", P_TRAVERSALON, PT_REFUSED, nullptr, C::refuse, C::refuse},
    {"bottom", P_BOTTOM, PT_INTEGER, nullptr, nullptr, C::refuse},
    {"bottomleft", P_BOTTOMLEFT, PT_POINT, nullptr, nullptr, C::refuse},
    {"bottomright", P_BOTTOMRIGHT, PT_POINT, nullptr, nullptr, C::refuse},
    {"height", P_HEIGHT, PT_INTEGER, nullptr, nullptr, C::refuse},
    {"left", P_LEFT, PT_INTEGER, nullptr, nullptr, C::refuse},
    {"loc", P_LOCATION, PT_POINT, nullptr, nullptr, C::refuse},
    {"rect", P_RECTANGLE, PT_RECT, nullptr, nullptr, C::refuse},
    {"right", P_RIGHT, PT_INTEGER, nullptr, nullptr, C::refuse},
    {"top", P_TOP, PT_INTEGER, nullptr, nullptr, C::refuse},
    {"topleft", P_TOPLEFT, PT_POINT, nullptr, nullptr, C::refuse},
    {"topright", P_TOPRIGHT, PT_POINT, nullptr, nullptr, C::refuse},
    {"width", P_WIDTH, PT_INTEGER, nullptr, nullptr, C::refuse},
};

// Stands below cardRows because objects in one file are initialised in the order they are defined,
// and the table is built from the rows.
const CXPropertyTable<CXCard> cardTable(cardRows);

}  // namespace

int CXCard::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                        bool effective) {
    // The lambda names CXObject outright: a plain virtual call would come back to this method and
    // never end.
    return cardTable.get(*this, cardId, code, context, index, effective,
                         [&] { return CXObject::getProperty(cardId, code, context, index, effective); });
}

int CXCard::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                        CXTextSpan index) {
    // As in getProperty, the base class is named so that the fallback cannot re-enter the table.
    return cardTable.set(*this, cardId, code, context, name, index,
                         [&] { return CXObject::setProperty(cardId, code, context, name, index); });
}
