// Small file and process helpers shared by tests that write files and run
// the engine from outside.
#pragma once

#include <sys/wait.h>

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
