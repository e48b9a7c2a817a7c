// Base64 and URL codings of text (the script functions and the HTTP client
// use them) and the clean-up of path texts.
#pragma once

#include "CXTypes.h"

#include <string>

// Standard base64 with '=' padding and a LF after every 72 output
// characters, the last 72 included.  text may point into out.
void base64Encode(CXTextSpan text, std::string &out);

// Decodes base64: characters outside the alphabet are skipped, and '=' or
// the end of the text ends the decoding (a short last group gives what its
// characters hold).  Never fails.
void base64Decode(std::string &text);
void base64Decode(CXTextSpan text, std::string &out);

// Letters, digits and "*-.@_" stand for themselves, the space becomes '+',
// LF becomes "%0D%0A" and every other byte '%' and two upper-case
// hexadecimal digits.  text may point into out.
void urlEncode(CXTextSpan text, std::string &out);

// '%' and two characters become the byte they spell in hexadecimal (a
// character that is not a hexadecimal digit counts as 0) and a decoded CR is
// dropped; '+' becomes a space; CR LF and a lone CR become LF.  A '%' with
// fewer than two characters after it stays as it is.  Never fails.
void urlDecode(std::string &text);
void urlDecode(CXTextSpan text, std::string &out);

// Removes "." components and resolves ".." against the component before it.
// At the root of an absolute path ".." stays at the root; a relative path
// keeps the ".." components it cannot resolve.
void pathNormalize(std::string &path);

// Every backslash becomes '/'.
void pathFromBackslashes(std::string &path);
