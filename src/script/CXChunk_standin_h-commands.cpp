// Minimal stand-in for the two chunk operations the commands call that the
// other chunk stand-in lacks, until chunk expressions land: put into,
// before or after a plain variable, and counting (which fails).  Deleted
// then.
#include "CXChunk.h"

#include "CXEvalContext.h"
#include "CXVarref.h"

#include <string>

int CXChunk::set(CXEvalContext &context, int preposition) {
    if (!variable) return 0;
    if (preposition != 4) return variable->set(context, preposition == 1);
    context.ensureText();
    std::string joined(context.text.view());
    CXEvalContext old(context);
    if (!variable->eval(old)) return 0;
    old.ensureText();
    joined.append(old.text.view());
    context.copyText(joined.data(), uint32_t(joined.size()));
    return variable->set(context, false);
}

int CXChunk::count(int, int, CXEvalContext &) { return 0; }
