// Pieces of the stack file operations that callers and tests reach directly:
// the fixed header, the permission rule for new stack files, the name of the
// file a save writes before it takes the stack file's name, and the state of
// a save under way.
#pragma once

#include <cstdint>
#include <string>

class CXStack;
struct CXStream;

// The header every stack file starts with: a shell script that runs the
// engine on the file, padded with NULs to 255 bytes by the writer.
extern const char stackFileHeader[];
constexpr uint32_t STACK_HEADER_LENGTH = 255;
// The kind byte of a file this engine writes.
constexpr uint8_t STACK_FILE_KIND = 2;

// Whether the path names a regular file, found without blocking on a FIFO
// or device of that name: the stack search reads nothing else.
bool isRegularFile(const char *path);

// The mode of a newly made stack file: 0777 less the umask, less each
// execute bit whose class cannot read (022 gives 0755, 044 gives 0722).
uint16_t stackFileMode(uint16_t umask);

// The file a save writes first, in the stack file's own directory so that
// the rename over the old file stays on one file system; attempt counts the
// names already found taken.
std::string stackSaveTempName(const std::string &path, uint32_t attempt);

// A save under way: what CXDispatch::abortStackSave undoes.
struct CXStackSave {
    std::string path;          // the resolved stack file
    std::string newFile;       // the file being written, until renamed
    std::string backup;        // path followed by "~"
    CXStream *stream = nullptr;
    bool backupLinked = false; // backup is a second name of the old file
    bool backupMoved = false;  // the old file was renamed to backup
};

