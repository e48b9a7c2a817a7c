// Reads an audio clip record from arbitrary bytes; one that loads is saved,
// read back and saved again, and both saves must agree byte for byte.  The
// clip's own coding, however unlikely, converts for the device without
// reading past its samples.
#include "CXAudioClip.h"

#include "fuzz_sound_check.h"
#include "CXStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

bool saveTo(CXAudioClip &clip, std::vector<uint8_t> &bytes) {
    CXStream out;
    out.file = std::tmpfile();
    if (!out.file) return false;
    const bool ok = clip.save(&out) == 0;
    std::fflush(out.file);
    const long n = std::ftell(out.file);
    bytes.resize(size_t(n > 0 ? n : 0));
    std::rewind(out.file);
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), out.file) != bytes.size()) bytes.clear();
    std::fclose(out.file);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > UINT32_MAX) return 0;
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)));
    if (!stream) return 0;
    CXAudioClip clip;
    const int status = clip.load(stream, size % 2 ? "1.4" : "2.3");
    osStreamClose(stream);
    checkDeviceWindows(clip);
    if (status != 0) return 0;
    std::vector<uint8_t> first, second;
    if (!saveTo(clip, first)) __builtin_trap();
    // The saved record starts with its tag; the rest is what load reads,
    // followed by the next record's tag.
    first.push_back(0);
    CXStream *again = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(first.data() + 1),
                                                    uint32_t(first.size() - 1)));
    CXAudioClip reread;
    if (reread.load(again, "2.3") != 0) __builtin_trap();
    osStreamClose(again);
    first.pop_back();
    if (!saveTo(reread, second) || second != first) __builtin_trap();
    return 0;
}
