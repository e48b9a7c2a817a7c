// The sound device: what a clip becomes on the way out, checked against
// what sox makes of the same file, and the non-blocking writes to a FIFO
// (no reader, a full pipe, a reader that leaves).
#include "CXSoundDevice.h"

#include "CXSoundFile.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool run(const std::string &dir, const std::string &line) {
    return std::system(("cd '" + dir + "' && " + line + " 2>/dev/null").c_str()) == 0;
}

std::vector<uint8_t> deviceBytesOf(const std::string &file) {
    CXSoundLayout layout;
    std::string reason;
    const auto *data = reinterpret_cast<const uint8_t *>(file.data());
    EXPECT_TRUE(soundFileParse(data, file.size(), layout, reason)) << reason;
    std::vector<uint8_t> out;
    soundToDevice(data + layout.offset, layout.length, layout.format, layout.channels, layout.width, layout.rate,
                  out);
    return out;
}

}  // namespace

TEST(SoundDevice, ClipsReachTheDeviceAsSoxConvertsThem) {
    // sox turns each file into 8000 Hz mono mu-law; the device bytes made
    // here must sound the same.  At 8000 Hz the codes may differ only where
    // a channel mean or a width cut rounds differently (one code step); a
    // rate change is compared sample by sample within the error of linear
    // interpolation.  A wrong byte order, sign, width or speed is far off.
    CXTempDir dir("cxdevice");
    ASSERT_TRUE(run(dir.path, "command -v sox")) << "sox is needed (scripts/install-deps.sh)";
    const struct Case {
        const char *options;
        bool resampled;
    } cases[] = {
        {"-t au -e mu-law -r 8000 -c 1", false},
        {"-t wav -e signed -b 16 -r 8000 -c 1", false},
        {"-t wav -e signed -b 16 -r 8000 -c 2", false},
        {"-t wav -e unsigned -b 8 -r 8000 -c 1", false},
        {"-t aiff -b 24 -r 8000 -c 1", false},
        {"-t au -e signed -b 32 -r 8000 -c 2", false},
        {"-t aiff -b 16 -r 44100 -c 2", true},
        {"-t wav -e signed -b 16 -r 11025 -c 1", true},
        {"-t au -e signed -b 8 -r 22050 -c 1", true},
        {"-t wav -e signed -b 16 -r 6000 -c 1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(run(dir.path, std::string("sox -D -n ") + c.options + " in synth 0.25 sine 200 gain -6"));
        ASSERT_TRUE(run(dir.path, "sox -D in -t raw -e mu-law -r 8000 -c 1 expected"));
        const std::vector<uint8_t> mine = deviceBytesOf(readFile(dir.path + "/in"));
        const std::string theirs = readFile(dir.path + "/expected");
        ASSERT_FALSE(theirs.empty());
        ASSERT_LE(std::abs(long(mine.size()) - long(theirs.size())), 1L);
        size_t same = 0;
        int32_t worst = 0;
        const size_t count = std::min(mine.size(), theirs.size());
        // The filter sox resamples with rings at the very ends.
        const size_t edge = c.resampled ? 16 : 0;
        for (size_t i = edge; i + edge < count; ++i) {
            const int32_t a = muLawToLinear(mine[i]), b = muLawToLinear(uint8_t(theirs[i]));
            if (a == b) ++same;
            worst = std::max(worst, std::abs(a - b));
        }
        if (c.resampled) {
            // One mu-law step near the peaks is 1024.
            EXPECT_LE(worst, 1100) << "samples far from sox's";
        } else {
            EXPECT_GE(same * 100, (count - 2 * edge) * 97);
            EXPECT_LE(worst, 512) << "more than one code step from sox";
        }
    }
}

TEST(SoundDevice, ZeroCountsGiveNothingAndPartialFramesAreDropped) {
    const std::vector<uint8_t> samples(9, 0x40);
    const struct Case {
        uint16_t format, channels, width;
        uint32_t rate;
        size_t expected;
    } cases[] = {
        {SF_SIGNED_BE, 0, 1, 8000, 0},
        {SF_SIGNED_BE, 1, 0, 8000, 0},
        {SF_SIGNED_BE, 1, 1, 0, 0},
        {SF_SIGNED_BE, 2, 2, 8000, 2},  // 9 bytes: two whole frames of 4
        {SF_MULAW, 1, 1, 8000, 9},
        {SF_LINEAR_LE, 1, 1, 16000, 4},  // every second of 9 frames
        {SF_SIGNED_BE, 1, 3, 4000, 6},
        {SF_SIGNED_BE, 1, 9, 8000, 1},  // a width a record may claim
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out(3, 0xAA);
        soundToDevice(samples.data(), samples.size(), c.format, c.channels, c.width, c.rate, out);
        EXPECT_EQ(out.size(), c.expected) << c.channels << " channels, width " << c.width << ", " << c.rate << " Hz";
    }
}

TEST(SoundDevice, AFifoWithoutReaderIsNoDeviceAndAFullOneWaits) {
    CXTempDir dir("cxfifo");
    const std::string fifo = dir.path + "/audio";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string saved = soundDevicePath();
    setSoundDevicePath(fifo);
    signal(SIGPIPE, SIG_IGN);

    // Nobody reads: the open fails at once instead of blocking.
    errno = 0;
    EXPECT_EQ(soundDeviceOpen(), -1);
    EXPECT_EQ(errno, ENXIO);

    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int device = soundDeviceOpen();
    ASSERT_GE(device, 0);
    const std::vector<uint8_t> block(4096, 0x55);
    size_t total = 0, count = 0;
    DeviceWrite outcome = DeviceWrite::written;
    for (int i = 0; i < 10000 && outcome == DeviceWrite::written; ++i) {
        outcome = soundDeviceWrite(device, block.data(), block.size(), count);
        total += count;
    }
    EXPECT_EQ(outcome, DeviceWrite::full);
    EXPECT_GT(total, 0u);
    // Reading makes room again.
    std::vector<uint8_t> drained(8192);
    ASSERT_GT(read(reader, drained.data(), drained.size()), 0);
    EXPECT_EQ(soundDeviceWrite(device, block.data(), block.size(), count), DeviceWrite::written);
    EXPECT_GT(count, 0u);
    // The reader leaves: a failure, not a full device.
    close(reader);
    EXPECT_EQ(soundDeviceWrite(device, block.data(), block.size(), count), DeviceWrite::failed);
    soundDeviceClose(device);
    EXPECT_EQ(device, -1);
    setSoundDevicePath(saved);
}
