// STAND-IN: the video clip's construction, record and copy (CXVideoClip),
// until the video clip is built.  Each entry is the clip operation of the
// same name, doing the least the stack needs: the clip keeps its stored
// fields as read.  Tests may swap single entries and put
// videoClipStandinDefaults back.  Delete this file when CXVideoClip lands
// and call the clip itself.
#pragma once

class CXObject;
struct CXStream;

struct CXVideoClipStandin {
    // new CXVideoClip: an empty clip without id.
    CXObject *(*create)();
    // CXVideoClip::load: the record after its tag byte 21.  0, or the
    // status of the read that failed.
    int (*load)(CXObject *clip, CXStream *stream, const char *version);
    // CXVideoClip::save: the tag byte 21 and the record; a clip this table
    // did not make stores the defaults of the fields.  0 or the failing
    // status.
    int (*save)(CXObject *clip, CXStream *stream);
    // The copy constructor: a copy with the id and the fields; none for
    // anything that is not a video clip.
    CXObject *(*copy)(const CXObject *clip);
};

extern CXVideoClipStandin videoClipStandin;
extern const CXVideoClipStandin videoClipStandinDefaults;
