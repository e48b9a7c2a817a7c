// The answer and ask commands: parsing their clauses, building the dialog
// data, and the file dialogs' remembered directory.
#include "CXAnswer.h"

#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXKeywords.h"
#include "CXOsFiles.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <array>
#include <algorithm>
#include <strings.h>

std::optional<std::string> fileDialogDirectory;

namespace {

using fileio::spanOf;

// The longest default answer a dialog is given.
constexpr size_t maxDefaultAnswer = 4094;

// The working directory a file dialog runs in, put back however the
// command ends.
class DirectoryGuard {
public:
    // Saves the working directory and makes the remembered one current.
    void enter() {
        saved = osGetCurrentDirectory();
        if (fileDialogDirectory) osSetCurrentDirectory(fileDialogDirectory->c_str());
    }
    ~DirectoryGuard() {
        if (saved) osSetCurrentDirectory(saved->c_str());
    }

private:
    std::optional<std::string> saved;
};

bool isDialogFileType(int32_t type) { return type == DT_FILE || type == DT_FOLDER; }

// Reads the type word of the answer/ask table, or steps back over a token
// that is none; the type stays as it is then.  False after a tokenizer
// error.
bool parseDialogType(CXScriptPoint &point, int32_t &type) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return false;
    if (status != PS_NORMAL) return true;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_ASK, entry) == PS_NORMAL)
        type = entry->code;
    else
        point.backup();
    return true;
}

// with-word ::= "of" | "on" | a word of the repeat table ("with")
// Takes the word when it follows; false (stepped back) otherwise.
bool skipWithWord(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_REPEAT, entry) == PS_NORMAL) return true;
    if (point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL && entry->type == KW_PREP_OF &&
        (entry->code == PREP_OF || entry->code == PREP_ON))
        return true;
    point.backup();
    return false;
}

// "filter" or "type" when it follows (taken); false otherwise.
bool skipFilterWord(CXScriptPoint &point) {
    return fileio::skipWord(point, "filter") || fileio::skipWord(point, "type");
}

// [ "titled" expr ]
int parseTitle(CXScriptPoint &point, CXExpression *&title, uint16_t code) {
    if (!fileio::skipWord(point, "titled")) return 1;
    return point.parseExpression(false, true, title) ? 1 : parseFailed(code, point);
}

// The expression's text into out (evaluated in a copy of the context); an
// absent expression gives the empty text.  False when it failed.
bool evaluateOptional(CXExpression *expression, CXEvalContext &context, std::string &out) {
    out.clear();
    return !expression || fileio::evaluateName(expression, context, out);
}

// The dialog data: the head ("answer plain"), then each part after a NUL.
std::string joinData(const char *command, int32_t type, std::initializer_list<const std::string *> parts) {
    std::string data = command;
    data += ' ';
    data += dialogTypeName(type);
    for (const std::string *part : parts) {
        data += '\0';
        data += *part;
    }
    return data;
}

// The reply goes into "it"; a file dialog's reply also gives the directory
// the next file dialog starts in.  False when "it" cannot take it.
bool storeReply(CXEvalContext &context, const std::string &reply, bool fileDialog, CXVarref &it) {
    if (fileDialog && !reply.empty())
        if (auto directory = directoryOfReply(reply)) fileDialogDirectory = std::move(directory);
    return context.copyText(reply.data(), uint32_t(reply.size())) && it.set(context, false);
}

} // namespace

const char *dialogTypeName(int32_t type) {
    // Follows DialogType.
    static const std::array<const char *, 12> names = {"plain",       "clear",    "error",   "file",
                                                       "folder",      "information", "password", "printer",
                                                       "program",     "question", "titled",  "warning"};
    return type >= 0 && size_t(type) < names.size() ? names[size_t(type)] : names[0];
}

void splitDefaultPath(const std::string &path, std::string &fileName) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        fileName = path;
        return;
    }
    // "/name" keeps the root as the directory rather than an empty text,
    // which would name no directory at all.
    fileDialogDirectory = slash == 0 ? std::string("/") : path.substr(0, slash);
    fileName = path.substr(slash + 1);
}

std::optional<std::string> directoryOfReply(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const bool keepSlash = slash == 0 || path[slash - 1] == ':';
    return path.substr(0, keepSlash ? slash + 1 : slash);
}

// --- answer

CXAnswer::~CXAnswer() {
    delete prompt;
    delete filter;
    delete title;
    for (uint16_t i = 0; i < buttonCount; ++i) delete buttons[i];
    delete[] buttons;
    delete it;
}

int CXAnswer::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!parseDialogType(point, type)) return 0;
    if (type == DT_PRINTER) return getIt(point, it);
    if (!point.parseExpression(false, true, prompt)) return parseFailed(9, point);
    if (!parseClauses(point)) return 0;
    if (!parseTitle(point, title, 11)) return 0;
    return getIt(point, it);
}

// clauses ::= [ with-word ( filter-clause | buttons ) [ with-word filter-clause ] ]
int CXAnswer::parseClauses(CXScriptPoint &point) {
    if (!skipWithWord(point)) return 1;
    if (skipFilterWord(point)) return point.parseExpression(false, true, filter) ? 1 : parseFailed(10, point);
    if (!parseButtons(point)) return 0;
    if (!skipWithWord(point)) return 1;
    if (!skipFilterWord(point)) return parseFailed(10, point);
    return point.parseExpression(false, true, filter) ? 1 : parseFailed(10, point);
}

// buttons ::= factor { "or" factor }
// Each button is one factor, so that "or" separates them rather than being
// read as the operator.
int CXAnswer::parseButtons(CXScriptPoint &point) {
    uint16_t capacity = 0;
    do {
        if (buttonCount == UINT16_MAX) return parseFailed(10, point);
        if (buttonCount == capacity) {
            const uint16_t grown = uint16_t(capacity == 0 ? 4 : std::min<uint32_t>(capacity * 2u, UINT16_MAX));
            auto **larger = new CXExpression *[grown];
            std::copy(buttons, buttons + buttonCount, larger);
            delete[] buttons;
            buttons = larger;
            capacity = grown;
        }
        CXExpression *button = nullptr;
        if (!point.parseExpression(true, true, button)) return parseFailed(10, point);
        buttons[buttonCount++] = button;
    } while (fileio::skipWord(point, "or"));
    return 1;
}

// The data of the dialog kind: buttons joined by LF, or for the file kinds
// the filter and the default file name.
bool CXAnswer::buildData(CXEvalContext &context, const std::string &promptText, const std::string &defaultName,
                         std::string &data) {
    std::string titleText;
    if (!evaluateOptional(title, context, titleText)) return execFailed(19, getLine(), getColumn()), false;
    if (isDialogFileType(type)) {
        std::string filterText;
        if (!evaluateOptional(filter, context, filterText)) return execFailed(18, getLine(), getColumn()), false;
        data = joinData("answer", type, {&titleText, &promptText, &filterText, &defaultName});
        return true;
    }
    std::string buttonTexts, one;
    for (uint16_t i = 0; i < buttonCount; ++i) {
        if (!evaluateOptional(buttons[i], context, one)) return execFailed(18, getLine(), getColumn()), false;
        if (i > 0) buttonTexts += '\n';
        buttonTexts += one;
    }
    data = joinData("answer", type, {&titleText, &promptText, &buttonTexts});
    return true;
}

ExecStatus CXAnswer::exec(CXEvalContext &context) {
    if (type == DT_PRINTER) return ES_NORMAL;
    std::string promptText;
    if (!fileio::evaluateName(prompt, context, promptText)) return execFailed(24, getLine(), getColumn());
    if (resultVariable) resultVariable->clear();
    const bool fileDialog = isDialogFileType(type);
    std::string defaultName;
    DirectoryGuard directory;
    if (fileDialog) {
        if (buttonCount == 1) {
            std::string path;
            if (!evaluateOptional(buttons[0], context, path)) return execFailed(18, getLine(), getColumn());
            splitDefaultPath(path, defaultName);
        }
        directory.enter();
    }
    std::string data;
    if (!buildData(context, promptText, defaultName, data)) return ES_ERROR;
    std::string reply = runDialogStack(context, fileDialog ? "File Selector" : "Answer Dialog", data);
    if (reply.size() == 6 && strncasecmp(reply.c_str(), "Cancel", 6) == 0) {
        if (resultVariable) resultVariable->setText(CXTextSpan("Cancel"));
        reply.clear();
    }
    return storeReply(context, reply, fileDialog, *it) ? ES_NORMAL : execFailed(24, getLine(), getColumn());
}

// --- ask

CXAsk::~CXAsk() {
    delete prompt;
    delete defaultAnswer;
    delete filter;
    delete title;
    delete it;
}

int CXAsk::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!parseDialogType(point, type)) return 0;
    // "password clear" shows the typed text.
    if (type == DT_PASSWORD && fileio::skipWord(point, "clear")) type = DT_CLEAR;
    if (!point.parseExpression(false, true, prompt)) return parseFailed(14, point);
    if (skipWithWord(point)) {
        CXExpression *&target = skipFilterWord(point) ? filter : defaultAnswer;
        if (!point.parseExpression(false, true, target)) return parseFailed(15, point);
        if (!filter && skipWithWord(point)) {
            if (!skipFilterWord(point)) return parseFailed(15, point);
            if (!point.parseExpression(false, true, filter)) return parseFailed(15, point);
        }
    }
    if (!parseTitle(point, title, 16)) return 0;
    return getIt(point, it);
}

ExecStatus CXAsk::exec(CXEvalContext &context) {
    std::string promptText, defaultText;
    if (!fileio::evaluateName(prompt, context, promptText)) return execFailed(24, getLine(), getColumn());
    if (!evaluateOptional(defaultAnswer, context, defaultText) || defaultText.size() > maxDefaultAnswer)
        return execFailed(25, getLine(), getColumn());
    if (resultVariable) resultVariable->clear();
    DirectoryGuard directory;
    std::string defaultName = defaultText;
    if (type == DT_FILE && defaultAnswer) {
        splitDefaultPath(defaultText, defaultName);
        directory.enter();
    }
    std::string titleText, filterText;
    if (!evaluateOptional(title, context, titleText)) return execFailed(26, getLine(), getColumn());
    std::string data;
    if (type == DT_FILE) {
        if (!evaluateOptional(filter, context, filterText)) return execFailed(18, getLine(), getColumn());
        data = joinData("ask", type, {&titleText, &promptText, &filterText, &defaultName});
    } else {
        data = joinData("ask", type, {&titleText, &promptText, &defaultName});
    }
    std::string reply = runDialogStack(context, type == DT_FILE ? "File Selector" : "Ask Dialog", data);
    // A single NUL is the dialog's Cancel; the word itself is an answer.
    if (reply.size() == 1 && reply[0] == '\0') {
        if (resultVariable) resultVariable->setText(CXTextSpan("Cancel"));
        reply.clear();
    }
    return storeReply(context, reply, type == DT_FILE, *it) ? ES_NORMAL : execFailed(25, getLine(), getColumn());
}
