// The properties a field answers itself: its behaviour flags, margins and
// indent, tab stops, style, label, text and formatted size, one row each in
// the field table below; the rest are the control's, some of which lay the
// field out again.
#include "CXField.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXHtml.h"
#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// The rows' functions; a struct so that they may reach the field's members.
struct CXFieldProps {
    using Call = CXPropertyCall;

    // The call names CXControl because a plain setProperty would find CXField's own, reach the
    // same table row again and recurse without end.
    static int passOn(CXField &f, Call &c) {
        return f.CXControl::setProperty(c.cardId, c.code, c.context, c.name, c.index);
    }
    // A control property that changes the layout.
    static int passOnAndLayOut(CXField &f, Call &c) {
        if (!passOn(f, c)) return 0;
        // Setting textHeight turns fixedLineHeight on as well, and does so before relayout, so
        // that the new layout already goes by the flag.
        if (c.code == P_TEXTHEIGHT) f.flags |= FF_FIXED_LINE_HEIGHT;
        f.relayout();
        return 1;
    }

    static int getFlag(CXField &f, Call &c) {
        // The inequality works as an exclusive or: with PR_INVERTED the stored bit means the
        // opposite of the property. autoHilite is kept as FF_NO_AUTO_HILITE, so a clear bit gives
        // false != true and reads as true.
        return putPropertyBoolean(c.context, f.getFlag(c.flag) != ((c.options & PR_INVERTED) != 0));
    }
    // Changes the bit and nothing else; a flag that bears on the layout needs setLayoutFlag in its
    // row instead.
    static int setFlag(CXField &f, Call &c) { return f.setFlagProperty(c.context, c.flag, (c.options & PR_INVERTED) != 0); }
    static int setLayoutFlag(CXField &f, Call &c) {
        const uint32_t old = f.flags;
        if (!setFlag(f, c)) return 0;
        // A list keeps dontWrap.
        if (c.code == P_DONTWRAP && (f.flags & FF_LIST_BEHAVIOR)) f.flags |= FF_DONT_WRAP;
        // Compared after the list rule above: dontWrap set to false on a list that had it on is
        // put straight back, so nothing has changed and no layout is done.
        if (f.flags == old) return 1;
        f.relayout();
        f.layoutScrollbars();
        return 1;
    }
    static int setToggleHilites(CXField &f, Call &c) {
        if (!setFlag(f, c)) return 0;
        // This works one way only: turning toggleHilites off leaves the other two flags on.
        if (f.flags & FF_TOGGLE_HILITES) f.flags |= FF_MULTIPLE_HILITES | FF_NONCONTIGUOUS_HILITES;
        return 1;
    }
    // Clears the hilite of each open paragraph whether the flag goes on, goes off or keeps its
    // value. A list marks whole lines and another field a selection, so marks are not carried over
    // from one kind to the other.
    static int setListBehavior(CXField &f, Call &c) {
        if (!setLayoutFlag(f, c)) return 0;
        if (f.paragraphs)
            for (CXParagraph *p : ringOf(f.paragraphs)) p->setHilite(false);
        ++f.hiliteChanges;
        return 1;
    }
    // The focus goes when the field can no longer take it.
    static int setFocusFlag(CXField &f, Call &c) {
        const uint32_t old = f.flags;
        // traversalOn is set through the control and lockText through the row's flag. Both are
        // judged by the same comparison of the flags, so a set that changes nothing keeps the
        // focus and the layout.
        const int ok = c.code == P_TRAVERSALON ? passOn(f, c) : setFlag(f, c);
        if (!ok) return 0;
        if (f.flags != old) {
            if (f.getStateBit(CS_KEY_FOCUS)) f.giveUpKeyFocus();
            f.relayout();
        }
        return 1;
    }
    // Turning sharedText on or off while open moves the text shown into the
    // record it now belongs to, and that record's text into the other.
    static int setSharedText(CXField &f, Call &c) {
        const uint32_t old = f.flags;
        if (!setFlag(f, c)) return 0;
        if (f.flags == old || !f.paragraphs || !f.cardTexts) return 1;
        const uint32_t cardId = f.getCard(0) ? f.getCard(0)->getId() : 0;
        const bool on = (f.flags & FF_SHARED_TEXT) != 0;
        // The record the shown text trades places with, looked up by its
        // own id.
        const uint32_t now = f.flags;
        // The shared bit is off during the look-up so that the id passed decides which record
        // comes back; the real flags wait in now and must be restored right after the call.
        f.flags &= ~FF_SHARED_TEXT;
        CXCdata *other = f.findCardData(on ? 0 : cardId, true);
        f.flags = now;
        CXCdata *shown = f.cardTexts;
        // Only the ids trade places; each record keeps its text, so the shown paragraphs stay
        // where they are. With card 12 showing record 12, turning sharedText on gives the shown
        // record the id 0 and the former record 0 the id 12. If both are the same record, there is
        // nothing to trade.
        if (other != shown) {
            const uint32_t shownId = shown->getId();
            shown->setId(other->getId());
            other->setId(shownId);
        }
        f.relayout();
        return 1;
    }

    static int getStyle(CXField &f, Call &c) {
        // The first test that holds wins: a field with a vertical scrollbar is scrolling whatever
        // its border, and one that is not opaque is transparent even with a shadow.
        const char *s = (f.flags & FF_VSCROLLBAR) ? "scrolling"
                        : !(f.flags & OF_OPAQUE)  ? "transparent"
                        : (f.flags & OF_SHADOW)   ? "shadow"
                        : (f.flags & OF_SHOW_BORDER) ? "rectangle"
                                                    : "opaque";
        return putPropertyText(c.context, s);
    }
    static int setStyle(CXField &f, Call &c) {
        c.context.ensureText();
        const std::string word(c.context.text.view());
        const auto is = [&](const char *w) {
            // The lengths must agree first, since the comparison covers just word.size()
            // characters: without that test "opaq" would pass for "opaque".
            return word.size() == std::strlen(w) && textEqualNoCase(word.data(), w, uint32_t(word.size()));
        };
        const uint32_t old = f.flags;
        f.flags &= ~(OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW);
        if (is("scrolling")) {
            f.flags |= FF_VSCROLLBAR | OF_SHOW_BORDER | OF_OPAQUE;
        } else {
            // The other styles drop both scrollbars, while scrolling leaves the horizontal one as
            // it is. A word that matches no name ends in the last branch as a rectangle and is not
            // an error.
            f.flags &= ~(FF_VSCROLLBAR | FF_HSCROLLBAR);
            if (is("transparent")) f.flags |= OF_3D;
            else if (is("shadow")) f.flags |= OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW;
            else if (is("opaque")) f.flags |= OF_OPAQUE;
            else f.flags |= OF_SHOW_BORDER | OF_OPAQUE;
        }
        if (f.flags != old) f.relayout();
        return 1;
    }

    static int getWideMargins(CXField &f, Call &c) {
        return putPropertyBoolean(c.context, f.leftMargin >= FIELD_WIDE_MARGIN);
    }
    static int setWideMargins(CXField &f, Call &c) {
        bool wide = false;
        if (!readPropertyBoolean(c.context, wide, EE_FIELD_NOT_BOOLEAN)) return 0;
        // One size goes to all four margins, so setting false also resets margins that were set
        // one by one.
        const int16_t m = wide ? FIELD_WIDE_MARGIN : FIELD_MARGIN;
        const bool changed = f.leftMargin != m;
        f.leftMargin = f.rightMargin = f.topMargin = f.bottomMargin = m;
        if (changed) f.relayout();
        return 1;
    }
    static int getFirstIndent(CXField &f, Call &c) {
        c.context.setInteger(f.firstIndent);
        return 1;
    }
    static int setFirstIndent(CXField &f, Call &c) {
        int32_t v = 0;
        if (!readPropertyInteger(c.context, INT16_MIN, INT16_MAX, EE_FIELD_BAD_INDENT, v)) return 0;
        f.firstIndent = int16_t(v);
        f.relayout();
        return 1;
    }

    static int getTabStops(CXField &f, Call &c) {
        // The stops are read back as positions, not as the distances they may have been given in:
        // "100,50" comes back as "100,150", and setting that text again gives the same stops.
        std::string out;
        for (int16_t stop : f.tabStops) {
            if (!out.empty()) out += ',';
            out += std::to_string(stop);
        }
        return putPropertyText(c.context, out);
    }
    static int setTabStops(CXField &f, Call &c) {
        c.context.ensureText();
        // Parsed into a local list, since parseTabStops empties and fills its argument even when
        // it fails; a bad item thus leaves the field's own stops untouched.
        std::vector<int16_t> stops;
        if (!CXField::parseTabStops(c.context.text, stops)) return propertyFailed(EE_FIELD_BAD_TAB_STOP, c.context.text);
        f.tabStops.swap(stops);
        // The flag follows the list, so a blank text both empties the stops and clears
        // FF_TAB_STOPS.
        f.setFlag(!f.tabStops.empty(), FF_TAB_STOPS);
        f.relayout();
        return 1;
    }

    static int getLabel(CXField &f, Call &c) {
        // hasLabel decides, not the text: a label set to empty text reads as empty instead of
        // falling through to the selection.
        if (f.hasLabel) return putPropertyText(c.context, f.label);
        // Without a label, the selected text stands for it.
        std::string selected;
        if (f.paragraphs)
            for (CXParagraph *p : ringOf(f.paragraphs)) {
                if (!p->hasSelection()) continue;
                if (!selected.empty()) selected += '\n';
                selected += p->getSelectedText();
            }
        return putPropertyText(c.context, selected);
    }
    static int setLabel(CXField &f, Call &c) {
        c.context.ensureText();
        f.label.assign(c.context.text.view());
        f.hasLabel = true;
        return 1;
    }

    static int getText(CXField &f, Call &c) { return putPropertyText(c.context, f.getText(c.cardId)); }
    static int setText(CXField &f, Call &c) {
        c.context.ensureText();
        f.setText(c.cardId, c.context.text, false);
        return 1;
    }
    static int getHtmlText(CXField &f, Call &c) {
        std::string out;
        CXParagraph *ring = f.getParagraphs(c.cardId);
        CXHtml::exportParagraphs(ring, listPrev(ring), f.textFont(), out);
        return putPropertyText(c.context, out);
    }
    // A TITLE element in the text names the field.
    static int setHtmlText(CXField &f, Call &c) {
        c.context.ensureText();
        const std::string html(c.context.text.view());
        CXHtmlText read = CXHtml::importHtml(CXTextSpan(html.data(), uint32_t(html.size())), f.textFont(), &f);
        // A text without a title leaves the label as it was.
        if (read.hasTitle) {
            f.label = read.title;
            f.hasLabel = true;
        }
        f.replaceCardText(c.cardId, read.paragraphs);
        return 1;
    }
    // Paired with ignore in the rtfText row: reading gives empty text, and setting reports success
    // without changing the field.
    static int getEmpty(CXField &, Call &c) { return putPropertyText(c.context, ""); }
    static int ignore(CXField &, Call &) { return 1; }
    static int getFormattedText(CXField &f, Call &c) {
        std::string out;
        // Reads the paragraphs the field itself holds and does not look at c.cardId; without them
        // the answer is empty.
        if (f.paragraphs)
            for (CXParagraph *p : ringOf(f.paragraphs)) {
                if (p != f.paragraphs) out += "\n\n";
                out += p->getFormattedText();
            }
        return putPropertyText(c.context, out);
    }
    // Two line feeds end a paragraph; a single one (a line break of the
    // formatted text) is a space.
    static int setFormattedText(CXField &f, Call &c) {
        c.context.ensureText();
        const std::string_view in = c.context.text.view();
        std::string text;
        text.reserve(in.size());
        // For a pair, one line feed is added and i steps past the second. "a", two line feeds,
        // "b", one line feed, "c" becomes two paragraphs, "a" and "b c". Pairs are taken from the
        // left, so three in a row give a line feed and a space.
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '\n') text += in[i];
            else if (i + 1 < in.size() && in[i + 1] == '\n') text += in[i++];
            else text += ' ';
        }
        f.setText(c.cardId, CXTextSpan(text.data(), uint32_t(text.size())), true);
        return 1;
    }

    static int getFormatted(CXField &f, Call &c) {
        int32_t v = 0;
        if (f.paragraphs) {
            if (c.code == P_FORMATTEDWIDTH) {
                // The width less the content width is what the frame takes; it is added to the
                // widest line and both margins. Margins of 8, a widest line of 100, a width of 200
                // and a content width of 196 give 8 + 100 + 200 + 8 - 196 - 2 = 118. textOriginX
                // takes off the same 2, and findRangeAtLoc the 6 used for the height.
                v = f.rightMargin + f.widestLine + f.rect.width + f.leftMargin - f.getContentWidth() - 2;
                if ((f.flags & FF_VSCROLLBAR) && (f.flags & FF_DONT_WRAP)) v += f.scrollbarWidth;
            } else {
                v = f.bottomMargin + f.rect.height + f.totalHeight + f.topMargin - f.getContentHeight() - 6;
                if (f.flags & FF_HSCROLLBAR) v += f.scrollbarWidth;
            }
        }
        c.context.setInteger(v);
        return 1;
    }
    static int getHilitedLines(CXField &f, Call &c) {
        std::string out;
        if (f.paragraphs && ((f.flags & FF_LIST_BEHAVIOR) || selectedField == &f)) {
            const bool list = (f.flags & FF_LIST_BEHAVIOR) != 0;
            uint32_t n = 0, first = 0, last = 0;
            for (CXParagraph *p : ringOf(f.paragraphs)) {
                ++n;
                if (list ? !p->isHilited() : !p->hasSelection()) continue;
                if (list) out += (out.empty() ? "" : ",") + std::to_string(n);
                // Paragraphs count from 1, so a first of 0 means that none qualified and stops the
                // loop below. A selection from paragraph 2 to 4 gives "2,3,4".
                if (!first) first = n;
                last = n;
            }
            // Other fields: the lines the selection runs over.
            if (!list)
                for (uint32_t i = first; first && i <= last; ++i) out += (i > first ? "," : "") + std::to_string(i);
        }
        return putPropertyText(c.context, out);
    }
    static int setHilitedLines(CXField &f, Call &c) {
        c.context.ensureText();
        std::vector<uint32_t> numbers;
        const std::string all(c.context.text.view());
        size_t at = 0;
        // The whole list is read before a hilite changes, so one bad number refuses it and leaves
        // the lines alone. The loop ends when only spaces remain: an empty text gives no numbers
        // and clears the hilites of a list, and "1,3," is read as 1 and 3.
        while (at <= all.size() && all.find_first_not_of(" ", at) != std::string::npos) {
            const size_t comma = all.find(',', at);
            const std::string item = all.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            uint32_t n = 0;
            if (!textToUint32(CXTextSpan(item.data(), uint32_t(item.size())), n))
                return propertyFailed(EE_FIELD_BAD_LINE, c.context.text);
            numbers.push_back(n);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        // Bad numbers have failed by now in every kind of field, but only an open list acts on
        // good ones; other fields report success unchanged.
        if (!f.paragraphs || !(f.flags & FF_LIST_BEHAVIOR)) return 1;
        ++f.hiliteChanges;
        uint32_t n = 0;
        for (CXParagraph *p : ringOf(f.paragraphs)) {
            ++n;
            // Each paragraph is either set or cleared, so the new numbers replace the old hilites.
            // 0 and numbers past the last paragraph match nothing.
            p->setHilite(std::find(numbers.begin(), numbers.end(), n) != numbers.end());
        }
        f.redrawIfOpen(f.rect);
        return 1;
    }
    // Pages filled with whole lines up to the content height; a line taller
    // than a page is a page of its own.
    static int getPageHeights(CXField &f, Call &c) {
        std::string out;
        if (f.paragraphs) {
            const int32_t room = std::max<int32_t>(1, f.getContentHeight() - f.topMargin - f.bottomMargin);
            int32_t page = 0;
            for (CXParagraph *p : ringOf(f.paragraphs))
                for (const CXLine &line : p->getLines()) {
                    const int32_t h = f.fixedLineHeight > 0 ? f.fixedLineHeight : line.height();
                    // Testing page > 0 keeps a line taller than the room from closing an empty
                    // page in front of it. With a room of 50, five lines of 20 give "40,40,20":
                    // the third would make 60, so it starts the next page.
                    if (page > 0 && page + h > room) {
                        out += (out.empty() ? "" : ",") + std::to_string(page);
                        page = 0;
                    }
                    page += h;
                }
            if (page > 0) out += (out.empty() ? "" : ",") + std::to_string(page);
        }
        return putPropertyText(c.context, out);
    }

    static int getScroll(CXField &f, Call &c) {
        c.context.setInteger(c.code == P_HSCROLL ? f.hScroll : f.vScroll);
        return 1;
    }
    static int setScroll(CXField &f, Call &c) {
        int32_t v = 0;
        if (!c.context.getInt4(v, 0, 0, 0)) return 0;
        // Open text has its limits: no scrolling past its end; it moves as
        // a scroll does, without a new layout.
        if (f.isOpen()) {
            f.scrollTo(c.code == P_VSCROLL, std::max<int32_t>(0, v), false);
            return 1;
        }
        // A field that is not open just stores the offset for the axis named by the code, with 0
        // as its only limit.
        int32_t &offset = c.code == P_HSCROLL ? f.hScroll : f.vScroll;
        offset = std::max<int32_t>(0, v);
        return 1;
    }
    static int getScrollbarWidth(CXField &f, Call &c) {
        c.context.setInteger(f.scrollbarWidth);
        return 1;
    }
    // The shared step shows, hides and sizes the scrollbars; the text is
    // laid out again around them.
    static int setScrollbarProperty(CXField &f, Call &c) {
        bool changed = false;
        // The control's step works on the field's offsets, width and scrollbar objects and reports
        // through changed. A result of 1 with changed still false ends here without a layout.
        if (!f.CXControl::setScrollbarProperty(c.code, c.context, f.hScroll, f.vScroll, f.scrollbarWidth,
                                               f.hScrollbarObject, f.vScrollbarObject, changed))
            return 0;
        if (!changed) return 1;
        f.relayout();
        f.layoutScrollbars();
        return 1;
    }
};

// Answers false at the first bad item, with stops then holding those read before it, so a caller
// must not use them after a failure. Text of only spaces and tabs is a valid empty list.
bool CXField::parseTabStops(CXTextSpan text, std::vector<int16_t> &stops) {
    stops.clear();
    const std::string all(text.view());
    if (all.find_first_not_of(" \t") == std::string::npos) return true;
    size_t at = 0;
    int32_t last = 0;
    for (;;) {
        const size_t comma = all.find(',', at);
        const std::string item = all.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int32_t v = 0;
        if (!textToInt32(CXTextSpan(item.data(), uint32_t(item.size())), v) || v < 1) return false;
        // A stop not past the one before is a distance from it.
        int64_t stop = v > last ? v : int64_t(last) + v;
        if (stop > TAB_STOP_MAX) return false;
        stops.push_back(int16_t(stop));
        last = int32_t(stop);
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

int CXField::setFlagProperty(CXEvalContext &context, uint32_t mask, bool inverted) {
    bool value = false;
    if (!readPropertyBoolean(context, value, EE_FIELD_NOT_BOOLEAN)) return 0;
    // The value is flipped for a property stored as its opposite: autoHilite false gives false !=
    // true, which sets FF_NO_AUTO_HILITE. A value that cannot be read leaves the flags alone.
    setFlag(value != inverted, mask);
    return 1;
}

namespace {

using F = CXFieldProps;
using Row = CXPropertyRow<CXField>;

// The flag and options at the end of a row are what getFlag, setFlag and the setters built on them
// find in the call. From showBorder on, the rows have no getter and only add a layout to the
// control's setter; another control property that moves the text belongs with them.
const Row fieldRows[] = {
    {"style", P_STYLE, PT_TEXT, "rectangle", F::getStyle, F::setStyle},
    {"traversalon", P_TRAVERSALON, PT_BOOLEAN, "true", nullptr, F::setFocusFlag},
    {"autoarm", P_AUTOARM, PT_BOOLEAN, "false", F::getFlag, F::setFlag, FF_AUTO_ARM},
    {"autohilite", P_AUTOHILITE, PT_BOOLEAN, "true", F::getFlag, F::setFlag, FF_NO_AUTO_HILITE, PR_INVERTED},
    {"label", P_LABEL, PT_TEXT, "", F::getLabel, F::setLabel},
    {"autotab", P_AUTOTAB, PT_BOOLEAN, "false", F::getFlag, F::setFlag, FF_AUTO_TAB},
    {"dontsearch", P_DONTSEARCH, PT_BOOLEAN, "false", F::getFlag, F::setFlag, FF_DONT_SEARCH},
    {"dontwrap", P_DONTWRAP, PT_BOOLEAN, "false", F::getFlag, F::setLayoutFlag, FF_DONT_WRAP},
    {"fixedlineheight", P_FIXEDLINEHEIGHT, PT_BOOLEAN, "true", F::getFlag, F::setLayoutFlag, FF_FIXED_LINE_HEIGHT},
    {"widemargins", P_WIDEMARGINS, PT_BOOLEAN, "false", F::getWideMargins, F::setWideMargins},
    {"firstindent", P_FIRSTINDENT, PT_INTEGER, "0", F::getFirstIndent, F::setFirstIndent},
    {"locktext", P_LOCKTEXT, PT_BOOLEAN, "false", F::getFlag, F::setFocusFlag, FF_LOCK_TEXT},
    {"sharedtext", P_SHAREDTEXT, PT_BOOLEAN, "false", F::getFlag, F::setSharedText, FF_SHARED_TEXT},
    {"showlines", P_SHOWLINES, PT_BOOLEAN, "false", F::getFlag, F::setLayoutFlag, FF_SHOW_LINES},
    {"formattedwidth", P_FORMATTEDWIDTH, PT_INTEGER, "0", F::getFormatted, nullptr},
    {"formattedheight", P_FORMATTEDHEIGHT, PT_INTEGER, "0", F::getFormatted, nullptr},
    {"hscroll", P_HSCROLL, PT_INTEGER, "0", F::getScroll, F::setScroll},
    {"vscroll", P_VSCROLL, PT_INTEGER, "0", F::getScroll, F::setScroll},
    {"hscrollbar", P_HSCROLLBAR, PT_BOOLEAN, "false", F::getFlag, F::setScrollbarProperty, FF_HSCROLLBAR},
    {"vscrollbar", P_VSCROLLBAR, PT_BOOLEAN, "false", F::getFlag, F::setScrollbarProperty, FF_VSCROLLBAR},
    {"scrollbarwidth", P_SCROLLBARWIDTH, PT_INTEGER, "20", F::getScrollbarWidth, F::setScrollbarProperty},
    {"listbehavior", P_LISTBEHAVIOR, PT_BOOLEAN, "false", F::getFlag, F::setListBehavior, FF_LIST_BEHAVIOR},
    {"text", P_TEXT, PT_TEXT, "", F::getText, F::setText},
    {"mimetext", P_MIMETEXT, PT_TEXT, "", F::getText, F::setText},
    {"htmltext", P_HTMLTEXT, PT_TEXT, "", F::getHtmlText, F::setHtmlText},
    {"rtftext", P_RTFTEXT, PT_TEXT, "", F::getEmpty, F::ignore},
    {"formattedtext", P_FORMATTEDTEXT, PT_TEXT, "", F::getFormattedText, F::setFormattedText},
    {"multiplehilites", P_MULTIPLEHILITES, PT_BOOLEAN, "false", F::getFlag, F::setFlag, FF_MULTIPLE_HILITES},
    {"noncontiguoushilites", P_NONCONTIGUOUSHILITES, PT_BOOLEAN, "false", F::getFlag, F::setFlag,
     FF_NONCONTIGUOUS_HILITES},
    {"hilitedlines", P_HILITEDLINES, PT_TEXT, "", F::getHilitedLines, F::setHilitedLines},
    {"pageheights", P_PAGEHEIGHTS, PT_TEXT, "", F::getPageHeights, nullptr},
    {"tabstops", P_TABSTOPS, PT_TEXT, "", F::getTabStops, F::setTabStops},
    {"togglehilites", P_TOGGLEHILITES, PT_BOOLEAN, "false", F::getFlag, F::setToggleHilites, FF_TOGGLE_HILITES},
    {"threedhilite", P_THREEDHILITE, PT_BOOLEAN, "false", F::getFlag, F::setLayoutFlag, FF_3D_HILITE},
    {"hgrid", P_HGRID, PT_BOOLEAN, "false", F::getFlag, F::setLayoutFlag, FF_HGRID},
    {"vgrid", P_VGRID, PT_BOOLEAN, "false", F::getFlag, F::setLayoutFlag, FF_VGRID},
    {"showborder", P_SHOWBORDER, PT_BOOLEAN, nullptr, nullptr, F::passOnAndLayOut},
    {"disabled", P_DISABLED, PT_BOOLEAN, "false", nullptr, F::passOnAndLayOut},
    {"enabled", P_ENABLED, PT_BOOLEAN, "true", nullptr, F::passOnAndLayOut},
    {"opaque", P_OPAQUE, PT_BOOLEAN, nullptr, nullptr, F::passOnAndLayOut},
    {"shadow", P_SHADOW, PT_BOOLEAN, nullptr, nullptr, F::passOnAndLayOut},
    {"threed", P_THREED, PT_BOOLEAN, nullptr, nullptr, F::passOnAndLayOut},
    {"textfont", P_TEXTFONT, PT_TEXT, nullptr, nullptr, F::passOnAndLayOut},
    {"textheight", P_TEXTHEIGHT, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
    {"textsize", P_TEXTSIZE, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
    {"textstyle", P_TEXTSTYLE, PT_TEXT, nullptr, nullptr, F::passOnAndLayOut},
    {"height", P_HEIGHT, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
    {"rect", P_RECTANGLE, PT_RECT, nullptr, nullptr, F::passOnAndLayOut},
    {"width", P_WIDTH, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
    {"margins", P_MARGINS, PT_TEXT, nullptr, nullptr, F::passOnAndLayOut},
    {"leftmargin", P_LEFTMARGIN, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
    {"rightmargin", P_RIGHTMARGIN, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
    {"topmargin", P_TOPMARGIN, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
    {"bottommargin", P_BOTTOMMARGIN, PT_INTEGER, nullptr, nullptr, F::passOnAndLayOut},
};

const CXPropertyTable<CXField> fieldTable(fieldRows);

}  // namespace

const CXPropertyTable<CXField> &fieldPropertyTable() { return fieldTable; }

int CXField::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                         bool effective) {
    // The lambda gives the table its way to the control's answer. It names CXControl, since an
    // unqualified call would come back into this method.
    return fieldTable.get(*this, cardId, code, context, index, effective,
                          [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

int CXField::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                         CXTextSpan index) {
    // The control's setter is reached either by this lambda or by a row that uses passOn; only
    // such a row lets the field lay itself out afterwards.
    return fieldTable.set(*this, cardId, code, context, name, index,
                          [&] { return CXControl::setProperty(cardId, code, context, name, index); });
}
