// STAND-IN: the print-job entries of the printer device (see the header).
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

} // namespace

const CXPrinterDCStandin printerStandinDefaults = {setDialog, beginPrinting, endPrinting, jobDepth};
CXPrinterDCStandin printerStandin = printerStandinDefaults;
