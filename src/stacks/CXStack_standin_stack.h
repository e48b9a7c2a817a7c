// Minimal forms of what the stack calls in the audio and video clips, which
// are still being written: their records and copies.  Each is named after
// the operation the full clips provide and goes when they land.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CXObject;
struct CXStream;


// CXAudioClip() / CXVideoClip() by type; load reads the record after tag 20
// or 21, save writes it with its tag; the copy keeps the id.
CXObject *clipNew(ChunkType type);
int clipLoad(CXObject *clip, CXStream *stream, const char *version);
int clipSave(CXObject *clip, CXStream *stream);
CXObject *clipCopy(const CXObject *clip);
