// Small file and process helpers shared by tests that write files and run
// the engine from outside.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell command line in dir with a small environment, no input and a
// 30-second limit; its exit status (-1 when it did not exit), with standard
// output and error left in dir/out and dir/err.
inline int runCommandIn(const std::string &dir, const std::string &command) {
    const std::string line = "cd '" + dir + "' && env -i PATH=/usr/bin:/bin timeout 30 " + command +
                             " </dev/null >out 2>err";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A temporary directory removed with everything in it at the end; path is
// empty when it could not be made.
struct CXTempDir {
    explicit CXTempDir(const char *prefix = "cxtest") {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        if (mkdtemp(&pattern[0])) path = pattern;
    }
    ~CXTempDir() {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) return;
    }
    CXTempDir(const CXTempDir &) = delete;
    CXTempDir &operator=(const CXTempDir &) = delete;
    std::string path;
};
