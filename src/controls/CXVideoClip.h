// The video clip of a stack: a movie file's bytes kept as they are, with a
// frame rate, a scale and a dontRefresh setting for the movie player that
// plays them from a temporary file.
#pragma once

#include "CXObject.h"
#include "CXStoredNumber.h"

#include <cstdint>
#include <string>
#include <vector>

struct CXStream;
template <class T> class CXPropertyTable;

// Flag-word bits of the video clip.
constexpr uint32_t VF_FRAME_RATE = 0x4000;
constexpr uint32_t VF_SCALE = 0x8000;
constexpr uint32_t VF_DONT_REFRESH = 0x10000;

class CXVideoClip : public CXObject {
public:
    // Scale 1, no frame rate, no movie.
    CXVideoClip() = default;
    // The object part, frame rate, scale and movie bytes (a new id).
    CXVideoClip(const CXVideoClip &other);
    CXVideoClip &operator=(const CXVideoClip &) = delete;
    ~CXVideoClip() override = default;

    ChunkType getType() const override { return CT_VIDEO_CLIP; }
    const char *getTypeName() const override { return "videoclip"; }
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // The clip leaves its stack for the clipboard.
    bool cut(bool clear) override;
    // A copy goes to the clipboard.
    bool copy(bool clear) override;
    // Unlinks the clip from its stack (not destroyed).
    bool remove() override;
    // A copy added to the default stack; none without one.
    CXObject *paste() override;

    // The record after its tag 21; 0 or the stream's status.
    int load(CXStream *stream, const char *version);
    // The tag and the record; 0 or the failing status.
    int save(CXStream *stream);
    // Reads the whole movie file from the open stream; the clip takes the
    // path's last component as its name.  False when the read failed.
    bool importFile(const char *path, CXStream *stream);
    // Writes the movie into a new temporary file and answers its path; empty
    // for a clip without bytes or when the file could not be written (no
    // file is left then).  The caller deletes the file when done.
    std::string writeTempFile() const;

    const std::vector<uint8_t> &getBytes() const { return bytes; }
    void setBytes(std::vector<uint8_t> movie) { bytes = std::move(movie); }
    double getScale() const { return scale; }
    uint16_t getFrameRate() const { return frameRate; }
    bool getDontRefresh() const { return getFlag(VF_DONT_REFRESH); }

private:
    friend struct CXVideoClipProps;
    double scale = 1.0;
    uint16_t frameRate = 0;
    std::vector<uint8_t> bytes;
    CXStoredNumber storedScale;
};

const CXPropertyTable<CXVideoClip> &videoClipPropertyTable();
