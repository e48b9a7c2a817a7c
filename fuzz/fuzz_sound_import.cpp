// Imports arbitrary bytes as a sound file and sends the clip to the device
// coding.  Whatever the bytes, the samples found lie inside the data, the
// clip's counts are not zero, and the conversion stays inside the samples.
#include "CXAudioClip.h"

#include "CXSoundDevice.h"
#include "CXSoundFile.h"
#include "CXStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > UINT32_MAX) return 0;
    CXSoundLayout layout;
    std::string reason;
    if (soundFileParse(data, size, layout, reason)) {
        if (layout.offset + layout.length > size || layout.channels == 0 || layout.width == 0 || layout.rate == 0)
            __builtin_trap();
        if (layout.length % (size_t(layout.channels) * layout.width) != 0) __builtin_trap();
    } else if (reason.empty()) {
        __builtin_trap();
    }
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)));
    if (!stream) return 0;
    CXAudioClip clip;
    const bool imported = clip.importFile("/fuzz/sound", stream);
    osStreamClose(stream);
    if (!imported) return 0;
    if (clip.getName() != "sound" || clip.getRate() == 0) __builtin_trap();
    std::vector<uint8_t> out;
    // Long sounds at low rates only cost time: cut them to a few seconds.
    const size_t kept = std::min<size_t>(clip.getSamples().size(), 1u << 16);
    soundToDevice(clip.getSamples().data(), kept, clip.getFormat(), clip.getChannels(), clip.getWidth(),
                  clip.getRate(), out);
    return 0;
}
