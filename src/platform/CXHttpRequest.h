// The bytes of an HTTP/1.0 request (GET, PUT or POST of the URL client),
// built whole before a byte is sent so that it can be written in one loop.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>

// What a request is made of; every span is borrowed from the caller.
struct CXHttpRequestParts {
    CXTextSpan method;   // "GET", "PUT" or "POST"
    CXTextSpan host;     // the URL's host as written, without port or user
    uint16_t port = 80;  // the URL's port
    CXTextSpan path;     // the URL's path after its first slash
    CXTextSpan user;     // "user:password" before the URL's at sign; empty when none
    CXTextSpan headers;  // the httpHeaders property, sent as it stands
    CXTextSpan body;     // empty for GET
    bool viaProxy = false;  // the request line then names the whole URL
};

// Appends the request to out: the request line, a Host line unless headers
// hold one, headers, one Authorization line when a user is given, then the
// blank line (with Content-Length before it when a body is given) and the
// body.  The path is sent with spaces, control bytes and bytes from 127 up
// percent-encoded.  Answers false, leaving out as it was, when the host holds
// a byte that cannot stand in a header line (a blank, a control byte, 127 and
// up), which would otherwise let a URL add header lines.
bool httpBuildRequest(const CXHttpRequestParts &parts, std::string &out);

// Appends path to out with every space, control byte and byte from 127 up
// as '%' and two upper-case hexadecimal digits; '%' itself stays, so an
// already encoded path is sent unchanged.
void httpEncodePath(CXTextSpan path, std::string &out);

// True when text holds a line that starts with "Host:" in any case.
bool httpHeadersHaveHost(CXTextSpan text);
