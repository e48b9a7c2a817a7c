// HyperCard buttons and fields as engine buttons and fields: their flags,
// styles, fonts, per-card texts with style runs, and hilites.
#include "CXHcConvert.h"
#include "CXHcConvert_internal.h"

#include "CXBlock.h"
#include "CXButton.h"
#include "CXCdata.h"
#include "CXField.h"
#include "CXHcImporter.h"
#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextStyle.h"

#include <memory>

namespace {

// Makes one engine control from one HyperCard part record, for the card and group builders to
// place. makeControl picks makeField or makeButton; each copies a template, lets startPart set
// name, ids and rectangle, and then rebuilds the flag word from the record's two flag bytes and
// its style. Texts come from textsOf, so attachTexts must have run before. A field stores a list
// of paragraphs per card, while a button takes a text as its contents or as a card's hilite. Fonts
// are registered with the stack through setPartFont.
constexpr uint8_t HC_STYLE_OUTLINE = 0x08;  // in the high byte of the style word

// A rectangle with its edges reversed gets size 0. Without the clamp a width of -10 would turn
// into 65526 in 16 bits.
CXRect rectOf(const CXHcRect &r) {
    return CXRect{r.left, r.top, uint16_t(std::max(0, r.width())), uint16_t(std::max(0, r.height()))};
}

// Sets a numeric property by way of its decimal text; the string lives until the call is over.
void setNumber(CXObject *object, PropertyCode code, long value) {
    const std::string text = std::to_string(value);
    object->setPropertyFromText(code, CXTextSpan(text.data(), uint32_t(text.size())));
}

// Outlined text shows white in the engine.
void applyOutline(CXObject *object, const CXHcpart &part) {
    // 0xFFFF stands for plain but has the outline bit set, so it is ruled out first. A style word
    // of 0x0800 shifts down to 0x08 and counts as outlined.
    if (part.textStyle != 0xFFFF && ((part.textStyle >> 8) & HC_STYLE_OUTLINE))
        object->setPropertyFromText(P_FORECOLOR, CXTextSpan("255,255,255"));
}

// The button styles: the bits each sets, and whether its alignment and icon
// are ignored.
struct ButtonStyle {
    uint8_t hcStyle;
    uint32_t bits;
    bool plainLayout;
};
// A style with no row here, such as 7, adds no bits and keeps its alignment and icon.
const ButtonStyle kButtonStyles[] = {
    {0, 0x107, false},        {1, 0x40000147, false}, {2, 0xE0000167, false}, {3, 0x40000061, false},
    {4, 0xC00000E7, false},   {5, 0x103, true},       {6, 0x104, true},       {8, 0xE0000160, false},
    {9, 0xE0080160, false},   {10, 0x40000006, false}, {11, 0x20000365, true},
};
constexpr uint8_t HC_BUTTON_POPUP = 11;

}  // namespace

// A part of neither kind gives null, which both callers leave out.
CXControl *CXHcConverter::makeControl(const CXHclayer &layer, const CXHcpart &part) {
    if (part.isField()) return makeField(layer, part);
    if (part.isButton()) return makeButton(layer, part);
    return nullptr;
}

// The part's own font, when it names one or differs from 12-point plain.
void CXHcConverter::setPartFont(CXObject *object, const CXHcpart &part) {
    const char *macName = importer.fontName(part.textFontId);
    const uint16_t style = hcTextStyle(part.textStyle);
    // Such a part gets no font of its own. A size of 0 does not pass this test and ends up with an
    // explicit 12 points.
    if (!macName && part.textSize == 12 && style == TS_PLAIN) return;
    const uint16_t size = uint16_t(part.textSize > 0 ? part.textSize : 12);
    object->setFontIndex(stack->findOrAddFont(CXTextSpan(macName ? hcFontName(macName) : "helvetica"), size, style));
    object->setFlag(true, OF_HAS_FONT);
}

// What buttons and fields share: the stack owns them, they keep the name
// and the part id (as altId) and get a new id.
void CXHcConverter::startPart(CXObject *control, const CXHcpart &part) {
    control->setOwner(stack);
    control->setName(part.name);
    // Part ids are unique only within their card or background, so two layers may both hold a part
    // 1. The new id tells them apart in the stack, and the old one stays readable as altId.
    control->setAltId(uint16_t(part.id));
    control->setId(newId());
    control->setRect(rectOf(part.rect));
}

CXField *CXHcConverter::makeField(const CXHclayer &layer, const CXHcpart &part) {
    // The smart pointer owns the field until release() hands it to the caller, so an exception on
    // the way does not leak it.
    auto field = std::make_unique<CXField>(*templateField);
    startPart(field.get(), part);
    if (part.lineHeight > 0) field->setTextHeight(uint16_t(part.lineHeight));
    setPartFont(field.get(), part);

    // Read after setPartFont, so a font flag set there passes through this mask too. Template bits
    // inside the mask stay unless the record changes them below; the others start clear.
    uint32_t flags = field->getFlags() & 0xFFE23F18u;
    const uint8_t first = part.firstFlags(), second = part.secondFlags();
    if (second & 0x10) flags |= FF_MULTIPLE_HILITES;
    if (second & 0x80) flags |= FF_LIST_BEHAVIOR | OF_TRAVERSAL;
    if (second & 0x40) flags |= FF_SHOW_LINES;
    if (first & 0x01) flags |= FF_LOCK_TEXT;
    if (first & 0x02) flags |= FF_AUTO_TAB;
    // This bit and 0x80 below work in reverse: they take away a flag that the template may have
    // set.
    if (first & 0x04) flags &= ~FF_FIXED_LINE_HEIGHT;
    if (first & 0x08) flags |= FF_SHARED_TEXT;
    if (first & 0x10) flags |= FF_DONT_SEARCH;
    if (first & 0x20) flags |= FF_DONT_WRAP;
    if (first & 0x80) flags &= ~OF_VISIBLE;
    // Other alignment values add no bit.
    if (part.textAlign == 1) flags |= OF_ALIGN_CENTER;
    if (part.textAlign == 0xFF) flags |= OF_ALIGN_RIGHT;
    switch (part.style) {
    case 0: flags |= OF_3D; break;
    case 1: flags |= OF_3D | OF_OPAQUE; break;
    case 2: flags |= 0x160; break;
    case 4: flags |= 0xE0; break;
    // Style 7 has no ruled lines, even if the second flag byte asked for them above, so the switch
    // must follow those tests.
    case 7: flags = (flags | 0x160) & ~FF_SHOW_LINES; break;
    default: break;
    }
    // setFlag only turns bits on or off, so everything is cleared first to make the field's flags
    // exactly the computed word.
    field->setFlag(false, ~0u);
    field->setFlag(true, flags);
    setNumber(field.get(), P_MARGINS, (second & 0x20) ? 14 : 8);
    // Scrolling fields need a scrollbar object besides their flags; one copied from the template
    // is kept.
    if (part.style == 7 && !field->getVScrollbar()) field->setPropertyFromText(P_VSCROLLBAR, CXTextSpan("true"));
    applyOutline(field.get(), part);
    for (const CXHctext *text : textsOf(layer, part.id)) addFieldText(field.get(), *text);
    setScript(field.get(), part.script);
    return field.release();
}

// One card's text: a paragraph per line, the style runs laid over them.
void CXHcConverter::addFieldText(CXField *field, const CXHctext &from) {
    // The conversion keeps one character for one, so the run offsets below fit the converted text
    // as they are.
    const std::string text = hcConvertText(from.text);
    CXParagraph *ring = nullptr;
    std::vector<std::pair<CXParagraph *, uint32_t>> lines;  // each paragraph and its start offset
    for (size_t start = 0;;) {
        // The line feed itself goes into no paragraph: "ab\ncd" gives paragraphs at offsets 0 and
        // 3. Empty text still yields one empty paragraph, and a final line feed yields an empty
        // last one.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        auto *p = new CXParagraph;
        p->setParent(field);
        p->setText(CXTextSpan(text.data() + start, uint32_t(end - start)));
        listAppend(ring, p);
        lines.emplace_back(p, uint32_t(start));
        if (end == text.size()) break;
        start = end + 1;
    }
    const CXTextFont fieldFont = field->textFont();
    const size_t runs = from.styleRuns.size();
    size_t line = 0;
    for (size_t r = 0; r < runs; ++r) {
        const CXHcStyle *style = importer.lookupStyle(from.styleRuns[r].style);
        // A run whose style is not found is passed over, and its characters keep the field's look.
        if (!style) continue;
        const uint32_t runStart = from.styleRuns[r].offset;
        // A run has no length of its own: it reaches to the start of the next run, the last one to
        // the end of the text. Runs that come out empty or backwards are skipped.
        const uint32_t runEnd = r + 1 < runs ? from.styleRuns[r + 1].offset : uint32_t(text.size());
        if (runEnd <= runStart) continue;
        const char *macName = style->fontId != -1 ? importer.fontName(style->fontId) : nullptr;
        const uint16_t engineStyle = hcTextStyle(style->style);
        // Runs come in offset order: the paragraphs before this run are done.
        while (line + 1 < lines.size() && lines[line + 1].second <= runStart) ++line;
        for (size_t l = line; l < lines.size() && lines[l].second < runEnd; ++l) {
            CXParagraph *p = lines[l].first;
            const uint32_t from0 = lines[l].second;
            // Turns text offsets into offsets within the paragraph. For "ab\ncd" and a run from 1
            // to 4, the first paragraph gets 1 to 2 and the second, starting at 3, gets 0 to 1.
            const uint32_t a = std::max(runStart, from0) - from0;
            const uint32_t b = std::min<uint32_t>(runEnd - from0, p->getLength());
            // Happens when the run touches only the line feed or the paragraph is empty.
            if (a >= b) continue;
            CXTextAttribute attribute;
            if (macName) {
                attribute.property = P_TEXTFONT;
                attribute.value = CXTextSpan(hcFontName(macName));
                p->setAttribute(a, b, attribute, fieldFont);
            }
            if (style->size != -1) {
                // A fresh attribute, so that the font name set above does not travel along with
                // the size.
                attribute = CXTextAttribute();
                attribute.property = P_TEXTSIZE;
                attribute.number = uint16_t(style->size);
                p->setAttribute(a, b, attribute, fieldFont);
            }
            // A run that names a style sets it even when plain: inside a
            // bold field a plain run stays plain.
            if (style->style != 0xFFFF) {
                attribute = CXTextAttribute();
                attribute.property = P_TEXTSTYLE;
                attribute.number = engineStyle;
                p->setAttribute(a, b, attribute, fieldFont);
            }
        }
    }
    // The paragraphs are attached to a record under the card's id, which is how one field shows
    // different text on each card.
    auto *record = new CXCdata(from.cardId);
    record->setParagraphs(ring);
    // Each card's text comes once (textsOf): no search through the texts
    // added before, which would be quadratic in the cards.
    field->addNewCardData(record);
}

CXButton *CXHcConverter::makeButton(const CXHclayer &layer, const CXHcpart &part) {
    auto button = std::make_unique<CXButton>(*templateButton);
    startPart(button.get(), part);

    uint32_t flags = button->getFlags() & 0x0FF85918u;
    const uint8_t first = part.firstFlags(), second = part.secondFlags();
    // The record's bit means the opposite: when it is clear, all cards share one hilite.
    const bool shared = !(second & 0x10);
    if (shared) flags |= BF_SHARED_HILITE;
    if (second & 0x80) flags |= BF_SHOW_NAME;
    if (second & 0x20) flags |= BF_AUTO_HILITE;
    if (first & 0x80) flags &= ~OF_VISIBLE;
    if (first & 0x01) flags |= OF_DISABLED;
    bool plainLayout = false;
    for (const ButtonStyle &s : kButtonStyles)
        if (s.hcStyle == part.style) {
            flags |= s.bits;
            plainLayout = s.plainLayout;
        }
    // Styles with a plain layout ignore the record's alignment, so the table has to be searched
    // first.
    if (!plainLayout && part.textAlign == 1) flags |= OF_ALIGN_CENTER;
    if (!plainLayout && part.textAlign == 0xFF) flags |= OF_ALIGN_RIGHT;
    // Clears all bits so that just the computed ones remain. The font code further down must come
    // later, or its OF_HAS_FONT would be wiped out here.
    button->setFlag(false, ~0u);
    button->setFlag(true, flags);
    button->setFamily(second & 0x0F);

    // The shared text, and each card's hilite stored as "1" or "0".
    for (const CXHctext *text : textsOf(layer, part.id)) {
        // With a shared hilite every text is button contents. Otherwise only the text of card 0
        // is, and the rest hold hilites, where empty text means off.
        if (shared || text->cardId == 0) {
            const std::string converted = hcConvertText(text->text);
            button->setPropertyFromText(P_TEXT, CXTextSpan(converted.data(), uint32_t(converted.size())));
        } else {
            button->addNewCardHilite(text->cardId, !text->text.empty() && text->text[0] == '1');
        }
    }
    if (part.style == HC_BUTTON_POPUP) {
        button->setPropertyFromText(P_MENUMODE, CXTextSpan("option"));
        // For a popup the icon field holds the menu choice. Its table row has plainLayout set,
        // which keeps that number from being taken for an icon below.
        button->setMenuHistory(part.iconId);
        setNumber(button.get(), P_LABELWIDTH, std::max<int16_t>(0, part.titleWidth));
    }
    const uint32_t icon = plainLayout ? 0 : hcMapIconId(stackIcons, part.iconId);
    // A button with an icon gets a fixed 9-point helvetica label, whatever font its record names.
    if (icon != 0) {
        setNumber(button.get(), P_ICON, long(icon));
        button->setTextHeight(12);
        button->setFontIndex(stack->findOrAddFont(CXTextSpan("helvetica"), 9, TS_PLAIN));
        button->setFlag(true, OF_HAS_FONT);
    } else {
        // Line height is four thirds of the text size in whole numbers: 12 gives 16, the stack's
        // own height, and 10 gives 13. Negative sizes count as 0.
        button->setTextHeight(uint16_t(std::max<int>(0, part.textSize) * 4 / 3));
        setPartFont(button.get(), part);
    }
    applyOutline(button.get(), part);
    // A shared hilite is stored once, under card 0; separate hilites were already added from the
    // texts above.
    if (shared) button->putCardHilite(0, (second & 0x40) != 0);
    setScript(button.get(), part.script);
    return button.release();
}
