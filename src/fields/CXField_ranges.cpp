// Text properties of ranges of a field's text: the common attributes of the
// blocks a range covers, and setting one attribute over a range.
#include "CXField.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXGlobalProperties.h"
#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"
#include "CXTextStyle.h"
#include "CXStack.h"
#include "CXUIDC.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Calls part for each paragraph of ring that [start, end) touches, with the
// range inside it; an empty range touches the paragraph holding start.
void forEachPart(CXParagraph *ring, uint32_t start, uint32_t end,
                 const std::function<void(CXParagraph &, uint32_t, uint32_t)> &part) {
    // The offset where the paragraph starts. Each paragraph takes its length plus 1 for the line
    // end, so after "abc" the next one starts at 4.
    uint32_t at = 0;
    for (CXParagraph *p : ringOf(ring)) {
        const uint32_t length = p->getLength();
        const bool last = listNext(p) == ring;
        // A start on a line end belongs to the paragraph before it, and a start past the text
        // falls to the last paragraph, so a ring with paragraphs gets at least one call.
        if (start <= at + length || last) {
            // Range 2 to 6 over "abc" and "defg" gives 2 to 3 in the first and 0 to 2 in the
            // second. The offsets are unsigned, so each is compared with at before the
            // subtraction.
            const uint32_t from = start > at ? std::min(start - at, length) : 0;
            const uint32_t to = std::min(end > at ? end - at : 0, length);
            part(*p, from, std::max(from, to));
            if (end <= at + length) return;
        }
        at += length + 1;
    }
}

bool isColor(PropertyCode code) { return code == P_FORECOLOR || code == P_BACKCOLOR; }

}  // namespace

int CXField::getRangeProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, bool effective,
                              uint32_t start, uint32_t end) {
    // The default of the switch below relies on this check: it takes whatever code is left for one
    // of the two colours.
    if (code != P_TEXTFONT && code != P_TEXTSIZE && code != P_TEXTSTYLE && code != P_TEXTSHIFT && !isColor(code))
        return propertyFailed(EE_FIELD_NOT_RANGE_PROPERTY);
    const CXTextFont font = textFont();
    CXRangeAttributes all;
    bool first = true;
    bool anyFore = false, anyBack = false;
    forEachPart(getParagraphs(cardId), start, end, [&](CXParagraph &p, uint32_t from, uint32_t to) {
        CXRangeAttributes one;
        p.getAttributes(from, to, font, one);
        anyFore = anyFore || one.hasFore;
        anyBack = anyBack || one.hasBack;
        // The first part is the measure for the rest: parts that all equal it also equal each
        // other. Later parts still pass on their own mixed bits, as a part can be mixed within
        // itself.
        if (first) {
            all = one;
            first = false;
            return;
        }
        all.mixed |= one.mixed;
        all.anyFont = all.anyFont || one.anyFont;
        all.anyShift = all.anyShift || one.anyShift;
        if (one.fontName != all.fontName) all.mixed |= MIXED_FONT;
        if (one.size != all.size) all.mixed |= MIXED_SIZE;
        if (one.style != all.style) all.mixed |= MIXED_STYLE;
        if (one.shift != all.shift) all.mixed |= MIXED_SHIFT;
        const auto differs = [](bool h1, const CXColor &a, bool h2, const CXColor &b) {
            return h1 != h2 || (h1 && (a.red != b.red || a.green != b.green || a.blue != b.blue));
        };
        if (differs(one.hasFore, one.fore, all.hasFore, all.fore) || differs(one.hasBack, one.back, all.hasBack, all.back))
            all.mixed |= MIXED_COLOR;
    });
    const uint16_t mixedBit = code == P_TEXTFONT   ? MIXED_FONT
                              : code == P_TEXTSIZE  ? MIXED_SIZE
                              : code == P_TEXTSTYLE ? MIXED_STYLE
                              : code == P_TEXTSHIFT ? MIXED_SHIFT
                                                    : MIXED_COLOR;
    if (all.mixed & mixedBit) return putPropertyText(context, "mixed");
    // A range whose blocks carry none of the attribute answers the field's.
    const bool carried = isColor(code) ? (code == P_FORECOLOR ? anyFore : anyBack)
                         : code == P_TEXTSHIFT ? all.anyShift
                                               : all.anyFont;
    // anyFont stands for font, size and style alike. With nothing carried, a shift reads as 0 and
    // a colour as empty unless the effective one is asked for; the rest is the field's own
    // property.
    if (!carried) {
        if (code == P_TEXTSHIFT) {
            context.setInteger(0);
            return 1;
        }
        if (isColor(code) && !effective) return putPropertyText(context, "");
        return getProperty(cardId, code, context, CXTextSpan(), effective);
    }
    switch (code) {
    case P_TEXTFONT: return putPropertyText(context, all.fontName);
    case P_TEXTSIZE: context.setInteger(all.size); return 1;
    case P_TEXTSTYLE: {
        std::string words;
        textStyleToText(all.style, words);
        return putPropertyText(context, words);
    }
    case P_TEXTSHIFT: context.setInteger(all.shift); return 1;
    default: return putPropertyText(context, colorText(code == P_FORECOLOR ? all.fore : all.back, std::string()));
    }
}

int CXField::setRangeProperty(uint32_t cardId, PropertyCode code, CXTextSpan value, uint32_t start, uint32_t end) {
    // The attribute only refers to the colour and its name, so both locals must outlive the walk
    // below. The value is checked before that walk, so a refused one changes no text.
    CXTextAttribute a{code, value, 0, nullptr, CXTextSpan(), 0};
    CXColor color;
    std::string colorName;
    switch (code) {
    case P_TEXTFONT: break;
    case P_TEXTSIZE:
        if (!value.empty() && !textToUint16(value, a.number)) return propertyFailed(EE_FIELD_NOT_RANGE_PROPERTY, value);
        break;
    case P_TEXTSTYLE:
        if (!textStyleFromText(value, a.number)) return propertyFailed(EE_FIELD_NOT_RANGE_PROPERTY, value);
        break;
    case P_TEXTSHIFT: {
        int32_t shift = 0;
        // Read as 32 bits and then bounded, so that 40000 is refused instead of turning negative
        // in the cast.
        if (!textToInt32(value, shift) || shift < INT16_MIN || shift > INT16_MAX)
            return propertyFailed(EE_FIELD_BAD_SHIFT, value);
        a.shift = int16_t(shift);
        break;
    }
    case P_FORECOLOR:
    case P_BACKCOLOR:
        if (!value.empty()) {
            if (!CXUIDC::parseColor(value, color, colorName)) return propertyFailed(EE_FIELD_NOT_RANGE_PROPERTY, value);
            a.color = &color;
            a.colorName = CXTextSpan(colorName.data(), uint32_t(colorName.size()));
        }
        break;
    default:
        return propertyFailed(EE_FIELD_NOT_RANGE_PROPERTY);
    }
    const CXTextFont font = textFont();
    forEachPart(getParagraphs(cardId), start, end, [&](CXParagraph &p, uint32_t from, uint32_t to) {
        // Empty parts are passed over: range 3 to 6 over "abc" and "def" meets the first paragraph
        // only at its end and changes just 0 to 2 of the second.
        if (to > from) p.setAttribute(from, to, a, font);
    });
    textChanged(cardId);
    return 1;
}

// --- Ranges of the shown text

uint32_t CXField::getTextSize() {
    uint32_t size = 0;
    for (CXParagraph *p : ringOf(getParagraphs(0))) size += p->getTextSize();
    return size;
}

std::string CXField::getRangeText(uint32_t start, uint32_t end) { return getCardRangeText(0, start, end); }

std::string CXField::getCardRangeText(uint32_t cardId, uint32_t start, uint32_t end) {
    std::string out;
    if (end <= start) return out;
    CXParagraph *ring = getParagraphs(cardId);
    // Range 1 to 5 over "abc" and "de" gives "bc", a line feed and "d". No line feed follows the
    // last paragraph, however far the range goes.
    uint32_t at = 0;
    for (CXParagraph *p : ringOf(ring)) {
        const uint32_t length = p->getLength();
        if (at >= end) break;
        if (at + length >= start) {
            const uint32_t from = start > at ? start - at : 0;
            const uint32_t to = std::min(end - at, length);
            if (to > from) out.append(p->getText() + from, to - from);
        }
        // The line end after the paragraph, when the range covers it.
        if (listNext(p) != ring && at + length >= start && at + length < end) out += '\n';
        at += length + 1;
    }
    return out;
}

void CXField::markParagraphs(uint32_t from, uint32_t to, uint32_t start, uint32_t end, int mode, int32_t &top,
                             int32_t &bottom) {
    // from and to choose the paragraphs to visit, start and end what is marked in them; visited
    // paragraphs outside the marked range are cleared. top and bottom hand the visited stretch
    // back for redrawing.
    uint32_t at = 0;
    CXParagraph *p = paragraphOf(from, at, top);
    bottom = top;
    for (;;) {
        const uint32_t length = p->getLength();
        // A range that ends where a paragraph starts does not touch it: 2 to 4 over "abc" and
        // "def" marks only the first. An empty range is the exception, so that a caret at 4 has
        // its paragraph.
        const bool touched = start <= at + length && (end > at || (start == end && start >= at));
        if (mode == 0 || !touched) {
            p->setHilite(false);
        } else if (mode == 2) {
            p->setHilite(true);
        } else {
            const uint32_t a = start > at ? start - at : 0;
            const uint32_t b = std::min(end > at ? end - at : 0, length);
            p->setSelection(a, b, start < at, end > at + length);
        }
        bottom += p->getHeight(fixedLineHeight);
        // The end of the ring also stops the walk, which lets selectRange pass UINT32_MAX for the
        // whole text.
        if (at + length >= to || listNext(p) == paragraphs) break;
        at += p->getTextSize();
        p = listNext(p);
    }
}

bool CXField::selectRange(uint32_t start, uint32_t end) {
    if (!paragraphs) return false;
    if (end < start) std::swap(start, end);
    if (selectedField && selectedField != this) unselectText(selectedField, false, false);
    selectedField = this;
    textSelected = true;
    ++hiliteChanges;
    selectionAnchor = selectionAnchorEnd = start;
    rememberedX = -1;
    const bool list = (flags & FF_LIST_BEHAVIOR) != 0;
    // The end of the text bounds both offsets (found from the paragraph
    // of the end, which is near the caret).
    uint32_t endStart = 0;
    int32_t endTop = 0;
    CXParagraph *endParagraph = paragraphOf(end, endStart, endTop);
    if (listNext(endParagraph) == paragraphs) end = std::min(end, endStart + endParagraph->getLength());
    start = std::min(start, end);
    if (list) {
        uint32_t at = 0;
        for (CXParagraph *p : ringOf(paragraphs)) {
            const uint32_t length = p->getLength();
            p->setHilite(start <= at + length && (end > at || (start == end && start >= at)));
            at += length + 1;
        }
        caretOffset = end;
        redrawIfOpen(rect);
        return true;
    }
    int32_t top = 0, bottom = 0;
    if (!marksKnown()) {
        // Marks of unknown extent: every paragraph gets its own.
        markParagraphs(0, UINT32_MAX, start, end, 1, top, bottom);
        redrawIfOpen(rect);
    } else {
        // Only the paragraphs whose marks change: between the old and the
        // new start and between the old and the new end, or both ranges
        // whole when they do not meet.  The paragraphs between keep theirs.
        struct Span {
            uint32_t from, to;
        } spans[2] = {{start, end}, {start, end}};
        // With 10 to 20 marked and 10 to 25 wanted, the spans are 10 to 10 and 20 to 25. When the
        // ranges lie apart, the old one is visited too, and markParagraphs clears what the new one
        // does not touch. Without old marks both spans stay the new range.
        if (!marksNone && marksStart <= end && start <= marksEnd) {
            spans[0] = {std::min(start, marksStart), std::max(start, marksStart)};
            spans[1] = {std::min(end, marksEnd), std::max(end, marksEnd)};
        } else if (!marksNone) {
            spans[1] = {marksStart, marksEnd};
        }
        for (const Span &s : spans) {
            markParagraphs(s.from, s.to, start, end, 1, top, bottom);
            redrawTextFrom(top, bottom - top);
        }
    }
    marksStamp = textStamp;
    marksStart = start;
    marksEnd = end;
    marksNone = false;
    caretOffset = end;
    return true;
}

bool CXField::getSelectionRange(uint32_t &start, uint32_t &end) {
    // Both begin as the caret, so the selected field with nothing marked answers true with an
    // empty range there.
    start = end = caretOffset;
    if (selectedField != this || !paragraphs) return false;
    if (marksKnown()) {
        if (!marksNone && marksEnd > marksStart) {
            start = marksStart;
            end = marksEnd;
        }
        return true;
    }
    uint32_t at = 0;
    bool found = false;
    for (CXParagraph *p : ringOf(paragraphs)) {
        if (p->hasSelection()) {
            uint32_t from = 0, to = 0;
            p->getSelection(from, to);
            // The first marked paragraph sets the start and each further one moves the end, so the
            // range spans them all.
            if (!found) start = at + from;
            // A selection that runs on takes the line end with it.
            end = at + (p->selectionRunsOn() && listNext(p) != paragraphs ? p->getTextSize() : to);
            found = true;
        }
        at += p->getTextSize();
    }
    return true;
}

void CXField::pasteParagraphs(CXParagraph *ring) {
    const CXStack *stack = getStack();
    // The ring passed in is only copied from. A locked field or a stack that cannot be modified
    // ignores the paste; a field without a stack accepts it.
    if (!ring || (flags & FF_LOCK_TEXT) || (stack && stack->getCantModify())) return;
    // The selection goes first, since the caret and paragraphs read below must be those of the
    // text without it.
    deleteSelection(true);
    CXParagraph *text = getParagraphs(0);
    // The paragraph holding the caret, split there.
    uint32_t at = 0;
    CXParagraph *p = text;
    for (CXParagraph *q : ringOf(text)) {
        p = q;
        if (caretOffset <= at + q->getLength() || listNext(q) == text) break;
        at += q->getTextSize();
    }
    // The inner min keeps the unsigned subtraction from wrapping; the outer one holds a caret past
    // the text at the end of the last paragraph.
    const uint32_t inside = std::min(caretOffset - std::min(caretOffset, at), p->getLength());
    p->setCaret(inside);
    p->split();
    CXParagraph *last = p;
    for (CXParagraph *c : ringOf(ring)) {
        CXParagraph *copy = new CXParagraph(*c);
        // The field the paragraphs came from may be gone with its stack, so
        // it is not asked for its font table: block fonts keep their indexes.
        copy->setParent(this);
        if (paragraphs == text) copy->open();
        last->insertRingAfter(copy);
        last = copy;
    }
    // The first pasted line joins the text before the caret and the last
    // the text after it, each where the joined line fits a paragraph.
    const bool single = listNext(p) == last;
    if (p->joinNext(text) && single) last = p;
    // Taken before the rest is joined on, so the caret ends behind the pasted text. Pasting "X"
    // and "Y" into "abcd" at 2 gives "abX" and "Ycd"; the caret is 1 into the last, which starts
    // at 4, so at 5.
    const uint32_t caretInLast = last->getLength();
    last->joinNext(text);
    uint32_t offset = 0;
    for (CXParagraph *q : ringOf(text)) {
        if (q == last) break;
        offset += q->getTextSize();
    }
    caretOffset = offset + caretInLast;
    textChanged(0);
}

uint32_t CXField::getHilitedLine() {
    uint32_t n = 0;
    for (CXParagraph *p : ringOf(getParagraphs(0))) {
        ++n;
        // Paragraphs count from 1, and with several hilited the first one is answered.
        if (p->isHilited()) return n;
    }
    return n;
}
