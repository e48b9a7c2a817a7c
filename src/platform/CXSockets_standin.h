// STAND-IN: the TCP and UDP sockets of scripts (the open-sockets table),
// until the platform layer's sockets land; it goes then, and its callers
// call the sockets themselves.  There are no sockets yet, so every entry
// has nothing to do.
#pragma once

class CXObject;

struct CXSocketsStandin {
    // Drops closed sockets and reports overdue ones ("socketTimeout");
    // runs scripts.
    void (*update)();
    // Closes the sockets the object opened.
    void (*closeForObject)(CXObject *object);
};

extern CXSocketsStandin socketsStandin;
extern const CXSocketsStandin socketsStandinDefaults;
