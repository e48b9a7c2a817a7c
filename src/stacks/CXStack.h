// A stack: the window of cards that a stack file holds.  This is the minimal
// form that start-up, the main loop and shutdown need (file name, geometry,
// opening and closing, the record entry points, a script file as the stack's
// script); the stack data model, its windows and its records replace it.
#pragma once

#include "CXObject.h"

#include <cstdint>
#include <string>
#include <vector>

struct CXStream;

class CXStack : public CXObject {
public:
    CXStack() = default;
    // Closes the stack when it is open.
    ~CXStack() override;

    ChunkType getType() const override { return CT_STACK; }
    const char *getTypeName() const override { return "stack"; }
    CXStack *getStack() override { return this; }

    // Reads the stack record that follows its tag byte (3 or 22); 0 on
    // success.  Minimal form: there is no record reader yet, so it fails.
    int load(CXStream *stream, const char *version, uint8_t tag);
    // Reads the substacks that follow the main stack; 0 on success.
    int loadSubstacks(CXStream *stream, const char *version);

    void setFileName(const char *path) { fileName = path ? path : ""; }
    const std::string &getFileName() const { return fileName; }
    // Takes an X geometry text (the -g option) for the window's position.
    void setGeometry(const char *geometry) { geometryText = geometry ? geometry : ""; }
    const std::string &getGeometry() const { return geometryText; }

    // Opens the stack as a toplevel stack: it joins the open stacks.
    void open() override;
    // Closes the stack: it leaves the open stacks.
    void close() override;
    // 0 closed, 1 toplevel.
    uint16_t getMode() const { return mode; }

    void allocateColorsForSubstacks() {}

    // The text of a script file becomes the stack's script and is compiled
    // at once.  True when it compiled and has at least one message handler;
    // otherwise the parse errors are logged (or the compiled script has no
    // message handlers).
    bool loadScriptFile(std::string text);

    // Sends along the message path (CXObject::sendMessage) and keeps the
    // names of the messages sent through the stack itself, which start-up
    // checks look at while stacks have no cards to show what they received.
    ExecStatus sendMessage(CXTextSpan message, CXArgNode *parameters = nullptr, bool changeDefault = true,
                           bool explicitSend = false);
    const std::vector<std::string> &getReceivedMessages() const { return receivedMessages; }

private:
    std::string fileName;
    std::string geometryText;
    std::vector<std::string> receivedMessages;
    uint16_t mode = 0;
};
