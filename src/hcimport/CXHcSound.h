// HyperCard sounds: "snd " resources holding sampled sound in the standard
// 8-bit header form, decoded into signed samples and a playback rate.
#pragma once

#include "CXHcBytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct CXHcsnd {
    int16_t id = 0;               // resource ids are signed
    std::string name;
    uint16_t rate = 0;            // samples per second, corrected for the base note
    std::vector<int8_t> samples;  // signed 8-bit, one channel
};

// Decodes the data of a "snd " resource (after its 4-byte length).  False
// for compressed and extended headers, a zero rate and data too short for
// the header; samples beyond the data are cut off.
bool hcParseSound(int16_t id, const std::string &name, CXHcBytes data, CXHcsnd &sound);

// The rate of a sound recorded at rate and played at base note 60 when its
// header names baseNote: rate / 2^((baseNote - 60) / 12), truncated.  A
// result outside 1..65535 keeps rate.
uint16_t hcSoundRate(uint16_t rate, uint8_t baseNote);
