// The check both sound fuzz targets make of a clip: its first and last
// device bytes convert to exactly the count asked for (a slow clip makes
// too many bytes to convert them all).
#pragma once

#include "CXAudioClip.h"
#include "CXSoundDevice.h"

#include <algorithm>
#include <cstdint>
#include <vector>

inline void checkDeviceWindows(const CXAudioClip &clip) {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> &samples = clip.getSamples();
    const uint64_t length = soundDeviceLength(samples.size(), clip.getFormat(), clip.getChannels(), clip.getWidth(),
                                              clip.getRate());
    for (uint64_t first : {uint64_t(0), length - std::min<uint64_t>(length, 4096)}) {
        soundToDeviceRange(samples.data(), samples.size(), clip.getFormat(), clip.getChannels(), clip.getWidth(),
                           clip.getRate(), first, 4096, out);
        if (out.size() != std::min<uint64_t>(4096, length - first)) __builtin_trap();
    }
}
