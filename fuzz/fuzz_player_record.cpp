// Reads a player record (after its tag) from arbitrary bytes and writes a
// record read whole back: the second reading must give the same bytes.
// Also splits the bytes as the options of the movie player's command line.
#include "CXPlayer.h"

#include "CXOsProcess.h"
#include "CXStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The record the player writes, or empty when writing failed.
std::vector<uint8_t> recordOf(CXPlayer &player) {
    std::vector<uint8_t> bytes;
    CXStream out{};
    out.file = std::tmpfile();
    if (!out.file) return bytes;
    if (player.save(&out) == 0) {
        std::fflush(out.file);
        const long n = std::ftell(out.file);
        bytes.resize(size_t(n > 0 ? n : 0));
        std::rewind(out.file);
        if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), out.file) != bytes.size()) bytes.clear();
    }
    std::fclose(out.file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)));
    if (!stream) return 0;
    CXPlayer player;
    const int status = player.load(stream, "2.3");
    osStreamClose(stream);
    if (status == 0) {
        const std::vector<uint8_t> first = recordOf(player);
        if (first.empty()) __builtin_trap();
        // Read back after its tag, followed by the next record's tag as in
        // a stack file.
        std::vector<uint8_t> next(first.begin() + 1, first.end());
        next.push_back(4);
        CXStream *again =
            osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(next.data()), uint32_t(next.size())));
        CXPlayer copy;
        if (copy.load(again, "2.3") != 0) __builtin_trap();
        osStreamClose(again);
        if (recordOf(copy) != first) __builtin_trap();
    }
    std::vector<std::string> words;
    osSplitCommandLine(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)), words);
    for (const std::string &w : words)
        if (w.size() > size) __builtin_trap();
    return 0;
}
