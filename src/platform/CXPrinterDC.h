// STAND-IN: the PostScript printer device, until printing is built: only
// the object start-up makes and shutdown deletes; print jobs and drawing
// replace it.
#pragma once

class CXPrinterDC {
public:
    CXPrinterDC() = default;
    virtual ~CXPrinterDC() = default;
    CXPrinterDC(const CXPrinterDC &) = delete;
    CXPrinterDC &operator=(const CXPrinterDC &) = delete;
};
