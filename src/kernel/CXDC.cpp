// The four colour records every drawing device starts from.
#include "CXDC.h"

namespace {

CXColor grayLevel(uint16_t level) {
    CXColor c;
    c.red = c.green = c.blue = level;
    c.flags = 7;
    return c;
}

} // namespace

CXDC::CXDC()
    : black(grayLevel(0)), white(grayLevel(0xffff)), gray(grayLevel(0x8080)),
      background(grayLevel(0xdcdc)) {}

CXDC::~CXDC() = default;
