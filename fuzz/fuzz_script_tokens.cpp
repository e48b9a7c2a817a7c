// Tokenizes arbitrary text as a script: every token, with keyword and
// constant lookups and an occasional step back, until the text ends or a
// tokenizer error.  Tokens must lie inside the text and positions only move
// within it.
#include "CXErrorLog.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    CXErrorLog log;
    parseErrors = &log;
    CXScriptPoint point(nullptr, nullptr, text.c_str());
    point.escapes = (data[0] & 1) != 0;
    const char *begin = text.c_str();
    const char *end = begin + text.size();
    for (size_t round = 0; round < 4 * size; ++round) {
        TokenClass tokenClass;
        const int result = point.nextTokenOverLines(tokenClass);
        if (result != PS_NORMAL) break;
        const CXTextSpan token = point.getToken();
        if (token.text < begin || token.text + token.length > end) __builtin_trap();
        if (point.getCurrent() < begin || point.getCurrent() > end) __builtin_trap();
        const CXKeywordEntry *entry;
        point.lookupKeyword(KT_FACTOR, entry);
        CXExpression *constant = nullptr;
        point.lookupConstant(constant);
        delete constant;
        if ((round + data[0]) % 7 == 0) point.backup();
    }
    parseErrors = nullptr;
    return 0;
}
