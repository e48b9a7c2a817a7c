// Narrowest forms of the result variable, the execution error log and the
// display's wait, as used by the process, file and shell code.
#include "CXOsServices.h"

#include "CXGlobals.h"
#include "CXOsProcess.h"

#include <cerrno>
#include <poll.h>

namespace {
// Keeps the latest result text and the latest execution error in file-local variables, each new
// value replacing the one before. The wait blocks in poll and reports whether an abort or quit is
// pending.
std::string resultText;
uint16_t lastErrorCode = 0;
std::string lastErrorText;
} // namespace

void osSetResult(CXTextSpan text) { resultText.assign(text.text, text.length); }

const std::string &osResultText() { return resultText; }

void osRecordExecError(uint16_t code, CXTextSpan text) {
    // While errors are suppressed the new one is dropped and the earlier record stays readable.
    if (errorSuppressCount > 0)
        return;
    lastErrorCode = code;
    lastErrorText.assign(text.text, text.length);
}

uint16_t osLastExecError() { return lastErrorCode; }

const std::string &osLastExecErrorText() { return lastErrorText; }

void osClearExecErrors() {
    lastErrorCode = 0;
    lastErrorText.clear();
}

bool osWaitSlice(double seconds) {
    if (abortPending || quitRequested)
        return true;
    pollfd fds[2];
    nfds_t count = 0;
    if (blockingReadFd >= 0)
        fds[count++] = {blockingReadFd, POLLIN, 0};
    int wakeFd = osSignalWakeFd();
    if (wakeFd >= 0)
        fds[count++] = {wakeFd, POLLIN, 0};
    // Written as a negation so that NaN becomes zero too; the one-day cap keeps the milliseconds
    // (86400000) within an int.
    if (!(seconds > 0))
        seconds = 0;
    else if (seconds > 86400)
        seconds = 86400;
    int milliseconds = int(seconds * 1000.0 + 0.5);
    if (poll(fds, count, milliseconds) > 0 && wakeFd >= 0)
        osSignalWakeDrain();
    // Tested again because the flags may have changed during the poll.
    return abortPending || quitRequested;
}
