// STAND-IN: the sound clip of a stack, as far as it is built: the prototype
// that start-up makes as templateAudioClip, the audio device probe, and
// stopping the sound; its record and copy are in CXAudioClip_standin.h.  The
// full clip with its import and playback replaces it.
#pragma once

#include "CXObject.h"

class CXAudioClip : public CXObject {
public:
    ChunkType getType() const override { return CT_AUDIO_CLIP; }
    const char *getTypeName() const override { return "audioclip"; }

    // Notes whether "/dev/audio" exists and is not a directory; called once
    // on the template clip at start-up.
    void probeAudioDevice();
};

// True when the probe found an audio device.
extern bool audioAvailable;

// Stops the clip that is playing, if any.  Nothing plays yet.
void soundStop();
