// Reading sampled sounds from "snd " resources.
#include "CXHcSound.h"

namespace {

// The twelfth root of two: one semitone.
constexpr double SEMITONE = 1.05946309434;

// SEMITONE to the power exponent by repeated squaring.
double semitonePower(int exponent) {
    unsigned n = unsigned(exponent < 0 ? -exponent : exponent);
    double result = 1.0, square = SEMITONE;
    for (; n; n >>= 1) {
        if (n & 1)
            result *= square;
        square *= square;
    }
    return exponent < 0 ? 1.0 / result : result;
}

// The offset of the sound header: the one a buffer or sound command (with
// the data offset flag 0x8000) names, else where a resource with one data
// format and one command (format 1) or one command (format 2) has it.
size_t soundHeaderOffset(CXHcBytes data) {
    uint16_t format = data.u16(0);
    size_t commands = 4;
    if (format == 1)
        commands = 2 + 2 + size_t(data.u16(2)) * 6;
    unsigned count = data.u16(commands);
    for (unsigned i = 0; i < count && data.has(commands + 2 + size_t(i) * 8, 8); i++) {
        size_t command = commands + 2 + size_t(i) * 8;
        uint16_t code = data.u16(command);
        if (code == 0x8050 || code == 0x8051)
            return data.u32(command + 4);
    }
    return format == 1 ? 20 : 14;
}

}  // namespace

uint16_t hcSoundRate(uint16_t rate, uint8_t baseNote) {
    double corrected = double(rate) / semitonePower(int(baseNote) - 60);
    if (!(corrected >= 1.0 && corrected < 65536.0))
        return rate;
    return uint16_t(corrected);
}

bool hcParseSound(int16_t id, const std::string &name, CXHcBytes data, CXHcsnd &sound) {
    size_t header = soundHeaderOffset(data);
    uint32_t length = data.u32(header + 4);
    uint16_t rate = data.u16(header + 8);
    uint8_t encoding = data.u8(header + 20);
    uint8_t baseNote = data.u8(header + 21);
    if (!data.ok || encoding != 0 || rate == 0)
        return false;
    CXHcBytes samples = data.slice(header + 22, length);
    sound.id = id;
    sound.name = name;
    sound.rate = hcSoundRate(rate, baseNote);
    sound.samples.resize(samples.size);
    for (size_t i = 0; i < samples.size; i++)
        sound.samples[i] = int8_t(uint8_t(samples.data[i] + 128));
    return true;
}
