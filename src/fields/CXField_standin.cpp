// STAND-IN: the minimal forms of the field operations (see CXField_standin.h).
#include "CXField_standin.h"

#include "CXGlobals.h"

namespace {

// --- Used by the card and card navigation

// --- Used by the selection, the clipboard and the other editing lists

// Fields hold no text yet: only the selected field is forgotten, and
// paragraphs belong to no field.
void unselectText(CXObject *field) {
    if (selectedField == field) selectedField = nullptr;
}
void deleteSelection(CXObject *) {}
void pasteText(CXObject *, const char *, uint32_t) {}
void pasteParagraphs(CXObject *, CXParagraph *) {}
CXObject *paragraphField(CXParagraph *) { return nullptr; }

// Filled by name, so entries of the same type cannot trade places.
CXFieldStandin makeDefaults() {
    CXFieldStandin s{};
    // --- Used by the card and card navigation

    // --- Used by the selection, the clipboard and the other editing lists
    s.unselectText = unselectText;
    s.deleteSelection = deleteSelection;
    s.pasteText = pasteText;
    s.pasteParagraphs = pasteParagraphs;
    s.paragraphField = paragraphField;
    return s;
}

}  // namespace

const CXFieldStandin fieldStandinDefaults = makeDefaults();
CXFieldStandin fieldStandin = fieldStandinDefaults;
