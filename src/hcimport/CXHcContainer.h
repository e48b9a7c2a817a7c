// The wrappings a HyperCard stack file arrives in: the raw data fork,
// MacBinary (header, data fork, resource fork) and BinHex 4.0 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class CXHcWrapping { raw, macBinary, binHex };

// The two forks of a Macintosh file, unwrapped.
struct CXHcForks {
    CXHcWrapping wrapping = CXHcWrapping::raw;
    std::string macName;              // the Macintosh file name; empty for raw files
    std::vector<uint8_t> dataFork;
    std::vector<uint8_t> resourceFork;
};

// Recognises the wrapping of a file and unwraps it.  False with a reason in
// error when the file is none of the three or its wrapping is damaged.
bool hcUnwrap(const uint8_t *data, size_t size, CXHcForks &forks, std::string &error);

// BinHex 4.0 alone: the text from the first ":" that starts a line (or the
// file) to the closing ":", decoded, run-length expanded and split.  Stops
// expanding at the lengths the header gives, so no run count makes it grow
// beyond what the file says it holds.
bool hcDecodeBinHex(const uint8_t *data, size_t size, CXHcForks &forks, std::string &error);
