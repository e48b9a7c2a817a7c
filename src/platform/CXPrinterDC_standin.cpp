// STAND-IN: the print-job entries of the PostScript printer device, which
// only count the nesting of the jobs (see the header).
#include "CXPrinterDC_standin.h"

namespace {

uint32_t depth = 0;
bool dialogWanted = false;

void setDialog(CXPrinterDC *, bool withDialog) { dialogWanted = withDialog; }

void beginPrinting(CXPrinterDC *) {
    // The dialog is asked for once per job; there is none to show yet.
    if (depth == 0) dialogWanted = false;
    if (depth < UINT32_MAX) ++depth;
}

void endPrinting(CXPrinterDC *, bool all) {
    if (all)
        depth = 0;
    else if (depth > 0)
        --depth;
}

uint32_t jobDepth(const CXPrinterDC *) { return depth; }

// Filled by name, so entries of the same type cannot trade places.
CXPrinterDCStandin makeDefaults() {
    CXPrinterDCStandin s{};
    s.setDialog = setDialog;
    s.beginPrinting = beginPrinting;
    s.endPrinting = endPrinting;
    s.jobDepth = jobDepth;
    return s;
}

} // namespace

const CXPrinterDCStandin printerStandinDefaults = makeDefaults();
CXPrinterDCStandin printerStandin = printerStandinDefaults;
