// Command classes by command code, for the statement factory.
#include "CXCommandFactory.h"

#include "CXAnswer.h"
#include "CXArithmetic.h"
#include "CXChoose.h"
#include "CXCodes.h"
#include "CXConvert.h"
#include "CXCopy.h"
#include "CXCreate.h"
#include "CXDelete.h"
#include "CXFileCommands.h"
#include "CXFind.h"
#include "CXGet.h"
#include "CXGo.h"
#include "CXGroupCmd.h"
#include "CXImportExport.h"
#include "CXInputSim.h"
#include "CXLibraries.h"
#include "CXLock.h"
#include "CXMark.h"
#include "CXMessaging.h"
#include "CXObjectState.h"
#include "CXPlay.h"
#include "CXPrint.h"
#include "CXProcessCommands.h"
#include "CXReset.h"
#include "CXPut.h"
#include "CXSave.h"
#include "CXSelect.h"
#include "CXScriptControl.h"
#include "CXSet.h"
#include "CXShowHide.h"
#include "CXSort.h"
#include "CXSubwindow.h"
#include "CXUrlCommands.h"
#include "CXVisualEffect.h"

// Turns a command code into a fresh heap object of the matching statement class, through one flat
// switch with no state kept between calls. The object comes back unparsed: its parse must succeed
// before exec is called, since parse is what fills the operands exec reads. The caller receives a
// plain pointer and with it the duty to delete the object. Two statements with the same code get
// two separate objects, so their operands never mix. A new command needs its header above and a
// case here; a repeated code would not compile.
CXStatement *newCommandStatement(int16_t code) {
    switch (code) {
    case CMD_TOPLEVEL:
        return new CXTopLevel();
    case CMD_MODELESS:
        return new CXModeless();
    case CMD_PALETTE:
        return new CXPalette();
    case CMD_MODAL:
        return new CXModal();
    case CMD_PULLDOWN:
        return new CXPulldown();
    case CMD_POPUP:
        return new CXPopup();
    case CMD_OPTION:
        return new CXOption();
    case CMD_ACCEPT:
        return new CXAccept();
    // CXAdd, like the subtract, multiply and divide classes, only passes its operation to the
    // CXArithmetic constructor; parsing and execution are shared, and the stored operation tells
    // the four apart.
    case CMD_ADD:
        return new CXAdd();
    case CMD_ANSWER:
        return new CXAnswer();
    case CMD_ASK:
        return new CXAsk();
    case CMD_BREAKPOINT:
        return new CXBreakPoint();
    // Starts with tool 0 and no name; parse then sets either the tool code or the name expression,
    // and exec tells the two forms apart by whether name is null.
    case CMD_CHOOSE:
        return new CXChoose();
    case CMD_CALL:
        return new CXCall();
    case CMD_CLOSE:
        return new CXClose();
    case CMD_CLONE:
        return new CXClone();
    case CMD_COMPACT:
        return new CXCompact();
    // The class name has a Cmd ending that the code lacks; the same holds for cut, paste, click
    // and undo, while redo maps to plain CXRedo.
    case CMD_COPY:
        return new CXCopyCmd();
    case CMD_CREATE:
        return new CXCreate();
    case CMD_CUT:
        return new CXCutCmd();
    case CMD_CANCEL:
        return new CXCancel();
    // After parse the object owns either a container to convert in place, or an expression
    // together with the "it" variable that receives the result.
    case CMD_CONVERT:
        return new CXConvert();
    case CMD_DEBUGDO:
        return new CXDebugDo();
    case CMD_DEFINE:
        return new CXDefine();
    case CMD_DELETE:
        return new CXDelete();
    case CMD_DISABLE:
        return new CXDisable();
    // Takes its destination before the operand, as multiply does, and is the one arithmetic
    // command with a separate error, 140, for a divisor of 0.
    case CMD_DIVIDE:
        return new CXDivide();
    // Plain "do" has its own class, apart from the CXDebugDo made for CMD_DEBUGDO above.
    case CMD_DO:
        return new CXRegularDo();
    // Holds just the item expression; the script is looked up anew on each exec, so an item text
    // that changes between runs can select another row.
    case CMD_DOMENU:
        return new CXDoMenu();
    case CMD_EDIT:
        return new CXEdit();
    case CMD_ENABLE:
        return new CXEnable();
    case CMD_GRAB:
        return new CXGrab();
    case CMD_FILTER:
        return new CXFilter();
    case CMD_FIND:
        return new CXFind();
    case CMD_GET:
        return new CXGet();
    case CMD_GO:
        return new CXGo();
    // Here the class is CXMakeGroup, not a name derived from the code, whereas CMD_UNGROUP maps to
    // CXUngroup.
    case CMD_GROUP:
        return new CXMakeGroup();
    case CMD_HILITE:
        return new CXHilite();
    case CMD_INSERT:
        return new CXInsert();
    case CMD_KILL:
        return new CXKill();
    case CMD_LAUNCH:
        return new CXLaunch();
    case CMD_LIBRARY:
        return new CXLibrary();
    case CMD_LOAD:
        return new CXLoad();
    case CMD_LOCK:
        return new CXLock();
    case CMD_MARK:
        return new CXMark();
    case CMD_MULTIPLY:
        return new CXMultiply();
    case CMD_OPEN:
        return new CXOpen();
    case CMD_PASTE:
        return new CXPasteCmd();
    case CMD_PLACE:
        return new CXPlace();
    case CMD_POP:
        return new CXPop();
    case CMD_POST:
        return new CXPost();
    case CMD_PRINT:
        return new CXPrint();
    case CMD_IMPORT:
        return new CXImport();
    case CMD_EXPORT:
        return new CXExport();
    case CMD_PUSH:
        return new CXPush();
    case CMD_PUT:
        return new CXPut();
    case CMD_QUIT:
        return new CXQuit();
    case CMD_READ:
        return new CXRead();
    case CMD_REDO:
        return new CXRedo();
    case CMD_REMOVE:
        return new CXRemove();
    case CMD_RENAME:
        return new CXRename();
    case CMD_REPLACE:
        return new CXReplace();
    case CMD_REPLY:
        return new CXReply();
    case CMD_REQUEST:
        return new CXRequest();
    case CMD_RESET:
        return new CXReset();
    case CMD_RETURN:
        return new CXReturn();
    case CMD_REVERT:
        return new CXRevert();
    case CMD_SAVE:
        return new CXSave();
    case CMD_SEEK:
        return new CXSeek();
    case CMD_SELECT:
        return new CXSelect();
    case CMD_SEND:
        return new CXSend();
    case CMD_SET:
        return new CXSet();
    case CMD_CLICK:
        return new CXClickCmd();
    case CMD_DRAG:
        return new CXDrag();
    case CMD_TYPE:
        return new CXType();
    case CMD_FOCUS:
        return new CXFocus();
    case CMD_BEEP:
        return new CXBeep();
    case CMD_MOVE:
        return new CXMove();
    case CMD_SHOW:
        return new CXShow();
    case CMD_HIDE:
        return new CXHide();
    case CMD_VISUAL:
        return new CXVisualEffect();
    case CMD_SORT:
        return new CXSort();
    case CMD_PLAY:
        return new CXPlay();
    case CMD_PREPARE:
        return new CXPrepare();
    case CMD_START:
        return new CXStart();
    case CMD_STOP:
        return new CXStop();
    // Shares the add grammar, operand first and destination last, so "subtract 2 from x" reads the
    // 2 before x.
    case CMD_SUBTRACT:
        return new CXSubtract();
    case CMD_UNDO:
        return new CXUndoCmd();
    case CMD_UNDEFINE:
        return new CXUndefine();
    case CMD_UNMARK:
        return new CXUnmark();
    case CMD_UNGROUP:
        return new CXUngroup();
    case CMD_UNHILITE:
        return new CXUnhilite();
    case CMD_UNLOAD:
        return new CXUnload();
    case CMD_UNLOCK:
        return new CXUnlock();
    case CMD_WAIT:
        return new CXWait();
    case CMD_WRITE:
        return new CXWrite();
    // Any other int16_t value, negative ones included, ends here without an allocation, so callers
    // must test for null before they call parse.
    default:
        return nullptr;
    }
}
