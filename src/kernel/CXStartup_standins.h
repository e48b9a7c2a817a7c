// Minimal forms of the services that start-up, the main loop and shutdown
// call in modules that are still being written: the error logs, the display
// interface, the stream primitives, the quarter-circle table, the random
// seed, the lock state, the process and file services, the front and back
// script lists and the socket housekeeping.  Each does only what start-up
// needs, under the name the full module will use; the full modules replace
// them one by one.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CXObject;

// Error log (minimal form): lines "code,line,column" separated by LF.
class CXErrorLog {
public:
    void add(uint16_t code, uint16_t line, uint16_t column);
    void clear();
    CXTextSpan getText() const { return CXTextSpan(text.data(), uint32_t(text.size())); }

private:
    std::string text;
};

// Display interface (minimal form): the device without a display, whose
// operations do nothing and succeed.
class CXUIDC {
public:
    CXUIDC() = default;
    virtual ~CXUIDC();
    CXUIDC(const CXUIDC &) = delete;
    CXUIDC &operator=(const CXUIDC &) = delete;

    virtual void setStatus(const char *status);
    virtual bool openDisplay();
    virtual bool closeDisplay(bool force);
    virtual void handleExposures();
    virtual void resetCursors();
    // Waits for the given time; may send timer messages and so run scripts.
    // True when the wait ended because quitting was requested.
    virtual bool wait(double seconds, bool dispatch, bool anyEvent);
    // Turns counted SIGUSR1 and SIGUSR2 arrivals into "signal" messages.
    virtual void handleSignals();
};

// X11 display (minimal form): no connection yet, so it behaves as the
// device without a display.
class CXScreenDC : public CXUIDC {};

// Stream primitives (minimal form): a C library file only.
struct CXStream {
    std::FILE *file = nullptr;
};
// Opens a file for reading or writing, positioned at the offset; none when
// it cannot be opened.  The memory-map flag and the fourth argument are not
// used by this form.
CXStream *osStreamOpen(const char *path, const char *mode, bool mapAllowed, int unused, uint32_t offset);
void osStreamClose(CXStream *&stream);
StreamStatus streamReadUint8(uint8_t &value, CXStream *stream);
// A string with a 1-, 2- or 4-byte big-endian length that counts its NUL;
// none for length 0.  The text is allocated with new[] and owned by the
// caller.
StreamStatus streamReadString(char *&text, CXStream *stream, uint8_t width);
extern bool macCharsetInput;

// Geometry: builds the quarter-circle table of rounded rectangles.
void quarterCircleInit();

// Random numbers: the randomSeed property and re-seeding from it.
extern int32_t randomSeed;
void randomReseed();

// Lock state: settles the per-message locks after a main-loop iteration.
void lockStateReset();

// Processes and signals.
void osStartup();
double osTimeNow();
void osSetTimer(double seconds);
void osKillChildProcesses();
void osRestoreSignals();

// Files: a descriptor for the path (-1 on failure), and the current
// directory in a new 4097-byte buffer (freed with delete[]).
int osOpenDescriptor(const char *path, int flags);
void osGetCurrentDirectory(char *&directory);

// Message path: one entry of the front-script or back-script ring; an entry
// marked removed stays in its ring until the main loop purges it.
class CXObjectList : public CXDLlist {
public:
    explicit CXObjectList(CXObject *o) : object(o) {}
    CXObject *object;
    bool removed = false;
};
extern CXObjectList *frontScripts;
extern CXObjectList *backScripts;

// Sockets: drops closed sockets and reports overdue ones.
void openSocketsUpdate();
