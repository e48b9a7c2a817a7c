// Shared by the tests of the binary-data functions: runs cx on a script and
// the outside reference tools (perl, python3, gzip, md5sum) in a scratch
// directory, and carries bytes into and out of scripts as base64, which
// neither side's quoting or line handling can change.
#pragma once

#include "CXTestFiles.h"
#include "CXTextCoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// A temporary directory removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/cxbinXXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~ScratchDir() {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) return;
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }

    // Runs a shell command line here (30-second limit); its exit status,
    // with standard output in out and standard error in err.
    int run(const std::string &command, std::string &out, std::string &err) const {
        const int status = runCommandIn(path, command);
        out = readFile(file("out"));
        err = readFile(file("err"));
        return status;
    }
    // The standard output of a command that must succeed quietly.
    std::string output(const std::string &command) const {
        std::string out, err;
        const int status = run(command, out, err);
        EXPECT_EQ(status, 0) << command << "\n" << err;
        return out;
    }
    // What cx prints running a startUp handler with the given body.
    std::string runScript(const std::string &body) const {
        write("test.cxs", "on startUp\n" + body + "end startUp\n");
        std::string out, err;
        const int status = run(std::string(CX_BINARY) + " test.cxs", out, err);
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");
        return out;
    }

    std::string path;
};

// Base64 on one line, to stand in a quoted script literal or a command line.
inline std::string toBase64(const std::string &bytes) {
    std::string coded;
    base64Encode(CXTextSpan(bytes), coded);
    std::string line;
    for (char c : coded)
        if (c != '\n') line += c;
    return line;
}

inline std::string fromBase64(const std::string &text) {
    std::string bytes;
    base64Decode(CXTextSpan(text), bytes);
    return bytes;
}

// A script expression giving the bytes (through base64Decode).
inline std::string bytesLiteral(const std::string &bytes) {
    return "base64Decode(\"" + toBase64(bytes) + "\")";
}

// The fields of an output whose values end with "|", line breaks removed
// (base64Encode breaks long lines; put ends each line).
inline std::vector<std::string> barFields(const std::string &output) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : output) {
        if (c == '\n') continue;
        if (c == '|') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}
