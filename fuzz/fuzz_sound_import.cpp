// Imports arbitrary bytes as a sound file and sends the clip to the device
// coding.  Whatever the bytes, the samples found lie inside the data, the
// clip's counts are not zero, and the conversion stays inside the samples.
#include "CXAudioClip.h"

#include "fuzz_sound_check.h"
#include "CXSoundFile.h"
#include "CXStream.h"

#include <algorithm>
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
    checkDeviceWindows(clip);
    return 0;
}
