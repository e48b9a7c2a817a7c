// The colour palette control: the display's palette as a grid of cells, one
// of which the user picks; the picked colour is its selectedColor.
#pragma once

#include "CXControl.h"

#include <cstdint>

struct CXStream;

class CXColors : public CXControl {
public:
    CXColors() = default;
    // A copy starts with no colour selected.
    CXColors(const CXColors &other) : CXControl(other) {}
    CXColors &operator=(const CXColors &) = delete;

    ChunkType getType() const override { return CT_COLOR_PALETTE; }
    const char *getTypeName() const override { return "colorPalette"; }
    // Whether the control takes the pointer: inside it in the browse and
    // pointer tools, outside while pressed.  A move or resize of the
    // control under way goes on (redraws).
    bool onMouseMove(int16_t x, int16_t y) override;
    // Button 1 in the browse tool picks the cell under the pointer and
    // sends "mouseDown" "1"; in the pointer tool the control is selected.
    // Other buttons send their number.  Redraws and runs scripts.
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    // selectedColor, else the control's properties.
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // The cells tiling the rect inside the border, the selected one sunken,
    // then the border.  Draws.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // The tag, the common object record and the custom property sets; 0,
    // or 2 when a write fails.
    int save(CXStream *stream) override;
    CXControl *clone(bool attachIt, uint16_t placement) override;
    // The record after its tag.
    int load(CXStream *stream, const char *version);

    // The grid for a display of depth bits: 2 x 1 at 1 bit, 2 x 2 at 2, 4 x 4
    // at 4, 8 x 8 at 6, else 16 x 16.
    static void getCellGrid(uint16_t depth, uint16_t &columns, uint16_t &rows);
    // The palette index of the cell under x, y (card coordinates) of the
    // rect; -1 outside it.
    int32_t cellAt(int16_t x, int16_t y, uint16_t depth) const;
    uint32_t getSelectedColor() const { return selectedColor; }

private:
    uint32_t selectedColor = 0;
};
