// The audio device that clips play through, and the conversion of a clip's
// samples into what the device takes.  The device is a Sun-style audio
// device: it takes 8000 Hz mono mu-law unless told otherwise, which this
// engine never does, so clips in any other coding are converted on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The coding the device plays.
constexpr uint32_t DEVICE_RATE = 8000;

// The device's path: "/dev/audio", unless the AUDIODEV environment variable
// named another when the engine started (a FIFO or a file in tests).
const std::string &soundDevicePath();
void setSoundDevicePath(std::string path);

// The open device, non-blocking; -1 when none could be opened (no file, or
// a FIFO nobody reads), errno telling why.
int soundDeviceOpen();
void soundDeviceClose(int &descriptor);

// The outcome of one write.
enum class DeviceWrite { written, full, failed };
// Writes what the device takes of the bytes; count is what went.  Only
// EAGAIN (and a write of nothing) means full; any other error, such as a
// reader that went away (EPIPE), is a failure.
DeviceWrite soundDeviceWrite(int descriptor, const uint8_t *bytes, size_t length, size_t &count);

// The samples as the device takes them: channels mixed, rate converted by
// linear interpolation and coded as mu-law.  Samples already in the
// device's coding are copied as they are.  Widths above two bytes keep
// their top 16 bits; a coding of 0 channels, width or rate gives nothing.
// soundDeviceLength is the number of device bytes a clip makes (a slow
// clip makes many: playback converts it a range at a time), and
// soundToDeviceRange converts count of them from first on (fewer past the
// end) into out.
uint64_t soundDeviceLength(size_t size, uint16_t format, uint16_t channels, uint16_t width, uint32_t rate);
void soundToDeviceRange(const uint8_t *samples, size_t size, uint16_t format, uint16_t channels, uint16_t width,
                        uint32_t rate, uint64_t first, size_t count, std::vector<uint8_t> &out);
// The whole clip.
void soundToDevice(const uint8_t *samples, size_t size, uint16_t format, uint16_t channels, uint16_t width,
                   uint32_t rate, std::vector<uint8_t> &out);
// One sample as a signed 16-bit value, from width bytes in format.
int32_t soundSampleValue(const uint8_t *sample, uint16_t format, uint16_t width);
