// The network queries over the socket list, the resolver and the URL cache.
#include "CXNetworkFunctions.h"

#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXHttpLoad.h"
#include "CXOsServices.h"
#include "CXSockets.h"
#include "CXSocketsOpen.h"

#include <string>

namespace {

bool answer(CXEvalContext &context, const std::string &text) {
    if (text.size() > UINT32_MAX - 256 || !context.copyText(text.data(), uint32_t(text.size()))) context.clear();
    return true;
}

// The names of the open sockets, one per line; a socket closing with
// writes still to send is gone as far as scripts can tell.
std::string openSocketNames() {
    openSocketsUpdate();
    std::string names;
    for (const auto &s : openSockets) {
        if (s->closing) continue;
        if (!names.empty()) names += '\n';
        names += s->name;
    }
    return names;
}

std::string cachedUrlNames() {
    std::string names;
    for (size_t i = 0; i < urlCache.size(); ++i) {
        if (i > 0) names += '\n';
        names += urlCache[i]->url;
    }
    return names;
}

// hostAddress and peerAddress: the dotted address of one end of the socket.
std::string socketAddress(CXTextSpan name, bool peer) {
    size_t index = 0;
    if (!openSocketFind(name, index) || !openSockets[index]->isOpen()) return "not an open socket";
    const int fd = openSockets[index]->descriptor();
    std::string address;
    const bool found = peer ? socketPeerAddress(fd, address) : socketLocalAddress(fd, address);
    return found ? address : std::string();
}

// The resolver's answer, or the empty text with the result set.
std::string resolved(bool found, const std::string &text) {
    osSetResult(found ? CXTextSpan() : CXTextSpan("invalid host address"));
    return found ? text : std::string();
}

struct FunctionEntry {
    int16_t code;
    uint16_t parseCode;
    uint16_t argumentCode;
};

// The one-argument functions with their parse and argument error codes.
const FunctionEntry oneArgument[] = {
    {F_HOSTADDRESS, 165, 225},
    {F_PEERADDRESS, 252, 350},
    {F_HOSTADDRESSTONAME, 166, 226},
    {F_HOSTNAMETOADDRESS, 168, 228},
    {F_URLSTATUS, 413, 564},
};

}  // namespace

int CXNetworkQuery::eval(CXEvalContext &context) {
    switch (code) {
    case F_OPENSOCKETS: return answer(context, openSocketNames());
    case F_HOSTNAME: return answer(context, hostGetName());
    default: return answer(context, cachedUrlNames());
    }
}

int CXNetworkFunction::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    const std::string argument(context.text.view());
    const CXTextSpan name(argument.data(), uint32_t(argument.size()));
    std::string text;
    switch (code) {
    case F_HOSTADDRESS: return answer(context, socketAddress(name, false));
    case F_PEERADDRESS: return answer(context, socketAddress(name, true));
    case F_HOSTADDRESSTONAME: {
        const bool found = hostAddressToName(argument, text);
        return answer(context, resolved(found, text));
    }
    case F_HOSTNAMETOADDRESS: {
        const bool found = hostNameToAddress(argument, text);
        return answer(context, resolved(found, text));
    }
    default: {
        const CXURLbuffer *entry = urlCacheFind(name);
        return answer(context, entry ? entry->getStatus() : std::string("not found"));
    }
    }
}

CXExpression *newNetworkFunction(int16_t code) {
    if (code == F_OPENSOCKETS || code == F_HOSTNAME || code == F_CACHEDURLS) return new CXNetworkQuery(code);
    for (const FunctionEntry &entry : oneArgument)
        if (entry.code == code) return new CXNetworkFunction(code, entry.parseCode, entry.argumentCode);
    return nullptr;
}
