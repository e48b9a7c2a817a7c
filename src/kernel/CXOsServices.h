// The services of other modules that the process, file and shell code calls:
// the result variable, the execution error log and the display's wait.
// Until those modules exist each is kept here in its narrowest form; swapping
// one in means changing its body below and nothing at the call sites.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>

// The result variable "CXresult" becomes the text (empty text clears it).
void osSetResult(CXTextSpan text);
// Minimal form: the result is kept here.  Read by the tests.
const std::string &osResultText();

// Records an execution error with its text in the execution error log.
void osRecordExecError(uint16_t code, CXTextSpan text);
// Minimal form: the last error recorded (code 0: none since the last clear).
uint16_t osLastExecError();
const std::string &osLastExecErrorText();
void osClearExecErrors();

// The display's wait for the given time without dispatching, returning at
// the first event: true when an abort or quit interrupted it.  The real wait
// sends due timer messages, so it may run scripts.  Minimal form: blocks on
// blockingReadFd and the signal wake descriptor.
bool osWaitSlice(double seconds);
