// The dispatcher: the root of the object tree and the end of the message
// path, holder of the main stacks and of the stack file operations.  This is
// the minimal form start-up needs: the main-stack ring, the two start-up
// directories, the start-up open, the stack file search entry points with the
// script-file fallback, and the end of the message path; the full dispatcher
// with its properties, events and stack reader replaces the minimal parts.
#pragma once

#include "CXObject.h"

#include <cstdint>
#include <string>

class CXStack;
struct CXStream;

class CXDispatch : public CXObject {
public:
    CXDispatch() { setName("dispatch"); }
    // Deletes every main stack.
    ~CXDispatch() override;

    // The first main stack (the head of the ring), or null.
    CXStack *getStacks() const { return mainStacks; }
    // Appends a stack, or a ring of stacks, to the main stacks.
    void addStack(CXStack *stack);
    void removeStack(CXStack *stack);
    bool isMainStack(const CXStack *stack) const;
    // Deletes a main stack with messages locked, moving the default and the
    // saved default stack away from it first.
    void destroyStack(CXStack *stack, bool unlink);

    // Searches a stack file by name and reads it; 0 with the stack, or 2.
    // Minimal form: the name is opened as given, and since there is no stack
    // reader yet every file fails.
    int loadStackFile(const char *name, CXStack *&stack);
    // Reads a stack file from an open stream; 0 or 2.  A first file that is
    // no stack file (fewer than 255 bytes, or no "# Corvenax " marker in
    // them) is a script: the engine goes into no-user-interface mode and the
    // script becomes the script of a new, empty first main stack, which is
    // the default stack (a failure is printed; 2).  With main stacks loaded
    // such a file is "file is not a stack".  Minimal form: the stack record
    // reader is not built, so a stack file fails.
    int readStackFile(const char *path, const char *requestedName, CXStream *stream, CXStack *&stack);

    // The end of the message path: the back scripts, then the compiled-in
    // externals (none in this program).  Runs scripts.
    ExecStatus handleMessage(uint16_t kind, CXTextSpan name, CXArgNode *parameters, bool passing,
                             bool includeBackgrounds) override;
    // Opens name in each directory of the environment variable's colon list
    // at the file offset; the first that opens gives the path and stream.
    // Empty list entries are passed over.
    bool openFromPathList(const char *name, const char *variable, uint32_t offset, std::string &path,
                          CXStream *&stream);

    // Opens the first stack: the one appended to a standalone executable, or
    // the named (else "cxhome.cx") development stack with the tools stack.
    // Sends "startUp" and may open windows, so scripts may run.  0 on
    // success, else 2 or the reader's code, after printing the reason.
    int openStartupStack(const char *startName, const char *geometry);

    // Opens the executable's own file for reading at the offset, without
    // ever taking a file of the same name in the current directory:
    // /proc/self/exe first, then the program path when it names a directory,
    // then the program name along PATH.  The path opened is stored in path.
    CXStream *openOwnExecutable(uint32_t offset, std::string &path);

    std::string startDirectory;   // the current directory at start-up
    std::string programDirectory; // programPath up to its last '/'

private:
    void fillStartDirectories();
    int openDevelopmentStack(const char *startName, const char *geometry);
    int finishDevelopmentOpen(CXStack *stack, const char *startName, const char *geometry);
    int openStandaloneStack();
    int readAppendedStack(CXStream *&stream, const std::string &path);
    int readScriptFile(CXStream *stream, CXStack *&stack);

    friend struct CXDispatchTestAccess;
    CXStack *mainStacks = nullptr;
};
