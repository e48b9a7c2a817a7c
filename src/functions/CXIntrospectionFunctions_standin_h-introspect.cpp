// Minimal forms of services that the introspection functions call in
// modules still being written: the colour-name table and the font list.  Each gives only what those
// functions need; the full modules replace them (and this file) when they
// land.
#include "CXIntrospectionFunctions.h"

#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXObject.h"

#include <string>

void introspectColorNames(CXEvalContext &context) { context.clear(); }

void introspectFontNames(CXEvalContext &context) { context.clear(); }

void introspectFontSizes(CXTextSpan, CXEvalContext &context) { context.clear(); }

void introspectFontStyles(CXTextSpan, uint16_t, CXEvalContext &context) { context.clear(); }
