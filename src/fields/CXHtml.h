// The HTML form of styled field text: the writer of paragraphs and blocks,
// and the reader that builds a ring of paragraphs from any input.
#pragma once

#include "CXBlock.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXField;
class CXParagraph;

// Tag codes of the tag table (CXHtml.cpp); the reader acts on these.
enum CXHtmlTag : int {
    HT_HTML = 0, HT_HEAD = 1, HT_BODY = 2, HT_ADDRESS = 3, HT_H1 = 4, HT_H6 = 9, HT_TITLE = 10,
    HT_BLOCKQUOTE = 11, HT_P = 12, HT_BR = 13, HT_HR = 14, HT_PRE = 15, HT_FONT = 19, HT_LI = 33,
    HT_UL = 34, HT_DIR = 37, HT_DL = 38, HT_DT = 39, HT_DD = 40, HT_IMG = 43, HT_COUNT = 54
};

// What the reader gives back: the paragraphs (a ring, never empty, owned
// by the caller) and the text of a TITLE element, which names the field.
struct CXHtmlText {
    CXParagraph *paragraphs = nullptr;
    bool hasTitle = false;
    std::string title;
};

namespace CXHtml {

// The code of a tag name (any case), -1 for names not in the table.
int lookupTag(CXTextSpan name);
// The byte an entity name stands for (exact case), -1 for unknown names.
int lookupEntity(CXTextSpan name);

// Appends the HTML of one paragraph: its blocks with the tags that differ
// from the field's font, every tag closed in the order it was opened.  An
// empty paragraph writes nothing.
void exportParagraph(CXParagraph &paragraph, const CXTextFont &defaults, std::string &out);
// Appends the paragraphs from first up to and including last, a line feed
// and "<P>" between two of them.
void exportParagraphs(CXParagraph *first, CXParagraph *last, const CXTextFont &defaults, std::string &out);

// Reads html into new paragraphs owned by owner (may be null) whose styles
// are set against field.  Accepts any input; never puts a NUL or a line
// feed into a paragraph, and cuts a paragraph that reaches the size limit
// into more rather than dropping characters.
CXHtmlText importHtml(CXTextSpan html, const CXTextFont &field, CXField *owner);

}  // namespace CXHtml
