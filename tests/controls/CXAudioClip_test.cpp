// The audio clip: its record byte for byte, import from files sox makes,
// its properties, and playback through a device that is a plain file, a
// FIFO with a reader, a FIFO without one, or missing; and the engine
// playing a sound file into a FIFO from a script.
#include "CXAudioClip.h"

#include "../stacks/StackFixture.h"
#include "CXArgNode.h"
#include "CXClipStore.h"
#include "CXDispatch.h"
#include "CXStackRing.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXObject_messages_testsupport.h"
#include "CXOsProcess.h"
#include "CXPropertyCodes.h"
#include "CXSoundDevice.h"
#include "CXSoundFile.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTestFiles.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<uint8_t> savedClip(CXAudioClip &clip) {
    WrittenBytes out;
    EXPECT_EQ(clip.save(&out.stream), 0);
    return out.bytes();
}

// Loads a record whose tag byte the fixture starts with; a whole record
// is followed by the next record's tag, as in a stack file.
int loadClip(CXAudioClip &clip, const StackFixture &f, size_t n = SIZE_MAX) {
    StackFixture marked = f;
    if (n == SIZE_MAX) marked.u8(0);
    CXStream *s = fixtureStream(marked, n);
    uint8_t tag = 0;
    int status = streamReadUint8(tag, s);
    if (status == 0) status = clip.load(s, "2.3");
    osStreamClose(s);
    return status;
}

bool run(const std::string &dir, const std::string &line) {
    return std::system(("cd '" + dir + "' && " + line + " 2>/dev/null").c_str()) == 0;
}

bool importPath(CXAudioClip &clip, const std::string &path) {
    CXStream *stream = osStreamOpen(path.c_str(), "r");
    if (!stream) return false;
    const bool ok = clip.importFile(path.c_str(), stream);
    osStreamClose(stream);
    return ok;
}

}  // namespace

TEST(AudioClip, RecordsRoundTripByteForByte) {
    const std::string samples("\x01\x80\xff\x00\x7f", 5);
    struct Case {
        const char *what;
        StackFixture f;
    } cases[] = {{"empty", {}}, {"samples", {}}, {"loudness stored", {}}, {"stereo 16-bit", {}}};
    cases[0].f.u8(20).object(1005, nullptr, 0).u32(0).u16(0).u16(1).u16(1).u16(8000);
    cases[1].f.audioClip(1006, "Beep", samples);
    cases[2].f.u8(20).object(1007, "Soft", AF_HAS_LOUDNESS | AF_DESTINATION_EXTERNAL).u32(5);
    cases[2].f.bytes.insert(cases[2].f.bytes.end(), samples.begin(), samples.end());
    cases[2].f.u16(1).u16(1).u16(1).u16(11025).u16(40);
    cases[3].f.u8(20).object(1008, "Wide", 0).u32(4).u32(0x01020304).u16(2).u16(2).u16(2).u16(44100);
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXAudioClip clip;
        ASSERT_EQ(loadClip(clip, c.f), 0);
        EXPECT_EQ(savedClip(clip), c.f.bytes);
        // A copy carries everything the record holds.
        CXAudioClip copy(clip);
        EXPECT_EQ(copy.getId(), clip.getId());
        EXPECT_EQ(savedClip(copy), c.f.bytes);
        EXPECT_FALSE(copy.isTemporary());
    }
    CXAudioClip soft;
    ASSERT_EQ(loadClip(soft, cases[2].f), 0);
    EXPECT_EQ(soft.getPlayLoudness(), 40);
    EXPECT_EQ(soft.getRate(), 11025);
    EXPECT_EQ(soft.getFormat(), SF_MULAW);
}

TEST(AudioClip, CutRecordsAndLyingSizesFailWithoutAllocating) {
    StackFixture whole;
    whole.audioClip(1006, "Beep", std::string(40, '\x11'));
    for (size_t n = 1; n < whole.size(); ++n) {
        CXAudioClip clip;
        EXPECT_NE(loadClip(clip, whole, n), 0) << "cut at " << n;
    }
    StackFixture lying;
    lying.u8(20).object(1006, "Big", 0).u32(0xFFFFFFF0u).u16(0);
    CXAudioClip clip;
    EXPECT_EQ(loadClip(clip, lying), IO_EOF);
    EXPECT_TRUE(clip.getSamples().empty());
}

TEST(AudioClip, ImportTakesTheFileAndItsName) {
    CXTempDir dir("cxclip");
    ASSERT_TRUE(run(dir.path, "command -v sox")) << "sox is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(run(dir.path, "sox -D -n -t wav -b 16 -r 8000 -c 2 tone.wav synth 0.1 sine 400"));
    ASSERT_TRUE(run(dir.path, "sox tone.wav -t raw -L tone.raw"));
    ASSERT_TRUE(run(dir.path, "head -c 1000 /dev/zero | tr '\\0' x >noise.bin"));
    const struct Case {
        const char *file;
        uint16_t format, channels, width, rate;
        const char *samplesFile;
    } cases[] = {
        {"tone.wav", SF_LINEAR_LE, 2, 2, 8000, "tone.raw"},
        {"noise.bin", SF_SIGNED_BE, 1, 1, 11000, "noise.bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        CXAudioClip clip;
        ASSERT_TRUE(importPath(clip, dir.path + "/" + c.file)) << clip.getImportError();
        EXPECT_EQ(clip.getName(), c.file);
        EXPECT_EQ(clip.getFormat(), c.format);
        EXPECT_EQ(clip.getChannels(), c.channels);
        EXPECT_EQ(clip.getWidth(), c.width);
        EXPECT_EQ(clip.getRate(), c.rate);
        const std::string expected = readFile(dir.path + "/" + c.samplesFile);
        EXPECT_TRUE(std::string(clip.getSamples().begin(), clip.getSamples().end()) == expected);
    }
    CXAudioClip noise;
    ASSERT_TRUE(importPath(noise, dir.path + "/noise.bin"));
    EXPECT_DOUBLE_EQ(noise.duration(), 1000.0 / 11000.0);
}

TEST(AudioClip, RatesBeyondTheRecordKeepEveryNthFrame) {
    // The record holds 16 bits of rate: 96 kHz must not become 30464.
    CXTempDir dir("cxrate");
    ASSERT_TRUE(run(dir.path, "command -v sox"));
    const struct Case {
        uint32_t rate;
        uint16_t kept;
        size_t step;
    } cases[] = {{96000, 48000, 2}, {192000, 64000, 3}, {65535, 65535, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string r = std::to_string(c.rate);
        ASSERT_TRUE(run(dir.path, "sox -D -n -t wav -b 16 -r " + r + " -c 2 in.wav synth 0.02 sine 1000"));
        ASSERT_TRUE(run(dir.path, "sox in.wav -t raw -L in.raw"));
        CXAudioClip clip;
        ASSERT_TRUE(importPath(clip, dir.path + "/in.wav")) << clip.getImportError();
        EXPECT_EQ(clip.getRate(), c.kept);
        const std::string all = readFile(dir.path + "/in.raw");
        std::string kept;
        for (size_t f = 0; f * 4 < all.size(); f += c.step) kept += all.substr(f * 4, 4);
        EXPECT_TRUE(std::string(clip.getSamples().begin(), clip.getSamples().end()) == kept);
        EXPECT_NEAR(clip.duration(), 0.02, 0.0005);
    }
}

TEST(AudioClip, RefusedFilesLeaveTheClipAsItWas) {
    CXTempDir dir("cxrefuse");
    ASSERT_TRUE(run(dir.path, "command -v sox"));
    ASSERT_TRUE(run(dir.path, "sox -n -t wav -e ima-adpcm -r 8000 -c 1 adpcm.wav synth 0.05 sine 300"));
    CXAudioClip clip;
    clip.setName("Kept");
    clip.setSound({1, 2, 3}, SF_MULAW, 1, 1, 8000);
    EXPECT_FALSE(importPath(clip, dir.path + "/adpcm.wav"));
    EXPECT_NE(clip.getImportError().find("not supported"), std::string::npos);
    EXPECT_EQ(clip.getName(), "Kept");
    EXPECT_EQ(clip.getSamples().size(), 3u);
}

class AudioClipProperties : public ScriptTest {
protected:
    int set(PropertyCode code, const char *text) {
        CXEvalContext value;
        value.setText(CXTextSpan(text));
        return clip.setProperty(0, code, value, CXTextSpan(), CXTextSpan());
    }
    std::string get(PropertyCode code) {
        CXEvalContext value;
        if (clip.getProperty(0, code, value, CXTextSpan(), false) != 1) return "refused";
        value.ensureText();
        return std::string(value.text.view());
    }
    CXAudioClip clip;
};

TEST_F(AudioClipProperties, LoudnessIsClampedAndStoredOnlyWhenNot100) {
    // In order: each case sets a value on the same clip and reads it back.
    const struct Case {
        PropertyCode code;
        const char *text;
        int setStatus;
        const char *reads;
        int loudnessStored;  // the record flag afterwards
    } cases[] = {
        {P_PLAYLOUDNESS, "150", 1, "100", 0},   {P_PLAYLOUDNESS, "0", 1, "0", 1},
        {P_PLAYLOUDNESS, "-5", 1, "0", 1},      {P_PLAYLOUDNESS, "57", 1, "57", 1},
        {P_PLAYLOUDNESS, "loud", 0, "57", 1},   {P_PLAYLOUDNESS, "70000", 0, "57", 1},
        {P_PLAYLOUDNESS, "-40000", 0, "57", 1}, {P_PLAYLOUDNESS, "100", 1, "100", 0},
        {P_PLAYDESTINATION, "EXTERNAL", 1, "external", 0}, {P_PLAYDESTINATION, "speaker", 1, "internal", 0},
        {P_PLAYDESTINATION, "external", 1, "external", 0}, {P_PLAYDESTINATION, "", 1, "internal", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        exec.clear();
        EXPECT_EQ(set(c.code, c.text), c.setStatus);
        // A refused value is execution error 5.
        EXPECT_EQ(codesOf(exec).substr(0, 1), c.setStatus ? "" : "5");
        EXPECT_EQ(get(c.code), c.reads);
        EXPECT_EQ(clip.getFlag(AF_HAS_LOUDNESS), c.loudnessStored != 0);
    }
    clip.setSound(std::vector<uint8_t>(1234), 0, 1, 1, 8000);
    EXPECT_EQ(get(P_SIZE), "1234");
}

TEST(AudioClipClipboard, CutCopyAndPasteMoveClipsBetweenStacks) {
    ScopedDisplay display;
    CXStack from, to;
    SavedGlobal<CXStack *> savedDefault(defaultStack, &to);
    // The clipboard goes first, while the stacks its clips name are there.
    CXClipStore store;
    SavedGlobal<CXClipStore *> savedClipboard(clipboard, &store);
    auto *clip = new CXAudioClip;
    clip->setName("Beep");
    clip->setSound({1, 2, 3}, SF_MULAW, 1, 1, 8000);
    from.addAudioClip(clip);
    // copy leaves the clip where it is; paste adds a copy with its own id.
    ASSERT_TRUE(clip->copy(true));
    CXObject *pasted = nullptr;
    ASSERT_TRUE(store.paste(pasted));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(from.getClipByNumber(CT_AUDIO_CLIP, 1), clip);
    EXPECT_EQ(to.getClipByNumber(CT_AUDIO_CLIP, 1), pasted);
    EXPECT_NE(pasted->getId(), 0u);
    EXPECT_EQ(static_cast<CXAudioClip *>(pasted)->getSamples(), clip->getSamples());
    // cut takes it out of its stack and onto the clipboard, which owns it.
    ASSERT_TRUE(clip->cut(true));
    EXPECT_EQ(from.getClipByNumber(CT_AUDIO_CLIP, 1), nullptr);
    ASSERT_TRUE(store.paste(pasted));
    EXPECT_EQ(to.getClipByNumber(CT_AUDIO_CLIP, 2), pasted);
    EXPECT_EQ(pasted->getName(), "Beep");
    // A clip of no stack cannot be removed.
    CXAudioClip loose;
    EXPECT_FALSE(loose.remove());
}

namespace {

// A stack that notes each "playStopped" sent to it, with its parameter.
struct StopListener : CXStack {
    ExecStatus handleMessage(uint16_t kind, CXTextSpan name, CXArgNode *parameters, bool passing,
                             bool includeBackgrounds) override {
        if (name.view() == "playStopped") {
            CXEvalContext value;
            if (parameters) parameters->eval(value);
            value.ensureText();
            stopped.emplace_back(value.text.view());
            return ES_NORMAL;  // as a handler would: the message is taken
        }
        return CXStack::handleMessage(kind, name, parameters, passing, includeBackgrounds);
    }
    std::vector<std::string> stopped;
};

// The playback set-up: a plain display device, a default stack that hears
// "playStopped", a device path, and the state put back afterwards.
class AudioPlayback : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The engine's handlers are not installed here: a reader that
        // leaves must give EPIPE, and the abort-check alarm that sending a
        // message arms must not end the test.
        signal(SIGPIPE, SIG_IGN);
        signal(SIGALRM, SIG_IGN);
        savedDevice = soundDevicePath();
        savedDefault = defaultStack;
        defaultStack = &listener;
        // Messages go only to objects with an owner, as main stacks have.
        listener.setOwner(&root);
    }
    void TearDown() override {
        soundStop();
        defaultStack = savedDefault;
        setSoundDevicePath(savedDevice);
        ScriptTest::TearDown();
    }
    // Waits through the display until nothing plays and no message is
    // queued, at most seconds.
    void waitForEnd(double seconds) {
        const double end = osTimeNow() + seconds;
        while ((playingAudioClip || soundPending() || screen->pendingCount() > 0) && osTimeNow() < end)
            screen->wait(0.05, true, false);
    }
    // A temporary clip of one second of 8000 Hz 16-bit mono.
    CXAudioClip *secondClip(const char *name) {
        auto *clip = new CXAudioClip;
        std::vector<uint8_t> bytes(16000);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37);
        clip->setSound(bytes, SF_SIGNED_BE, 1, 2, 8000);
        clip->setName(name);
        clip->setTemporary();
        return clip;
    }

    ScopedDisplay display;
    CXObject root;
    StopListener listener;
    CXTempDir dir{"cxplay"};
    std::string savedDevice;
    CXStack *savedDefault = nullptr;
};

std::vector<uint8_t> expectedDeviceBytes(const CXAudioClip &clip) {
    std::vector<uint8_t> out;
    soundToDevice(clip.getSamples().data(), clip.getSamples().size(), clip.getFormat(), clip.getChannels(),
                  clip.getWidth(), clip.getRate(), out);
    return out;
}

}  // namespace

TEST_F(AudioPlayback, AFileDeviceGetsTheClipAndPlayStoppedComesAfterItsDuration) {
    const std::string device = dir.path + "/device";
    ASSERT_TRUE(run(dir.path, ": >device"));
    setSoundDevicePath(device);
    CXAudioClip *clip = secondClip("one second");
    const std::vector<uint8_t> expected = expectedDeviceBytes(*clip);
    const double started = osTimeNow();
    soundStart(clip, false);
    // Everything is written at once, and the clip still sounds.
    EXPECT_EQ(playingAudioClip, clip);
    const std::string written = readFile(device);
    EXPECT_TRUE(written == std::string(expected.begin(), expected.end()));
    waitForEnd(3);
    EXPECT_EQ(playingAudioClip, nullptr);
    EXPECT_GE(osTimeNow() - started, 0.95);
    ASSERT_EQ(listener.stopped.size(), 1u);
    EXPECT_EQ(listener.stopped[0], "one second");
}

TEST_F(AudioPlayback, AFifoReaderGetsEveryByteAndALeavingReaderStopsTheClip) {
    const std::string fifo = dir.path + "/audio";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setSoundDevicePath(fifo);
    const struct Case {
        const char *reader;  // reads the FIFO into dir/heard
        bool whole;          // reads to the end
    } cases[] = {{"cat", true}, {"head -c 100", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reader);
        listener.stopped.clear();
        FILE *reader = popen(("exec " + std::string(c.reader) + " '" + fifo + "' >'" + dir.path + "/heard'").c_str(), "r");
        ASSERT_NE(reader, nullptr);
        // Once the reader is there, a small pipe makes one second of sound
        // more than the device takes at once, so the clip meets a full pipe.
        int probe = -1;
        for (int i = 0; i < 500 && probe < 0; ++i) {
            probe = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (probe < 0) usleep(10000);
        }
        ASSERT_GE(probe, 0);
        ASSERT_GT(fcntl(probe, F_SETPIPE_SZ, 4096), 0);
        CXAudioClip *clip = secondClip(c.reader);
        const std::vector<uint8_t> expected = expectedDeviceBytes(*clip);
        ASSERT_GT(expected.size(), 4096u);
        const double started = osTimeNow();
        soundStart(clip, false);
        close(probe);
        // A reader that leaves at once may end the clip in its first step.
        if (c.whole) {
            ASSERT_EQ(playingAudioClip, clip);
        }
        waitForEnd(5);
        EXPECT_EQ(playingAudioClip, nullptr);
        pclose(reader);
        if (c.whole) {
            const std::string heard = readFile(dir.path + "/heard");
            EXPECT_TRUE(heard == std::string(expected.begin(), expected.end())) << heard.size() << " bytes heard";
            EXPECT_GE(osTimeNow() - started, 0.95);
        } else {
            EXPECT_LT(osTimeNow() - started, 0.9) << "the clip went on after its reader left";
        }
        ASSERT_EQ(listener.stopped.size(), 1u);
        EXPECT_EQ(listener.stopped[0], c.reader);
    }
}

TEST_F(AudioPlayback, WithoutADevicePlayStoppedStillComesAfterTheDuration) {
    for (const char *path : {"/nonexistent/audio", "fifo without reader"}) {
        SCOPED_TRACE(path);
        std::string device = path;
        if (device[0] != '/') {
            device = dir.path + "/silent";
            ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
        }
        setSoundDevicePath(device);
        listener.stopped.clear();
        const double started = osTimeNow();
        soundStart(secondClip("unheard"), false);
        EXPECT_EQ(playingAudioClip, nullptr);
        EXPECT_TRUE(soundPending());
        waitForEnd(3);
        EXPECT_GE(osTimeNow() - started, 0.95);
        ASSERT_EQ(listener.stopped.size(), 1u);
        EXPECT_EQ(listener.stopped[0], "unheard");
    }
}

TEST_F(AudioPlayback, ALoopingClipGoesOnUntilStoppedAndAFileDeviceDoesNotHoldTheEngine) {
    const std::string device = dir.path + "/device";
    ASSERT_TRUE(run(dir.path, ": >device"));
    setSoundDevicePath(device);
    CXAudioClip *clip = secondClip("loop");
    clip->setSound(std::vector<uint8_t>(800, 7), SF_SIGNED_BE, 1, 1, 8000);  // 0.1 s
    soundStart(clip, true);
    const double end = osTimeNow() + 0.6;
    while (osTimeNow() < end) screen->wait(0.05, true, false);
    EXPECT_EQ(playingAudioClip, clip);
    EXPECT_TRUE(listener.stopped.empty());
    // Each 250 ms step writes at most one more round.
    const size_t written = readFile(device).size();
    EXPECT_GE(written, 800u * 2);
    EXPECT_LE(written, 800u * 8);
    // Started again while it plays, the temporary clip starts over and
    // stays: no "playStopped", nothing freed.
    soundStart(clip, true);
    EXPECT_EQ(playingAudioClip, clip);
    EXPECT_TRUE(listener.stopped.empty());
    soundStop();
    EXPECT_EQ(playingAudioClip, nullptr);
    ASSERT_EQ(listener.stopped.size(), 1u);
}

TEST_F(AudioPlayback, ASlowClipIsConvertedAPieceAtATime) {
    // 100000 samples at 1 Hz make 800 million device bytes: a step writes
    // a bounded piece of them and converts no more than it writes.
    const std::string device = dir.path + "/device";
    ASSERT_TRUE(run(dir.path, ": >device"));
    setSoundDevicePath(device);
    CXAudioClip *clip = secondClip("slow");
    std::vector<uint8_t> bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    clip->setSound(bytes, SF_SIGNED_BE, 1, 1, 1);
    soundStart(clip, false);
    EXPECT_EQ(playingAudioClip, clip);
    const std::string written = readFile(device);
    EXPECT_EQ(written.size(), 65536u);
    std::vector<uint8_t> expected;
    soundToDeviceRange(bytes.data(), bytes.size(), SF_SIGNED_BE, 1, 1, 1, 0, written.size(), expected);
    EXPECT_TRUE(written == std::string(expected.begin(), expected.end()));
    soundStop();
    ASSERT_EQ(listener.stopped.size(), 1u);
}

TEST_F(AudioPlayback, DeletingThePlayingClipOrItsStackStopsCleanly) {
    const std::string device = dir.path + "/device";
    ASSERT_TRUE(run(dir.path, ": >device"));
    setSoundDevicePath(device);
    auto *clip = new CXAudioClip;
    clip->setSound(std::vector<uint8_t>(8000, 1), SF_SIGNED_BE, 1, 1, 8000);
    soundStart(clip, false);
    ASSERT_EQ(playingAudioClip, clip);
    delete clip;
    EXPECT_EQ(playingAudioClip, nullptr);
    EXPECT_EQ(screen->pendingCount(), 0u) << "the clip's timer outlived it";

    // The stack that played goes away before the sound ends: the message
    // goes to the default stack instead of the freed one.
    auto *stack = new StopListener;
    stack->setOwner(&root);
    defaultStack = stack;
    clip = secondClip("orphan");
    soundStart(clip, false);
    defaultStack = &listener;
    delete stack;
    waitForEnd(3);
    EXPECT_EQ(playingAudioClip, nullptr);
    ASSERT_EQ(listener.stopped.size(), 1u);
    EXPECT_EQ(listener.stopped[0], "orphan");
}

namespace {

// Runs cx on the script in dir with AUDIODEV naming device; its output, or
// the error stream after "ERR:" when it fails.
bool writeScript(const std::string &dir, const std::string &script) {
    FILE *file = std::fopen((dir + "/play.cxs").c_str(), "w");
    if (!file) return false;
    const bool ok = std::fputs(script.c_str(), file) >= 0;
    return std::fclose(file) == 0 && ok;
}

// before is shell text run first (it may start a job, which is waited for).
std::string runEngine(const std::string &dir, const std::string &script, const std::string &device,
                      const std::string &before = "") {
    if (!writeScript(dir, script)) return "no script";
    const std::string line = "bash -c '" + before + " AUDIODEV=" + device + " " + std::string(CX_BINARY) +
                             " play.cxs; status=$?; wait; exit $status'";
    if (runCommandIn(dir, line) != 0) return "ERR:" + readFile(dir + "/err");
    return readFile(dir + "/out");
}

}  // namespace

TEST(AudioClipEngine, ScriptsPlaySoundFilesThroughTheDevice) {
    // The play command as scripts use it, with a plain file as the device.
    CXTempDir dir("cxscripts");
    ASSERT_TRUE(run(dir.path, "command -v sox"));
    ASSERT_TRUE(run(dir.path, "sox -D -n -t wav -b 16 -r 8000 -c 1 tone.wav synth 0.2 sine 440"));
    ASSERT_TRUE(run(dir.path, "sox -n -t wav -e ima-adpcm -r 8000 -c 1 adpcm.wav synth 0.2 sine 440"));
    ASSERT_TRUE(run(dir.path, ": >device"));
    const std::string stopped = "on playStopped n\n  put \"stopped\" && n\nend playStopped\n";
    const struct Case {
        const char *what;
        const char *body;  // the startUp handler's statements
        const char *output;
    } cases[] = {
        {"a missing file is error 360 with its path",
         "  try\n    play \"missing.wav\"\n  catch e\n    put item 1 of e && item 4 of e\n  end try\n",
         "360 missing.wav\n"},
        {"a coding the engine cannot play is error 359",
         "  try\n    play \"adpcm.wav\"\n  catch e\n    put item 1 of e && item 4 of e\n  end try\n  put the sound\n",
         "359 adpcm.wav\ndone\n"},
        {"the sound names the clip until it has played",
         "  play \"tone.wav\"\n  put the sound\n  wait 500 milliseconds\n  put the sound\n",
         "tone.wav\nstopped tone.wav\ndone\n"},
        {"play stop ends the sound at once",
         "  play \"tone.wav\" looping\n  wait 300 milliseconds\n  put the sound\n  play stop\n  put the sound\n",
         "tone.wav\nstopped tone.wav\ndone\n"},
        {"sound data from an http URL plays like a file",
         "  put \"python3 " CX_SOURCE_DIR "/tests/scripts/url/serve_dir.py .\" into server\n"
         "  open process server for read\n  read from process server for 1 line in 10 seconds\n"
         "  put \"http://127.0.0.1:\" & word 2 of it into site\n"
         "  play url (site & \"/tone.wav\")\n  put the sound\n  wait 400 milliseconds\n"
         "  play (site & \"/missing.wav\")\n  put \"[\" & the sound & \"]\"\n  close process server\n",
         // The error page of a missing file is data too: it plays as raw bytes.
         "tone.wav\nstopped tone.wav\n[missing.wav]\nstopped missing.wav\n"},
        {"a looping sound is stopped when the script ends",
         "  play \"tone.wav\" looping\n  put the sound\n", "tone.wav\nstopped tone.wav\n"},
        {"a new sound stops the one before",
         "  play \"tone.wav\"\n  play \"tone.wav\" looping\n  put the sound\n  stop playing this stack\n",
         "stopped tone.wav\ntone.wav\nstopped tone.wav\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = "on startUp\n" + std::string(c.body) + "end startUp\n" + stopped;
        EXPECT_EQ(runEngine(dir.path, script, "device"), c.output);
    }

    // A FIFO that cat reads: the bytes heard are what sox makes of the file.
    ASSERT_TRUE(run(dir.path, "mkfifo audio && sox -D tone.wav -t raw -e mu-law expected"));
    const std::string script = "on startUp\n  play \"tone.wav\"\n  put \"[\" & the result & \"]\"\nend startUp\n" + stopped;
    EXPECT_EQ(runEngine(dir.path, script, "audio", "cat audio >heard & sleep 0.2;"), "[]\nstopped tone.wav\n");
    EXPECT_TRUE(readFile(dir.path + "/heard") == readFile(dir.path + "/expected"));
}

TEST(AudioClipEngine, AStackFileWithAClipPlaysItAndSavesItByteForByte) {
    // A stack file holding a clip, written here; cx plays the clip by name
    // from that stack into the device and saves the stack again.
    CXTempDir dir("cxstackclip");
    ASSERT_FALSE(dir.path.empty());
    CXDispatch *savedDispatcher = dispatcher;
    CXUIDC *savedScreen = screen;
    CXStackRing *savedOpenStacks = openStacks;
    SavedGlobal<bool> savedNoUi(noUiMode, true);
    dispatcher = new CXDispatch;
    screen = new CXUIDC;
    openStacks = new CXStackRing;
    CXStack *stack = new CXStack;
    stack->setName("Sounds");
    stack->setOwner(dispatcher);
    dispatcher->addStack(stack);
    stack->addCard(new CXCard);
    auto *clip = new CXAudioClip;
    clip->setName("Beep");
    std::vector<uint8_t> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 11);
    clip->setSound(samples, SF_LINEAR_LE, 2, 1, 8000);  // 0.25 s of unsigned stereo
    stack->addAudioClip(clip);
    std::vector<uint8_t> expected;
    soundToDevice(samples.data(), samples.size(), SF_LINEAR_LE, 2, 1, 8000, expected);
    const std::string file = dir.path + "/sounds.cx";
    const int saved = stack->saveToFile(CXTextSpan(file));
    dispatcher->destroyStack(stack, true);
    delete dispatcher;
    delete screen;
    delete openStacks;
    dispatcher = savedDispatcher;
    screen = savedScreen;
    openStacks = savedOpenStacks;
    ASSERT_EQ(saved, 0);

    ASSERT_TRUE(run(dir.path, ": >device"));
    const std::string script =
        "on startUp\n  play audioClip \"Beep\" of stack \"sounds.cx\"\n  put the sound\n"
        "  wait 500 milliseconds\n  save stack \"Sounds\" as \"again.cx\"\n  put the result\nend startUp\n"
        "on playStopped n\n  put \"stopped\" && n\nend playStopped\n";
    EXPECT_EQ(runEngine(dir.path, script, "device"), "Beep\nstopped Beep\n\n");
    EXPECT_TRUE(readFile(dir.path + "/device") == std::string(expected.begin(), expected.end()));
    EXPECT_TRUE(readFile(dir.path + "/again.cx") == readFile(file)) << "the stack did not save to the same bytes";
}
