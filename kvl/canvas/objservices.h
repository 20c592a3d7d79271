// Services the object operations call whose owners have not landed yet:
// text layout and the caret, table layout, group fitting, text reflow around
// objects, invalidation, the properties dialogs, undo records and the
// document windows' page records. Each is declared once here and defined in
// objservices.cpp with the least behaviour its callers need (failure, or
// nothing); the owners' headers replace these declarations as they land.
#pragma once

#include <cstdint>

#include "canvas/tabledraw.h"
#include "doc/editservices.h"
#include "text/framestore.h"
#include "text/parasel.h"
#include "text/tablelayout.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct PAGESTR;
struct TEXTSTORESTR;

// The document's first view (head of its view list), or null.
VIEWSTR* winDocumentView(DOCUMENTSTR* document);

// Text engine (txtQueueParaStripUpdate: text/parasel.h).
// Defined by the text engine (text/layout.h).
int32_t txtReformatObject(VIEWSTR* view, OBJECTSTR* object, int32_t flags);
OBJECTSTR* txtStoreOwner(TEXTSTORESTR* store);

// Canvas: circular text. The handle (3, 5, 7, 9, 21) or body part of a
// circular text under a point, 0 for none; the cursor and status text of
// such a part (returns the part).
int32_t objHitCircTextHandles(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y);
int32_t objCircTextCursor(VIEWSTR* view, OBJECTSTR* object, int32_t part, int32_t x, int32_t y);

// Group tools: entering the group pointer or relation tool (16, 17) from
// another tool selects the first member of the selected group (nothing when
// the selection is no group) and ends a relation being drawn; leaving the
// relation tool mid-drag erases its rubber line (canvas/groupanchor.cpp).
// Any other tool but the text tools replaces a selected group member by its
// outermost group.
void viewGroupToolSwitch(VIEWSTR* view, int32_t newTool, int32_t oldTool);
void viewSelectOutermostGroup(VIEWSTR* view);

// Canvas.
void objReflowAround(DOCUMENTSTR* document, OBJECTSTR* object);
void viewInvalidateObject(VIEWSTR* view, OBJECTSTR* object);
// Group fitting (canvas/groups.h).
int32_t objMoveGroupChildren(DOCUMENTSTR* document, OBJECTSTR* group, int32_t page, int32_t redraw);
int32_t objFitGroupToMembers(DOCUMENTSTR* document, OBJECTSTR* group);
int32_t objOleSyncExtent(DOCUMENTSTR* document, OBJECTSTR* object);
int32_t objBarcodeFitSize(DOCUMENTSTR* document, OBJECTSTR* object);
// The envelopes of an effect written without them, from the legacy effect
// table (canvas/effect.cpp): their count and envelope id; null when none
// can be had.
struct GXENVELOPE;
struct GXPOOL;
GXENVELOPE* objLegacyEffectEnvelopes(int32_t effect, GXPOOL* pool, int32_t* count,
                                     uint16_t* envelopeId);
// The hit part and the design-unit point of the view's last mouse-down;
// 0 when none is known.
int32_t viewLastMouseDown(VIEWSTR* view, int32_t* hitPart, int32_t* x, int32_t* y,
                          int32_t* page, int32_t* guide);

// Drawing of text effects (canvas/effect.cpp: 3 when the effect's envelope
// cannot be had), OLE objects (canvas/oleobjects.cpp: the box and the
// object's stored picture), barcodes (their painter has not landed: it
// draws nothing and answers 0, so that the rest of the page is still
// painted) and circular text. Tables: canvas/tabledraw.h.
struct GXDC;
typedef GXDC* HDC;
int32_t objDrawTextEffect(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* effect, HDC dc, int32_t print);
int32_t objDrawOle(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, HDC dc, uint32_t flags);
int32_t objDrawBarcode(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* barcode, HDC dc, uint32_t flags);
int32_t objDrawCircText(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* text, HDC dc, uint32_t flags);

// The ends of the drawing tools: each makes its object over the rectangle
// and page the drag left in the drag state (normalised) and answers 1, or
// 0 when nothing was made. The picture tool (it asks for the file), the
// text effect tool (canvas/effect.cpp; a rectangle without width or height
// becomes 1200 x 1200 from its corner), the OLE object tool
// (canvas/oleobjects.cpp: the Insert Object dialog chooses the object) and
// the barcode tool (not landed: 0); x and y are the device point of the
// release.
int32_t objAddPicture(DOCUMENTSTR* document, VIEWSTR* view);
int32_t objAddTextEffect(DOCUMENTSTR* document, VIEWSTR* view);
int32_t objCreateOleFromDrag(DOCUMENTSTR* document, VIEWSTR* view, int32_t x, int32_t y);
// The picture transparency tool (21, canvas/picpicker.cpp): a press at a
// point of a page (design units) picks the colour, a move at a device point
// shows the cursor. 0: nothing done. (The group relation tool, 17, is
// canvas/groupanchor.h's.)
int32_t txtTransparencyButtonDown(VIEWSTR* view, int32_t x, int32_t y, int32_t page);
int32_t txtTransparencyMouseMove(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
int32_t objCreateBarcodeFromDrag(VIEWSTR* view, int32_t x, int32_t y);

// Properties dialogs: 1 when the object was changed (the text frame's is
// text/framedlg.h's txtFrameProperties, the table's text/celldlg.h's
// txtTablePropertiesDialog).
int32_t dlgPictureProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* picture);
// The line object, rectangle and ellipse, and group dialogs are the
// format dialogs' (they set the hooks as they start); a program without
// them answers 0 (nothing changed).
using OBJPROPERTIESPROC = int32_t (*)(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t flag);
inline OBJPROPERTIESPROC objLineDialogHook = nullptr;
inline OBJPROPERTIESPROC objShapeDialogHook = nullptr;
inline OBJPROPERTIESPROC objGroupDialogHook = nullptr;
inline int32_t dlgObjectLineDialog(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* line) {
  return objLineDialogHook ? objLineDialogHook(document, view, line, 0) : 0;
}
inline int32_t dlgShapeProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t rectangle) {
  return objShapeDialogHook ? objShapeDialogHook(document, view, object, rectangle) : 0;
}
// The group's dialog; flag: opened with its second and third pages.
inline int32_t dlgFrameProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t flag) {
  return objGroupDialogHook ? objGroupDialogHook(document, view, object, flag) : 0;
}
int32_t objTextEffectProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);  // canvas/effectdlg.h
int32_t objOleCommand(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t verb);
int32_t objBarcodeDialog(VIEWSTR* view, OBJECTSTR* object);
int32_t objCircTextProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);  // canvas/circtext.h
// The field chooser (dialogs/insertfielddlg.cpp): a field code in its
// named form for a text, from the pages the mask shows (bit i page i); 1
// when one was chosen.
int32_t dlgChooseFieldCode(HWND owner, DOCUMENTSTR* document, int32_t flags, GXCHAR* code, int32_t size);
// The guides dialog (dlgEditGuides): doc/services.h.

// Undo records of objects (docUndoObjectCopies, docUndoObjectChain,
// docUndoSelectionEx, docUndoGuides: seams of the editing layer,
// doc/editservices.h) and the adaptive-design snapshots.
struct UNDOSTR;
void mfUndoSnapshotBefore(VIEWSTR* view, OBJECTSTR* object);
void mfUndoSnapshotAfter(VIEWSTR* view, OBJECTSTR* object);
// mfSideColourPair and mfFillColour (colours of the current design side):
// doc/services.h.

// Document windows: whether the view's selection display is on (hidden
// while a selection changes, shown again after).
int32_t winSelectionShown(VIEWSTR* view);
// Mouse tracker: the kind of the object drag running in the view (21 an
// object drag, 0 none), and the rotation outline of a rotation drag on the
// page, drawn again when the page is painted under it.
int32_t viewDragKind(VIEWSTR* view);
void viewDrawRotateFeedback(VIEWSTR* view, int32_t page, HDC dc);

// Playlists and mail merge: maps old field names in an object's texts to
// the current names.
int32_t mrgMapLegacyObjectFields(DOCUMENTSTR* document, OBJECTSTR* object);

// Pictures: the program's picture folder (a full path ending in a
// separator); a picture whose name is a field reference (0 when loaded);
// the missing-picture dialog: 1 skip, 2 skip all, 3 another file chosen
// (now the picture's name), 0 cancel.
struct GXPICSTR;
const char16_t* appPictureFolder();
int32_t objLoadMergePicture(DOCUMENTSTR* document, GXPICSTR* picture, const char16_t* name);
int32_t dlgMissingPicture(HWND frame, DOCUMENTSTR* document, GXPICSTR* picture);
