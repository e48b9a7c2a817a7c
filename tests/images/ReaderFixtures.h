// What the file reader tests share: running the netpbm tools on files made
// at test time, and reading their PPM output as 0x00RRGGBB pictures.
#pragma once

#include "CXImageBuffers.h"
#include "CXTestFiles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Runs a shell pipeline in dir (standard output to dir/out); its status.
inline int runPipeline(const std::string &dir, const std::string &pipeline) {
    std::string quoted;
    for (char c : pipeline) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return runCommandIn(dir, "sh -c '" + quoted + "'");
}

inline std::vector<uint8_t> fileBytes(const std::string &path) {
    const std::string s = readFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline bool writeBytes(const std::string &path, const std::string &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A raw PPM (P6, maximum 255, no comments: what netpbm writes) as words;
// an empty picture when the file is not one.
inline CXWordImage readReferencePpm(const std::string &path) {
    const std::string s = readFile(path);
    unsigned w = 0, h = 0, maxval = 0;
    int used = 0;
    if (std::sscanf(s.c_str(), "P6 %u %u %u%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return {};
    const size_t start = size_t(used) + 1;
    if (s.size() < start + size_t(w) * h * 3) return {};
    CXWordImage out{uint16_t(w), uint16_t(h)};
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const auto *p = reinterpret_cast<const uint8_t *>(s.data() + start + i * 3);
        out.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return out;
}

inline std::string ppmBytes(const CXWordImage &img) {
    std::string s = "P6\n" + std::to_string(img.width) + " " + std::to_string(img.height) + "\n255\n";
    for (uint32_t p : img.pixels) {
        s += char(p >> 16);
        s += char(p >> 8);
        s += char(p);
    }
    return s;
}

// A picture of few colours that differ from row to row and column to
// column, with colours count distinct values at most.
inline CXWordImage patternPicture(uint16_t w, uint16_t h, uint32_t colours) {
    CXWordImage img(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t k = (x * 7 + y * 13 + (x * y) % 5) % colours;
            img.at(x, y) = (k * 53 % 256) << 16 | (k * 97 % 256) << 8 | (k * 151 % 256);
        }
    return img;
}
