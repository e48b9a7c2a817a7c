// Minimal forms of what the stack calls in modules that are still being
// written: the card's record, copy, id and filter tests; the group's
// record, copy and children; the controls' lookups; the audio and video
// clips' records and copies.  Each is named after the operation the full
// module provides, does the least the stack needs, and goes when the merge
// replaces the call with that operation.
#pragma once

#include "CXGroup.h"
#include "CXCard.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CXObject;
struct CXStream;


// CXGroup(): a new group; load reads the record after tag 5 (children
// refused), save writes it with its tag.
CXObject *groupNew();
int groupLoad(CXObject *group, CXStream *stream, const char *version);
int groupSave(CXObject *group, CXStream *stream);
// Takes the children ring out of the group (the group keeps none).
CXObject *groupTakeChildren(CXObject *group);

// Controls (CXControl): a copy keeping the id; the first of the control and
// its children with that type (CT_LAYER any control) and id or name.
CXObject *controlClone(CXObject *control);
CXObject *controlFindById(CXObject *control, ChunkType type, uint32_t objectId);
CXObject *controlFindByName(CXObject *control, ChunkType type, CXTextSpan objectName);
// The highest id of the object and (for a group) its children.
uint32_t controlHighestId(CXObject *control);
// Writes a control's record with its tag (only groups exist yet).
int controlSave(CXObject *control, CXStream *stream);

// CXAudioClip() / CXVideoClip() by type; load reads the record after tag 20
// or 21, save writes it with its tag; the copy keeps the id.
CXObject *clipNew(ChunkType type);
int clipLoad(CXObject *clip, CXStream *stream, const char *version);
int clipSave(CXObject *clip, CXStream *stream);
CXObject *clipCopy(const CXObject *clip);
