// STAND-IN: the audio clip as far as it is built: the device probe.
#include "CXAudioClip.h"

#include <sys/stat.h>

bool audioAvailable = false;

void CXAudioClip::probeAudioDevice() {
    struct stat info;
    audioAvailable = stat("/dev/audio", &info) == 0 && !S_ISDIR(info.st_mode);
}

void soundStop() {}
