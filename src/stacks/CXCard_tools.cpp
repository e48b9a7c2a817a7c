// The controls the object tools make on a card: a copy of the tool's
// template control, which the pointer then draws out.
#include "CXCard.h"

#include "CXButton.h"
#include "CXControl.h"
#include "CXField.h"
#include "CXGraphic.h"
#include "CXImage.h"
#include "CXPlayer.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"

namespace {

template <class Control>
CXControl *copyOf(const Control *model) {
    return model ? new Control(*model) : nullptr;
}

CXControl *copyOfTemplate(uint32_t tool) {
    switch (tool) {
    case T_BUTTON: return copyOf(templateButton);
    case T_FIELD: return copyOf(templateField);
    case T_SCROLLBAR: return copyOf(templateScrollbar);
    case T_GRAPHIC: return copyOf(templateGraphic);
    case T_PLAYER: return copyOf(templatePlayer);
    case T_IMAGE: return copyOf(templateImage);
    default: return nullptr;
    }
}

}  // namespace

CXControl *CXCard::newToolControl(uint32_t tool) {
    CXStack *stack = getStack();
    if (stack && stack->getCantModify()) return nullptr;
    CXControl *control = copyOfTemplate(tool);
    if (!control) return nullptr;
    control->setId(stack ? stack->newId() : 0);
    if (stack) stack->appendControl(control);
    control->setOwner(this);
    return control;
}
