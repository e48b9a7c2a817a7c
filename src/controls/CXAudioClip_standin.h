// STAND-IN: the audio clip's construction, record and copy (CXAudioClip),
// until the audio clip is built.  Each entry is the clip operation of the
// same name, doing the least the stack needs: the clip keeps its stored
// fields as read.  Tests may swap single entries and put
// audioClipStandinDefaults back.  Delete this file when CXAudioClip lands
// and call the clip itself.
#pragma once

class CXObject;
struct CXStream;

struct CXAudioClipStandin {
    // new CXAudioClip: an empty clip without id.
    CXObject *(*create)();
    // CXAudioClip::load: the record after its tag byte 20.  0, or the
    // status of the read that failed.
    int (*load)(CXObject *clip, CXStream *stream, const char *version);
    // CXAudioClip::save: the tag byte 20 and the record; a clip this table
    // did not make stores the defaults of the fields.  0 or the failing
    // status.
    int (*save)(CXObject *clip, CXStream *stream);
    // The copy constructor: a copy with the id and the fields; none for
    // anything that is not an audio clip.
    CXObject *(*copy)(const CXObject *clip);
};

extern CXAudioClipStandin audioClipStandin;
extern const CXAudioClipStandin audioClipStandinDefaults;
