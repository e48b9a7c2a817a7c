// The answer and ask commands: they pack what a dialog needs into the
// dialogData global, open the dialog stack that the environment or the
// application provides as a modal window, and put its reply into "it".
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <optional>
#include <string>

class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXStack;
class CXVarref;

// Dialog kinds, as the answer/ask keyword table numbers them.
enum DialogType : int32_t {
    DT_PLAIN = 0,
    DT_CLEAR = 1,
    DT_ERROR = 2,
    DT_FILE = 3,
    DT_FOLDER = 4,
    DT_INFORMATION = 5,
    DT_PASSWORD = 6,
    DT_PRINTER = 7,
    DT_PROGRAM = 8,
    DT_QUESTION = 9,
    DT_TITLED = 10,
    DT_WARNING = 11,
};

// The name a dialog kind has in the dialog data ("plain" for a number past
// the table).
const char *dialogTypeName(int32_t type);

// The directory the last file dialog ended in, shared by every file dialog;
// none until one has.
extern std::optional<std::string> fileDialogDirectory;

// Splits a default path at its last "/": the part before becomes the
// remembered directory ("/" when the only slash is the first character),
// the part after is the default file name.  A text without "/" is all file
// name and leaves the remembered directory as it is.
void splitDefaultPath(const std::string &path, std::string &fileName);
// The directory of a chosen path, cut at its last "/"; the slash stays when
// it is the first character or follows ":".  None for a path without "/".
std::optional<std::string> directoryOfReply(const std::string &path);

// Stores data in the dialogData global, opens the named dialog stack (found
// from the stack of the context's object) modal and answers what dialogData
// holds when it has closed.  Without such a stack the reply is the data
// itself.  Never blocks without a window system: a dialog stack left open
// is waited for only while a pending message, the script input, a socket, a
// URL transfer or a process could still close it, and is then closed.
// Runs scripts (the dialog's), waits, and may let objects go away.
std::string runDialogStack(CXEvalContext &context, const char *stackName, const std::string &data);

// The rectangle, in screen coordinates, a dialog or window opened by a
// script centres on: the default stack's while it is open or no stack is on
// top, else the top stack's.
CXRect dialogReferenceRect();
// After a modal open that returned at once because the stack has no window:
// waits while the dialog's scripts could still close it (a delayed message,
// the script input, sockets, processes), then closes it.  Runs scripts and
// waits.
void settleWindowlessDialog(CXStack *dialog);

// answer ::= "answer" [ type ] prompt [ with-word ( filter-clause | button { "or" button } )
//            [ with-word filter-clause ] ] [ "titled" title ]
// filter-clause ::= ( "filter" | "type" ) expr     with-word ::= "of" | "on" | repeat word
// "answer printer" takes nothing more.  With file or folder the one button
// is the default path.
class CXAnswer : public CXStatement {
public:
    CXAnswer() = default;
    ~CXAnswer() override;
    // Parse errors 9 prompt, 10 button or filter, 11 title; declares "it".
    int parse(CXScriptPoint &point) override;
    // Execution errors 24 prompt, 18 button, filter or default path, 19
    // title.  Opens the dialog stack: runs scripts and waits.  The working
    // directory a file dialog changes is put back however the command ends.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseClauses(CXScriptPoint &point);
    int parseButtons(CXScriptPoint &point);
    bool buildData(CXEvalContext &context, const std::string &prompt, const std::string &defaultName,
                   std::string &data);

    CXExpression *prompt = nullptr;
    CXExpression *filter = nullptr;
    CXExpression *title = nullptr;
    uint16_t buttonCount = 0;
    CXExpression **buttons = nullptr;
    int32_t type = DT_PLAIN;
    CXVarref *it = nullptr;
};

// ask ::= "ask" [ "password" [ "clear" ] | "file" | type ] prompt [ with-word default ]
//         [ with-word filter-clause ] [ "titled" title ]
class CXAsk : public CXStatement {
public:
    CXAsk() = default;
    ~CXAsk() override;
    // Parse errors 14 prompt, 15 default or filter, 16 title; declares "it".
    int parse(CXScriptPoint &point) override;
    // Execution errors 24 prompt, 25 default (or one longer than 4094
    // bytes), 26 title, 18 filter.  Opens the dialog stack: runs scripts and
    // waits; the working directory is put back however the command ends.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *prompt = nullptr;
    CXExpression *defaultAnswer = nullptr;
    CXExpression *filter = nullptr;
    CXExpression *title = nullptr;
    int32_t type = DT_PLAIN;
    CXVarref *it = nullptr;
};
