// The properties an image answers itself: its picture data and file name,
// its colour table, hot spot, animation settings and natural size.  The
// rest are the control's.
#include "CXImage.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Answers and sets the properties an image looks after itself. getProperty and setProperty pass
// each request to a table whose rows pair a property with a getter and a setter, and give it a
// fallback into CXControl. The setters check their value before they touch the image, and those
// that change what is displayed end in reopenAfterChange, which closes and redraws an open image.
// Setting the text goes through setData, which works out the file format from the first bytes
// before it replaces the stored picture. Every path that sets the hot spot goes through
// setClampedHotSpot.
constexpr uint16_t EE_PIXMAP_ID = 232;
constexpr uint16_t EE_HOT_SPOT = 233;
constexpr uint16_t EE_X_HOT = 237;
constexpr uint16_t EE_Y_HOT = 238;
constexpr uint16_t EE_COLOR_LIST = 310;
constexpr uint16_t EE_NOT_BOOLEAN = 318;
constexpr uint16_t EE_FRAME = 320;

// A PICT file begins with a 512-byte header of its own; the picture's
// version-2 opcode follows its frame.
constexpr size_t PICT_HEADER = 512;
// Compared with the four bytes at offset 10 of the picture, just after the frame that fills
// offsets 2 to 9.
const uint8_t PICT_VERSION_2[] = {0x00, 0x11, 0x02, 0xff};
const uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G'};

// Big-endian and signed: the bytes 0xff 0xfe make 0xfffe, which is -2. Frame edges may be
// negative, so the cast to int16_t matters.
int16_t readInt16(const uint8_t *p) { return int16_t(uint16_t(p[0]) << 8 | p[1]); }

// The length is tested first, so memcmp never reads past the end of short data.
bool startsWith(const uint8_t *bytes, size_t length, const uint8_t *prefix, size_t n) {
    return length >= n && std::memcmp(bytes, prefix, n) == 0;
}

}  // namespace

// The handlers are static and share one signature so that table rows can hold their addresses.
// They return 1 when the request was carried out and 0 when it failed.
struct CXImageProps {
    using Call = CXPropertyCall;

    // Reports success without reading the value, so a script that sets such a property goes on and
    // the image stays as it is.
    static int ignore(CXImage &, Call &) { return 1; }

    // The mask in c.flag comes from the table row, so one getter serves every flag property.
    static int getFlag(CXImage &i, Call &c) { return putPropertyBoolean(c.context, (i.flags & c.flag) != 0); }
    static int setFlag(CXImage &i, Call &c) {
        bool value = false;
        // A value that is no boolean leaves the flags untouched.
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        i.setFlag(value, c.flag);
        return 1;
    }
    // Flags the decoding reads: a change shows the picture anew.
    static int setDecodingFlag(CXImage &i, Call &c) {
        // The whole flag word is compared, so setting a flag to the value it already has costs no
        // new decoding.
        const uint32_t old = i.flags;
        if (!setFlag(i, c)) return 0;
        if (i.flags != old) i.reopenAfterChange(false);
        return 1;
    }

    static int getHotSpot(CXImage &i, Call &c) {
        // The longest text, "-32768,-32768", takes 13 characters and a NUL, so nothing is cut and
        // n is the true length.
        char text[24];
        const int n = std::snprintf(text, sizeof text, "%d,%d", i.xHot, i.yHot);
        return c.context.copyText(text, uint32_t(n)) ? 1 : 0;
    }
    static int setHotSpot(CXImage &i, Call &c) {
        c.context.ensureText();
        int32_t xy[2] = {0, 0};
        // The pair is parsed into a local array first, so a bad list leaves the old hot spot in
        // place.
        if (!textToIntegerList(c.context.text, xy, 2)) return propertyFailed(EE_HOT_SPOT, c.context.text);
        i.setClampedHotSpot(xy[0], xy[1]);
        return 1;
    }
    static int getHot(CXImage &i, Call &c) {
        c.context.setInteger(c.code == P_XHOT ? i.xHot : i.yHot);
        return 1;
    }
    static int setHot(CXImage &i, Call &c) {
        // Serves both coordinates; the property code tells which one is meant and which error to
        // report.
        const bool x = c.code == P_XHOT;
        int32_t value = 0;
        if (!readPropertyInteger(c.context, INT16_MIN, INT16_MAX, x ? EE_X_HOT : EE_Y_HOT, value)) return 0;
        // The other coordinate is passed along unchanged but is clamped again too: with a picture
        // 10 wide, setting yhot also brings an xHot of 20 down to 10.
        i.setClampedHotSpot(x ? value : i.xHot, x ? i.yHot : value);
        return 1;
    }

    static int getFileName(CXImage &i, Call &c) { return putPropertyText(c.context, i.fileName); }
    static int setFileName(CXImage &i, Call &c) {
        c.context.ensureText();
        const std::string name(c.context.text.view());
        // Naming the same file again does nothing, so it cannot be used to force the file to be
        // read anew.
        if (name == i.fileName) return 1;
        i.setFileReference(name);
        // The true clears the format and true-colour bits, which described the former picture and
        // not the file now named.
        i.reopenAfterChange(true);
        return 1;
    }

    static int getSize(CXImage &i, Call &c) {
        // Summed in 64 bits and capped, so a total above 2147483647 answers that number instead of
        // turning negative.
        uint64_t total = 0;
        for (const auto &block : i.dataBlocks) total += block.size();
        c.context.setInteger(int32_t(std::min<uint64_t>(total, INT32_MAX)));
        return 1;
    }

    // Answers the first block only; a picture stored as one block per colour gives the bytes of
    // its first colour.
    static int getText(CXImage &i, Call &c) {
        if (i.dataBlocks.empty() || i.dataBlocks[0].empty()) {
            c.context.clear();
            return 1;
        }
        const std::vector<uint8_t> &b = i.dataBlocks[0];
        return c.context.copyText(reinterpret_cast<const char *>(b.data()), uint32_t(b.size())) ? 1 : 0;
    }
    static int setText(CXImage &i, Call &c) {
        c.context.ensureText();
        // The bytes are passed with their length, so picture data with NULs in it arrives whole.
        const CXTextSpan t = c.context.text;
        i.setData(reinterpret_cast<const uint8_t *>(t.text), t.length);
        return 1;
    }

    // One line per entry: its name, else "r,g,b" of the 8-bit components.
    static int getColors(CXImage &i, Call &c) {
        std::string out;
        for (size_t k = 0; k < i.colors.size(); ++k) {
            if (k) out += '\n';
            // The name list may be shorter than the colour table. The conditional yields a
            // temporary string, which the reference keeps alive for this pass of the loop.
            const std::string &name = k < i.colorNames.size() ? i.colorNames[k] : std::string();
            if (!name.empty()) {
                out += name;
                continue;
            }
            char text[16];
            const CXColor &col = i.colors[k];
            // Components are 16 bits wide: 65535 >> 8 gives 255. The longest line, "255,255,255",
            // is 11 characters and fits the buffer.
            std::snprintf(text, sizeof text, "%d,%d,%d", col.red >> 8, col.green >> 8, col.blue >> 8);
            out += text;
        }
        return putPropertyText(c.context, out);
    }
    // As many lines as the table has entries; an empty line keeps its entry.
    static int setColors(CXImage &i, Call &c) {
        c.context.ensureText();
        const size_t n = i.colors.size();
        // Parsed into temporaries first, so an error in a later line leaves the whole table
        // unchanged. With an empty table nothing is parsed and any text is accepted.
        std::vector<CXColor> parsed(n);
        std::vector<std::string> names(n);
        if (n && !CXUIDC::parseColorList(c.context.text, parsed.data(), names.data(), n))
            return propertyFailed(EE_COLOR_LIST, c.context.text);
        // Colours are allocated on the display only while the image is open, so only then are old
        // ones freed and new ones allocated.
        const bool open = i.openCount != 0 && screen;
        for (size_t k = 0; k < n; ++k) {
            if (parsed[k].flags == 0) continue;
            if (open) {
                // The old colour must be freed before its entry is overwritten below, since the
                // entry is what names it.
                screen->freeColor(i.colors[k]);
                screen->allocColor(parsed[k]);
            } else {
                // A closed image allocates nothing, so the entry keeps the pixel value it had.
                parsed[k].pixel = i.colors[k].pixel;
            }
            i.colors[k] = parsed[k];
            i.colorNames[k] = std::move(names[k]);
        }
        if (open) i.reopenAfterChange(false);
        return 1;
    }

    static int getRepeatCount(CXImage &i, Call &c) {
        c.context.setInteger(i.repeatCount);
        return 1;
    }
    static int setRepeatCount(CXImage &i, Call &c) {
        int32_t value = 0;
        if (!readPropertyInteger(c.context, INT16_MIN, INT16_MAX, EE_FRAME, value)) return 0;
        // Zero and above set the flag, a negative count clears it. The stored record writes the
        // count only when the flag is set.
        i.setFlag(value >= 0, IF_HAS_REPEAT);
        // The running counter is reset with the setting, so an animation under way counts from the
        // new value.
        i.repeatCount = i.repeatCounter = int16_t(value);
        // The timer is for an open image with several decoded frames. A count of 0 does not start
        // it, a negative one does.
        if (i.openCount != 0 && i.frames.size() > 1 && value != 0) i.startFrameTimer();
        return 1;
    }
    static int getFrameCount(CXImage &i, Call &c) {
        c.context.setInteger(i.frameCount);
        return 1;
    }
    static int getCurrentFrame(CXImage &i, Call &c) {
        // Scripts count frames from 1, the member from 0.
        c.context.setInteger(i.currentFrame + 1);
        return 1;
    }
    // A frame number past the frames the image has shows the last one.
    static int setCurrentFrame(CXImage &i, Call &c) {
        int32_t value = 0;
        if (!readPropertyInteger(c.context, 0, UINT16_MAX, EE_FRAME, value)) return 0;
        // Besides having nothing to choose, a count of 0 would give the clamp below an upper bound
        // of -1, under its lower bound.
        if (i.frameCount <= 1) return 1;
        // With 5 frames, 9 becomes 8 and is held to 4, the last; 0 becomes -1 and is held to 0,
        // the first.
        const int16_t frame = int16_t(std::clamp<int32_t>(value - 1, 0, i.frameCount - 1));
        if (frame == i.currentFrame) return 1;
        // Shown frames have their pixmaps already.
        if (!i.frames.empty()) {
            i.setFrame(frame);
            return 1;
        }
        // Without decoded frames only the number is noted; it must be set before the reopening,
        // which shows it.
        i.currentFrame = frame;
        // The display form shows the new frame.
        i.reopenAfterChange(false);
        return 1;
    }

    // A hidden image keeps no display form unless it buffers always.
    static int setVisible(CXImage &i, Call &c) {
        // The base class version is named outright: a plain setProperty would go through the table
        // and come back to this handler without end.
        const int result = i.CXControl::setProperty(c.cardId, c.code, c.context, c.name, c.index);
        // Tested after the base call, on the flag and not on the value given, so the same code
        // serves both visible and invisible.
        if (result && !(i.flags & OF_VISIBLE) && !(i.flags & IF_ALWAYS_BUFFER)) i.closeData();
        return result;
    }

    static int getMagnify(CXImage &i, Call &c) { return putPropertyBoolean(c.context, i.getStateBit(IS_MAGNIFIED)); }
    // Magnifying starts centred on the middle of the image.
    static int setMagnify(CXImage &i, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        // Setting the present state again must not restart the magnifier, which would move it back
        // to the middle.
        if (value == i.getStateBit(IS_MAGNIFIED)) return 1;
        if (value) i.startMagnify(int16_t(i.rect.width / 2), int16_t(i.rect.height / 2));
        else i.stopMagnify(true);
        return 1;
    }

    // The display's number of the image or mask pixmap; empty when none.
    static int getPixmapId(CXImage &i, Call &c) {
        // The property code chooses between the two pixmaps, here and in setPixmapId.
        const CXPixmap p = c.code == P_IMAGEPIXMAPID ? i.imagePixmap : i.maskPixmap;
        if (!p || !screen) {
            c.context.clear();
            return 1;
        }
        c.context.setInteger(int32_t(screen->drawableToId(p)));
        return 1;
    }
    // A pixmap of the display lent to the image (empty: given back).
    static int setPixmapId(CXImage &i, Call &c) {
        c.context.ensureText();
        const CXTextSpan text = c.context.text;
        // An empty text leaves the id at 0, which is how borrowPixmap is told to give the pixmap
        // back. A written 0 or a negative number is refused instead.
        uint32_t id = 0;
        if (text.length != 0) {
            // The first word names the pixmap.
            uint32_t end = 0;
            while (end < text.length && text.text[end] != ' ' && text.text[end] != '\t') ++end;
            int32_t number = 0;
            if (!textToIntegerList(CXTextSpan(text.text, end), &number, 1) || number <= 0)
                return propertyFailed(EE_PIXMAP_ID, text);
            id = uint32_t(number);
        }
        if (!i.borrowPixmap(c.code == P_MASKPIXMAPID, id)) return propertyFailed(EE_PIXMAP_ID, text);
        return 1;
    }

    static int getFormatted(CXImage &i, Call &c) {
        // The size of a referenced file is known once it is read.
        i.ensureReferencedData();
        c.context.setInteger(c.code == P_FORMATTEDWIDTH ? i.naturalWidth : i.naturalHeight);
        return 1;
    }
};

namespace {

using I = CXImageProps;
using Row = CXPropertyRow<CXImage>;

// Columns are name, code, type, default text, getter, setter and, for flag properties, the mask
// that reaches the handler as c.flag. A new plain flag therefore needs only a row: setFlag if it
// takes effect later, setDecodingFlag if the picture must be decoded again.
const Row imageRows[] = {
    {"colors", P_COLORS, PT_LINES, "", I::getColors, I::setColors},
    {"filename", P_FILENAME, PT_TEXT, "", I::getFileName, I::setFileName},
    {"alwaysbuffer", P_ALWAYSBUFFER, PT_BOOLEAN, "false", I::getFlag, I::setFlag, IF_ALWAYS_BUFFER},
    {"size", P_SIZE, PT_INTEGER, "0", I::getSize, nullptr},
    {"hotspot", P_HOTSPOT, PT_POINT, "1,1", I::getHotSpot, I::setHotSpot},
    {"xhot", P_XHOT, PT_INTEGER, "1", I::getHot, I::setHot},
    {"yhot", P_YHOT, PT_INTEGER, "1", I::getHot, I::setHot},
    {"dontdither", P_DONTDITHER, PT_BOOLEAN, "false", I::getFlag, I::setDecodingFlag, IF_DONT_DITHER},
    {"currentframe", P_CURRENTFRAME, PT_INTEGER, "1", I::getCurrentFrame, I::setCurrentFrame},
    {"framecount", P_FRAMECOUNT, PT_INTEGER, "0", I::getFrameCount, nullptr},
    {"repeatcount", P_REPEATCOUNT, PT_INTEGER, "0", I::getRepeatCount, I::setRepeatCount},
    {"palindromeframes", P_PALINDROMEFRAMES, PT_BOOLEAN, "false", I::getFlag, I::setFlag, IF_PALINDROME},
    {"constantmask", P_CONSTANTMASK, PT_BOOLEAN, "false", I::getFlag, I::setDecodingFlag, IF_CONSTANT_MASK},
    {"magnify", P_MAGNIFY, PT_BOOLEAN, "false", I::getMagnify, I::setMagnify},
    {"imagepixmapid", P_IMAGEPIXMAPID, PT_TEXT, "", I::getPixmapId, I::setPixmapId},
    {"maskpixmapid", P_MASKPIXMAPID, PT_TEXT, "", I::getPixmapId, I::setPixmapId},
    {"formattedwidth", P_FORMATTEDWIDTH, PT_INTEGER, "0", I::getFormatted, nullptr},
    {"formattedheight", P_FORMATTEDHEIGHT, PT_INTEGER, "0", I::getFormatted, nullptr},
    {"text", P_TEXT, PT_TEXT, "", I::getText, I::setText},
    {"visible", P_VISIBLE, PT_BOOLEAN, "true", nullptr, I::setVisible},
    {"invisible", P_INVISIBLE, PT_BOOLEAN, "false", nullptr, I::setVisible},
    // An image's colours are its table: pattern settings change nothing.
    {"forepattern", P_FOREPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"backpattern", P_BACKPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"hilitepattern", P_HILITEPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"borderpattern", P_BORDERPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"toppattern", P_TOPPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"bottompattern", P_BOTTOMPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"shadowpattern", P_SHADOWPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"focuspattern", P_FOCUSPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"brushpattern", P_BRUSHPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
    {"penpattern", P_PENPATTERN, PT_TEXT, nullptr, nullptr, I::ignore},
};

// Must stay below imageRows: objects of one file are initialised in the order they are defined.
const CXPropertyTable<CXImage> imageTable(imageRows);

}  // namespace

const CXPropertyTable<CXImage> &imagePropertyTable() { return imageTable; }

// Takes 32-bit values so that the clamping comes before the narrowing to 16 bits. With a natural
// width of 40, x = 0 gives 1 and x = 55 gives 40.
void CXImage::setClampedHotSpot(int32_t x, int32_t y) {
    // At least 1, then at most the natural size (so 0 without a picture).
    xHot = int16_t(std::min<int32_t>(std::max<int32_t>(x, 1), naturalWidth));
    yHot = int16_t(std::min<int32_t>(std::max<int32_t>(y, 1), naturalHeight));
}

// Replaces the picture with a copy of the given bytes. The old data is freed before the new is
// read, so the bytes must not belong to this image's own stored data.
void CXImage::setData(const uint8_t *bytes, size_t length) {
    freeStoredData();
    fileName.clear();
    // All format bits go first, because the format found below is only added with an OR.
    flags &= ~(IF_FILE_REFERENCE | IF_TRUE_COLOR | IF_FORMAT_FIELD | IF_OLD_COLORS);
    // Empty data leaves an image without a picture; an open one is redrawn so that the old picture
    // disappears.
    if (length == 0) {
        reopenAfterChange(false);
        return;
    }
    uint32_t format = 0;
    // Bytes to leave out at the front; nonzero only for a possible PICT file, whose header is not
    // stored.
    size_t skip = 0;
    const uint8_t gif[] = {'G', 'I', 'F', '8'};
    const uint8_t jpeg[] = {0xff, 0xd8};
    const uint8_t zeros[8] = {};
    if (length > 4 && startsWith(bytes, length, gif, 4)) format = IF_FORMAT_GIF;
    else if (length > 4 && startsWith(bytes, length, PNG_SIGNATURE, 4)) format = IF_FORMAT_PNG;
    else if (length > 4 && startsWith(bytes, length, jpeg, 2)) format = IF_FORMAT_JPEG;
    else if (length > PICT_HEADER && startsWith(bytes, length, zeros, 8)) skip = PICT_HEADER;
    const uint8_t *data = bytes + skip;
    const size_t n = length - skip;
    // 14 bytes are the least that hold the frame and the opcode, offsets 0 to 13. Data that only
    // starts with zeros fails here and gets no format, yet is still stored without its first 512
    // bytes.
    if (skip && n >= 14 && std::memcmp(data + 10, PICT_VERSION_2, 4) == 0) {
        format = IF_FORMAT_PICT;
        // The frame lists top, left, bottom, right. With left 10 and right 110 the width is 100.
        const int32_t top = readInt16(data + 2), left = readInt16(data + 4);
        const int32_t bottom = readInt16(data + 6), right = readInt16(data + 8);
        // A locked image keeps its size, and so does one whose frame is empty or reversed.
        if (!(flags & OF_LOCK_LOCATION) && right > left && bottom > top && right - left <= UINT16_MAX &&
            bottom - top <= UINT16_MAX) {
            naturalWidth = rect.width = uint16_t(right - left);
            naturalHeight = rect.height = uint16_t(bottom - top);
        }
    }
    dataBlocks.emplace_back(data, data + n);
    flags |= format;
    // A file's colours come from the file; data of the engine's own coding
    // keeps the table it is to be read with.
    if (format) setColorTable({});
    // False, since true would clear the format bits just set.
    reopenAfterChange(false);
}

// Makes a change visible. The flags are cleared even when the image is closed; the rest is for an
// open one, whose display form is thrown away before the redraw so that the old one is not shown
// again.
void CXImage::reopenAfterChange(bool clearFormat) {
    if (clearFormat) flags &= ~(IF_TRUE_COLOR | IF_FORMAT_FIELD);
    if (openCount == 0) return;
    closeData();
    redrawIfOpen(rect);
}

int CXImage::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                         bool effective) {
    // The lambda is the way to the base class for what the table does not answer. It captures by
    // reference, so it is good only during this call.
    return imageTable.get(*this, cardId, code, context, index, effective,
                          [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

int CXImage::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                         CXTextSpan index) {
    // The base class is offered in the same way as in getProperty; setVisible calls it directly as
    // well, to add its own step afterwards.
    return imageTable.set(*this, cardId, code, context, name, index,
                          [&] { return CXControl::setProperty(cardId, code, context, name, index); });
}
