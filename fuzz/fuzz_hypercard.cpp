// Reads arbitrary bytes as a HyperCard stack (raw, MacBinary or BinHex) and,
// from the same bytes, decodes a bitmap whose size the first two bytes pick.
// Whatever the bytes, a read ends with a reason or with records that hold
// together, and the decoder returns exactly the image it was asked for.
#include "CXHcImporter.h"

#include <cstddef>
#include <cstdint>

namespace {

// Decodes the pictures one at a time, as the conversion does, freeing each.
void checkRecords(CXHcImporter &hc) {
    for (const CXHccard &card : hc.cards)
        if (!hc.findCard(card.id))
            __builtin_trap();
    for (CXHcbmap &bitmap : hc.bitmaps) {
        hc.decodeBitmap(bitmap);
        if (!bitmap.image.empty() && (bitmap.image.width != bitmap.imageRect.width() ||
                                      bitmap.image.height != bitmap.imageRect.height()))
            __builtin_trap();
        if (!bitmap.mask.empty() && bitmap.mask.bits.size() != bitmap.mask.rowBytes * size_t(bitmap.mask.height))
            __builtin_trap();
        bitmap = CXHcbmap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CXHcImporter hc;
    int status = hc.readBytes(data, size);
    if (status == 0)
        checkRecords(hc);
    else if (status != 2 || hc.error().empty())
        __builtin_trap();

    if (size >= 2) {
        int width = ((data[0] & 15) + 1) * 32, height = data[1] + 1;
        CXHcContext context;
        CXHcBits bits = decodeHcBitmap(data + 2, size - 2, width, height, &context);
        if (bits.bits.size() != size_t(width / 8) * size_t(height))
            __builtin_trap();
    }
    return 0;
}
