// Reads htmlText from arbitrary bytes.  Every paragraph read must be within
// the size limit with blocks covering its text exactly and no NUL or line
// feed in it; what the writer makes of it must be well nested, and reading
// that back must give the same text, and writing it again the same HTML.
#include "CXHtml.h"
#include "CXParagraph.h"
#include "CXStack.h"
#include "CXTextStyle.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void checkParagraphs(CXParagraph *ring) {
    for (CXParagraph *p : ringOf(ring)) {
        if (p->getTextSize() > uint32_t(PARAGRAPH_MAX_SIZE)) __builtin_trap();
        const char *text = p->getText();
        if (std::memchr(text, '\0', p->getLength()) || std::memchr(text, '\n', p->getLength())) __builtin_trap();
        uint32_t at = 0;
        for (CXBlock *b : ringOf(p->getBlocks())) {
            if (b->getIndex() != at) __builtin_trap();
            at = b->getEnd();
        }
        if (at != p->getLength()) __builtin_trap();
    }
}

std::string textOf(CXParagraph *ring) {
    std::string out;
    for (CXParagraph *p : ringOf(ring)) {
        if (p != ring) out += '\n';
        out.append(p->getText(), p->getLength());
    }
    return out;
}

std::string written(CXParagraph *ring, const CXTextFont &font) {
    std::string out;
    CXHtml::exportParagraphs(ring, listPrev(ring), font, out);
    return out;
}

// Tags close in the reverse order of their opening.
void checkNested(const std::string &html) {
    std::vector<std::string> open;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const size_t end = html.find_first_of(" >", at);
        if (end == std::string::npos) __builtin_trap();
        const bool closing = html[at + 1] == '/';
        const std::string name = html.substr(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1));
        // Quoted attribute values may hold "<" and ">".
        for (bool quoted = false; at < html.size() && (quoted || html[at] != '>'); ++at)
            if (html[at] == '"') quoted = !quoted;
        if (name == "P") continue;
        if (!closing) {
            open.push_back(name);
            continue;
        }
        if (open.empty() || open.back() != name) __builtin_trap();
        open.pop_back();
    }
    if (!open.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 18)) return 0;
    CXStack stack;
    CXTextFont font;
    font.name = "helvetica";
    font.size = 12;
    font.style = TS_PLAIN;
    font.stack = &stack;
    CXHtmlText read =
        CXHtml::importHtml(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)), font, nullptr);
    checkParagraphs(read.paragraphs);
    const std::string html = written(read.paragraphs, font);
    checkNested(html);
    CXHtmlText again = CXHtml::importHtml(CXTextSpan(html.data(), uint32_t(html.size())), font, nullptr);
    checkParagraphs(again.paragraphs);
    if (textOf(again.paragraphs) != textOf(read.paragraphs)) __builtin_trap();
    if (written(again.paragraphs, font) != html) __builtin_trap();
    destroyList(read.paragraphs);
    destroyList(again.paragraphs);
    return 0;
}
