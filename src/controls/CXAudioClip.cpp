// The audio clip: construction, record, import and the playback state (one
// sound at a time); its properties and clipboard operations are in
// CXAudioClip_props.cpp.
#include "CXAudioClip.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXClipBytes.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXSoundDevice.h"
#include "CXSoundFile.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

CXAudioClip *playingAudioClip = nullptr;
bool audioAvailable = false;

namespace {

constexpr uint8_t AUDIO_CLIP_TAG = 20;
// The one timer message a clip gets; timers are matched by this pointer.
const char playTimerName[] = "internal";
constexpr uint32_t PLAY_TIMER_MS = 250;
const char playStoppedName[] = "playStopped";

// The playback state of the one sound.
CXStack *audioPlayStack = nullptr;  // its current card gets "playStopped"
int audioFd = -1;
// The playing clip is converted into the device's coding a range at a
// time: deviceLength bytes in all, of which those before nextDeviceByte are
// converted, and deviceChunk holds the ones being written.
uint64_t deviceLength = 0;
uint64_t nextDeviceByte = 0;
std::vector<uint8_t> deviceChunk;
size_t audioWritePosition = 0;      // into deviceChunk
bool audioStarted = false;          // the first bytes went out
double audioEndTime = 0.0;          // when the written bytes have played out
bool audioLooping = false;
constexpr size_t DEVICE_CHUNK = 4096;
// What one step writes at most: a device that takes everything (a plain
// file) must not hold the engine for a long sound.
constexpr size_t DEVICE_STEP_LIMIT = 65536;
// When the "playStopped" of a clip played without a device is due.
double deviceLessStopDue = 0.0;

// Where "playStopped" goes: the stack's current card, or the stack itself
// while it has none (a script run from a file).
CXObject *stoppedTarget(CXStack *stack) {
    if (!stack) return nullptr;
    CXCard *card = stack->getCurrentCard();
    return card ? static_cast<CXObject *>(card) : stack;
}

// Reads the whole stream, however it came (a pipe has no size to trust).
bool readAll(CXStream *stream, std::vector<uint8_t> &bytes) {
    bytes.clear();
    uint32_t remaining = 0;
    if (osStreamRemaining(stream, remaining)) bytes.reserve(remaining);
    uint8_t block[65536];
    for (;;) {
        uint32_t count = sizeof block;
        const StreamStatus status = streamRead(block, 1, count, stream);
        if (bytes.size() + count > UINT32_MAX) return false;
        bytes.insert(bytes.end(), block, block + count);
        if (status == IO_EOF) return true;
        if (status != IO_NORMAL) return false;
        if (count == 0) return true;
    }
}

}  // namespace

CXAudioClip::CXAudioClip(const CXAudioClip &other)
    : CXObject(other), samples(other.samples), format(other.format), channels(other.channels),
      width(other.width), rate(other.rate), loudness(other.loudness) {
    id = other.id;
}

CXAudioClip::~CXAudioClip() {
    if (playingAudioClip == this) {
        stop();
        playingAudioClip = nullptr;
        audioPlayStack = nullptr;
    }
}

void CXAudioClip::setSound(std::vector<uint8_t> bytes, uint16_t newFormat, uint16_t newChannels, uint16_t newWidth,
                           uint16_t newRate) {
    samples = std::move(bytes);
    format = newFormat;
    channels = newChannels;
    width = newWidth;
    rate = newRate;
}

// --- The record

int CXAudioClip::load(CXStream *stream, const char *version) {
    int status = loadObjectRecord(stream, version);
    if (status == 0) status = clipReadBytes(samples, stream);
    if (status == 0) status = streamReadUint16(format, stream);
    if (status == 0) status = streamReadUint16(channels, stream);
    if (status == 0) status = streamReadUint16(width, stream);
    if (status == 0) status = streamReadUint16(rate, stream);
    if (status == 0 && getFlag(AF_HAS_LOUDNESS)) status = streamReadUint16(loudness, stream);
    if (status == 0) status = loadCustomPropertySets(stream);
    return status;
}

int CXAudioClip::save(CXStream *stream) {
    int status = streamWriteUint8(AUDIO_CLIP_TAG, stream);
    if (status == 0) status = saveObjectRecord(stream);
    if (status == 0) status = clipWriteBytes(samples, stream);
    if (status == 0) status = streamWriteUint16(format, stream);
    if (status == 0) status = streamWriteUint16(channels, stream);
    if (status == 0) status = streamWriteUint16(width, stream);
    if (status == 0) status = streamWriteUint16(rate, stream);
    if (status == 0 && getFlag(AF_HAS_LOUDNESS)) status = streamWriteUint16(loudness, stream);
    if (status == 0) status = saveCustomPropertySets(stream);
    return status;
}

// --- Import

bool CXAudioClip::importFile(const char *path, CXStream *stream) {
    std::vector<uint8_t> bytes;
    if (!stream || !readAll(stream, bytes)) {
        importError = "can't read sound file";
        return false;
    }
    CXSoundLayout layout;
    if (!soundFileParse(bytes.data(), bytes.size(), layout, importError)) return false;
    // The record holds 16 bits of rate: keep every n-th frame of a faster
    // sound, so that it still plays at its own speed.
    const uint32_t step = uint32_t((uint64_t(layout.rate) + 0xFFFE) / 0xFFFF);
    const size_t frame = size_t(layout.channels) * layout.width;
    const size_t frames = layout.length / frame;
    std::vector<uint8_t> kept;
    kept.reserve((frames + step - 1) / step * frame);
    for (size_t f = 0; f < frames; f += step) {
        const uint8_t *from = bytes.data() + layout.offset + f * frame;
        kept.insert(kept.end(), from, from + frame);
    }
    setSound(std::move(kept), layout.format, layout.channels, layout.width,
             uint16_t((uint64_t(layout.rate) + step / 2) / step));
    importError.clear();
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    name = slash ? slash + 1 : (path ? path : "");
    return true;
}

// --- Playback

void CXAudioClip::setLooping(bool looping) { audioLooping = looping; }
bool CXAudioClip::isAudioAvailable() { return audioAvailable; }

void CXAudioClip::probeAudioDevice() {
    struct stat info;
    audioAvailable = stat(soundDevicePath().c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

double CXAudioClip::duration() const {
    const double bytesPerSecond = double(rate) * channels * width;
    return bytesPerSecond > 0 ? double(samples.size()) / bytesPerSecond : 0.0;
}

bool CXAudioClip::play() {
    if (audioFd < 0) {
        audioFd = soundDeviceOpen();
        if (audioFd >= 0) {
            deviceLength = soundDeviceLength(samples.size(), format, channels, width, rate);
            nextDeviceByte = 0;
            deviceChunk.clear();
            audioWritePosition = 0;
            audioStarted = false;
            audioEndTime = 0.0;
        }
    }
    if (audioFd < 0) {
        // No device: the sound is not heard, but it ends as if it were.
        CXObject *target = stoppedTarget(defaultStack);
        deviceLessStopDue = osTimeNow() + duration();
        if (screen && target)
            screen->addMessage(target, CXTextSpan(playStoppedName), deviceLessStopDue,
                               new CXArgNode(CXTextSpan(name.data(), uint32_t(name.size()))));
        return false;
    }
    if (!audioPlayStack) audioPlayStack = defaultStack;
    bool wrapped = false;
    for (size_t budget = DEVICE_STEP_LIMIT; budget > 0;) {
        if (audioWritePosition >= deviceChunk.size() && !nextChunk(wrapped)) {
            if (audioLooping) return true;
            if (osTimeNow() <= audioEndTime) return true;
            stop();
            return false;
        }
        size_t written = 0;
        const size_t wanted = std::min(deviceChunk.size() - audioWritePosition, budget);
        const DeviceWrite outcome = soundDeviceWrite(audioFd, deviceChunk.data() + audioWritePosition, wanted, written);
        if (outcome == DeviceWrite::full) return true;
        if (outcome == DeviceWrite::failed) {
            stop();
            return false;
        }
        if (!audioStarted && !audioLooping) audioEndTime = osTimeNow() + double(deviceLength) / DEVICE_RATE;
        audioStarted = true;
        audioWritePosition += written;
        budget -= written;
    }
    return true;
}

bool CXAudioClip::nextChunk(bool &wrapped) {
    if (nextDeviceByte >= deviceLength) {
        // A looping clip goes round again, but at most once a step.
        if (!audioLooping || wrapped || deviceLength == 0) return false;
        nextDeviceByte = 0;
        wrapped = true;
    }
    soundToDeviceRange(samples.data(), samples.size(), format, channels, width, rate, nextDeviceByte, DEVICE_CHUNK,
                       deviceChunk);
    nextDeviceByte += deviceChunk.size();
    audioWritePosition = 0;
    return !deviceChunk.empty();
}

void CXAudioClip::stop() {
    if (screen) screen->cancelMessages(this);
    soundDeviceClose(audioFd);
    deviceChunk.clear();
    deviceLength = nextDeviceByte = 0;
    audioWritePosition = 0;
}

ExecStatus CXAudioClip::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.view() != playTimerName) return CXObject::onTimer(message, parameters);
    if (playingAudioClip != this) return ES_NORMAL;
    if (play()) {
        if (screen) screen->addTimer(this, playTimerName, PLAY_TIMER_MS);
    } else {
        soundFinished();  // may delete this clip
    }
    return ES_NORMAL;
}

void soundStart(CXAudioClip *clip, bool looping) {
    if (clip && clip == playingAudioClip) {
        // Started again: the sound starts over, and the clip (temporary or
        // not) stays, as it is still the one playing.
        clip->stop();
    } else {
        soundStop();
    }
    if (!clip) return;
    playingAudioClip = clip;
    CXAudioClip::setLooping(looping);
    soundPoll();
    if (playingAudioClip == clip && screen) screen->addTimer(clip, playTimerName, PLAY_TIMER_MS);
}

void soundPoll() {
    if (playingAudioClip && !playingAudioClip->play()) soundFinished();
}

void soundStop() {
    if (!playingAudioClip) return;
    playingAudioClip->stop();
    soundFinished();
}

void soundFinished() {
    CXAudioClip *clip = playingAudioClip;
    if (!clip) return;
    playingAudioClip = nullptr;
    CXStack *stack = audioPlayStack;
    audioPlayStack = nullptr;
    // The handler may start another sound or delete the clip's stack: what
    // is needed of the clip is taken first.
    const bool temporary = clip->isTemporary();
    const std::string clipName = clip->getName();
    if (temporary) delete clip;
    if (CXObject *target = stoppedTarget(stack))
        target->sendMessageWithText(CXTextSpan(playStoppedName), CXTextSpan(clipName.data(), uint32_t(clipName.size())));
}

bool soundPending() {
    return (playingAudioClip != nullptr && !audioLooping) || osTimeNow() <= deviceLessStopDue;
}

void soundForgetStack(CXStack *stack) {
    if (audioPlayStack == stack) audioPlayStack = nullptr;
}
