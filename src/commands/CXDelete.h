// The delete command (also "clear"): deletes a variable or an element of
// one, a file or directory, or the text or objects its targets name.
#pragma once

#include "CXStatement.h"

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVarref;

class CXDelete : public CXStatement {
public:
    CXDelete() = default;
    ~CXDelete() override;

    // delete ::= ("delete" | "clear")
    //     ( declaration-word variable [ "[" key "]" ]
    //     | "file" expr | ("directory" | "folder") expr | [ targets ] )
    // Parse errors 70 (no such variable) and 69 (path).
    int parse(CXScriptPoint &point) override;
    // Execution errors 132 (secure mode or path) and 133 (a target).  A file
    // that cannot be deleted sets the result to "Can't delete that file."
    ExecStatus exec(CXEvalContext &context) override;

private:
    ExecStatus deleteFile(CXEvalContext &context);

    CXExpression *path = nullptr;     // file or directory
    CXChunk *targets = nullptr;       // chain of destination chunks
    CXVarref *variable = nullptr;     // the variable form
    bool directory = false;
};
