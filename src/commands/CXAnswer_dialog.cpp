// Running a dialog stack for answer and ask: the data goes out and the reply
// comes back through the dialogData global, and a dialog never holds a run
// without a window system for longer than something could still answer it.
#include "CXAnswer.h"

#include "CXDebugHooks.h"
#include "CXEvalContext.h"
#include "CXFileCommands_shared.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

namespace {

// How long one pass of the headless wait may block; it returns sooner when
// a message falls due or input arrives.
constexpr double headlessPassSeconds = 0.5;

bool stillModal(const CXStack *dialog) {
    return dialog->getMode() == CXStack::modeModal && !dialog->getStateBit(SS_DELETING);
}

// Tracing stops while the dialog runs, so that the debugger does not step
// through the environment's dialog scripts.
class TraceSuspension {
public:
    TraceSuspension() : saved(traceStack) { traceStack = nullptr; }
    ~TraceSuspension() {
        if (!traceStack) traceStack = saved;
    }
    TraceSuspension(const TraceSuspension &) = delete;
    TraceSuspension &operator=(const TraceSuspension &) = delete;

private:
    CXStack *saved;
};

} // namespace

// The rectangle a dialog centres on: the default stack's while it is open
// or no stack is on top, else the top stack's.
CXRect dialogReferenceRect() {
    if (defaultStack && (defaultStack->getMode() != 0 || !topStack)) return defaultStack->getRect();
    if (topStack) return topStack->getRect();
    return CXRect{};
}

// A modal stack without a window returned from its open at once: it is
// waited for while its scripts could still close it (a delayed message, the
// script input, sockets, processes), and closed with the reply it holds
// when nothing can.  Runs scripts and waits.
void settleWindowlessDialog(CXStack *dialog) {
    if (!stillModal(dialog) || dialog->getWindow() != 0) return;
    while (screen && !quitRequested && stillModal(dialog) && headlessWorkPending())
        screen->wait(headlessPassSeconds, true, true);
    if (stillModal(dialog)) dialog->closeWithMessages();
}


std::string runDialogStack(CXEvalContext &context, const char *stackName, const std::string &data) {
    if (dialogDataVariable) dialogDataVariable->setText(CXTextSpan(data.data(), uint32_t(data.size())));
    CXStack *from = context.object ? context.object->getStack() : nullptr;
    if (!from) from = defaultStack;
    CXStack *dialog = from ? from->findStackByName(CXTextSpan(stackName)) : nullptr;
    if (!dialog) return data;
    {
        TraceSuspension suspended;
        dialog->openInMode(dialogReferenceRect(), CXStack::modeModal);
        settleWindowlessDialog(dialog);
    }
    if (!dialogDataVariable) return std::string();
    // A number the dialog left is read as text, in the context's format.
    CXEvalContext value(context);
    if (!dialogDataVariable->eval(value, false)) return std::string();
    const CXTextSpan reply = fileio::valueText(value);
    return std::string(reply.text, reply.length);
}
