// The sized byte block that the audio and video clip records hold (the
// samples, the movie file): a uint32 size, then that many bytes.
#pragma once

#include "CXStream.h"

#include <cstdint>
#include <vector>

// Reads the block into out.  A size beyond what remains in the stream fails
// (IO_EOF) before anything is allocated.
StreamStatus clipReadBytes(std::vector<uint8_t> &out, CXStream *stream);
StreamStatus clipWriteBytes(const std::vector<uint8_t> &bytes, CXStream *stream);
