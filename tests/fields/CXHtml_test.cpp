// The HTML writer and reader of field text: the tag and entity tables,
// what the writer makes of styled blocks (never crossed tags), what the
// reader makes of any input, and that reading what was written gives the
// same text and styles back.
#include "CXHtml.h"

#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXTextStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t BOLD = 0x57;
constexpr uint16_t ITALIC = 0x155;
// The same as BOLD | ITALIC: both hold 0x55, bold adds 0x02 and italic 0x100.
constexpr uint16_t BOLD_ITALIC = 0x157;

// The field font every case writes against: helvetica 12 plain.
struct Font {
    // font keeps a pointer to this member, so a Font must stay where it was made: the font in a
    // copy would still point at the first one's stack.
    CXStack stack;
    CXTextFont font;
    Font() {
        font.name = "helvetica";
        font.size = 12;
        font.style = TS_PLAIN;
        font.stack = &stack;
    }
};

// One attribute over [start, end) of a paragraph.
struct Span {
    // end is exclusive. number serves styles and sizes, and shift is positive for SUB and negative
    // for SUP. What a property does not use is left null or 0.
    uint32_t start, end;
    PropertyCode property;
    uint16_t number;
    const char *name;   // textFont
    int16_t shift;
    const CXColor *color;
};

// The caller owns the paragraph, which is a ring of one until it is appended to another. Spans are
// applied in the order given.
CXParagraph *styled(const std::string &text, const std::vector<Span> &spans, const CXTextFont &font) {
    CXParagraph *p = new CXParagraph;
    p->setText(CXTextSpan(text.data(), uint32_t(text.size())));
    for (const Span &s : spans) {
        const CXTextAttribute a{s.property, CXTextSpan(s.name ? s.name : ""), s.number, s.color, CXTextSpan(), s.shift};
        p->setAttribute(s.start, s.end, a, font);
    }
    return p;
}

std::string write(CXParagraph *ring, const CXTextFont &font) {
    std::string out;
    // In a ring the element before the first is the last, so this writes the whole ring; with a
    // single paragraph both ends are the same one.
    CXHtml::exportParagraphs(ring, listPrev(ring), font, out);
    return out;
}

std::string textOf(CXParagraph *ring) {
    std::string out;
    for (CXParagraph *p : ringOf(ring)) {
        // A newline goes before each paragraph but the first, so two empty paragraphs give one
        // newline.
        if (p != ring) out += '\n';
        out.append(p->getText(), p->getLength());
    }
    return out;
}

// Every opening tag is closed before the one opened before it.
bool wellNested(const std::string &html) {
    // The names of the tags still open, innermost last. This relies on the writer's output, where
    // a less-than sign in the text is an entity and so each one found begins a tag.
    std::vector<std::string> open;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        // The name ends at a space too, so a FONT tag with attributes gives the same name as its
        // closing tag.
        const size_t end = html.find_first_of(" >", at);
        const bool closing = html[at + 1] == '/';
        const std::string name = html.substr(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1));
        // P is written without a closing tag and would otherwise count as left open.
        if (name == "P") continue;
        if (!closing) {
            open.push_back(name);
        } else {
            if (open.empty() || open.back() != name) return false;
            open.pop_back();
        }
    }
    return open.empty();
}

const CXColor red = [] {
    CXColor c;
    c.red = 0xFFFF;
    return c;
}();
// A channel has 16 bits and the tag takes the high byte: 0x8080 is written as 80 and 0x1234 as 12.
const CXColor teal = [] {
    CXColor c;
    c.green = 0x8080;
    c.blue = 0x1234;
    return c;
}();

TEST(HtmlTables, EveryTagAndEntityIsFoundByItsName) {
    const char *const tags[] = {
        "html", "head", "body", "address", "h1", "h2", "h3", "h4", "h5", "h6", "title", "blockquote", "p", "br",
        "hr", "pre", "em", "var", "cite", "font", "big", "small", "u", "i", "strong", "b", "code", "samp", "kbd",
        "tt", "key", "dfn", "strike", "li", "ul", "ol", "menu", "dir", "dl", "dt", "dd", "a", "link", "img",
        "table", "tr", "td", "th", "caption", "sub", "sup", "box", "threedbox", "group"};
    // The list must keep the order of the codes, as the loop below takes the index for the
    // expected code. A tag added to the codes stops the build here until it is listed.
    static_assert(sizeof(tags) / sizeof(tags[0]) == HT_COUNT, "every tag");
    for (int code = 0; code < HT_COUNT; ++code) EXPECT_EQ(CXHtml::lookupTag(CXTextSpan(tags[code])), code) << tags[code];
    EXPECT_EQ(CXHtml::lookupTag("BlockQuote"), HT_BLOCKQUOTE);
    EXPECT_EQ(CXHtml::lookupTag("Pre"), HT_PRE);
    // Besides the empty name these are near misses: a longer or doubled name must not match by its
    // first letters.
    for (const char *unknown : {"", "zz", "bb", "h7", "aa", "titles"}) EXPECT_EQ(CXHtml::lookupTag(unknown), -1) << unknown;

    const struct {
        const char *name;
        int value;
    } entities[] = {{"amp", 38}, {"lt", 60}, {"gt", 62}, {"quot", 34}, {"nbsp", 160}, {"Auml", 196},
                    {"auml", 228}, {"yuml", 255}, {"AElig", 198}, {"thorn", 254}, {"THORN", 222},
                    {"AMP", -1}, {"apos", -1}, {"", -1}, {"nbs", -1}};
    // Entity names keep their case, unlike tags: Auml is 196 and auml 228, and AMP is unknown.
    for (const auto &e : entities) EXPECT_EQ(CXHtml::lookupEntity(CXTextSpan(e.name)), e.value) << e.name;
}

TEST(HtmlWriter, BlocksBecomeNestedTags) {
    Font f;
    // Face, size and colours share one FONT tag, so a change of colour closes it and opens another
    // with the size repeated. FONT stands outside B: in abcd the font ends at 2 and bold at 3, so
    // B is closed before the end of FONT and opened again after it.
    const struct Case {
        const char *text;
        std::vector<Span> spans;
        const char *html;
    } cases[] = {
        {"", {}, ""},
        {"hello", {{0, 5, P_TEXTSTYLE, BOLD, nullptr, 0, nullptr}}, "<B>hello</B>"},
        // Overlapping styles close inner tags first and open them again.
        {"hello",
         {{0, 2, P_TEXTSTYLE, BOLD, nullptr, 0, nullptr},
          {2, 4, P_TEXTSTYLE, BOLD_ITALIC, nullptr, 0, nullptr},
          {4, 5, P_TEXTSTYLE, ITALIC, nullptr, 0, nullptr}},
         "<B>he<I>ll</I></B><I>o</I>"},
        {"abcd",
         {{0, 2, P_TEXTFONT, 0, "times", 0, nullptr}, {1, 3, P_TEXTSTYLE, BOLD, nullptr, 0, nullptr}},
         "<FONT face=\"times\">a<B>b</B></FONT><B>c</B>d"},
        {"abc",
         {{0, 3, P_TEXTSIZE, 18, nullptr, 0, nullptr}, {1, 2, P_FORECOLOR, 0, nullptr, 0, &red},
          {2, 3, P_BACKCOLOR, 0, nullptr, 0, &teal}},
         "<FONT size=\"18\">a</FONT><FONT size=\"18\" color=\"#FF0000\">b</FONT>"
         "<FONT size=\"18\" bgcolor=\"#008012\">c</FONT>"},
        {"abc", {{1, 2, P_TEXTSHIFT, 0, nullptr, 3, nullptr}}, "a<SUB>b</SUB>c"},
        {"abc", {{0, 2, P_TEXTSHIFT, 0, nullptr, -2, nullptr}, {1, 3, P_TEXTSTYLE, BOLD, nullptr, 0, nullptr}},
         "<SUP>a<B>b</B></SUP><B>c</B>"},
        {"xy",
         {{0, 2, P_TEXTSTYLE, TS_PLAIN | TS_UNDERLINE | TS_STRIKEOUT | TS_BOX | TS_THREED_BOX | TS_GROUP, nullptr, 0,
           nullptr}},
         "<THREEDBOX><BOX><U><GROUP><STRIKE>xy</STRIKE></GROUP></U></BOX></THREEDBOX>"},
        // Weights other than bold and oblique have no tag.
        {"x", {{0, 1, P_TEXTSTYLE, 0x59 | TS_OBLIQUE, nullptr, 0, nullptr}}, "x"},
        {"a\tb&<>\"\x7F\xA0\xE9", {}, "a&#9;b&amp;&lt;&gt;\"&#127;&nbsp;&eacute;"},
        // Spaces at the ends would read back as layout white space.
        {" a b ", {}, "&#32;a b&#32;"},
        {" ", {}, "&#32;"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CXParagraph> p(styled(c.text, c.spans, f.font));
        const std::string html = write(p.get(), f.font);
        EXPECT_EQ(html, c.html) << c.text;
        EXPECT_TRUE(wellNested(html)) << html;
    }
}

TEST(HtmlReader, InputBecomesParagraphsAndStyles) {
    Font f;
    // The third text is what the writer makes of the result, which shows the styles that the plain
    // text cannot. Among the references, 0 gives no character and 321 keeps its low byte, 321 -
    // 256 = 65, an A; 99999 is not taken and stays as text.
    const struct Case {
        const char *html;
        const char *text;
        const char *written;   // the paragraphs written again
    } cases[] = {
        {"one\n<P>two", "one\ntwo", "one\n<P>two"},
        {"<H1>word</H1>second", "\n\nword\n\nsecond", "\n<P>\n<P><FONT size=\"34\"><B>word</B></FONT>\n<P>\n<P>second"},
        {"<font size=+1>a</font><font size=7>b</font><font size=0>c</font><font size=\"9\">d</font>", "abcd",
         "<FONT size=\"17\">a</FONT><FONT size=\"25\">b</FONT><FONT size=\"14\">c</FONT><FONT size=\"9\">d</FONT>"},
        {"<FONT FACE=\"Times\" COLOR=\"#00ff00\">g</FONT>", "g", "<FONT face=\"Times\" color=\"#00FF00\">g</FONT>"},
        {"x&#65;&foo;&#0;y&#9;&#321;", "xA&foo;y\tA", "xA&amp;foo;y&#9;A"},
        {"&#x41;&#;&#99999;&", "&#x41;&#;&#99999;&", "&amp;#x41;&amp;#;&amp;#99999;&amp;"},
        {"a & b < c > d", "a & b < c > d", "a &amp; b &lt; c &gt; d"},
        {"<!-- a comment -->ab<unknown attr=1>c</unknown><ul><li>d", "abc\nd", "abc\n<P>d"},
        {"<B>x<I>y</B>z</I>", "xyz", "<B>x<I>y</I></B><I>z</I>"},
        {"<sub>lo</sub><sup>hi</sup>", "lohi", "<SUB>lo</SUB><SUP>hi</SUP>"},
        {"<code>c</code><h5>five</h5>", "c\n\nfive\n\n",
         "<FONT face=\"courier\">c</FONT>\n<P>\n<P><B><I>five</I></B>\n<P>\n<P>"},
        // The eleventh level is not taken: no shift.
        {"<u><u><u><u><u><u><u><u><u><u><sub>x</sub></u></u></u></u></u></u></u></u></u></u>", "x", "<U>x</U>"},
        {"<pre><b>a\n b</b></pre>\nc", "a\n b c", "<B>a</B>\n<P><B>&#32;b</B> c"},
        // Layout white space: line ends are spaces, a leading space and a
        // space before a break go, spaces from references stay.
        {"a\nb\r\nc\rd", "a b c d", "a b c d"},
        {" a<p> b <p>&#32;c&#32;<p>  d", "a\nb\n c \n  d", "a\n<P>b\n<P>&#32;c&#32;\n<P>&#32; d"},
        {"a</p></p>b<br/>c&#10;d", "a\nb\nc\nd", "a\n<P>b\n<P>c\n<P>d"},
        {"<p>", "\n", "\n<P>"},
        {"<title>Name</title>rest", "rest", "rest"},
        {"<b", "", ""},
        {"x<", "x<", "x&lt;"},
    };
    for (const Case &c : cases) {
        CXHtmlText read = CXHtml::importHtml(CXTextSpan(c.html), f.font, nullptr);
        // A heading ends the paragraph before it and adds an empty one, even at the very start of
        // the input. That is why two empty paragraphs come before "word" in the H1 case.
        EXPECT_EQ(textOf(read.paragraphs), c.text) << c.html;
        EXPECT_EQ(write(read.paragraphs, f.font), c.written) << c.html;
        // The ring belongs to the caller, so it is destroyed here, after the last use of it.
        destroyList(read.paragraphs);
    }
}

TEST(HtmlReader, TitleNamesTheFieldAndLongParagraphsAreCutNotLost) {
    Font f;
    CXHtmlText read = CXHtml::importHtml("a<title>The <b>name</b></title>b", f.font, nullptr);
    EXPECT_TRUE(read.hasTitle);
    // The title takes in the text gathered before its tag, here the a, which then is not in the
    // paragraphs. The B tags inside it leave no trace.
    EXPECT_EQ(read.title, "aThe name");
    EXPECT_EQ(textOf(read.paragraphs), "b");
    destroyList(read.paragraphs);

    const std::string longText = "<b>" + std::string(70000, 'x') + "</b>y";
    // The first ring is already destroyed, so it is not lost when read is assigned again.
    read = CXHtml::importHtml(CXTextSpan(longText.data(), uint32_t(longText.size())), f.font, nullptr);
    uint32_t total = 0, count = 0;
    for (CXParagraph *p : ringOf(read.paragraphs)) {
        EXPECT_LE(p->getTextSize(), uint32_t(PARAGRAPH_MAX_SIZE));
        total += p->getLength();
        ++count;
    }
    EXPECT_EQ(count, 2u);
    // The 70000 bold characters and the y: cut in two, with none dropped or added.
    EXPECT_EQ(total, 70001u);
    const std::string again = write(read.paragraphs, f.font);
    // These six characters show that bold goes on past the cut into the second paragraph and still
    // ends just before the y.
    EXPECT_EQ(again.substr(again.size() - 6), "x</B>y");
    destroyList(read.paragraphs);
}

TEST(HtmlRoundTrip, WhatIsWrittenReadsBackTheSame) {
    Font f;
    const struct Case {
        const char *text;
        std::vector<Span> spans;
    } cases[] = {
        {" leading and trailing ", {{1, 8, P_TEXTSTYLE, BOLD, nullptr, 0, nullptr}}},
        {"mixed", {{0, 3, P_TEXTSTYLE, ITALIC, nullptr, 0, nullptr}, {2, 5, P_TEXTFONT, 0, "times", 0, nullptr},
                   {1, 4, P_FORECOLOR, 0, nullptr, 0, &red}, {3, 5, P_TEXTSIZE, 24, nullptr, 0, nullptr}}},
        {"all\t\x01\xA0\xFF&<>\"bytes", {{0, 4, P_BACKCOLOR, 0, nullptr, 0, &teal}}},
        {"u s", {{0, 3, P_TEXTSTYLE, TS_PLAIN | TS_UNDERLINE, nullptr, 0, nullptr},
                 {1, 3, P_TEXTSTYLE, TS_PLAIN | TS_STRIKEOUT | TS_BOX, nullptr, 0, nullptr}}},
        // Two fonts whose names differ only by the quotation mark the tag
        // leaves out are written as one tag.
        {"quoted", {{0, 3, P_TEXTFONT, 0, "ti\"mes", 0, nullptr}, {3, 6, P_TEXTFONT, 0, "times", 0, nullptr}}},
    };
    // Every byte a paragraph may hold, in one paragraph.
    std::string bytes;
    // b is an int because a byte could not reach 256 and the loop would not end. Without 0 and the
    // newline, which would part paragraphs, 254 bytes are left.
    for (int b = 1; b < 256; ++b)
        if (b != '\n') bytes += char(b);
    CXParagraph *ring = nullptr;
    // The cases share one ring, seven paragraphs with the two below, so styles must also come out
    // right across paragraph breaks.
    for (const Case &c : cases) listAppend(ring, styled(c.text, c.spans, f.font));
    listAppend(ring, styled("", {}, f.font));
    listAppend(ring, styled(bytes, {}, f.font));
    const std::string html = write(ring, f.font);
    EXPECT_TRUE(wellNested(html)) << html;
    CXHtmlText read = CXHtml::importHtml(CXTextSpan(html.data(), uint32_t(html.size())), f.font, nullptr);
    EXPECT_EQ(textOf(read.paragraphs), textOf(ring));
    // Styles are compared as HTML, not attribute by attribute. What a tag leaves out, such as the
    // low byte of a colour or the quotation mark in a font name, is gone after the first writing
    // and makes no difference in the second.
    EXPECT_EQ(write(read.paragraphs, f.font), html);
    destroyList(read.paragraphs);
    destroyList(ring);
}

}  // namespace
