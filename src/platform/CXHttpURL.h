// Blocking reads of URL containers: "file:" and "binfile:" from the file
// system, "http:" over HTTP/1.0, directly or through the httpProxy.
#pragma once

#include "CXTypes.h"

#include <string>

class CXEvalContext;

// The URL in context is replaced by what it names: a copy of the body of a
// URL loaded into the cache (one still loading is waited for, through the
// display's wait with script messages held back: "interrupted" when that is
// aborted), the file's bytes, or the body of the HTTP reply (an error page
// too: the status is not read).
// The result variable is cleared first and then gets the failure text:
// "can't open file", "error reading file", or a failure of httpTransfer;
// the context is then empty.  Other schemes give an empty value and no
// result.  Blocks the engine (no event is served meanwhile, except while
// waiting for a background load, which may run scripts).
void urlGet(CXEvalContext &context);

// Writes data to the URL in address: a "file:" or "binfile:" URL's file is
// created (0666 less the umask) or truncated and written; an "http:" URL
// gets a PUT with the data as its body.  The result variable is cleared and
// then gets the failure text: "can't open file", "error writing file" or a
// failure of httpTransfer.  Other schemes are left alone.  Blocks the
// engine.
void urlPut(CXTextSpan data, CXEvalContext &address);

// post: data sent as the body of a POST to the "http:" URL in context,
// which is replaced by the reply's body (an error page too).  The result
// variable is cleared and then gets the failure text: "not posted" for
// another scheme, or a failure of httpTransfer; the context is then empty.
// Never answered from the URL cache.  Blocks the engine.
void urlPost(CXTextSpan data, CXEvalContext &context);

// The bytes of the file at path, read to its end (so FIFOs and /proc files
// give what they hold, whatever stat says).  The failure text, or "".
std::string urlReadFile(const char *path, std::string &data);
