// Runs binaryDecode over arbitrary bytes: the first byte picks how many
// arguments follow the data and which of them are variables, the bytes up to
// the next NUL are the template and the rest the data.  The values read are
// then encoded again by the same template, when its counts are small.
#include "CXArgNode.h"
#include "CXBinaryFunctions.h"
#include "CXEvalContext.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

namespace {

constexpr uint32_t MAX_ARGUMENTS = 8;

template <class F>
struct WithArguments : F {
    void add(CXArgNode *node) { CXArgNode::appendToChain(this->arguments, node); }
    void addText(CXTextSpan text) { add(new CXArgNode(text)); }
    void addVariable(CXVarCell &cell) {
        CXArgNode *node = new CXArgNode;
        node->setExpression(new CXVarref(&cell));
        add(node);
    }
};

// True when every count of the template is small enough to encode quickly.
bool smallCounts(CXTextSpan templateText) {
    uint32_t position = 0;
    CXBinaryItem item;
    while (nextBinaryItem(templateText, position, item))
        if (!item.star && item.count > 4096) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    const uint8_t shape = data[0];
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const size_t restSize = size - 1;
    const void *nul = std::memchr(rest, 0, restSize);
    const size_t templateSize = nul ? size_t(static_cast<const char *>(nul) - rest) : restSize;
    // The data is copied into a block of exactly its size.
    const size_t dataSize = nul ? restSize - templateSize - 1 : 0;
    std::unique_ptr<char[]> exact(new char[dataSize ? dataSize : 1]);
    if (dataSize) std::memcpy(exact.get(), rest + templateSize + 1, dataSize);
    const CXTextSpan templateText(rest, uint32_t(templateSize));

    std::deque<CXVarCell> cells;
    WithArguments<CXBinaryDecode> decode;
    decode.addText(templateText);
    decode.addText(CXTextSpan(exact.get(), uint32_t(dataSize)));
    const uint32_t count = shape % (MAX_ARGUMENTS + 1);
    for (uint32_t i = 0; i < count; ++i) {
        // Bit 7 makes the last argument a literal, which most templates refuse.
        if (i + 1 == count && (shape & 0x80)) {
            decode.addText(CXTextSpan("literal"));
            break;
        }
        cells.emplace_back();
        decode.addVariable(cells.back());
    }
    CXEvalContext context;
    const bool decoded = decode.eval(context) == 1;
    if (decoded && context.number > double(dataSize)) __builtin_trap();

    if (!decoded || !smallCounts(templateText)) return 0;
    WithArguments<CXBinaryEncode> encode;
    encode.addText(templateText);
    for (CXVarCell &cell : cells) encode.addVariable(cell);
    CXEvalContext encoded;
    encode.eval(encoded);
    return 0;
}
