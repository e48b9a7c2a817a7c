// The network queries: the open sockets and their addresses, this host's
// name, names and addresses through the resolver, and the URL cache.
#pragma once

#include "CXFunction.h"

#include <cstdint>

class CXExpression;

// A network query without arguments: openSockets (closed, drained sockets
// are dropped first), hostName or cachedUrls.
class CXNetworkQuery : public CXFunction {
public:
    explicit CXNetworkQuery(int16_t code) : code(code) {}
    int eval(CXEvalContext &context) override;

private:
    const int16_t code;
};

// A network function of one argument: hostAddress and peerAddress of a
// socket name ("not an open socket" when none has it), hostAddressToName
// and hostNameToAddress (the result "invalid host address" and the empty
// text when the resolver has no answer; the result emptied otherwise), and
// urlStatus ("not found" for a URL not in the cache).  The resolver may
// block the engine for as long as it takes.
class CXNetworkFunction : public CXOneArgFunction {
public:
    CXNetworkFunction(int16_t code, uint16_t parseCode, uint16_t argumentCode)
        : CXOneArgFunction(parseCode, argumentCode), code(code) {}
    int eval(CXEvalContext &context) override;

private:
    const int16_t code;
};

// The node of a network function's code, or null when the code is none of
// them.
CXExpression *newNetworkFunction(int16_t code);
