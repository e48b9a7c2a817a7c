// Minimal forms of services that the introspection functions call in
// modules still being written: the object base's property getter, the
// colour-name table and the font list.  Each gives only what those
// functions need; the full modules replace them (and this file) when they
// land.
#include "CXIntrospectionFunctions.h"

#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXObject.h"

#include <string>

// The object base's getter, minimal form: the name and id properties answer
// the long id (the object's own name forms come with the object base);
// every other property is not handled here (0).
int CXObject::getProperty(uint32_t, PropertyCode code, CXEvalContext &context, CXTextSpan, bool) {
    switch (code) {
    case P_NAME:
    case P_LONG_NAME:
    case P_LONG_ID: {
        const std::string longId = getLongId();
        context.copyText(longId.data(), uint32_t(longId.size()));
        return 1;
    }
    default:
        return 0;
    }
}

void introspectColorNames(CXEvalContext &context) { context.clear(); }

void introspectFontNames(CXEvalContext &context) { context.clear(); }

void introspectFontSizes(CXTextSpan, CXEvalContext &context) { context.clear(); }

void introspectFontStyles(CXTextSpan, uint16_t, CXEvalContext &context) { context.clear(); }
