// Parses arbitrary text as expressions, one after another as a statement
// would read them, and evaluates each tree that parses; the flags come from
// the first byte.  The parser must never crash, leak or read outside the
// text, and every failed parse must leave an error in the log.
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Texts that might name a function with effects outside the process are
// parsed but not evaluated.
bool mayHaveEffects(const std::string &text) {
    for (const char *word : {"shell", "value", "kill", "launch"})
        for (size_t i = 0; i + std::strlen(word) <= text.size(); ++i)
            if (strncasecmp(text.c_str() + i, word, std::strlen(word)) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    CXErrorLog parseLog, execLog;
    parseErrors = &parseLog;
    execErrors = &execLog;
    explicitVariables = (data[0] & 4) != 0;
    const bool evaluate = !mayHaveEffects(text);
    CXScriptPoint point(nullptr, nullptr, text.c_str());
    for (int round = 0; round < 64 && !point.atEnd(); ++round) {
        CXExpression *root = nullptr;
        parseLog.clear();
        const int parsed = point.parseExpression((data[0] & 1) != 0, (data[0] & 2) != 0, root);
        if (!parsed && parseLog.getText().empty()) __builtin_trap();
        if (parsed && !root) __builtin_trap();
        if (parsed && evaluate) {
            CXEvalContext context;
            root->eval(context);
        }
        delete root;
        TokenClass tokenClass;
        if (point.nextTokenOverLines(tokenClass) != PS_NORMAL) break;
    }
    explicitVariables = false;
    parseErrors = nullptr;
    execErrors = nullptr;
    return 0;
}
