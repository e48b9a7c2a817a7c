// STAND-IN: the print jobs of the PostScript printer device (CXPrinterDC),
// for open and close printing until the printer is built; this file goes
// when it lands, and callers call the printer itself.  Each entry is the
// printer operation of the same name; it keeps only the nesting of the
// jobs, so nothing is printed.  Tests may swap single entries and put
// printerStandinDefaults back.
#pragma once

#include <cstdint>

class CXPrinterDC;

struct CXPrinterDCStandin {
    // The next job asks for the print dialog first.
    void (*setDialog)(CXPrinterDC *printer, bool withDialog);
    // Opens a print job, or one level deeper inside the open one.
    void (*beginPrinting)(CXPrinterDC *printer);
    // Ends one level of the job, or with all the whole job whatever its
    // nesting depth.
    void (*endPrinting)(CXPrinterDC *printer, bool all);
    // Levels of the open job; 0 when none is open.
    uint32_t (*jobDepth)(const CXPrinterDC *printer);
};

extern CXPrinterDCStandin printerStandin;
extern const CXPrinterDCStandin printerStandinDefaults;
