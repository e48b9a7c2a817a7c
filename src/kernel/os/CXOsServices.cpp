// The result variable, the execution error log and the display's wait as
// the process, file and shell code use them.
#include "CXOsServices.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cerrno>
#include <poll.h>

namespace {

// The result set before start-up made the result variable.
std::string earlyResult;

bool interrupted() { return abortPending || quitRequested; }

// Blocks until blockingReadFd or the signal wake descriptor is readable or
// the time is up.
void pollReadAndWake(double seconds) {
    pollfd fds[2];
    nfds_t count = 0;
    if (blockingReadFd >= 0)
        fds[count++] = {blockingReadFd, POLLIN, 0};
    int wakeFd = osSignalWakeFd();
    if (wakeFd >= 0)
        fds[count++] = {wakeFd, POLLIN, 0};
    if (!(seconds > 0))
        seconds = 0;
    else if (seconds > 86400)
        seconds = 86400;
    int milliseconds = int(seconds * 1000.0 + 0.5);
    if (poll(fds, count, milliseconds) > 0 && wakeFd >= 0)
        osSignalWakeDrain();
}

} // namespace

void osSetResult(CXTextSpan text) {
    if (resultVariable)
        resultVariable->setText(text);
    else
        earlyResult.assign(text.text, text.length);
}

std::string osResultText() {
    if (!resultVariable)
        return earlyResult;
    CXTextSpan text = resultVariable->getText();
    return std::string(text.text, text.length);
}

void osRecordExecError(uint16_t code, CXTextSpan text) {
    execFailed(code, 0, 0, text);
}

bool osWaitSlice(double seconds) {
    if (interrupted())
        return true;
    // One pass of the display's wait sends a due timer message and turns
    // signals into messages.  The block itself is made here: the display's
    // poll neither watches blockingReadFd nor ends its wait when a child
    // ends, and the shell's read and the wait for the shell's end would then
    // sleep through every slice.  A timer falling due meanwhile waits for the
    // next slice (a quarter of a second at most).
    if (screen && (screen->wait(0.0, false, true) || interrupted()))
        return true;
    pollReadAndWake(seconds);
    return interrupted();
}
