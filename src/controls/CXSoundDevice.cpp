// The audio device: its path setting, non-blocking open and writes, and the
// conversion of clip samples into the device's 8000 Hz mono mu-law.
#include "CXSoundDevice.h"

#include "CXSoundFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string initialPath() {
    const char *named = std::getenv("AUDIODEV");
    return named && *named ? std::string(named) : std::string("/dev/audio");
}

std::string &devicePath() {
    static std::string path = initialPath();
    return path;
}

// The mixed value of frame index: the mean of its channels.
int32_t frameValue(const uint8_t *samples, size_t index, uint16_t format, uint16_t channels, uint16_t width) {
    const uint8_t *frame = samples + index * channels * width;
    int64_t sum = 0;
    for (uint16_t c = 0; c < channels; ++c) sum += soundSampleValue(frame + size_t(c) * width, format, width);
    return int32_t(sum / channels);
}

}  // namespace

const std::string &soundDevicePath() { return devicePath(); }
void setSoundDevicePath(std::string path) { devicePath() = std::move(path); }

int soundDeviceOpen() {
    // Non-blocking, so that a full device (or a FIFO without reader, which
    // then fails with ENXIO) never stops the engine.
    return open(devicePath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

void soundDeviceClose(int &descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}

DeviceWrite soundDeviceWrite(int descriptor, const uint8_t *bytes, size_t length, size_t &count) {
    count = 0;
    if (length == 0) return DeviceWrite::written;
    ssize_t n;
    do n = write(descriptor, bytes, length);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        count = size_t(n);
        return DeviceWrite::written;
    }
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return DeviceWrite::full;
    return DeviceWrite::failed;
}

int32_t soundSampleValue(const uint8_t *sample, uint16_t format, uint16_t width) {
    if (format == SF_MULAW) return muLawToLinear(sample[0]);
    if (format == SF_LINEAR_LE) {
        if (width == 1) return (int32_t(sample[0]) - 128) * 256;
        return int32_t(int8_t(sample[width - 1])) * 256 + sample[width - 2];
    }
    return int32_t(int8_t(sample[0])) * 256 + (width > 1 ? sample[1] : 0);
}

// Whether the device takes the samples as they are.
static bool deviceCoding(uint16_t format, uint16_t channels, uint16_t width, uint32_t rate) {
    return format == SF_MULAW && channels == 1 && width == 1 && rate == DEVICE_RATE;
}

uint64_t soundDeviceLength(size_t size, uint16_t format, uint16_t channels, uint16_t width, uint32_t rate) {
    if (channels == 0 || width == 0 || rate == 0) return 0;
    const uint64_t frames = size / (size_t(channels) * width);
    return deviceCoding(format, channels, width, rate) ? frames : frames * DEVICE_RATE / rate;
}

void soundToDeviceRange(const uint8_t *samples, size_t size, uint16_t format, uint16_t channels, uint16_t width,
                        uint32_t rate, uint64_t first, size_t count, std::vector<uint8_t> &out) {
    out.clear();
    const uint64_t length = soundDeviceLength(size, format, channels, width, rate);
    if (first >= length) return;
    if (count > length - first) count = size_t(length - first);
    if (deviceCoding(format, channels, width, rate)) {
        out.assign(samples + first, samples + first + count);
        return;
    }
    const size_t frames = size / (size_t(channels) * width);
    out.resize(count);
    for (size_t k = 0; k < count; ++k) {
        // The output instant in input frames, a whole part and a fraction
        // in units of 1/DEVICE_RATE, kept exact in integers.
        const uint64_t position = (first + k) * rate;
        const size_t index = size_t(position / DEVICE_RATE);
        const int64_t fraction = int64_t(position % DEVICE_RATE);
        const int32_t a = frameValue(samples, index, format, channels, width);
        int32_t value = a;
        if (fraction != 0 && index + 1 < frames) {
            const int32_t b = frameValue(samples, index + 1, format, channels, width);
            value = int32_t(a + (int64_t(b) - a) * fraction / int64_t(DEVICE_RATE));
        }
        out[k] = linearToMuLaw(value);
    }
}

void soundToDevice(const uint8_t *samples, size_t size, uint16_t format, uint16_t channels, uint16_t width,
                   uint32_t rate, std::vector<uint8_t> &out) {
    const uint64_t length = soundDeviceLength(size, format, channels, width, rate);
    soundToDeviceRange(samples, size, format, channels, width, rate, 0, size_t(length), out);
}
