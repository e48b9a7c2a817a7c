// STAND-IN: the sockets of scripts (see CXSockets_standin.h): none are open.
#include "CXSockets_standin.h"

namespace {

void update() {}
void closeForObject(CXObject *) {}

// Filled by name, so entries of the same type cannot trade places.
CXSocketsStandin makeDefaults() {
    CXSocketsStandin s{};
    s.update = update;
    s.closeForObject = closeForObject;
    return s;
}

}  // namespace

const CXSocketsStandin socketsStandinDefaults = makeDefaults();
CXSocketsStandin socketsStandin = socketsStandinDefaults;
