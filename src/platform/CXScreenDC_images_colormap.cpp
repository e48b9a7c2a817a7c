// The CopyColormapAndFree request sent directly.  XCopyColormapAndFree also
// copies its colour-management record, which interns an atom while the
// display is locked: with Xlib's thread locking (on by default) that call
// never returns.  The engine uses no colour management, so the request alone
// does what it needs.
#include "CXScreenDC_xlib.h"

#include <X11/Xlibint.h>

// The Xlib request macros name the display dpy.
Colormap copyColormapAndFree(Display *dpy, Colormap source) {
    LockDisplay(dpy);
    xCopyColormapAndFreeReq *request;
    GetReq(CopyColormapAndFree, request);
    const Colormap copy = XAllocID(dpy);
    request->mid = copy;
    request->srcCmap = source;
    UnlockDisplay(dpy);
    SyncHandle();
    return copy;
}
