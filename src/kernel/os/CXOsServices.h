// The services of other modules that the process, file and shell code calls:
// the result variable, the execution error log and the display's wait, each
// reached through one function here so the call sites stay the same.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>

// The result variable "CXresult" becomes the text (empty text clears it).
// Before start-up has made the variable the text is kept here instead.
void osSetResult(CXTextSpan text);
// The text of the result: the variable's, or the one kept here before it
// exists.
std::string osResultText();

// Adds the error with its text (and no script position) to the execution
// error log; nothing when there is no log yet.  Dropped while
// errorSuppressCount is above 0.
void osRecordExecError(uint16_t code, CXTextSpan text);

// Waits for the given time without dispatching, returning early when
// blockingReadFd has data or a signal arrives (a child ended, say): true
// when an abort or quit interrupted it.  With a display it first makes one
// pass of the display's wait, which sends a due timer message and turns
// signals into messages, so it may run scripts.
bool osWaitSlice(double seconds);
