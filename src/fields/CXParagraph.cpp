// STAND-IN: the paragraph of field text (see CXParagraph.h): its text and
// the text of its record.
#include "CXParagraph.h"

#include "CXStream.h"

#include <cstdlib>
#include <cstring>

CXParagraph::CXParagraph(const CXParagraph &other) : CXDLlist(), size(other.size) {
    if (!other.text) return;
    text = static_cast<char *>(std::malloc(size));
    if (!text) {
        size = 1;
        return;
    }
    std::memcpy(text, other.text, size);
}

CXParagraph::~CXParagraph() { std::free(text); }

int CXParagraph::load(CXStream *stream, const char *) {
    std::free(text);
    text = nullptr;
    size = 1;
    char *read = nullptr;
    if (StreamStatus s = streamReadString(read, stream, 2)) return s;
    if (read) {
        text = read;
        size = uint16_t(std::strlen(read) + 1);
    }
    uint8_t next = 0;
    if (StreamStatus s = streamReadUint8(next, stream)) return s;
    return osStreamSkip(stream, -1);
}

int CXParagraph::save(CXStream *stream) const {
    if (StreamStatus s = streamWriteUint8(12, stream)) return s;
    return streamWriteString(text, stream, 2);
}

void CXParagraph::setText(char *buffer, uint16_t length) {
    std::free(text);
    text = buffer;
    size = buffer ? uint16_t(length + 1) : 1;
}

const char *CXParagraph::getText() {
    if (!text) {
        text = static_cast<char *>(std::calloc(1, 1));
        if (!text) return "";
    }
    return text;
}
