// What the record fuzz targets share: the bytes an object's save writes.
#pragma once

#include "CXStream.h"

#include <cstddef>
#include <cstdio>
#include <string>

// Saves the object into a temporary file and answers the bytes written
// (empty when no temporary file can be made).
template <class Object>
std::string savedBytes(Object &object) {
    CXStream stream;
    stream.file = std::tmpfile();
    if (!stream.file) return std::string();
    object.save(&stream);
    std::fflush(stream.file);
    std::rewind(stream.file);
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream.file)) > 0) out.append(buffer, n);
    std::fclose(stream.file);
    return out;
}
