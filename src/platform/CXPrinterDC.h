// STAND-IN: the PostScript printer device, until printing is built: only
// the object start-up makes and shutdown deletes; its print jobs are the
// table in CXPrinterDC_standin.h.  The printer's drawing replaces both.
#pragma once

class CXPrinterDC {
public:
    CXPrinterDC() = default;
    virtual ~CXPrinterDC() = default;
    CXPrinterDC(const CXPrinterDC &) = delete;
    CXPrinterDC &operator=(const CXPrinterDC &) = delete;
};
