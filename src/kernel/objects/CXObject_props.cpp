// The properties every object answers: names and ids, geometry, the
// flag-word booleans, text attributes, script, owner, tool tip, custom
// properties and their sets, and the properties array.  Each is a row of
// the object table below; subclasses keep tables of their own and end in
// this one.
#include "CXObject.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXObjectColors.h"
#include "CXPropertyTable.h"
#include "CXSelection.h"
#include "CXStartup.h"
#include "CXStack.h"
#include "CXTextConv.h"
#include "CXTextStyle.h"
#include "CXVarCell.h"
#include "CXArgNode.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Reports the error and returns 0, the failure value of the property functions, so that a caller
// can report and leave in one statement.
int failed(uint16_t code, CXTextSpan text = CXTextSpan()) {
    execFailed(code, 0, 0, text);
    return 0;
}

// An array has no single text, so it is quoted as empty in an error.
CXTextSpan valueText(CXEvalContext &context) {
    context.ensureText();
    return context.kind == VK_ARRAY ? CXTextSpan() : context.text;
}

}  // namespace

// Shared by the _props files of the object types: small readers and writers
// of values.
int propertyFailed(uint16_t code, CXTextSpan text) { return failed(code, text); }

// Like the row functions, it returns 1 on success and 0 when the text could not be copied.
int putPropertyText(CXEvalContext &context, const std::string &text) {
    return context.copyText(text.data(), uint32_t(text.size())) ? 1 : 0;
}

// The two literals live as long as the program, so the context may borrow them without a copy.
int putPropertyBoolean(CXEvalContext &context, bool value) {
    context.setText(CXTextSpan(value ? "true" : "false"));
    return 1;
}

// The error code is passed down to getBoolean. On false the caller must return 0 without using the
// value.
bool readPropertyBoolean(CXEvalContext &context, bool &value, uint16_t code) {
    return context.getBoolean(value, 0, 0, code);
}

// Both bounds are allowed values. A value that is no integer fails in getInt4 and one outside the
// bounds fails here, both with the caller's code, so callers just return 0.
bool readPropertyInteger(CXEvalContext &context, int32_t low, int32_t high, uint16_t code, int32_t &value) {
    if (!context.getInt4(value, 0, 0, code)) return false;
    if (value >= low && value <= high) return true;
    failed(code, valueText(context));
    return false;
}

// The rows' functions; a struct so that they may reach the object's fields.
struct CXObjectProps {
    using Call = CXPropertyCall;

    // --- Names and ids

    static int getName(CXObject &o, Call &c) {
        std::string text;
        if (!o.getNameProperty(c.code, text)) return failed(314);
        // An id is given as a number when it fits a signed 32-bit integer. From 2147483648 on it
        // goes out as the text that getNameProperty wrote.
        if ((c.code == P_ID || c.code == P_SHORT_ID) && o.id <= uint32_t(INT32_MAX)) {
            c.context.setInteger(int32_t(o.id));
            return 1;
        }
        return putPropertyText(c.context, text);
    }
    static int setName(CXObject &o, Call &c) { return o.setNameFromContext(c.context); }

    static int getAltId(CXObject &o, Call &c) {
        c.context.setInteger(o.altId);
        return 1;
    }
    static int setAltId(CXObject &o, Call &c) {
        int32_t value = 0;
        // The range check comes before the cast to 16 bits, so 65536 is refused with error 320
        // rather than stored as 0.
        if (!readPropertyInteger(c.context, 0, UINT16_MAX, 320, value)) return 0;
        o.altId = uint16_t(value);
        return 1;
    }

    // --- Number and layer among the controls of the card

    static int getNumber(CXObject &o, Call &c) {
        CXCard *card = o.getCard(c.cardId);
        // The count stays 0, and is answered as such, when the object has no owner or no card is
        // found.
        uint32_t count = 0;
        ChunkType scope = CT_UNDEFINED;
        CXStack *stack = o.getStack();
        const bool hc = stack && stack->getFlag(SF_HC_ADDRESSING);
        // With SF_HC_ADDRESSING on, the control is counted within a scope: CT_CARD if it sits
        // directly on a card, CT_BACKGROUND if its owner is something else, such as a group.
        // Without the flag the scope stays CT_UNDEFINED.
        if (hc && o.owner) scope = o.owner->getType() == CT_CARD ? CT_CARD : CT_BACKGROUND;
        if (card && o.owner) card->countControls(o.getType(), scope, &o, count, hc);
        c.context.setNumber(double(count));
        return 1;
    }
    static int getLayer(CXObject &o, Call &c) {
        CXCard *card = o.owner ? o.getCard(c.cardId) : nullptr;
        uint32_t count = 0;
        // Passing CT_LAYER in place of the object's own type asks for its layer rather than its
        // number among controls of its kind. An object without owner or card answers 0.
        if (card) card->countControls(CT_LAYER, CT_UNDEFINED, &o, count, false);
        c.context.setNumber(double(count));
        return 1;
    }
    static int setLayer(CXObject &o, Call &c) {
        c.context.ensureText();
        int32_t layer = 0;
        // The word "top" stands for the highest layer a signed 16-bit number can give, 32767, and
        // "bottom" for layer 1.
        if (textIsWord(c.context.text, "top")) layer = INT16_MAX;
        else if (textIsWord(c.context.text, "bottom")) layer = 1;
        else if (!readPropertyInteger(c.context, INT16_MIN, INT16_MAX, 315, layer)) return 0;
        CXCard *card = o.owner ? o.getCard(c.cardId) : nullptr;
        // Numbers below 1 pass the range check above but are refused here, before the cast to an
        // unsigned type would turn -3 into 65533.
        if (!card || layer < 1 || !card->setControlLayer(&o, uint16_t(layer))) return failed(311);
        return 1;
    }

    // --- Flag-word booleans (the row gives the bit)

    static int getFlag(CXObject &o, Call &c) {
        // PR_INVERTED lets two opposite properties share one bit: "enabled" answers true while
        // OF_DISABLED is clear.
        const bool set = (o.flags & c.flag) != 0;
        return putPropertyBoolean(c.context, (c.options & PR_INVERTED) ? !set : set);
    }
    // The value is inverted the same way as on reading, so setting "enabled" to false sets
    // OF_DISABLED. A redraw follows when the flag word really changed and the row asks for one.
    static int setFlag(CXObject &o, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        const uint32_t old = o.flags;
        o.setFlag((c.options & PR_INVERTED) ? !value : value, c.flag);
        if (o.flags != old && (c.options & PR_REDRAW)) o.redrawIfOpen(o.rect);
        return 1;
    }
    // A number switches the shadow on and becomes its offset, held to the range of a signed byte,
    // so 200 is stored as 127. Anything else is read as a boolean by setFlag, which leaves the
    // offset as it was.
    static int setShadow(CXObject &o, Call &c) {
        c.context.ensureText();
        int16_t offset = 0;
        if (textToInt16(c.context.text, offset)) {
            o.shadowOffset = int8_t(std::clamp<int16_t>(offset, INT8_MIN, INT8_MAX));
            o.flags |= OF_SHADOW;
            o.redrawIfOpen(o.rect);
            return 1;
        }
        return setFlag(o, c);
    }
    static int setVisible(CXObject &o, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        const uint32_t old = o.flags;
        // Both "visible" and "invisible" come here, and the property code decides the direction;
        // the row's inverted option is used just for reading.
        o.setFlag(c.code == P_VISIBLE ? value : !value, OF_VISIBLE);
        if (o.flags == old) return 1;
        // A change of visibility may change the extent of the group around the object. The object
        // redraws itself when fitParentGroup returns false.
        if (!o.fitParentGroup(true)) o.redrawIfOpen(o.rect);
        // A hidden object can keep neither the mouse nor the key focus, so it is told that the
        // mouse left and gives the focus up.
        if (!(o.flags & OF_VISIBLE)) {
            o.onMouseLeave();
            o.giveUpKeyFocus();
        }
        return 1;
    }
    static int setDisabled(CXObject &o, Call &c) {
        if (!setFlag(o, c)) return 0;
        // The flag is tested rather than the value given, because the value has the opposite sense
        // when it was set through "enabled".
        if (o.flags & OF_DISABLED) o.giveUpKeyFocus();
        return 1;
    }
    static int setTraversal(CXObject &o, Call &c) {
        if (!setFlag(o, c)) return 0;
        // An object that no longer takes part in traversal loses its key focus mark at once.
        if (!(o.flags & OF_TRAVERSAL)) o.state &= ~OS_KEY_FOCUS;
        return 1;
    }
    static int getSelected(CXObject &o, Call &c) { return putPropertyBoolean(c.context, o.isSelected()); }
    static int setSelected(CXObject &o, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        // Nothing happens when the object is already in the wanted state or there is no selection
        // to change.
        if (value == o.isSelected() || !selection) return 1;
        if (value) selection->add(&o);
        else selection->remove(&o);
        return 1;
    }
    static int getCantSelect(CXObject &o, Call &c) { return putPropertyBoolean(c.context, o.getCantSelect()); }
    static int setCantSelect(CXObject &o, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        o.setCantSelect(value);
        return 1;
    }

    // --- Sizes kept in a byte

    static int getShadowOffset(CXObject &o, Call &c) {
        c.context.setInteger(o.shadowOffset);
        return 1;
    }
    // The rows for penwidth, penheight, borderwidth and linesize read and write this one field, so
    // setting one of them changes what the others answer.
    static int getBorderWidth(CXObject &o, Call &c) {
        c.context.setInteger(o.borderWidth);
        return 1;
    }
    // A signed 16-bit value kept in a byte: values beyond the byte's range
    // stay at its ends rather than wrap.
    static int setByteSize(CXObject &o, Call &c) {
        int32_t value = 0;
        // Values outside 16 bits are an error, while those inside are cut to the field: 300
        // becomes a shadow offset of 127 or a border width of 255, and -5 becomes a border width
        // of 0.
        if (!readPropertyInteger(c.context, INT16_MIN, INT16_MAX, 320, value)) return 0;
        if (c.code == P_SHADOWOFFSET) o.shadowOffset = int8_t(std::clamp<int32_t>(value, INT8_MIN, INT8_MAX));
        else o.borderWidth = uint8_t(std::clamp<int32_t>(value, 0, UINT8_MAX));
        o.redrawIfOpen(o.rect);
        return 1;
    }

    // --- Geometry

    static int getEdge(CXObject &o, Call &c) {
        // The right and bottom edges are the origin plus the size, summed in 32 bits because the
        // result may exceed a 16-bit coordinate: x = 32000 with a width of 1000 answers 33000.
        const CXRect &r = o.rect;
        int32_t value = 0;
        switch (c.code) {
        case P_LEFT: value = r.x; break;
        case P_TOP: value = r.y; break;
        case P_RIGHT: value = r.x + r.width; break;
        case P_BOTTOM: value = r.y + r.height; break;
        case P_WIDTH: value = r.width; break;
        default: value = r.height; break;
        }
        c.context.setInteger(value);
        return 1;
    }
    // The point of the rectangle a point property names.
    static void pointOf(const CXRect &r, PropertyCode code, int32_t &x, int32_t &y) {
        // Starts at the top left corner and adds the size for the other corners. The location adds
        // half the size rounded down, so x = 10 with a width of 5 gives 12. setPoint uses the same
        // arithmetic, so a point reads back as it was set unless a coordinate had to be clamped.
        x = r.x;
        y = r.y;
        if (code == P_TOPRIGHT || code == P_BOTTOMRIGHT) x += r.width;
        if (code == P_BOTTOMLEFT || code == P_BOTTOMRIGHT) y += r.height;
        if (code == P_LOCATION) {
            x += r.width / 2;
            y += r.height / 2;
        }
    }
    static int getPoint(CXObject &o, Call &c) {
        int32_t x = 0, y = 0;
        pointOf(o.rect, c.code, x, y);
        return putPropertyText(c.context, std::to_string(x) + "," + std::to_string(y));
    }
    static int getRect(CXObject &o, Call &c) {
        const CXRect &r = o.rect;
        // Each of the four numbers takes at most six characters, so with three commas and the
        // closing zero the text fits easily.
        char text[48];
        const int n = std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.x, r.y, r.x + r.width, r.y + r.height);
        return c.context.copyText(text, uint32_t(n)) ? 1 : 0;
    }
    // Moves the object so that the named point lands on the given one; the size stays. The text
    // must hold two 16-bit coordinates, otherwise error 321 quotes it.
    static int setPoint(CXObject &o, Call &c) {
        c.context.ensureText();
        int16_t x = 0, y = 0;
        if (!textToPoint(c.context.text, x, y)) return failed(321, c.context.text);
        int32_t atX = 0, atY = 0;
        // The present position of the point is worked out first, and the origin then shifts by the
        // difference. For a rectangle at 10,10 of size 100 by 50 the location is 60,35; setting it
        // to 100,100 moves the origin to 50,75.
        pointOf(o.rect, c.code, atX, atY);
        CXRect moved = o.rect;
        moved.x = clampCoordinate(int32_t(o.rect.x) + x - atX);
        moved.y = clampCoordinate(int32_t(o.rect.y) + y - atY);
        o.applyRect(moved);
        return 1;
    }
    // Setting one of the four edges moves the rectangle without resizing it: with x = 10 and a
    // width of 100, a right edge of 200 gives x = 100. Width and height change the size instead.
    static int setEdge(CXObject &o, Call &c) {
        int32_t value = 0;
        if (!readPropertyInteger(c.context, INT16_MIN, INT16_MAX, 320, value)) return 0;
        CXRect r = o.rect;
        switch (c.code) {
        case P_LEFT: r.x = int16_t(value); break;
        case P_TOP: r.y = int16_t(value); break;
        // Subtracting the size can leave the 16-bit range, in which case the origin stops at the
        // end of the range and the edge is not exactly the one asked for.
        case P_RIGHT: r.x = clampCoordinate(value - r.width); break;
        case P_BOTTOM: r.y = clampCoordinate(value - r.height); break;
        case P_WIDTH: resizeKeepingCentre(o, r.width, r.x, value); break;
        default: resizeKeepingCentre(o, r.height, r.y, value); break;
        }
        o.applyRect(r);
        return 1;
    }
    // A new width or height (at least 1); unless lockLoc is set the origin
    // moves by half the difference so that the centre stays.
    static void resizeKeepingCentre(const CXObject &o, uint16_t &size, int16_t &origin, int32_t value) {
        // With x = 10 and a width of 100, a new width of 151 moves x by 51 / 2 = 25 to -15, and
        // the centre stays at 60. A value of 0 or less gives a size of 1.
        const int32_t newSize = std::max<int32_t>(value, 1);
        if (!(o.flags & OF_LOCK_LOCATION)) origin = clampCoordinate(origin - (newSize - int32_t(size)) / 2);
        // The size is written last because the shift of the origin needs the old one.
        size = uint16_t(newSize);
    }
    // A right or bottom edge that does not lie beyond its opposite gives a size of 1 instead of an
    // error: "10,10,5,40" becomes a rectangle at 10,10 that is 1 wide and 30 high. The largest
    // span, from -32768 to 32767, is 65535 and still fits the unsigned 16-bit size.
    static int setRect(CXObject &o, Call &c) {
        c.context.ensureText();
        int16_t left = 0, top = 0, right = 0, bottom = 0;
        if (!textToRect(c.context.text, left, top, right, bottom)) return failed(322, c.context.text);
        CXRect r{left, top, uint16_t(std::max(int32_t(right) - left, 1)), uint16_t(std::max(int32_t(bottom) - top, 1))};
        o.applyRect(r);
        return 1;
    }
    // Keeps a computed coordinate at the end of the 16-bit range, where a plain cast would wrap it
    // round to the other side.
    static int16_t clampCoordinate(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

    // --- Patterns without a drawing of their own

    static int getEmpty(CXObject &, Call &c) {
        c.context.clear();
        return 1;
    }
    // Accepts the value without storing it, so that a script setting such a property goes on
    // without an error.
    static int setIgnored(CXObject &, Call &) { return 1; }

    // --- Text attributes

    static int getTextAlign(CXObject &o, Call &c) {
        // The alignment is kept in the flag word, so the font arguments are passed empty.
        std::string value = "left";
        textPropertyGet(P_TEXTALIGN, value, o.flags, CXTextSpan(), 0, 0, 0);
        return putPropertyText(c.context, value);
    }
    // textPropertySet writes the alignment straight into the object's flags. The font, height,
    // size and style are locals that merely receive its other outputs and are dropped.
    static int setTextAlign(CXObject &o, Call &c) {
        c.context.ensureText();
        CXTextSpan font;
        uint16_t height = o.textHeight, size = 0, style = 0;
        if (!textPropertySet(P_TEXTALIGN, c.context.text, o.flags, font, height, size, style)) return 0;
        o.redrawIfOpen(o.rect);
        return 1;
    }
    static int getTextAttribute(CXObject &o, Call &c) {
        // An object without a font of its own answers empty, unless the effective value is asked
        // for: then the parent answers in the same way, which climbs the owners until one has a
        // font.
        if (!(o.flags & OF_HAS_FONT)) {
            CXObject *parent = o.getParent();
            if (c.effective && parent) return parent->getProperty(c.cardId, c.code, c.context, CXTextSpan(), true);
            c.context.clear();
            return 1;
        }
        std::string font;
        uint16_t size = 0, style = 0;
        // The font, size and style come from the stack's font table, while the height and
        // alignment belong to the object. All are passed together because textPropertyGet picks
        // the one that the code names.
        o.ownFont(font, size, style);
        std::string value;
        // A height of 0 follows the size.
        const uint16_t height = o.textHeight ? o.textHeight : lineHeightOf(size);
        textPropertyGet(c.code, value, o.flags, CXTextSpan(font), height, size, style);
        return putPropertyText(c.context, value);
    }
    static int setTextHeight(CXObject &o, Call &c) {
        c.context.ensureText();
        CXTextSpan font;
        uint16_t size = 0, style = 0;
        // An empty height is replaced by the one that fits the font in effect, which may be a
        // parent's: a size of 12 gives 16.
        if (c.context.text.empty()) {
            std::string name;
            o.effectiveFont(name, size, style);
            o.textHeight = lineHeightOf(size);
            return 1;
        }
        uint16_t height = o.textHeight;
        // The flags are passed as a copy, so setting the height cannot touch the alignment.
        uint32_t align = o.flags;
        if (!textPropertySet(P_TEXTHEIGHT, c.context.text, align, font, height, size, style)) return 0;
        o.textHeight = height;
        o.redrawIfOpen(o.rect);
        return 1;
    }
    // The line height is four thirds of the size, rounded down: 14 gives 18. The product is formed
    // in 32 bits and the result is capped at 65535, so large sizes do not wrap.
    static uint16_t lineHeightOf(uint16_t size) { return uint16_t(std::min<uint32_t>(uint32_t(size) * 4 / 3, UINT16_MAX)); }
    // textFont, textSize, textStyle: an empty value takes the parent's; a
    // font equal to the parent's in all three gives up the object's own.
    static int setTextAttribute(CXObject &o, Call &c) {
        c.context.ensureText();
        std::string parentFont;
        uint16_t parentSize = 0, parentStyle = 0;
        // The parent's font is what an empty value falls back to and what the result is compared
        // with further down.
        o.parentFont(parentFont, parentSize, parentStyle);
        std::string fontName;
        uint16_t size = 0, style = 0;
        // The work starts from the font in effect, so changing one attribute keeps the other two.
        // If the parent has helvetica 14 plain and the object no font, setting textSize to 18
        // gives it helvetica 18 plain with a height of 24.
        o.effectiveFont(fontName, size, style);
        CXTextSpan font;
        uint16_t height = o.textHeight;
        uint32_t align = o.flags;
        if (c.context.text.empty()) {
            if (c.code == P_TEXTFONT) fontName = parentFont;
            if (c.code == P_TEXTSIZE) size = parentSize;
            if (c.code == P_TEXTSTYLE) style = parentStyle;
        } else {
            if (!textPropertySet(uint16_t(c.code), c.context.text, align, font, height, size, style)) return 0;
            // The parsed font name is a span and is filled for textFont alone; for the other two
            // attributes the name found above must stay.
            if (c.code == P_TEXTFONT) fontName.assign(font.view());
        }
        // From a size of 49152 on, the line height would be 65536 and no longer fit. The check
        // comes before any field of the object is changed, so a refused size leaves the object as
        // it was.
        if (c.code == P_TEXTSIZE && uint32_t(size) * 4 / 3 > UINT16_MAX) return failed(EE_TEXT_SIZE, c.context.text);
        const bool inherited = textEqualNoCase(fontName.data(), parentFont.data(), uint32_t(fontName.size())) &&
                               fontName.size() == parentFont.size() && size == parentSize && style == parentStyle;
        CXStack *stack = o.getStack();
        // Without a stack there is no font table to hold an entry, so the object cannot have a
        // font of its own and is treated as inheriting.
        if (inherited || !stack) {
            o.flags &= ~OF_HAS_FONT;
            o.textHeight = lineHeightOf(size);
        } else {
            o.flags |= OF_HAS_FONT;
            // The object stores an index into the font table of its stack rather than the font
            // itself, so the index has a meaning just within that stack.
            o.fontIndex = stack->findOrAddFont(CXTextSpan(fontName), size, style);
            // A new size brings a new line height; changing the font or style keeps a height that
            // was set before.
            if (c.code == P_TEXTSIZE) o.textHeight = lineHeightOf(size);
        }
        o.redrawIfOpen(o.rect);
        return 1;
    }

    // --- Script, owner, tool tip

    static bool scriptLocked(CXObject &o) {
        // A script is locked while its stack has a password and has not been unlocked. The lock
        // covers reading and writing alike, and an object outside a stack is not locked.
        CXStack *stack = o.getStack();
        return stack && stack->hasPassword() && !stack->isUnlocked();
    }
    static int getScript(CXObject &o, Call &c) {
        if (scriptLocked(o)) return failed(520);
        return putPropertyText(c.context, o.script);
    }
    static int setScript(CXObject &o, Call &c) {
        if (scriptLocked(o)) return failed(520);
        // A script with handlers still running cannot be replaced, since they execute the code
        // compiled from it.
        if (o.runningCount > 0) return failed(327);
        c.context.ensureText();
        std::string text(c.context.text.view());
        // A stored script ends with a newline unless it is empty. Empty text stays empty, because
        // hasScript and compileScript take that to mean no script.
        if (!text.empty() && text.back() != '\n') text += '\n';
        o.setScript(std::move(text));
        // Compiled at once so that idle handlers start; a script that does
        // not compile is kept all the same.
        if (o.id != 0 && o.hasScript()) o.compileScript(false);
        return 1;
    }
    static int getOwner(CXObject &o, Call &c) {
        std::string text;
        // The parent on the message path is asked rather than the owner field, so the two differ
        // for a main stack that is owned by another stack. No parent, or one of type CT_UNDEFINED,
        // gives an empty text.
        CXObject *up = o.getParent();
        if (up && up->getType() != CT_UNDEFINED) up->getNameProperty(P_NAME, text);
        return putPropertyText(c.context, text);
    }
    static int getToolTip(CXObject &o, Call &c) { return putPropertyText(c.context, o.toolTip); }
    static int setToolTip(CXObject &o, Call &c) {
        c.context.ensureText();
        o.setToolTip(std::string(c.context.text.view()));
        return 1;
    }

    // --- Custom properties (CXObject_custom.cpp)

    static int getCustom(CXObject &o, Call &c) { return o.getCustomProperty(c.context, c.index); }
    // When writing, the context holds the value and the property's name comes separately; when
    // reading, the context itself brings the name, which is why getCustom passes none.
    static int setCustom(CXObject &o, Call &c) { return o.setCustomProperty(c.context, c.name, c.index); }
    static int getByName(CXObject &o, Call &c) { return o.getPropertyByName(c.cardId, c.context, c.index); }
    static int setByName(CXObject &o, Call &c) { return o.setPropertyByName(c.cardId, c.context, c.name, c.index); }
    static int getCustomKeys(CXObject &o, Call &c) { return o.getCustomKeys(c.context, c.index); }
    static int setCustomKeys(CXObject &o, Call &c) { return o.setCustomKeys(c.context, c.index); }
    static int getCustomProperties(CXObject &o, Call &c) { return o.getCustomArray(c.context, c.index); }
    static int setCustomProperties(CXObject &o, Call &c) { return o.setCustomArray(c.context, c.index); }
    static int getCustomSet(CXObject &o, Call &c) { return o.getCurrentSetName(c.context); }
    static int setCustomSet(CXObject &o, Call &c) { return o.setCurrentSet(c.context); }
    static int getCustomSets(CXObject &o, Call &c) { return o.getSetNames(c.context); }
    static int setCustomSets(CXObject &o, Call &c) { return o.setSetNames(c.context); }
    static int getProperties(CXObject &o, Call &c) { return o.getPropertiesArray(c.context); }
    static int setProperties(CXObject &o, Call &c) { return o.setPropertiesFromArray(c.context); }
};

namespace {

using P = CXObjectProps;
using K = CXObjectColors;
using Row = CXPropertyRow<CXObject>;

// The properties of the object base.
const Row objectRows[] = {
    {"name", P_NAME, PT_TEXT, nullptr, P::getName, P::setName},
    {"abbreviated name", P_ABBREV_NAME, PT_TEXT, nullptr, P::getName, nullptr},
    {"short name", P_SHORT_NAME, PT_TEXT, nullptr, P::getName, nullptr},
    {"long name", P_LONG_NAME, PT_TEXT, nullptr, P::getName, nullptr},
    {"id", P_ID, PT_INTEGER, nullptr, P::getName, nullptr},
    {"altid", P_ALTID, PT_INTEGER, "0", P::getAltId, P::setAltId},
    {"abbreviated id", P_ABBREV_ID, PT_TEXT, nullptr, P::getName, nullptr},
    {"short id", P_SHORT_ID, PT_INTEGER, nullptr, P::getName, nullptr},
    {"long id", P_LONG_ID, PT_TEXT, nullptr, P::getName, nullptr},
    {"number", P_NUMBER, PT_INTEGER, nullptr, P::getNumber, nullptr},
    {"layer", P_LAYER, PT_INTEGER, nullptr, P::getLayer, P::setLayer},
    {"showborder", P_SHOWBORDER, PT_BOOLEAN, "true", P::getFlag, P::setFlag, OF_SHOW_BORDER, PR_REDRAW},
    {"lockloc", P_LOCKLOCATION, PT_BOOLEAN, "false", P::getFlag, P::setFlag, OF_LOCK_LOCATION},
    {"disabled", P_DISABLED, PT_BOOLEAN, "false", P::getFlag, P::setDisabled, OF_DISABLED, PR_REDRAW},
    {"enabled", P_ENABLED, PT_BOOLEAN, "true", P::getFlag, P::setDisabled, OF_DISABLED, PR_INVERTED | PR_REDRAW},
    {"opaque", P_OPAQUE, PT_BOOLEAN, "true", P::getFlag, P::setFlag, OF_OPAQUE, PR_REDRAW},
    {"filled", P_FILLED, PT_BOOLEAN, "true", P::getFlag, P::setFlag, OF_OPAQUE, PR_REDRAW},
    {"shadow", P_SHADOW, PT_BOOLEAN, "false", P::getFlag, P::setShadow, OF_SHADOW, PR_REDRAW},
    {"shadowoffset", P_SHADOWOFFSET, PT_INTEGER, "4", P::getShadowOffset, P::setByteSize},
    {"threed", P_THREED, PT_BOOLEAN, "true", P::getFlag, P::setFlag, OF_3D, PR_REDRAW},
    {"invisible", P_INVISIBLE, PT_BOOLEAN, "false", P::getFlag, P::setVisible, OF_VISIBLE, PR_INVERTED},
    {"visible", P_VISIBLE, PT_BOOLEAN, "true", P::getFlag, P::setVisible, OF_VISIBLE},
    {"selected", P_SELECTED, PT_BOOLEAN, "false", P::getSelected, P::setSelected},
    {"traversalon", P_TRAVERSALON, PT_BOOLEAN, "false", P::getFlag, P::setTraversal, OF_TRAVERSAL},
    {"cantselect", P_CANTSELECT, PT_BOOLEAN, "false", P::getCantSelect, P::setCantSelect},
    {"penwidth", P_PENWIDTH, PT_INTEGER, "2", P::getBorderWidth, P::setByteSize},
    {"penheight", P_PENHEIGHT, PT_INTEGER, "2", P::getBorderWidth, P::setByteSize},
    {"borderwidth", P_BORDERWIDTH, PT_INTEGER, "2", P::getBorderWidth, P::setByteSize},
    {"linesize", P_LINESIZE, PT_INTEGER, "2", P::getBorderWidth, P::setByteSize},
    {"left", P_LEFT, PT_INTEGER, nullptr, P::getEdge, P::setEdge},
    {"top", P_TOP, PT_INTEGER, nullptr, P::getEdge, P::setEdge},
    {"right", P_RIGHT, PT_INTEGER, nullptr, P::getEdge, P::setEdge},
    {"bottom", P_BOTTOM, PT_INTEGER, nullptr, P::getEdge, P::setEdge},
    {"width", P_WIDTH, PT_INTEGER, nullptr, P::getEdge, P::setEdge},
    {"height", P_HEIGHT, PT_INTEGER, nullptr, P::getEdge, P::setEdge},
    {"rect", P_RECTANGLE, PT_RECT, nullptr, P::getRect, P::setRect},
    {"loc", P_LOCATION, PT_POINT, nullptr, P::getPoint, P::setPoint},
    {"topleft", P_TOPLEFT, PT_POINT, nullptr, P::getPoint, P::setPoint},
    {"topright", P_TOPRIGHT, PT_POINT, nullptr, P::getPoint, P::setPoint},
    {"bottomleft", P_BOTTOMLEFT, PT_POINT, nullptr, P::getPoint, P::setPoint},
    {"bottomright", P_BOTTOMRIGHT, PT_POINT, nullptr, P::getPoint, P::setPoint},
    {"forepixel", P_FOREPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"backpixel", P_BACKPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"hilitepixel", P_HILITEPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"fourthpixel", P_FOURTHPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"toppixel", P_TOPPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"bottompixel", P_BOTTOMPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"shadowpixel", P_SHADOWPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"focuspixel", P_FOCUSPIXEL, PT_INTEGER, "", K::getPixel, K::setPixel},
    {"forecolor", P_FORECOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"backcolor", P_BACKCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"hilitecolor", P_HILITECOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"bordercolor", P_BORDERCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"topcolor", P_TOPCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"bottomcolor", P_BOTTOMCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"shadowcolor", P_SHADOWCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"focuscolor", P_FOCUSCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"pencolor", P_PENCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"brushcolor", P_BRUSHCOLOR, PT_TEXT, "", K::getColor, K::setColor},
    {"colors", P_COLORS, PT_LINES, "\n\n\n\n\n\n\n", K::getColors, K::setColors},
    {"forepattern", P_FOREPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"backpattern", P_BACKPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"hilitepattern", P_HILITEPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"borderpattern", P_BORDERPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"toppattern", P_TOPPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"bottompattern", P_BOTTOMPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"shadowpattern", P_SHADOWPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"focuspattern", P_FOCUSPATTERN, PT_TEXT, "", K::getPattern, K::setPattern},
    {"patterns", P_PATTERNS, PT_LINES, "\n\n\n\n\n\n\n", K::getPatterns, K::setPatterns},
    // The pen and brush patterns of an object are slots 0 and 1 when set
    // but read empty.
    {"brushpattern", P_BRUSHPATTERN, PT_TEXT, "", P::getEmpty, K::setPattern},
    {"penpattern", P_PENPATTERN, PT_TEXT, "", P::getEmpty, K::setPattern},
    {"ink", P_INK, PT_TEXT, "srcCopy", K::getInk, K::setInk},
    {"fillback", P_FILLBACK, PT_TEXT, "", P::getEmpty, P::setIgnored},
    {"penback", P_PENBACK, PT_TEXT, "", P::getEmpty, P::setIgnored},
    {"textalign", P_TEXTALIGN, PT_TEXT, "left", P::getTextAlign, P::setTextAlign},
    {"textfont", P_TEXTFONT, PT_TEXT, "", P::getTextAttribute, P::setTextAttribute},
    {"textheight", P_TEXTHEIGHT, PT_INTEGER, "", P::getTextAttribute, P::setTextHeight},
    {"textsize", P_TEXTSIZE, PT_INTEGER, "", P::getTextAttribute, P::setTextAttribute},
    {"textstyle", P_TEXTSTYLE, PT_TEXT, "", P::getTextAttribute, P::setTextAttribute},
    {"script", P_SCRIPT, PT_TEXT, "", P::getScript, P::setScript},
    {"owner", P_OWNER, PT_TEXT, nullptr, P::getOwner, nullptr},
    {"custom property", P_CUSTOM, PT_TEXT, nullptr, P::getCustom, P::setCustom},
    {"property by name", P_CUSTOM_VAR, PT_TEXT, nullptr, P::getByName, P::setByName},
    {"customkeys", P_CUSTOMKEYS, PT_LINES, "", P::getCustomKeys, P::setCustomKeys},
    {"customproperties", P_CUSTOMPROPERTIES, PT_ARRAY, "", P::getCustomProperties, P::setCustomProperties},
    {"custompropertyset", P_CUSTOMPROPERTYSET, PT_TEXT, "", P::getCustomSet, P::setCustomSet},
    {"custompropertysets", P_CUSTOMPROPERTYSETS, PT_LINES, "", P::getCustomSets, P::setCustomSets},
    {"properties", P_PROPERTIES, PT_ARRAY, nullptr, P::getProperties, P::setProperties},
    {"tooltip", P_TOOLTIP, PT_TEXT, "", P::getToolTip, P::setToolTip},
};

// Built from the rows above; a new property of the object base needs a row there, and getProperty
// and setProperty then find it by its code.
const CXPropertyTable<CXObject> objectTable(objectRows);

}  // namespace

const CXPropertyTable<CXObject> &objectPropertyTable() { return objectTable; }

int CXObject::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                          bool effective) {
    // The function at the end supplies the answer when the table cannot serve the code: error 314
    // and a result of 0.
    return objectTable.get(*this, cardId, code, context, index, effective, [] { return failed(314); });
}

int CXObject::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                          CXTextSpan index) {
    // A property that cannot be set through the table ends in error 328, which differs from the
    // one for reading.
    return objectTable.set(*this, cardId, code, context, name, index, [] { return failed(328); });
}

int CXObject::setNameFromContext(CXEvalContext &context) {
    context.ensureText();
    std::string newName(context.text.view());
    // The comparison is exact, so a change of case counts as a new name, while setting the same
    // name again sends no message.
    if (newName == name) return 1;
    std::string oldName = std::move(name);
    // The name is stored before the message goes out, so a nameChanged handler sees the new one.
    // Both parameters point to local strings and stay valid even if the handler renames the object
    // again.
    name = newName;
    sendMessageWithTexts("nameChanged", CXTextSpan(oldName), CXTextSpan(newName));
    return 1;
}

// --- Helpers of the rows

void CXObject::redrawIfOpen(const CXRect &area) {
    // A stack has no drawing of its own: its window redraws its card.
    if (openCount != 0 && getType() != CT_STACK && getType() != CT_UNDEFINED) redrawRect(area, false);
}

void CXObject::applyRect(const CXRect &newRect) {
    // An unchanged rectangle causes neither a call of setRect nor a redraw.
    if (newRect == rect) return;
    // The old place is remembered because it must be redrawn too: an object moved from 0 to 20
    // with a width of 10 redraws the span from 0 to 30. That redraw is left out when
    // fitParentGroup returns true.
    const CXRect old = rect;
    setRect(newRect);
    if (!fitParentGroup(true)) redrawIfOpen(rectUnion(old, rect));
}

void CXObject::ownFont(std::string &fontName, uint16_t &size, uint16_t &style) {
    CXStack *stack = getStack();
    CXFont *font = nullptr;
    // These values hold for an object outside a stack; inside one they are handed to getFontInfo
    // to be replaced by the font table's entry.
    CXTextSpan name("helvetica");
    size = 14;
    style = TS_PLAIN;
    if (stack) stack->getFontInfo(fontIndex, name, size, style, font);
    // The name is copied because the span may point into the stack's font table, which can change
    // later.
    fontName.assign(name.view());
}

void CXObject::parentFont(std::string &fontName, uint16_t &size, uint16_t &style) {
    CXObject *parent = getParent();
    // An object without a parent takes the default stack's font. The default stack itself is
    // excluded, as it would otherwise ask itself without end.
    if (!parent) parent = defaultStack && defaultStack != this ? defaultStack : nullptr;
    fontName = "helvetica";
    size = 14;
    style = TS_PLAIN;
    if (!parent) return;
    CXEvalContext value;
    // The effective value is asked for, so a parent without a font passes the question on to its
    // own parent.
    if (parent->getProperty(0, P_TEXTFONT, value, CXTextSpan(), true)) {
        value.ensureText();
        fontName.assign(value.text.view());
    }
    value.clear();
    uint32_t align = 0;
    CXTextSpan ignored;
    uint16_t height = 0;
    // A size or style that cannot be read or parsed is not reported: the caller asked for a font
    // and did not set one.
    ++errorSuppressCount;
    if (parent->getProperty(0, P_TEXTSIZE, value, CXTextSpan(), true)) {
        value.ensureText();
        // The parent answers in text, so textPropertySet turns the size, and below it the style,
        // back into numbers. The alignment, name and height just take up its other outputs.
        textPropertySet(P_TEXTSIZE, value.text, align, ignored, height, size, style);
    }
    value.clear();
    if (parent->getProperty(0, P_TEXTSTYLE, value, CXTextSpan(), true)) {
        value.ensureText();
        textPropertySet(P_TEXTSTYLE, value.text, align, ignored, height, size, style);
    }
    --errorSuppressCount;
}

void CXObject::effectiveFont(std::string &fontName, uint16_t &size, uint16_t &style) {
    // OF_HAS_FONT decides whether fontIndex means anything; without the flag it must not be used.
    if (flags & OF_HAS_FONT) ownFont(fontName, size, style);
    else parentFont(fontName, size, style);
}

CXObject *CXObject::getParent() const {
    // A main stack can have another stack as its owner, yet its path leads to the dispatcher. A
    // substack fails the inner test and keeps its owner, so its messages and inherited fonts come
    // from the stack above it.
    if (owner && getType() == CT_STACK && owner->getType() == CT_STACK) {
        CXStack *self = static_cast<CXStack *>(const_cast<CXObject *>(this));
        if (self->getMainStack() == self) return dispatcher;
    }
    return owner;
}

// --- The properties arrays of the types, in their fixed order

namespace {

// Keys an array must not set: the password would be hashed again (locking
// the stack with a password nobody knows), the passkey would unlock, and
// ids, numbers, sizes and the stack family are not the object's to take
// from another.
const CXArrayProperty stackArray[] = {
    {"altId", P_ALTID, true},          {"alwaysBuffer", P_ALWAYSBUFFER, true},
    {"cantAbort", P_CANTABORT, true},  {"cantDelete", P_CANTDELETE, true},
    {"cantModify", P_CANTMODIFY, true}, {"colors", P_COLORS, true},
    {"decorations", P_DECORATIONS, true}, {"destroyStack", P_DESTROYSTACK, true},
    {"destroyWindow", P_DESTROYWINDOW, true}, {"dynamicPaths", P_DYNAMICPATHS, true},
    {"externals", P_EXTERNALS, true},  {"hcAddressing", P_HCADDRESSING, true},
    {"icon", P_ICON, true},            {"iconic", P_ICONIC, true},
    {"mainStack", P_MAINSTACK, false}, {"maxHeight", P_MAXHEIGHT, true},
    {"maxWidth", P_MAXWIDTH, true},    {"menubar", P_MENUBAR, true},
    {"minHeight", P_MINHEIGHT, true},  {"minWidth", P_MINWIDTH, true},
    {"name", P_SHORT_NAME, true},      {"passkey", P_PASSKEY, false},
    {"password", P_PASSWORD, false},   {"patterns", P_PATTERNS, true},
    {"rect", P_RECTANGLE, true},       {"resizable", P_RESIZABLE, true},
    {"scroll", P_VSCROLL, false},      {"showBorder", P_SHOWBORDER, false},
    {"size", P_SIZE, false},           {"stackFiles", P_STACKFILES, true},
    {"startUpIconic", P_STARTUPICONIC, true}, {"style", P_STYLE, true},
    {"substacks", P_SUBSTACKS, false}, {"textFont", P_TEXTFONT, true},
    {"textSize", P_TEXTSIZE, true},    {"textStyle", P_TEXTSTYLE, true},
    {"threeD", P_THREED, false},       {"title", P_LABEL, true},
    {"visible", P_VISIBLE, true},      {"windowManagerPlace", P_WINDOWMANAGERPLACE, true},
};
// Compilation stops here when a key is added or dropped without changing the number, so the set of
// keys cannot change by accident. The lists below are guarded in the same way.
static_assert(sizeof stackArray / sizeof stackArray[0] == 40, "the stack's array has 40 keys");

// The third value of a row says whether setPropertiesFromArray may write the key. The card's
// defaultButton, id and number are read into the array but skipped when an array is applied.
const CXArrayProperty cardArray[] = {
    {"altId", P_ALTID, true},       {"borderWidth", P_BORDERWIDTH, true}, {"cantDelete", P_CANTDELETE, true},
    {"colors", P_COLORS, true},     {"defaultButton", P_DEFAULTBUTTON, false}, {"id", P_ID, false},
    {"marked", P_MARK, true},       {"name", P_SHORT_NAME, true},         {"number", P_NUMBER, false},
    {"showBorder", P_SHOWBORDER, true}, {"textFont", P_TEXTFONT, true},   {"textSize", P_TEXTSIZE, true},
    {"textStyle", P_TEXTSTYLE, true}, {"threeD", P_THREED, true},
};
// The keys are written in list order, so where two of them affect each other the later row has the
// last word.
static_assert(sizeof cardArray / sizeof cardArray[0] == 14, "the card's array has 14 keys");

// Just the id and the number of a group are read without being settable. The key "name" stands for
// P_SHORT_NAME in each of these lists and is written through P_NAME.
const CXArrayProperty groupArray[] = {
    {"altId", P_ALTID, true},           {"borderWidth", P_BORDERWIDTH, true},
    {"cantDelete", P_CANTDELETE, true}, {"colors", P_COLORS, true},
    {"hilitedButton", P_HILITEDBUTTON, true}, {"hScrollbar", P_HSCROLLBAR, true},
    {"id", P_ID, false},                {"label", P_LABEL, true},
    {"lockLoc", P_LOCKLOCATION, true},  {"margins", P_MARGINS, true},
    {"name", P_SHORT_NAME, true},       {"number", P_NUMBER, false},
    {"patterns", P_PATTERNS, true},     {"radioBehavior", P_RADIOBEHAVIOR, true},
    {"rect", P_RECTANGLE, true},        {"showBorder", P_SHOWBORDER, true},
    {"showName", P_SHOWNAME, true},     {"tabGroupBehavior", P_TABGROUPBEHAVIOR, true},
    {"textFont", P_TEXTFONT, true},     {"textSize", P_TEXTSIZE, true},
    {"textStyle", P_TEXTSTYLE, true},   {"threeD", P_THREED, true},
    {"toolTip", P_TOOLTIP, true},       {"traversalOn", P_TRAVERSALON, true},
    {"visible", P_VISIBLE, true},       {"vScrollbar", P_VSCROLLBAR, true},
};
static_assert(sizeof groupArray / sizeof groupArray[0] == 26, "the group's array has 26 keys");

// The graphic's keys; its id, number and layer are not an array's to set.
const CXArrayProperty graphicArray[] = {
    {"altId", P_ALTID, true},           {"angle", P_ANGLE, true},
    {"arcAngle", P_ARCANGLE, true},     {"arrowSize", P_ARROWSIZE, true},
    {"borderWidth", P_BORDERWIDTH, true}, {"colors", P_COLORS, true},
    {"dashes", P_DASHES, true},         {"disabled", P_DISABLED, true},
    {"dontResize", P_DONTRESIZE, true}, {"endArrow", P_ENDARROW, true},
    {"filled", P_FILLED, true},         {"id", P_ID, false},
    {"ink", P_INK, true},               {"label", P_LABEL, true},
    {"layer", P_LAYER, false},          {"lineSize", P_LINESIZE, true},
    {"lockLoc", P_LOCKLOCATION, true},  {"magnify", P_MAGNIFY, true},
    {"markerDrawn", P_MARKERDRAWN, true}, {"markerFilled", P_MARKERFILLED, true},
    {"markerPoints", P_MARKERPOINTS, true}, {"name", P_SHORT_NAME, true},
    {"number", P_NUMBER, false},        {"points", P_POINTS, true},
    {"polySides", P_POLYSIDES, true},   {"opaque", P_OPAQUE, true},
    {"patterns", P_PATTERNS, true},     {"rect", P_RECTANGLE, true},
    {"relativePoints", P_RELATIVEPOINTS, true}, {"roundRadius", P_ROUNDRADIUS, true},
    {"showBorder", P_SHOWBORDER, true}, {"showName", P_SHOWNAME, true},
    {"startArrow", P_STARTARROW, true}, {"style", P_STYLE, true},
    {"textFont", P_TEXTFONT, true},     {"textSize", P_TEXTSIZE, true},
    {"textStyle", P_TEXTSTYLE, true},   {"threeD", P_THREED, true},
    {"toolTip", P_TOOLTIP, true},       {"visible", P_VISIBLE, true},
    {"markerLineSize", P_MARKERLINESIZE, true}, {"startAngle", P_STARTANGLE, true},
};
// An array taken from one graphic and applied to another therefore leaves the id, number and layer
// of the second as they are.
static_assert(sizeof graphicArray / sizeof graphicArray[0] == 42, "the graphic's array has 42 keys");
// The global repeat timings read as the scrollbar's own; the layer, id and
// number place the object rather than describe it.
const CXArrayProperty scrollbarArray[] = {
    {"altId", P_ALTID, true},             {"borderWidth", P_BORDERWIDTH, true},
    {"bottomRight", P_BOTTOMRIGHT, true}, {"colors", P_COLORS, true},
    {"disabled", P_DISABLED, true},       {"endValue", P_ENDVALUE, true},
    {"id", P_ID, false},                  {"layer", P_LAYER, false},
    {"lineInc", P_LINEINCREMENT, true},   {"lockLoc", P_LOCKLOCATION, true},
    {"name", P_SHORT_NAME, true},         {"number", P_NUMBER, false},
    {"numberFormat", P_NUMBERFORMAT, true}, {"opaque", P_OPAQUE, true},
    {"orientation", P_ORIENTATION, false}, {"pageInc", P_PAGEINCREMENT, true},
    {"patterns", P_PATTERNS, true},       {"rect", P_RECTANGLE, true},
    {"repeatDelay", P_REPEATDELAY, false}, {"repeatRate", P_REPEATRATE, false},
    {"showBorder", P_SHOWBORDER, true},   {"showValue", P_SHOWVALUE, true},
    {"startValue", P_STARTVALUE, true},   {"style", P_STYLE, true},
    {"textFont", P_TEXTFONT, true},       {"textSize", P_TEXTSIZE, true},
    {"textStyle", P_TEXTSTYLE, true},     {"threeD", P_THREED, true},
    {"thumbPosition", P_THUMBPOSITION, true}, {"toolTip", P_TOOLTIP, true},
    {"traversalOn", P_TRAVERSALON, true}, {"visible", P_VISIBLE, true},
    {"thumbSize", P_THUMBSIZE, true},
};
// In this list bottomRight comes before rect, so when an array holds both, the object is first
// moved by its corner and then given the whole rectangle.
static_assert(sizeof scrollbarArray / sizeof scrollbarArray[0] == 33, "the scrollbar's array has 33 keys");

// Ties an object type to its list. The pointer refers to one of the constant arrays above, which
// live as long as the program, so nothing has to be freed.
struct ArrayOfType {
    ChunkType type;
    const CXArrayProperty *list;
    size_t count;
};

// The length is deduced from the array itself, so the count cannot disagree with the list. Passing
// a plain pointer would not compile.
template <size_t N> constexpr ArrayOfType arrayOf(ChunkType type, const CXArrayProperty (&list)[N]) {
    return ArrayOfType{type, list, N};
}

// A new list takes effect once it has an entry here. Types without an entry have no properties
// array.
const ArrayOfType arrays[] = {
    arrayOf(CT_STACK, stackArray),
    arrayOf(CT_CARD, cardArray),
    arrayOf(CT_GROUP, groupArray),
    arrayOf(CT_GRAPHIC, graphicArray),
    arrayOf(CT_SCROLLBAR, scrollbarArray),
};

}  // namespace

// Gives the list and its length for a type, such as cardArray with 14 for CT_CARD. Both callers
// test the pointer before using the list.
const CXArrayProperty *propertiesArrayOf(ChunkType type, size_t &count) {
    for (const ArrayOfType &entry : arrays) {
        if (entry.type != type) continue;
        count = entry.count;
        return entry.list;
    }
    // The count is cleared along with the null result, so a loop over it would not run. For such a
    // type getPropertiesArray leaves its context alone and setPropertiesFromArray sets nothing,
    // and both report success.
    count = 0;
    return nullptr;
}
