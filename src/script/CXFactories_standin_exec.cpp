// Minimal stand-in for the command factory until the node factories land:
// it knows the statements of the control structures and declarations, and
// the minimal put and return stand-ins; every other code gives a plain
// statement, whose execution fails.  Delete this file then.
#include "CXCodes.h"
#include "CXCommandFactory.h"
#include "CXControlStatements.h"
#include "CXStatement.h"

CXStatement *newReturnStatement();

CXStatement *newStatement(int16_t code) {
    if (CXStatement *command = newCommandStatement(code)) return command;
    switch (code) {
    case CMD_BREAK:
        return new CXBreak;
    case CMD_CONSTANT:
        return new CXLocalConstant;
    case CMD_EXIT:
        return new CXExit;
    case CMD_GLOBAL:
        return new CXGlobal;
    case CMD_IF:
        return new CXIf;
    case CMD_LOCAL:
        return new CXLocalVariable;
    case CMD_NEXT:
        return new CXNext;
    case CMD_PASS:
        return new CXPass;
    case CMD_REPEAT:
        return new CXRepeat;
    case CMD_RETURN:
        return newReturnStatement();
    case CMD_SWITCH:
        return new CXSwitch;
    case CMD_THROW:
        return new CXThrow;
    case CMD_TRY:
        return new CXTry;
    default:
        return new CXStatement;
    }
}
