// The encapsulated PostScript object: a control that keeps a PostScript
// document, reads its bounding box and pages from the comments, scales it
// into its rect, shows a placeholder on the screen and embeds the document
// when printed.
#pragma once

#include "CXControl.h"
#include "CXStoredNumber.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CXImage;
struct CXStream;
template <class T> class CXPropertyTable;

// Flag-word bits of the EPS object.
constexpr uint32_t EF_RETAIN_IMAGE = 0x4000;
constexpr uint32_t EF_RETAIN_POSTSCRIPT = 0x8000;
constexpr uint32_t EF_SCALE_INDEPENDENTLY = 0x10000;

// PostScript points per screen pixel, from the display's size in pixels and
// millimetres; 1 (72 dots per inch) when the display reports no size.  Set
// by every constructor.
extern double epsPointsPerPixelX;
extern double epsPointsPerPixelY;

class CXEPS : public CXControl {
public:
    // No text, the letter-size box 0,0,612,792 at scale 0.5, retainPostScript;
    // the rect sized to the box at that scale.
    CXEPS();
    // The texts, scales, angle, box, pages and a copy of the retained image.
    CXEPS(const CXEPS &other);
    CXEPS &operator=(const CXEPS &) = delete;
    ~CXEPS() override;

    ChunkType getType() const override { return CT_EPS; }
    const char *getTypeName() const override { return "EPS"; }
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    // A new width or height refits the scales.
    void setRect(const CXRect &newRect) override;
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // The current page through the device's drawEps (a placeholder while
    // moved or resized), then the border and focus border.  Draws.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // The record with its tag 19; 0, or 2 when a write failed.
    int save(CXStream *stream) override;
    CXControl *clone(bool attachIt, uint16_t placement) override;

    // The record after its tag; 0, the stream's status, or 2 for a record
    // whose fields contradict each other (a section beyond the data).
    int load(CXStream *stream, const char *version);
    // Reads a whole PostScript or binary EPS file from the open stream; the
    // object takes the file's last path component as its name.  False when
    // the read failed.
    bool importFile(const char *path, CXStream *stream);
    // Replaces the text (which may be a binary EPS file) and reads its
    // comments anew.
    void setPostScript(const char *bytes, size_t length);

    // Reads the box and pages from the comments: a binary EPS keeps only its
    // PostScript section, a preview is dropped, the box is the last
    // %%BoundingBox (following an "(atend)" one), the pages are the
    // %%Page: comments.  Comments are found without regard to case.
    void parsePostScript();
    // The scales that fit the box into the rect (inside the borders), one
    // for both axes unless scaleIndependently.
    void fitScale();

    // The document as stored (size bytes; a text set by a script keeps the
    // terminating NUL of its size).
    const std::string &getData() const { return data; }
    uint32_t getSize() const { return uint32_t(data.size()); }
    double getXScale() const { return xScale; }
    double getYScale() const { return yScale; }
    int16_t getXOffset() const { return xOffset; }
    int16_t getYOffset() const { return yOffset; }
    uint16_t getXExtent() const { return xExtent; }
    uint16_t getYExtent() const { return yExtent; }
    const std::vector<uint32_t> &getPageOffsets() const { return pageOffsets; }
    const CXImage *getRetainedImage() const { return retainedImage.get(); }
    // Keeps the image with the object (sets retainImage; none clears it).
    void setRetainedImage(std::unique_ptr<CXImage> image);
    // currentPage within 1 .. pageCount.
    uint16_t shownPage() const;
    // The text drawEps gets for the shown page: the header before the first
    // page (empty with one page or none) and the page itself.
    void selectPage(const char *&header, uint32_t &headerLength, const char *&page, uint32_t &pageLength) const;

private:
    friend struct CXEPSProps;
    // The rect inside the focus border and the border.
    CXRect innerRect() const;
    // The rect's size for the box at the scales, with room for the borders.
    void sizeRectToBox();
    // The page offsets of the text (each "%%Page:" right after a newline).
    void findPages();
    // Stored page offsets are kept only when inside the text and rising.
    bool pageOffsetsValid() const;
    // The box from a bounding-box text; false unless all four numbers read.
    bool readBoundingBox(size_t at);
    void redrawAfterChange();

    std::string data;
    std::string prolog;
    double xScale = 0.5;
    double yScale = 0.5;
    int16_t angle = 0;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    uint16_t xExtent = 612;
    uint16_t yExtent = 792;
    uint16_t currentPage = 1;
    std::vector<uint32_t> pageOffsets;
    std::unique_ptr<CXImage> retainedImage;
    // The scales as the record held them.
    CXStoredNumber storedXScale;
    CXStoredNumber storedYScale;
};

const CXPropertyTable<CXEPS> &epsPropertyTable();
