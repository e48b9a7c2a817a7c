// Minimal forms of the stack, card, field and image services that the card
// history, clipboard, selection, stack ring and pixmap cache call and that
// the stacks and controls do not offer yet.  Each does the least those
// lists need, under the name the full class will give it.
#pragma once

#include "CXDC.h"
#include "CXTypes.h"

#include <cstdint>
#include <vector>

class CXCard;
class CXImage;
class CXObject;
class CXParagraph;
class CXStack;

// The stack's mode: 0 closed, 1 toplevel ... 4 palette, 5 modal, 12
// iconic (minimal: the stack itself knows only 0 and 1, so a mode given by
// stackSetMode overrides what it says; whoever sets a mode sets it back to
// 0 before the stack goes, so that no later stack inherits it).
uint16_t stackGetMode(const CXStack *stack);
void stackSetMode(const CXStack *stack, uint16_t mode);
// Opens the stack in the mode, or in its current mode when it is open
// (minimal: a closed stack is opened as a toplevel stack).
ExecStatus stackOpenInMode(CXStack *stack, uint16_t mode);
// The area of the stack's window waiting to be redrawn, and whether there
// is one (minimal: stacks have no windows yet, so none).
bool stackGetPendingRect(CXStack *stack, CXRect &rect);
// Redraws the area of the stack's window at once (minimal: nothing).
void stackUpdateRect(CXStack *stack, const CXRect &rect);
// Whether the stack's rectangle changed while the screen was locked, and
// the window update that catches up (minimal: never, nothing).
bool stackGeometryChangedWhileLocked(const CXStack *stack);
void stackUpdateWindowGeometry(CXStack *stack);

// The field holding the text selection (minimal: none) and its services.
extern CXObject *selectedField;
void fieldUnselectText(CXObject *field);
void fieldDeleteSelection(CXObject *field);
void fieldPasteText(CXObject *field, const char *text, uint32_t length);
void fieldPasteParagraphs(CXObject *field, CXParagraph *paragraphs);
// The field a paragraph belongs to (minimal: paragraphs know no field).
CXObject *paragraphGetField(CXParagraph *paragraph);

// The image holding a floating paint selection (minimal: none), and the
// image services the clipboard uses.
extern CXImage *selectionImage;
void imageDropSelection(CXImage *image);
void imagePasteImage(CXImage *target, CXImage *source);
// The topmost image of the card, or a new card-sized paint image when it
// has none (minimal: cards hold no images; null).
CXImage *cardTopImageOrNew(CXCard *card);

// The groups kept from ungrouping, reused by the group command (minimal:
// an ordinary list of groups, owned).
extern CXObject *keptGroups;
void deleteKeptGroups();

// Makes the pixmap that tiles the image as a pattern, with the colours it
// allocated (minimal: images hold no pixels yet, so a blank pixmap of the
// image's size on the display; false without a display).
bool imageMakePatternPixmap(CXImage *image, CXPixmap &pixmap, std::vector<CXColor> &colours);

// Refits the group enclosing the object after it moved (minimal: groups
// hold no controls yet; nothing).
void objectFitParentGroup(CXObject *object, bool redraw);
// Takes the control from its group (minimal: groups keep no control lists
// yet; nothing).
void groupRemoveControl(CXObject *group, CXObject *control);
// Makes the group the group of the controls, in that order, under owner
// (minimal: the group only takes the owner; the controls stay unlinked).
void groupAdoptControls(CXObject *group, CXObject *const *controls, uint32_t count, CXObject *owner);
// A new group from templateGroup, not attached.
CXObject *groupCloneTemplate();
