// The image control: its picture in the stored form a stack file holds (run-
// length coded planes, 4-, 8- or 16-bit indices, or 32-bit colour words, or
// the bytes of a GIF, JPEG, PNG or PICT file), the conversion of that form
// for a display of any depth, and PPM and PBM export.
#pragma once

#include "CXControl.h"
#include "CXImageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CXImage;
struct CXDeviceImage;
class CXEvalContext;
class CXUIDC;
class CXUndoRecord;
template <class T> class CXPropertyTable;

// Bits of the flag word that belong to the image.
constexpr uint32_t IF_PAD_FIELD = 0x00000007;    // display scanline pad in bytes at the last store
constexpr uint32_t IF_DONT_DITHER = 0x00004000;
constexpr uint32_t IF_TRUE_COLOR = 0x00008000;   // one block of 0x00RRGGBB words, no colour table
constexpr uint32_t IF_FILE_REFERENCE = 0x00010000;
constexpr uint32_t IF_FORMAT_GIF = 0x00020000;
constexpr uint32_t IF_FORMAT_JPEG = 0x00040000;
constexpr uint32_t IF_FORMAT_PNG = 0x00060000;
constexpr uint32_t IF_FORMAT_PICT = 0x00400000;
constexpr uint32_t IF_FORMAT_FIELD = 0x00460000; // set: the single block holds a file's bytes
constexpr uint32_t IF_OLD_COLORS = 0x00080000;   // 16 or 256 colours of an old stack: wider indices
constexpr uint32_t IF_HAS_REPEAT = 0x00100000;
constexpr uint32_t IF_PALINDROME = 0x00200000;
constexpr uint32_t IF_HAS_SIZE = 0x00800000;
constexpr uint32_t IF_ALWAYS_BUFFER = 0x01000000;
constexpr uint32_t IF_CONSTANT_MASK = 0x02000000;

// State-word bits of the image (never saved).
constexpr uint32_t IS_MISSING_FILE = 0x00000002;  // the referenced file could not be read
constexpr uint32_t IS_EDITED = 0x00400000;
constexpr uint32_t IS_PAINT_DRAG = 0x00020000;      // a stroke, shape or polygon is being drawn
constexpr uint32_t IS_SELECTION = 0x00040000;       // a paint selection exists
constexpr uint32_t IS_FLOATING = 0x00002000;        // ... and its pixels are lifted
constexpr uint32_t IS_MOVING_SELECTION = 0x00008000;

// A paint tool's stamp: a set bit is part of the shape; the hot spot counts
// from 1 and lands on the pointer.
struct CXToolShape {
    CXBitmap bits;
    int16_t hotX = 1;
    int16_t hotY = 1;
};
extern CXToolShape brushShape;
extern CXToolShape eraserShape;
extern CXToolShape sprayShape;

// The image whose pixels hold paint not yet stored, or null.
extern CXImage *editedImage;

// What the paint tools ask of the magnifier, which installs these; a null
// entry is a magnifier that is not there.
struct CXMagnifyHooks {
    // Control-click with the pencil, brush, eraser or spray: starts
    // magnifying the image around x, y (card coordinates) or stops it.
    void (*toggle)(CXImage *image, int16_t x, int16_t y) = nullptr;
    // The image's pixels changed in area (card coordinates).
    void (*follow)(CXImage *image, const CXRect &area) = nullptr;
};
extern CXMagnifyHooks magnifyHooks;
constexpr uint32_t IS_MAGNIFIED = 0x00004000;         // shown in the magnifier
constexpr uint32_t IS_MOVING_AREA = 0x00010000;       // the magnified area follows the pointer
constexpr uint32_t IS_BORROWED_MASK = 0x00100000;     // the mask pixmap was given by a script
constexpr uint32_t IS_BORROWED_IMAGE = 0x00200000;    // the image pixmap was given by a script: never painted
constexpr uint32_t IS_PLAYING_BACKWARDS = 0x01000000; // a palindrome on its way back
constexpr uint32_t IS_START_FRAME_TIMER = 0x02000000; // the next draw starts the frame timer

// One frame of an animation as the display shows it.
struct CXImageFrame {
    CXPixmap image = 0;
    CXPixmap mask = 0;  // 0: every pixel shown
    CXBitmap shownMask; // empty: every pixel shown
    uint16_t delay = 0; // hundredths of a second, never 0
};

// What a stored-pixel decoder met: exactly the destination's size, fewer
// bytes (the rest of the destination untouched), or more (the excess
// dropped) or a control byte whose run the block cuts short.
enum class CXDecodeResult : uint8_t { exact, shortData, excess };

// The coding of the stored pixels, from the flag word and the colour count.
enum class CXImageCoding : uint8_t { none, fileBytes, trueColor, planes, nibbles, bytes, shorts };

// Set by the buttons that show images as icons: true when a button shows
// the image, and then, with redraw, every such button redraws its icon.
extern bool (*imageIconUsers)(CXImage &image, bool redraw);
// Counts every image made, opened, removed from its place or deleted: a
// pointer to an image found while the count had a value stays good while
// it keeps that value (buttons keep their icon images so).
extern uint32_t imageGeneration;

class CXImage : public CXControl {
public:
    // No data, colours, frames or pixmaps; hot spot 1,1; no border.
    CXImage();
    // A full copy of the stored form (the display form is not copied).
    CXImage(const CXImage &other);
    CXImage &operator=(const CXImage &) = delete;
    ~CXImage() override;

    ChunkType getType() const override { return CT_IMAGE; }
    // The image's own properties (CXImage_props.cpp), else the control's.
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    const char *getTypeName() const override { return "image"; }
    CXControl *clone(bool attachIt, uint16_t placement) override;
    // The first open builds the display form at once with alwaysBuffer;
    // the last close frees it.
    void open() override;
    void close() override;
    // Off its card or group (delete, cut); counted in imageGeneration.
    bool remove() override;
    // The part of the picture under dirty, through the mask, then the
    // border; the display form is built first when there is none (which
    // may re-centre the rect at the natural size).  Draws.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // The whole picture with its centre on x, y, without border or
    // selection marks (stack and button icons).  Draws.
    void drawCentered(CXDC &dc, int16_t x, int16_t y);
    // Shown and overlapping; a 1 x 1 probe must also meet a shown pixel.
    bool intersects(const CXRect &probe) override;
    // The control's selection, and the magnifier shows the image anew when
    // it is magnified (its handles come and go).  Redraw.
    void select() override;
    void deselect() override;

    // The record with its tag; 0, else the first stream error (the flag
    // word and colour count are put back in every case).
    int save(CXStream *stream) override;
    // The record after its tag; 0, the stream's status, or 2 when a data
    // block is cut short (the blocks read so far stay).
    int load(CXStream *stream, const char *version);

    // --- Shapes, patterns and snapshots (CXImage_pattern.cpp)

    // Makes the brush, eraser and spray shapes from the images of their
    // ids in every stack once the first stack is loaded; this image stands
    // in for one that is not found.
    void initBrushShapes();
    // The tool's shape (P_BRUSH, P_ERASER or P_SPRAY) becomes this image's
    // mask (its whole rect without one) with its hot spot, and the tool's
    // cursor this image's cursor; false for another code or no picture.
    bool setBrushShape(PropertyCode which);
    // The shape the image's mask and hot spot make; empty without picture.
    CXToolShape toolShape();
    // A new pixmap of the picture for the pattern cache, with colours the
    // pattern allocated for itself; a closed image is opened for it and
    // closed again.  False when there is no picture.
    bool makePatternPixmap(CXPixmap &pixmap, std::vector<CXColor> &colours);
    // The screen area (chosen by the user when area.x is -1) becomes the
    // picture; false when nothing was grabbed.  Redraws.
    bool importSnapshot(const CXRect &area, CXWindow window, const char *displayName);

    // --- Stored form

    // Replaces the stored pixels with indices (or 0x00RRGGBB words when the
    // image is true colour) and a mask (none: every pixel shown), coded by
    // the rule of the colour count; the natural size becomes the picture's.
    // The colour table must be in place first.
    void storePixels(const CXWordImage &picture, const CXBitmap *mask);
    // Frees every data block and the mask; clears the edited bit.
    void freeStoredData();
    // True when no entry of the table is all zero (red, green, blue and its
    // flag and pad bytes); true for an empty table.
    bool hasNoBlackColor() const;
    CXImageCoding getCoding() const;

    // Sets the colour table (red, green, blue of each entry; the pixels are
    // allocated at open), with the slot mask the stored planes imply.
    void setColorTable(const std::vector<CXColor> &table);
    const std::vector<std::vector<uint8_t>> &getDataBlocks() const { return dataBlocks; }
    const std::vector<uint8_t> &getMaskData() const { return maskData; }
    uint16_t getNaturalWidth() const { return naturalWidth; }
    uint16_t getNaturalHeight() const { return naturalHeight; }
    // A display cursor of the picture and hot spot (0: no picture or no
    // display); the caller owns it.  Paint not yet stored is stored first
    // and the image stays edited.
    CXCursor makeCursor();
    // Makes this image's cursor the custom cursor, freeing the one before;
    // 0 (the old one kept) when no cursor could be made.
    CXCursor setAsCursor();
    int16_t getHotX() const { return xHot; }
    int16_t getHotY() const { return yHot; }
    void setHotSpot(int16_t x, int16_t y) {
        xHot = x;
        yHot = y;
    }
    int16_t getRepeatCount() const { return repeatCount; }
    const std::string &getFileName() const { return fileName; }
    // The bytes as the single data block: a GIF, JPEG, PNG or PICT file's
    // with its format bits, or (format 0) data of the engine's own coding.
    // The colour table is left as it is.
    void setFileData(const uint8_t *bytes, size_t length, uint32_t formatBits);

    // The data setter of the text property: the bytes become the single
    // block, their format recognised from their first bytes (GIF, PNG,
    // JPEG, PICT after its 512-byte file header), else the engine's own
    // coding read with the table the image has.  The file name goes.
    void setData(const uint8_t *bytes, size_t length);
    // The hot spot clamped to at least 1 and then to the natural size.
    void setClampedHotSpot(int32_t x, int32_t y);
    // After a change of the data or of how it decodes: the display form is
    // made anew (with clearFormat the format and true-colour bits go).
    // Redraws when open.
    void reopenAfterChange(bool clearFormat);

    // --- Stored pixel coders (pure functions over memory)

    // Runs of up to 127 equal bytes as 0x80|n and the byte; up to 127 other
    // bytes as n and the bytes.
    static void compressBytes(const uint8_t *bytes, size_t length, std::vector<uint8_t> &out);
    // The same over 32-bit words, each written big-endian.
    static void compressWords(const uint32_t *words, size_t count, std::vector<uint8_t> &out);
    // A bitmap's rows (4-byte padded) through compressBytes.
    static void compressPlane(const CXBitmap &bitmap, std::vector<uint8_t> &out);
    // One bitmap per colour 0..count-1: the pixels of that index under the
    // mask (none: every pixel).
    static std::vector<CXBitmap> splitPlanes(const CXWordImage &indices, const CXBitmap *mask, uint16_t count);
    // Decoders: they never write past the destination's size.
    static CXDecodeResult decompressBytes(const uint8_t *block, size_t length, uint8_t *out, size_t outLength);
    static CXDecodeResult decompressWords(const uint8_t *block, size_t length, uint32_t *out, size_t outCount);
    static CXDecodeResult decompressPlane(const uint8_t *block, size_t length, CXBitmap &bitmap);

    // --- Decoding the stored form (memory only, no display)

    // The stored pixels as indices (or 0x00RRGGBB words for true colour) at
    // the natural size: false for kept file bytes, no data, a size of 0 or
    // a picture beyond the size limit.  Short blocks leave zeros.
    bool decodeIndices(CXWordImage &out) const;
    // The stored mask at the natural size; every pixel set without one.
    CXBitmap decodeMask() const;

    // --- Display conversion (on client images; convert by rows)

    // The pixel of each colour index: 2^bits entries for the coding's index
    // width (16 bits at most), an index beyond the table giving pixel 0.
    std::vector<uint32_t> pixelTable(unsigned indexBits) const;
    // The display picture of the stored form for a display of depth
    // (1, 4, 8, 16, 24 or 32 bits) in a new image of dc; pixels outside
    // the mask are 0; null when there is no picture.  Depth 4 and 8 true
    // colour take cells of the shared colour cube (allocated through dc).
    // A width and height other than the natural size scale the picture
    // (nearest pixel); shownMask, when given, receives the mask as shown.
    CXDeviceImage *buildDisplayImage(CXUIDC &dc, uint16_t depth, uint16_t width = 0, uint16_t height = 0,
                                     CXBitmap *shownMask = nullptr);
    // 0x00RRGGBB words onto image's depth: the visual's channel layout at
    // 16, 24 and 32 bits, dithered into the colour cube at 4 and 8.
    void convertTrueColor(CXUIDC &dc, const CXWordImage &words, const CXBitmap &mask, CXDeviceImage &image);
    // One channel step of the cube: the level 0-5 of component + error;
    // the error becomes the remainder unless dontDither.
    static uint8_t ditherChannel(int32_t component, int32_t &error, bool dither);
    // Builds the colour table from the distinct pixels of a display image
    // under the mask (colours read through dc), and answers the picture as
    // indices; past 256 colours the image becomes true colour and the
    // answer holds 0x00RRGGBB words.
    CXWordImage buildColorTable(CXUIDC &dc, const CXDeviceImage &image, const CXBitmap *mask);
    // Releases the colour cube when this image holds a reference to it.
    void releaseColorCube();
    // A 1-bit display image of the bitmap's pixels, from dc; null when dc
    // has none.
    static CXDeviceImage *buildMaskImage(CXUIDC &dc, const CXBitmap &bitmap);
    // The reverse: the pixels of a display image that are not 0.
    static CXBitmap bitmapOf(const CXDeviceImage &image);

    // --- Display form (the image pixmap and the 1-bit mask pixmap)

    // Builds the display form on the screen from the stored form: scaled
    // to the rect with lockLoc, else at the natural size, which the rect
    // takes keeping its centre.  No drawable is selected afterwards.
    void openData();
    // Frees the display form (after storing edits) and any colour-cube
    // reference.
    void closeData();
    // When the pixmaps hold changes not yet stored (the edited state bit):
    // reads them back at the natural size into a new colour table and
    // stores their pixels.  Runs before saving, copying, exporting and
    // freeing the display form.
    void storeEdits();
    CXPixmap getImagePixmap() const { return imagePixmap; }
    CXPixmap getMaskPixmap() const { return maskPixmap; }

    // --- Export

    // The picture as a binary PPM ("P6") and, when a mask stream is given,
    // its mask as a binary PBM ("P4"), at the size the image shows (its
    // locked rect scales it); 0, or 2 when a write fails or there is no
    // picture.  The image is left as it was.
    int exportPPM(CXStream *pixels, CXStream *mask);
    int exportPPMData(CXStream *stream);
    int exportPBM(CXStream *stream);

    // --- File import (CXImage_import.cpp)

    // Reads a picture file, recognised by its first bytes: GIF, PNG and
    // JPEG files are kept as their bytes (their natural size read from
    // their header), a PICT picture likewise; BMP, PNM, XBM, XPM and XWD
    // files are decoded at once into the stored form.  maskStream, when
    // given, holds a PBM whose set bits are the pixels shown.  The rect
    // takes the natural size unless lockLoc is set; an unnamed image takes
    // the file's base name.  0, or 2 on any failure.
    int importFile(const char *path, CXStream *stream, CXStream *maskStream);
    // The bytes from the stream's position to its end as the single data
    // block; 0, or 2 on a read error.
    int keepFileData(CXStream *stream);
    // Reads the file named by fileName (nothing in secure mode); the
    // missing-file state bit tells whether it failed.
    void loadReferencedFile();
    // The readers of the formats decoded at once; 0, or 2 when the file
    // cannot be read whole.  readPNM in mask mode reads a PBM into mask.
    int readBMP(CXStream *stream);
    int readPNM(CXStream *stream, CXBitmap *mask = nullptr);
    int readXBM(CXStream *stream);
    int readXPM(CXStream *stream);
    int readXWD(CXStream *stream);
    // An 0x00RRGGBB picture into the stored form: indices into a table of
    // its colours under the mask, or colour words past 256 colours.
    void storeColourPicture(const CXWordImage &picture, const CXBitmap *mask);
    // The picture as shown at the natural size: kept GIF, JPEG and PNG
    // bytes decoded (the natural size becomes the decoded one), else the
    // stored form; rgb tells whether words are 0x00RRGGBB or indices.
    // False when there is no picture.  A referenced file not yet read is
    // read first.
    bool decodePicture(CXWordImage &words, CXBitmap &mask, bool &rgb);
    // The decoders of kept file bytes, into 0x00RRGGBB words and a mask
    // (every pixel set without transparency); false when they fail.
    bool decodeGIF(CXWordImage &words, CXBitmap &mask);
    bool decodeJPEG(CXWordImage &words, CXBitmap &mask);
    bool decodePNG(CXWordImage &words, CXBitmap &mask);
    // Reads the referenced file when the image has none of its data yet.
    void ensureReferencedData();
    // Makes the image show the file at path (none: the stored pixels),
    // read when its pixels are next needed; the stored pixels go.
    void setFileReference(const std::string &path);

    // --- Paint tools (CXImage_paint*.cpp)

    // The pointer, press and release by the tool in effect: paint tools
    // draw into the picture.  They send messages and redraw.
    bool onMouseMove(int16_t x, int16_t y) override;
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // Undo of a paint step exchanges the picture with the one before it.
    void undo(CXUndoRecord *record) override;
    void freeUndo(CXUndoRecord *record) override;
    // Press, drag and release of the tool in effect at mouseX, mouseY (card
    // coordinates).  Redraw.
    void beginPaint();
    void continuePaint();
    void endPaint();
    // Makes the memory picture painting works on (display pixel values and
    // the mask at the shown size) when there is none; false when the
    // picture cannot be made.
    bool ensurePaintCanvas();
    // The painted picture; empty until painting begins.
    const CXWordImage &getPaintPixels() const { return paintPixels; }
    const CXBitmap &getPaintMask() const { return paintMask; }
    // Fills the region at x, y (image coordinates) with the brush, or
    // makes it transparent with erase.  Redraws.
    void bucketFill(int16_t x, int16_t y, bool erase);
    // Marks in region (cleared to the picture's size first) the 4-connected
    // run of pixels at x, y: shown pixels of the value there, or, on a
    // transparent pixel, the transparent ones.
    static void floodFill(const CXWordImage &pixels, const CXBitmap &mask, int32_t x, int32_t y, CXBitmap &region);
    // The image's pixmaps follow the painted picture in area (image
    // coordinates), a floating selection shown over it.
    void putCanvasArea(const CXRect &area);
    // The "internal" timer of an image with a selection that is no
    // animation makes the marquee crawl: true when the message was that
    // tick.  Redraws.
    bool antsTick(CXTextSpan message);

    // --- Paint selection and the image clipboard (CXImage_select.cpp)

    // The marquee of the selection, dashed black on white, crawling.
    void drawMarquee(CXDC &dc);
    // The selected pixels go into the floating selection; unless
    // keepSource they leave the picture transparent behind them.
    void liftSelection(bool keepSource);
    // The floating pixels land on the picture where they lie.
    void stampSelection();
    // The selected (or floating) pixels become transparent.
    void eraseSelectionArea();
    // A press inside the selection starts moving it: lifted first, a copy
    // with Control; a floating one under Control leaves a copy behind.
    void grabSelection();
    // A floating selection is stamped; the selection goes.  Redraws.
    void dropSelection();
    // The same without redrawing, for an image whose display form goes.
    void landSelection();
    // The select tool's press, drag and release at the pointer.  Redraw.
    void beginMarquee();
    void continueMarquee();
    void endMarquee();
    // The lasso's press, drag and release: the path drawn encloses the
    // pixels lifted at the release (a press inside a selection moves it).
    void beginLasso();
    void continueLasso();
    void endLasso();
    // The card area the lasso's path has crossed so far, with the rect.
    CXRect lassoTrailRect() const;
    // The selection (or the whole picture) as a new image on the clipboard,
    // which owns the image answered (null when none was made); cut also
    // leaves it transparent, clear only does that.  Redraw.
    CXImage *copySelection();
    CXImage *cutSelection();
    void clearSelection();
    // The source's picture becomes a floating selection centred in this
    // image, the select tool chosen (the tool before it is remembered
    // until the next press outside).  Redraws; changing the tool sends
    // "newTool".
    void pasteImage(CXImage *source);
    // The card's topmost image, or a new card-sized paint image.
    static CXImage *cardTopImageOrNew(CXCard *card);
    // Where the old picture lands in a rect of another size: a left or top
    // handle keeps the right or bottom edge.
    void computeCropOffsets(CXRect &destination, int16_t &sourceX, int16_t &sourceY) const;
    // The picture cut or extended (transparent) to the rect's size instead
    // of scaled.  Redraws.
    void cropToRect();
    // The engine's hooks for tool changes and colour changes.
    static void installPaintHooks();
    // --- Animation and borrowed pixmaps (CXImage_anim.cpp)

    // Installs GIF bytes the program holds (a built-in picture) as the
    // image's data; the image keeps its own copy.  Null bytes drop the
    // data.  The GIF format is set and the id becomes 1.
    void setGIFData(const uint8_t *bytes, size_t length);
    // Makes frame index current: an index before the first or past the
    // last passes an end of the sequence (wrapping, turning round as a
    // palindrome, using up a repeat).  Nothing while the stack runs a
    // visual effect.  Redraws.
    void setFrame(int index);
    // "internal" steps the animation and re-arms the frame timer while
    // repeats are left; "internal2" keeps the magnifier frame crawling.
    // Other messages are the control's.  Runs scripts for those.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;
    // An animated image only moves: its frames keep their size.
    void setRect(const CXRect &newRect) override;
    // Queues the next frame after the current frame's delay.
    void startFrameTimer();
    // Draws the whole image centred on x, y as a button's icon; an
    // animation starts its frame timer at the first such draw.
    void drawIcon(CXDC &dc, int16_t x, int16_t y);
    size_t getFrameListSize() const { return frames.size(); }
    // The pixmaps given by a script: the image shows them and never frees
    // them.  id 0 forgets both; false (nothing changed) when the id names
    // no pixmap or one of the wrong depth (the display's for the image,
    // 1 for the mask).
    bool borrowPixmap(bool mask, uint32_t id);

    // --- The magnifier (CXMagnifier_image.cpp)

    // Shows the image in the "Magnify" stack found from its stack (nothing
    // without one), the area centred on x, y in image coordinates and kept
    // inside the image's visible part; another image stops being magnified.
    // Opens a stack: runs scripts.
    void startMagnify(int16_t x, int16_t y);
    // Ends magnifying; with closeStack the "Magnify" stack closes (runs
    // scripts).  Redraws the image's frame area.
    void stopMagnify(bool closeStack);
    // The crawling frame around the magnified area.  Draws.
    void drawMagnifyFrame(CXDC &dc);
    // The magnifier shows rect (card coordinates) of the image anew.  Draws.
    void updateMagnified(const CXRect &cardRect);
    // Puts the enlarged pixels of the area as the card shows it into the
    // drawable being drawn, for local (magnifier coordinates).  Reads back
    // only the image pixels under local.  Draws.
    void drawMagnified(const CXRect &local);
    // The magnifier's pointer, presses and releases as if on the image
    // (x, y in magnifier coordinates).  May paint, end magnifying, and run
    // scripts.
    bool magnifierMouseMove(int16_t x, int16_t y);
    bool magnifierMouseDown(uint16_t button);
    bool magnifierMouseUp(uint16_t button);
    bool magnifierDoubleDown(uint16_t button);
    bool magnifierDoubleUp(uint16_t button);
    // A press at x, y (card coordinates) on the frame around the magnified
    // area (outside the area, within the frame's band).
    bool onMagnifyFrame(int16_t x, int16_t y) const;
    // The press on the frame, the drag and the release of moving the
    // magnified area with the pointer (mouseX, mouseY): the area stays in
    // the visible part of the image.  Redraw the frame and the view.
    void beginAreaMove();
    void continueAreaMove();
    void endAreaMove();

private:
    // The frame timer's tick while magnified: the frame crawls on, or
    // magnifying ends when the tool is no paint or browse tool.  Redraws.
    void magnifyTick();
    // The visible part of the image (its rect within the card's), in
    // image coordinates.
    CXRect magnifyBounds();
    // The magnified area with the frame around it, in card coordinates.
    CXRect magnifyFrameRect() const;

    // Builds the display form of kept GIF bytes from one decode: a pixmap
    // pair per frame.  False when the bytes give no frame (or the picture
    // is shown scaled), leaving the single-picture path to try.
    bool openFrames();
    // The single picture's pixmaps (scaled to the rect when asked); false
    // when there is no picture.
    bool openPicture(bool scale);
    // Frees every frame's pixmaps and stops the frame timer.
    void freeFrames();
    // A handle is being dragged with Control held: the picture is cropped
    // at the release, not scaled on the way.
    bool croppingByHandle() const;
    // The pixmaps show the picture at the rect's size (at the natural size
    // the unscaled picture again); paint not yet stored is stored first.
    void scaleToRect();
    // The missing-file box over area.  Draws.
    void drawMissingFile(CXDC &dc, const CXRect &area);
    // The area sx, sy, width x height of the picture the pixmaps show, with
    // its corner at dx, dy: from the pixmaps, or by its colours on a device
    // that cannot read pixmaps.  Draws.
    void drawShown(CXDC &dc, int16_t sx, int16_t sy, uint16_t width, uint16_t height, int16_t dx, int16_t dy);
    // That area's colours, decoded from the stored form and scaled and
    // masked as the pixmaps show the picture.  Draws.
    void drawShownColours(CXDC &dc, int16_t sx, int16_t sy, uint16_t width, uint16_t height, int16_t dx,
                          int16_t dy);
    std::vector<CXImageFrame> frames;

    // Set by the decoders of kept bytes: the last picture had transparency.
    bool decodedMask = false;

    friend struct CXImageProps;
    // openData keeping the screen's drawable.
    void ensureDisplayForm();
    // A locked rect of another size than the picture shows it scaled.
    bool showsScaled() const {
        return (flags & OF_LOCK_LOCATION) && rect.width && rect.height &&
               (rect.width != naturalWidth || rect.height != naturalHeight);
    }
    // The colours as the writer stores them, for GIF and PNG data none.
    int saveRecord(CXStream *stream);
    int loadData(CXStream *stream, const char *version);
    // The 0x00RRGGBB colour of each index of the picture's table.
    uint32_t tableRGB(uint32_t index) const;

    // The picture decoded for the display form: while a handle resizes
    // the image, the one decoded at the drag's first step serves every
    // step after it (a change of the stored data drops it).
    struct DecodedPicture {
        CXWordImage words;
        CXBitmap mask;
        bool rgb = false;
    };
    std::shared_ptr<const DecodedPicture> pictureForDisplay();

    // One block per colour plane, else one block; an empty block is none.
    std::vector<std::vector<uint8_t>> dataBlocks;
    std::vector<uint8_t> maskData;
    std::shared_ptr<const DecodedPicture> sizingPicture;
    uint16_t naturalWidth = 0;
    uint16_t naturalHeight = 0;
    int16_t xHot = 1;
    int16_t yHot = 1;
    int16_t frameCount = 0;
    int16_t currentFrame = 0;
    int16_t repeatCount = 0;
    int16_t repeatCounter = 0;
    std::string fileName;
    // Holds a reference on the shared colour cube (true colour at 4 or 8 bits).
    bool usesColorCube = false;
    // The display form: made on the screen, 0 / null while not built.
    CXPixmap imagePixmap = 0;
    CXPixmap maskPixmap = 0;
    uint16_t pixmapWidth = 0;
    uint16_t pixmapHeight = 0;
    // The mask while the display form exists, for hit tests; empty when
    // every pixel is shown.
    CXBitmap shownMask;
    // While painting: the picture as display pixel values and the mask at
    // the pixmaps' size; the pixmaps are kept equal to them.
    CXWordImage paintPixels;
    CXBitmap paintMask;
    // The painting step's own state (CXImage_paint.cpp).
    friend struct CXPaintStep;
    // The tools' steps at the pointer (mouseX, mouseY); each shows what it
    // changed.
    void pencilStroke();
    void brushStroke(uint32_t tool);
    void curveSegment();
    void finishCurve();
    // The scratch copy of the picture and the anchor for a figure.
    void beginShape();
    // The figure's corners (image coordinates) from the anchor and the
    // pointer, snapped to the grid, under Shift squared or turned, centred
    // when asked; they become shapeRect.
    void constrainDragPoint(bool isLine, int32_t &x0, int32_t &y0, int32_t &x1, int32_t &y1);
    // The figure of the tool at the pointer replaces the one of the last
    // move.
    void drawShape(uint32_t tool);
    void regularPolygonPoints(std::vector<CXPoint> &points);
    // A press while a polygon is drawn: ends it (on its first vertex, or
    // with the other button than the one it began with) or adds a vertex.
    void pressDuringPolygon(uint16_t button);
    // A double click of the button ends the polygon being drawn.
    bool polygonTakesDouble(uint16_t button) const;
};

// Rows of client images as one value per pixel, by the image's depth and
// byte and bit orders.
void packImageRow(CXDeviceImage &image, uint32_t y, const uint32_t *values);
void unpackImageRow(const CXDeviceImage &image, uint32_t y, uint32_t *values);

// The image's property rows, which tests read for their defaults.
const CXPropertyTable<CXImage> &imagePropertyTable();
