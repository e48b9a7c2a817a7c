// The dispatcher: the root of the object tree and the end of the message
// path, where inherited properties end; holder of the main stacks, the
// stacks used as menus, the loaded fonts and the stack file operations, and
// the receiver of every window event, which it hands to the stack owning the
// window or to the object whose popup menu is open.
#pragma once

#include "CXObject.h"

#include <cstdint>
#include <string>

class CXButton;
class CXFont;
class CXFontList;
class CXStack;
struct CXStackSave;
struct CXStream;

// An entry point of an external handler table: it gets the parameters as
// NUL-terminated texts and their count, and may set a result text (made with
// malloc; the dispatcher frees it), the pass flag and the error flag.
using CXExternalCall = void (*)(char **arguments, int count, char **result, bool *pass, bool *error);
// One entry of the table an embedding program gives the initialiser; the
// table ends at the first entry whose name is empty (or null).
struct CXExternalEntry {
    const char *name;
    const char *kind; // "C" command, "F" function
    CXExternalCall call;
};

// The file name a stack name is searched under when the name itself is not
// found: lower-cased, ".cx" appended, blanks, line ends, tabs and the
// characters * ? < > / \ ( ) [ ] { } | ' ` " replaced by '_'.
std::string stackFileNameFor(CXTextSpan name);

// The menu button whose mnemonic is the letter (any case): each open stack
// is asked in the open-stack ring's order, the front stack first; null when
// none has it.
CXButton *findOpenStackMnemonic(char letter);
// The button's activation from the keyboard (CXButton::activate).  Runs
// scripts.
void activateButtonFromKey(CXButton *button, uint32_t keysym);

class CXDispatch : public CXObject {
public:
    // Named "dispatch", with an empty flag word (neither visible nor
    // disabled: no object flag applies to the root).
    CXDispatch() {
        setName("dispatch");
        flags = 0;
    }
    // Deletes every main stack and the font list.
    ~CXDispatch() override;

    // The defaults that end inherited lookups (colours, pixels, patterns and
    // text attributes); any other property is execution error 314 and 0.
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    // Accepts every property and changes nothing: 1.
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;

    // The first main stack (the head of the ring), or null.
    CXStack *getStacks() const { return mainStacks; }
    // Appends a stack, or a ring of stacks, to the main stacks.
    void addStack(CXStack *stack);
    void removeStack(CXStack *stack);
    bool isMainStack(const CXStack *stack) const;
    // Deletes a main stack with messages locked, moving the default and the
    // saved default stack away from it first.
    void destroyStack(CXStack *stack, bool unlink);
    // The mainStacks text: the short name of each main stack in ring order,
    // separated by line feeds; empty without main stacks.
    void listMainStacks(CXEvalContext &context);

    // --- Finding stacks and objects

    // A main stack or substack by name or number, else one found through a
    // main stack's stackFiles, else the stack file of that name, else the
    // file named by stackFileNameFor.  Reads files; null when none has it.
    CXStack *findStackByName(CXTextSpan name);
    // The first main stack or substack (each main stack with its substacks,
    // in ring order) with that altId; 0 finds nothing.
    CXStack *findStackById(uint32_t altId);
    // The main stack or substack whose window it is, else the menu stack,
    // else the tool-tip stack; 0 finds nothing.
    CXStack *findStackByWindow(CXWindow w);
    // The main stack or substack whose icon window it is.
    CXStack *findStackByIconWindow(CXWindow w);
    // The first control or clip of that type with that id (name) in the
    // family of a main stack, in ring order.
    CXObject *findObjectById(ChunkType type, uint32_t objectId);
    CXObject *findObjectByName(ChunkType type, CXTextSpan objectName);

    // --- Popup menus

    // The object receives every key and pointer event until cleared; the
    // current card of its stack stops tracking a press.
    void setMenuOwner(CXObject *object);
    void clearMenuOwner() { menuOwner = nullptr; }
    CXObject *getMenuOwner() const { return menuOwner; }
    // The menu owner closes its popup menu, dropping the focus.
    void closeMenu();
    // The stacks that buttons built to show their menus: searched for
    // windows, not part of the main stacks, not owned.
    void addMenuStack(CXStack *stack);
    void removeMenuStack(CXStack *stack);
    CXStack *getMenuStacks() const { return menuStacks; }

    // --- Fonts

    // The loaded font for the family, size and style (the list is made on
    // the first request).  printing asks for the printer's fonts.
    CXFont *getFont(CXTextSpan family, uint16_t size, uint16_t style, bool printing);
    CXFontList *getFontList() const { return fontList; }

    // --- Window events, from the X event dispatch
    //
    // Each goes to the stack that owns the window w (findStackByWindow);
    // key and pointer events go to the menu owner instead while a popup
    // menu is open.  Events of windows no stack owns are dropped.  All may
    // run scripts.

    using CXObject::onDoubleDown;
    using CXObject::onDoubleUp;
    using CXObject::onKeyDown;
    using CXObject::onKeyUp;
    using CXObject::onMouseDown;
    using CXObject::onMouseLeave;
    using CXObject::onMouseMove;
    using CXObject::onMouseUp;

    // "closeStackRequest" goes to the stack's current card; unless it is
    // handled, the stack drops the focus, closes and is queued for deletion
    // when it should be.
    void onCloseRequest(CXWindow w);
    void onFocusIn(CXWindow w);
    void onFocusOut(CXWindow w);
    // True when the key was used: by the menu owner, the stack, or, with
    // Alt held, a menu mnemonic of an open stack.
    bool onKeyDown(CXWindow w, CXTextSpan keyText, uint32_t keysym);
    void onKeyUp(CXWindow w, CXTextSpan keyText, uint32_t keysym);
    void onMouseMove(CXWindow w, int32_t x, int32_t y);
    // Goes to the window's stack even while a popup menu is open.
    void onMouseLeave(CXWindow w);
    void onMouseDown(CXWindow w, uint16_t button);
    void onMouseUp(CXWindow w, uint16_t button);
    void onDoubleDown(CXWindow w, uint16_t button);
    void onDoubleUp(CXWindow w, uint16_t button);
    void onTakeFocus(CXWindow w);
    // An externals request or reply on the window; a window no stack owns
    // that is the -w window is served by the default stack.
    void onPropertyChange(CXWindow w, uint32_t atom);
    // Another client took the X selection: PRIMARY ends the field's text
    // selection, CLIPBOARD empties the internal clipboard.
    void onSelectionLost(bool clipboardSelection);
    // Another client asks for the CLIPBOARD: the field's text selection
    // goes, and text becomes the internal clipboard's text (empty when it
    // holds none).  False when there is no internal clipboard.
    bool clipboardTextForRequest(std::string &text);
    void onConfigure(CXWindow w);
    void onMouseEnter(CXWindow w);
    // A stack window copies the area from its back buffer; the tool-tip
    // window draws itself; an icon window draws its stack's icon.
    void onExpose(CXWindow w, const CXRect &rect);

    // Searches a stack file by name and reads it: the name as given (after
    // "~" and one level of symbolic link), then its last component in the
    // current directory, the start and program directories, CXPATH, PATH,
    // HOME, HOME/stacks and /usr/local/corvenax.  0 with the stack (or
    // none, see readStackFile), or 2; a name found nowhere leaves the result
    // alone.  Reads files and may run scripts (reloadStack, a script file).
    int loadStackFile(const char *name, CXStack *&stack);
    // Reads a stack file from an open stream at its start; 0 or 2 with the
    // reason in the result.  path becomes the stack's file name.  A stack of
    // the same name as a main stack is dropped: the main stack is the
    // answer when it came from the same path, otherwise "reloadStack" (name,
    // path) goes to the default stack and the answer is whatever main stack
    // has the name afterwards (or none).  A file that is no stack file goes
    // to the HyperCard import when main stacks exist; the very first file
    // is a script: the engine goes into no-user-interface mode and the
    // script becomes the script of a new, empty first main stack, which is
    // the default stack (a failure is printed; 2).  May create the display.
    int readStackFile(const char *path, const char *requestedName, CXStream *stream, CXStack *&stack);
    // Takes a stack converted from a HyperCard file as a main stack (the
    // display opens for it as for the first stack read).  A HyperCard stack
    // of that name imported before, and not saved since, is the answer
    // instead and the new one is destroyed; none when the display cannot
    // open (the stack is destroyed).
    CXStack *adoptImportedStack(CXStack *imported);
    // Reads the stack file at exactly that path into a new main stack that
    // joins no list (revert puts it in place of a stack of the same name);
    // 0 with the stack, or 2 with the reason in the result.  Reads a file.
    int readDetachedStackFile(const char *path, CXStack *&stack);
    // Writes the main stack to newPath, else to its file name, replacing
    // the file only once the new one is completely on disk; 0 or 2 with the
    // reason in the result.  On success the path is the stack's file name.
    int saveStackFile(CXStack *stack, const char *newPath);
    // Undoes a failed save: closes and deletes the new file and puts the
    // old file back under its name.
    void abortStackSave(CXStackSave &save);
    // Opens the name in startDirectory, then in programDirectory; the first
    // that opens gives the path and stream.
    bool openInStartupDirectories(const char *name, std::string &path, CXStream *&stream);

    // The end of the message path: the back scripts, then the external
    // handler table (externalsTable; none in this program).  Runs scripts.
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

    ExecStatus callExternal(uint16_t kind, CXTextSpan name, CXArgNode *parameters);
    // The stack that owns the window, or null.
    CXStack *stackOf(CXWindow w) { return findStackByWindow(w); }

    friend struct CXDispatchTestAccess;
    CXStack *mainStacks = nullptr;
    CXStack *menuStacks = nullptr;
    CXObject *menuOwner = nullptr;
    CXFontList *fontList = nullptr;
};
