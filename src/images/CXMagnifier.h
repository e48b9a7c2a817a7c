// The magnifier: a control, placed in the development stack "Magnify",
// that shows part of an image eight times enlarged and passes presses,
// drags and releases in it to the image, so that it can be painted there.
#pragma once

#include "CXControl.h"

#include <cstdint>

class CXImage;
struct CXStream;

// The image being magnified and the open magnifier control (none: null).
extern CXImage *magnifiedImage;
class CXMagnify;
extern CXMagnify *magnifierControl;
// How many screen pixels an image pixel takes in the magnifier; reset paint
// puts it back to 8, nothing else changes it.
extern uint16_t magnifyFactor;
// The magnified part of the image, in image coordinates.
extern CXRect magnifyArea;

// The name of the stack that holds the magnifier.
extern const char magnifyStackName[];

class CXMagnify : public CXControl {
public:
    CXMagnify() = default;
    CXMagnify(const CXMagnify &other) : CXControl(other) {}
    CXMagnify &operator=(const CXMagnify &) = delete;
    // Ends magnifying when it is the open magnifier.
    ~CXMagnify() override;

    ChunkType getType() const override { return CT_MAGNIFY; }
    // Becomes the magnifier control; the pointer's cursor is set anew at
    // the first move.
    void open() override;
    // Ends magnifying (the stack stays open) and stops being the
    // magnifier control.  Redraws the image.
    void close() override;
    // It never takes the keyboard focus.
    bool focusNext() override { return false; }
    bool focusPrevious() override { return false; }
    // The image pointer follows the magnifier's pointer; a paint drag
    // going on continues.  False without a magnified image.  May paint
    // and redraw.
    bool onMouseMove(int16_t x, int16_t y) override;
    void onMouseLeave() override;
    // The press, release and double clicks as if made on the image.  False
    // without a magnified image.  May paint, run scripts and end
    // magnifying.
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // The enlarged part of the image under dirty.  Draws.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // The tag and the common object record; 0, or 2 when a write fails.
    int save(CXStream *stream) override;
    CXControl *clone(bool attachIt, uint16_t placement) override;
    // The record after its tag: the common object record.
    int load(CXStream *stream, const char *version);

private:
    bool cursorSet = false;
};
