// What open, close, read, write and seek share: finding an open file or
// process by name, the position values of "at" and seek, and the small
// parsing steps of their clauses.
#pragma once

#include "CXOsProcess.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXEvalContext;
class CXExpression;
class CXScriptPoint;
struct CXStream;

namespace fileio {

// The value's text (an array gives the empty text); number-only values are
// formatted first.
CXTextSpan valueText(CXEvalContext &value);

// Evaluates a resource name into an owned copy (the evaluation may run a
// handler, and the copy outlives the value).  False when it failed.
bool evaluateName(CXExpression *expression, CXEvalContext &context, std::string &name);
// The span over an owned name.
inline CXTextSpan spanOf(const std::string &text) { return CXTextSpan(text.data(), uint32_t(text.size())); }

// Whether the last token read is the word (already lowercase).
bool tokenIs(const CXScriptPoint &point, const char *word);
// Reads a token and takes it when it is the word; otherwise steps back.
bool skipWord(CXScriptPoint &point, const char *word);

// The open file or process of that name, or null.  The pointer is good only
// until the tables next change: never keep it across a wait or anything that
// runs a script; find the entry again by name instead.
CXOpenEntry *findFile(CXTextSpan name);
CXOpenEntry *findProcess(CXTextSpan name);
// The one stream of an open file (read, write and update share it).
CXStream *fileStream(const CXOpenEntry &entry);

// A position of "at" or seek: the end of the data (a value whose first byte
// is 4, or "eof" in any case), or a whole number that fits 64 bits.  False
// for anything else.
bool readPosition(CXEvalContext &value, bool &atEnd, int64_t &offset);

// A regular file, as opposed to a pipe, terminal, FIFO or device.
bool isRegularFile(const CXStream *stream);

// Forgets the byte a line read kept back before the stream is moved or
// written, first stepping a regular file back over it so that the position
// is where the script's reading stopped.
void settlePushback(CXOpenEntry &entry);

// Seconds on the monotonic clock.
double monotonicNow();

} // namespace fileio
