// The sound file readers: each format's header walk finds the sample bytes
// inside the file and their coding; nothing is allocated from a stated size.
#include "CXSoundFile.h"

#include "CXTextConv.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t le32(const uint8_t *p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}
uint16_t le16(const uint8_t *p) { return uint16_t(p[1] << 8 | p[0]); }

bool hasId(const uint8_t *data, size_t size, size_t at, const char *id) {
    return at + 4 <= size && std::memcmp(data + at, id, 4) == 0;
}

bool refuse(std::string &reason, std::string text) {
    reason = std::move(text);
    return false;
}

// The checks every format shares once its header is read: sensible counts,
// and a length of whole frames.
bool finish(CXSoundLayout &layout, uint32_t channels, uint32_t bits, std::string &reason) {
    if (channels == 0 || channels > 0xFFFF) return refuse(reason, "channel count " + std::to_string(channels));
    if (bits == 0 || bits > 32) return refuse(reason, "sample size of " + std::to_string(bits) + " bits");
    if (layout.rate == 0) return refuse(reason, "sample rate 0");
    layout.channels = uint16_t(channels);
    if (layout.format != SF_MULAW) layout.width = uint16_t((bits + 7) / 8);
    const size_t frame = size_t(layout.channels) * layout.width;
    layout.length -= layout.length % frame;
    return true;
}

// Sun/NeXT: six big-endian words (magic, data offset, data size, encoding,
// rate, channels), then the samples from the data offset.
bool parseSnd(const uint8_t *data, size_t size, CXSoundLayout &layout, std::string &reason) {
    if (size < 24) return refuse(reason, ".snd header ends early");
    const uint32_t offset = be32(data + 4);
    if (offset < 24 || offset > size) return refuse(reason, ".snd data offset outside the file");
    const uint32_t stated = be32(data + 8);
    const uint32_t encoding = be32(data + 12);
    layout.rate = be32(data + 16);
    layout.offset = offset;
    layout.length = size - offset;
    // All ones means the writer did not know the size (a pipe).
    if (stated != 0xFFFFFFFFu) layout.length = std::min<size_t>(layout.length, stated);
    uint32_t bits = 8;
    switch (encoding) {
    case 0:
    case 1: layout.format = SF_MULAW; break;
    case 2: break;
    case 3: bits = 16; break;
    case 4: bits = 24; break;
    case 5: bits = 32; break;
    default: return refuse(reason, ".snd encoding " + std::to_string(encoding) + " is not supported");
    }
    return finish(layout, be32(data + 20), bits, reason);
}

// The coding an AIFC compression type names; false for compressed ones.
bool aifcCoding(const uint8_t *type, CXSoundLayout &layout, uint32_t &bits) {
    if (!std::memcmp(type, "NONE", 4) || !std::memcmp(type, "twos", 4)) return true;
    if (!std::memcmp(type, "sowt", 4)) {
        if (bits > 8) layout.format = SF_LINEAR_LE;
        return true;
    }
    if (!std::memcmp(type, "raw ", 4) && bits <= 8) {
        layout.format = SF_LINEAR_LE;  // offset binary: unsigned bytes
        return true;
    }
    if (!std::memcmp(type, "ulaw", 4) || !std::memcmp(type, "ULAW", 4)) {
        layout.format = SF_MULAW;
        bits = 8;
        return true;
    }
    return false;
}

// Visits the chunks after a 12-byte header, each padded to an even size:
// visit(chunk, stated size, bytes present after the chunk header) answers
// false to end the walk.  Sizes are 64-bit, so a stated size near 2^32
// cannot wrap the walk back into the file; a chunk that runs past the end
// is the last.
template <class Visit> void walkChunks(const uint8_t *data, size_t size, bool bigEndian, Visit visit) {
    uint64_t at = 12;
    while (at + 8 <= size) {
        const uint8_t *chunk = data + at;
        const uint64_t stated = bigEndian ? be32(chunk + 4) : le32(chunk + 4);
        const uint64_t body = at + 8;
        const uint64_t present = size - body;
        if (!visit(chunk, stated, present) || stated > present) return;
        at = body + stated + (stated & 1);
    }
}

// AIFF and AIFC: COMM gives the coding, SSND the samples.
bool parseAiff(const uint8_t *data, size_t size, CXSoundLayout &layout, std::string &reason) {
    if (!hasId(data, size, 8, "AIFF") && !hasId(data, size, 8, "AIFC"))
        return refuse(reason, "FORM file that is not AIFF");
    const bool compressed = hasId(data, size, 8, "AIFC");
    bool haveComm = false, haveData = false;
    uint32_t channels = 0, bits = 0;
    walkChunks(data, size, true, [&](const uint8_t *chunk, uint64_t stated, uint64_t present) {
        if (!std::memcmp(chunk, "COMM", 4)) {
            if (stated < 18 || present < 18) return refuse(reason, "AIFF COMM chunk ends early");
            channels = be16(chunk + 8);
            bits = be16(chunk + 14);
            const double rate = extendedToDouble(chunk + 16);
            if (!(rate >= 1.0) || rate >= 4294967296.0) return refuse(reason, "AIFF sample rate out of range");
            layout.rate = uint32_t(rate);
            if (compressed) {
                if (stated < 22 || present < 22) return refuse(reason, "AIFC COMM chunk ends early");
                if (!aifcCoding(chunk + 26, layout, bits))
                    return refuse(reason, "AIFC compression " + std::string(reinterpret_cast<const char *>(chunk + 26), 4) +
                                              " is not supported");
            }
            haveComm = true;
        } else if (!std::memcmp(chunk, "SSND", 4)) {
            if (present < 8) return refuse(reason, "AIFF SSND chunk ends early");
            // A writer to a pipe states a huge size: keep what is present.
            const uint64_t length = std::min(stated >= 8 ? stated - 8 : 0, present - 8);
            const uint64_t skip = be32(chunk + 8);
            if (skip > length) return refuse(reason, "AIFF SSND offset beyond its data");
            layout.offset = size_t(chunk + 16 + skip - data);
            layout.length = size_t(length - skip);
            haveData = true;
        }
        return !(haveComm && haveData);
    });
    if (!reason.empty()) return false;
    if (!haveComm) return refuse(reason, "AIFF file without COMM chunk");
    if (!haveData) return refuse(reason, "AIFF file without SSND chunk");
    return finish(layout, channels, bits, reason);
}

// The WAVE format tags the engine plays.
constexpr uint16_t WAVE_PCM = 1;
constexpr uint16_t WAVE_MULAW = 7;
constexpr uint16_t WAVE_EXTENSIBLE = 0xFFFE;

// RIFF WAVE, little-endian: "fmt " gives the coding, "data" the samples.
bool parseWave(const uint8_t *data, size_t size, CXSoundLayout &layout, std::string &reason) {
    bool haveFormat = false, haveData = false;
    uint32_t channels = 0, bits = 0;
    walkChunks(data, size, false, [&](const uint8_t *chunk, uint64_t stated, uint64_t present) {
        if (!std::memcmp(chunk, "fmt ", 4)) {
            if (stated < 16 || present < 16) return refuse(reason, "WAVE fmt chunk ends early");
            uint16_t tag = le16(chunk + 8);
            if (tag == WAVE_EXTENSIBLE && stated >= 40 && present >= 40) tag = le16(chunk + 8 + 24);
            channels = le16(chunk + 10);
            layout.rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            if (tag == WAVE_MULAW) {
                layout.format = SF_MULAW;
                bits = 8;
            } else if (tag == WAVE_PCM) {
                layout.format = SF_LINEAR_LE;
            } else {
                return refuse(reason, "WAVE coding " + std::to_string(tag) + " is not supported");
            }
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            layout.offset = size_t(chunk + 8 - data);
            layout.length = size_t(std::min(stated, present));
            haveData = true;
        }
        return !(haveFormat && haveData);
    });
    if (!reason.empty()) return false;
    if (!haveFormat) return refuse(reason, "WAVE file without fmt chunk");
    if (!haveData) return refuse(reason, "WAVE file without data chunk");
    return finish(layout, channels, bits, reason);
}

}  // namespace

bool soundFileParse(const uint8_t *data, size_t size, CXSoundLayout &layout, std::string &reason) {
    layout = CXSoundLayout();
    reason.clear();
    if (hasId(data, size, 0, ".snd")) return parseSnd(data, size, layout, reason);
    if (hasId(data, size, 0, "FORM")) return parseAiff(data, size, layout, reason);
    if (hasId(data, size, 0, "RIFF") && hasId(data, size, 8, "WAVE")) return parseWave(data, size, layout, reason);
    layout.length = size;
    layout.rate = RAW_SOUND_RATE;
    return true;
}

// G.711 mu-law as the reference coder does it, on 14-bit magnitudes: a bias
// of 33 makes the eight segments powers of two.
constexpr int32_t MULAW_BIAS = 0x84;
constexpr int32_t MULAW_CLIP = 8159;

int16_t muLawToLinear(uint8_t code) {
    const uint8_t u = uint8_t(~code);
    const int32_t exponent = (u >> 4) & 7;
    const int32_t magnitude = ((((u & 0x0F) << 3) + MULAW_BIAS) << exponent) - MULAW_BIAS;
    return int16_t((u & 0x80) ? -magnitude : magnitude);
}

uint8_t linearToMuLaw(int32_t sample) {
    // Rounded to 14 bits, as the reference coder's callers do.
    int32_t value = std::min((std::clamp<int32_t>(sample, INT16_MIN, INT16_MAX) + 2) >> 2, 8191);
    uint8_t mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    value = std::min(value, MULAW_CLIP) + (MULAW_BIAS >> 2);
    int32_t segment = 0;
    while (segment < 8 && value > (0x40 << segment) - 1) ++segment;
    if (segment == 8) return uint8_t(0x7F ^ mask);
    return uint8_t((segment << 4 | ((value >> (segment + 1)) & 0x0F)) ^ mask);
}
