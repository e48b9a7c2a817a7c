// The sound clip of a stack: its samples with their coding, its record
// (tag 20), import from sound files, and playback through the audio device,
// one clip at a time, kept going by a 250 ms timer.
#pragma once

#include "CXObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CXStack;

// Flag-word bits of an audio clip.
constexpr uint32_t AF_HAS_LOUDNESS = 0x4000;       // playLoudness is in the record
constexpr uint32_t AF_DESTINATION_EXTERNAL = 0x8000;

class CXAudioClip : public CXObject {
public:
    // No samples, format 0, 1 channel, 1 byte per sample, 8000 Hz,
    // playLoudness 100, not temporary.
    CXAudioClip() = default;
    // Samples and coding copied, and the id; the copy is not temporary.
    CXAudioClip(const CXAudioClip &other);
    // Stops the sound first when this clip plays.
    ~CXAudioClip() override;

    ChunkType getType() const override { return CT_AUDIO_CLIP; }
    const char *getTypeName() const override { return "audioclip"; }
    // "internal" drives playback: another step, and when the sound has
    // ended "playStopped" (runs scripts) and, for a temporary clip, its
    // deletion.  Other messages are the object's.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    bool cut(bool clear) override;
    bool copy(bool clear) override;
    bool remove() override;
    CXObject *paste() override;

    // --- The record

    // The fields after the tag byte 20: 0, or the failing read's status.  A
    // sample count beyond what the stream holds fails before allocating.
    int load(CXStream *stream, const char *version);
    // The tag and the whole record.  0 or the failing status.
    int save(CXStream *stream);

    // --- Import

    // Reads the stream to its end and takes the sound file it holds; the
    // clip is named by the path's last component.  A rate above what the
    // record holds is divided down by keeping every n-th frame.  False, with
    // importError telling why, for a short read or a file the engine
    // cannot play (the clip is then unchanged).
    bool importFile(const char *path, CXStream *stream);
    const std::string &getImportError() const { return importError; }

    // --- Playback

    // One step: opens the device, writes what it takes.  True while the
    // clip still sounds.  Without a device, queues "playStopped" for the
    // clip's duration and answers false.
    bool play();
    // Cancels the clip's timers and closes the device.
    void stop();
    // Seconds the samples last; 0 for a coding with a zero count.
    double duration() const;

    bool isTemporary() const { return temporary; }
    void setTemporary() { temporary = true; }
    static void setLooping(bool looping);
    static bool isAudioAvailable();
    // Whether the audio device exists (and is no directory); called once on
    // the template clip at start-up.
    void probeAudioDevice();

    // --- Contents

    const std::vector<uint8_t> &getSamples() const { return samples; }
    uint16_t getFormat() const { return format; }
    uint16_t getChannels() const { return channels; }
    uint16_t getWidth() const { return width; }
    uint16_t getRate() const { return rate; }
    uint16_t getPlayLoudness() const { return loudness; }
    // Replaces the samples and their coding.
    void setSound(std::vector<uint8_t> bytes, uint16_t format, uint16_t channels, uint16_t width, uint16_t rate);

private:
    friend struct CXAudioClipProps;

    // Converts the next range of the samples for the device; false when
    // all are written (a looping clip starts again unless it did this step).
    bool nextChunk(bool &wrapped);

    std::vector<uint8_t> samples;
    uint16_t format = 0;
    uint16_t channels = 1;
    uint16_t width = 1;
    uint16_t rate = 8000;
    uint16_t loudness = 100;
    bool temporary = false;
    std::string importError;
};

// The clip that plays, or none.
extern CXAudioClip *playingAudioClip;
// Whether the audio device existed at start-up.
extern bool audioAvailable;

// Starts the clip as the one sound: stops the sound before, plays the first
// step and arms the timer while the clip still sounds.  May send
// "playStopped" (runs scripts) and delete a temporary clip.
void soundStart(CXAudioClip *clip, bool looping);
// One step of the playing clip; when it has ended, soundFinished.
void soundPoll();
// Stops the playing clip, if any, and finishes it.
void soundStop();
// Clears the playing clip, sends "playStopped" with its name to the current
// card of the stack that played it (runs scripts) and deletes a temporary
// clip.
void soundFinished();
// Whether a sound that ends by itself plays (not a looping one), or the
// "playStopped" of a clip played without a device is still to come: a
// script run without a display waits for it.
bool soundPending();
// The stack goes away: it no longer gets "playStopped".
void soundForgetStack(CXStack *stack);
