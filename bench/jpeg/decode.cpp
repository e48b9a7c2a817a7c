// Benchmark driver for the JPEG decoder: decodes a file several times and
// prints the best wall-clock time in seconds; with --ppm W H it writes a
// photo-like test picture to standard output instead.
#include "CXJpegDecoder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Smooth shading, a few hard-edged shapes and some noise, like a photo.
int writePicture(int w, int h) {
    std::printf("P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(size_t(w) * 3);
    unsigned noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int(noise >> 28) - 8;
            const double fx = double(x) / w, fy = double(y) / h;
            const bool disc = (fx - 0.6) * (fx - 0.6) + (fy - 0.4) * (fy - 0.4) < 0.04;
            int r = int(200 * fx + 30 * std::sin(fy * 40)), g = int(180 * fy), b = disc ? 220 : 90;
            r += n;
            g += n;
            b += n;
            row[size_t(x) * 3] = (unsigned char)(r < 0 ? 0 : r > 255 ? 255 : r);
            row[size_t(x) * 3 + 1] = (unsigned char)(g < 0 ? 0 : g > 255 ? 255 : g);
            row[size_t(x) * 3 + 2] = (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--ppm") == 0)
        return writePicture(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode FILE.jpg [runs] | decode --ppm W H\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        CXJpegPixels out;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        if (!jpegDecode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t < best) best = t;
    }
    std::printf("%.4f\n", best);
    return 0;
}
