// The canvas's services that the text engine calls as it lays out, edits
// and shows text: the inline objects and frames it holds (their extent,
// place and re-layout, freeing them with their paragraph), the objects
// under the pointer, the character format and alignment of selected text
// objects, the view's repaint, inversion and scrolling.
//
// The text engine stands below the canvas and reaches it only through
// these seams: each viaCanvas:: name calls through the table
// docCanvasServices, which objInstallDocServices (canvas/canvasservices.cpp)
// fills at start-up; every program that links the engines runs it before
// main (kvl/engineservices.cpp, in kvlcore and kvlstore). Unfilled, each
// gives its quiet answer: null, 0 or nothing done.
#pragma once

#include <cstdint>

#include "doc/inlineplace.h"
#include "doc/invertrange.h"
#include "doc/objcharfmt.h"
#include "doc/objzone.h"
#include "doc/pagedc.h"
#include "doc/services.h"
#include "doc/tableinvert.h"
#include "doc/textfx.h"
#include "doc/viewselect.h"

// One entry for each service, named as the canvas's function it holds
// (declared, with what it does, in the doc/ headers included here and canvas/groups.h).
struct DOCCANVASSERVICES {
  // A new service needs three places kept in step: an entry here, a forwarding function in
  // viaCanvas, and its assignment in objInstallDocServices. If the last is forgotten, everything
  // still compiles and links, and the call just gives its quiet answer.
  int32_t (*objApplyCharChangeToCircText)(VIEWSTR* view, OBJECTSTR* object, const CHARFMTSTR* change);
  int32_t (*objApplyCharChangeToEffect)(VIEWSTR* view, OBJECTSTR* object, const CHARFMTSTR* change);
  int32_t (*objEditProperties)(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t verb, int32_t flag);
  GXCHAR* (*objExpandFields)(DOCUMENTSTR* document, OBJECTSTR* object, const GXCHAR* text, int32_t display);
  int32_t (*objFitGroupToMembers)(DOCUMENTSTR* document, OBJECTSTR* group);
  int32_t (*objFree)(DOCUMENTSTR* document, OBJECTSTR* object);
  int32_t (*objGetCircTextCharFormat)(DOCUMENTSTR* document, OBJECTSTR* object, CHARFMTSTR* out, int32_t asSummary);
  int32_t (*objGetEffectCharFormat)(OBJECTSTR* object, CHARFMTSTR* summary, uint32_t* seen);
  int32_t (*objGetOwnAlignment)(const OBJECTSTR* object);
  // The array bounds are for the reader only; the compiler passes plain pointers. The caller has
  // to provide room for four limits and two origin values itself.
  int32_t (*objGetPositionLimits)(VIEWSTR* view, const OBJECTSTR* object, int16_t limits[4], int32_t origin[2],
                                  int32_t page, int32_t keepCell);
  int32_t (*objGetRotationBox)(const OBJECTSTR* object, RECT* rect, int32_t inStore);
  int32_t (*objInlineExtent)(DOCUMENTSTR* document, const GXCHAR* element, int32_t* width, int32_t* height,
                             int32_t* kind);
  int32_t (*objLineDialog)(HWND parent, DOCUMENTSTR* document, uint32_t title, int16_t* width, uint8_t* colour,
                           int32_t* none, uint8_t noneColour);
  int32_t (*objPlaceInline)(VIEWSTR* view, TEXTSTORESTR* store, OBJECTSTR* object, PARAGRAPHSTR* paragraph,
                            int32_t line);
  void (*objReflowAround)(DOCUMENTSTR* document, OBJECTSTR* object);
  int32_t (*objRelayout)(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page, int32_t full, int32_t reflow,
                         int32_t fitGroup, int32_t redraw);
  int32_t (*objRelayoutInlineObjects)(TEXTSTORESTR* store);
  int32_t (*objSelectTextEffectDoc)(HDC dc, DOCUMENTSTR* document, const TEXTFXSTR* set, const RECT* rect);
  int32_t (*objSetOwnAlignment)(VIEWSTR* view, OBJECTSTR* object, int32_t alignment);
  void (*objTextFxFromRecord)(const FRAMEATTRSTR* record, TEXTFXSTR* set);
  int32_t (*objUpdateMergePicture)(VIEWSTR* view, OBJECTSTR* picture);
  int32_t (*objZoneOfPoint)(const OBJECTSTR* object, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle);
  // Returns its state by value, so the full definition of TXTCELLSELSTATE must be visible through
  // the includes above; a forward declaration would not be enough for the forwarding call.
  TXTCELLSELSTATE (*txtBeginCellSelectionChange)(VIEWSTR* view);
  void (*txtEndCellSelectionChange)(VIEWSTR* view, const TXTCELLSELSTATE& before);
  void (*txtInvertToWholeTable)(HDC dc, VIEWSTR* view, TABLEGRIDSTR* grid);
  int32_t (*txtSelectionDrawn)(const VIEWSTR* view);
  int32_t (*viewBandRepaint)(DOCUMENTSTR* document, VIEWSTR* view);
  int32_t (*viewClientHeightUnits)(const VIEWSTR* view);
  int32_t (*viewHScroll)(DOCUMENTSTR* document, VIEWSTR* view, int32_t code, int32_t value);
  void (*viewInvalidateDesignRect)(VIEWSTR* view, int32_t page, const RECT* rect);
  void (*viewInvalidateObject)(VIEWSTR* view, OBJECTSTR* object);
  void (*viewInvertTextRange)(HDC dc, TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, const TEXTPOSSTR* a,
                              const TEXTPOSSTR* b);
  int32_t (*viewPageVisibility)(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry);
  void (*viewRedrawTrackFeedback)(VIEWSTR* view);
  int32_t (*viewScrollRectIntoView)(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y,
                                    int32_t width, int32_t height, int32_t maxHeight, int32_t mode, int32_t flags);
  int32_t (*viewSelectObject)(VIEWSTR* view, OBJECTSTR* object, int32_t add);
  int32_t (*viewSetupPageDC)(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, HDC dc);
  int32_t (*viewVScroll)(VIEWSTR* view, int32_t code, int32_t value, int32_t layoutFirst);
};
// An inline variable, so all source files that include this header share one table and an
// assignment made in one is seen by the others. The empty braces set the entries to null before
// any constructor of a global object runs, so a call made that early finds null and not a stray
// address.
inline DOCCANVASSERVICES docCanvasServices{};

// The calls of the engines below: each forwards to its entry, or gives the
// quiet answer while the table is empty.
namespace viaCanvas {

// The test is on this one entry, not on the table as a whole, so a partly filled table works for
// the services it has. A caller that receives 0 cannot tell an empty entry from a canvas function
// that itself returned 0. Engine code has to write the viaCanvas:: prefix; the bare name would
// mean the canvas's own function and tie the engine to it at link time.
inline int32_t objApplyCharChangeToCircText(VIEWSTR* view, OBJECTSTR* object, const CHARFMTSTR* change) {
  return docCanvasServices.objApplyCharChangeToCircText
             ? docCanvasServices.objApplyCharChangeToCircText(view, object, change)
             : 0;
}
inline int32_t objApplyCharChangeToEffect(VIEWSTR* view, OBJECTSTR* object, const CHARFMTSTR* change) {
  return docCanvasServices.objApplyCharChangeToEffect
             ? docCanvasServices.objApplyCharChangeToEffect(view, object, change)
             : 0;
}
// The order of verb and flag must agree here, in the table and in the canvas function. Both are
// int32_t, so an exchange would compile without a warning.
inline int32_t objEditProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t verb, int32_t flag) {
  return docCanvasServices.objEditProperties ? docCanvasServices.objEditProperties(document, view, object, verb, flag)
                                             : 0;
}
// The one service whose quiet answer is a null pointer. Null is not an empty string, and the text
// passed in is not handed back in its place, so the caller has to test the result before reading
// it.
inline GXCHAR* objExpandFields(DOCUMENTSTR* document, OBJECTSTR* object, const GXCHAR* text, int32_t display) {
  return docCanvasServices.objExpandFields ? docCanvasServices.objExpandFields(document, object, text, display)
                                           : nullptr;
}
inline int32_t objFitGroupToMembers(DOCUMENTSTR* document, OBJECTSTR* group) {
  return docCanvasServices.objFitGroupToMembers ? docCanvasServices.objFitGroupToMembers(document, group) : 0;
}
// With the entry empty the object is not released: 0 comes back and the memory is as it was before
// the call.
inline int32_t objFree(DOCUMENTSTR* document, OBJECTSTR* object) {
  return docCanvasServices.objFree ? docCanvasServices.objFree(document, object) : 0;
}
// The quiet path does not write to out. The caller must either fill it beforehand or look at the
// result before reading it.
inline int32_t objGetCircTextCharFormat(DOCUMENTSTR* document, OBJECTSTR* object, CHARFMTSTR* out, int32_t asSummary) {
  return docCanvasServices.objGetCircTextCharFormat
             ? docCanvasServices.objGetCircTextCharFormat(document, object, out, asSummary)
             : 0;
}
// Neither summary nor seen is touched on the quiet path, so what a caller has gathered in them
// from earlier objects stays as it was.
inline int32_t objGetEffectCharFormat(OBJECTSTR* object, CHARFMTSTR* summary, uint32_t* seen) {
  return docCanvasServices.objGetEffectCharFormat ? docCanvasServices.objGetEffectCharFormat(object, summary, seen) : 0;
}
inline int32_t objGetOwnAlignment(const OBJECTSTR* object) {
  return docCanvasServices.objGetOwnAlignment ? docCanvasServices.objGetOwnAlignment(object) : 0;
}
// On the quiet path limits and origin keep what the caller had in them; uninitialised arrays would
// stay uninitialised, so the 0 has to be checked before they are used.
inline int32_t objGetPositionLimits(VIEWSTR* view, const OBJECTSTR* object, int16_t limits[4], int32_t origin[2],
                                    int32_t page, int32_t keepCell) {
  return docCanvasServices.objGetPositionLimits
             ? docCanvasServices.objGetPositionLimits(view, object, limits, origin, page, keepCell)
             : 0;
}
inline int32_t objGetRotationBox(const OBJECTSTR* object, RECT* rect, int32_t inStore) {
  return docCanvasServices.objGetRotationBox ? docCanvasServices.objGetRotationBox(object, rect, inStore) : 0;
}
// Width, height and kind are results passed by pointer and are written only by the canvas. After a
// quiet 0 they hold the caller's earlier values, so a line must not be measured with them unless
// they were set first.
inline int32_t objInlineExtent(DOCUMENTSTR* document, const GXCHAR* element, int32_t* width, int32_t* height,
                               int32_t* kind) {
  return docCanvasServices.objInlineExtent ? docCanvasServices.objInlineExtent(document, element, width, height, kind)
                                           : 0;
}
// Width, colour and none go in and out by pointer. Without the canvas no dialog opens and the
// three keep the values passed in.
inline int32_t objLineDialog(HWND parent, DOCUMENTSTR* document, uint32_t title, int16_t* width, uint8_t* colour,
                             int32_t* none, uint8_t noneColour) {
  return docCanvasServices.objLineDialog
             ? docCanvasServices.objLineDialog(parent, document, title, width, colour, none, noneColour)
             : 0;
}
inline int32_t objPlaceInline(VIEWSTR* view, TEXTSTORESTR* store, OBJECTSTR* object, PARAGRAPHSTR* paragraph,
                              int32_t line) {
  return docCanvasServices.objPlaceInline ? docCanvasServices.objPlaceInline(view, store, object, paragraph, line) : 0;
}
// A service without a result: the call is simply skipped when the entry is null, and the caller
// gets no sign of it.
inline void objReflowAround(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (docCanvasServices.objReflowAround) docCanvasServices.objReflowAround(document, object);
}
// Five int32_t arguments follow one another, and each is handed on in the place it came in.
// Swapping two, for instance reflow and fitGroup, would compile and only show in the layout.
inline int32_t objRelayout(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page, int32_t full, int32_t reflow,
                           int32_t fitGroup, int32_t redraw) {
  return docCanvasServices.objRelayout
             ? docCanvasServices.objRelayout(document, object, page, full, reflow, fitGroup, redraw)
             : 0;
}
inline int32_t objRelayoutInlineObjects(TEXTSTORESTR* store) {
  return docCanvasServices.objRelayoutInlineObjects ? docCanvasServices.objRelayoutInlineObjects(store) : 0;
}
// On the quiet path nothing is selected into dc, which goes on drawing with what it already holds.
inline int32_t objSelectTextEffectDoc(HDC dc, DOCUMENTSTR* document, const TEXTFXSTR* set, const RECT* rect) {
  return docCanvasServices.objSelectTextEffectDoc ? docCanvasServices.objSelectTextEffectDoc(dc, document, set, rect)
                                                  : 0;
}
inline int32_t objSetOwnAlignment(VIEWSTR* view, OBJECTSTR* object, int32_t alignment) {
  return docCanvasServices.objSetOwnAlignment ? docCanvasServices.objSetOwnAlignment(view, object, alignment) : 0;
}
// There is no result to test, and set is left as it was when the entry is null. A caller therefore
// has to initialise the set before the call if it reads it afterwards.
inline void objTextFxFromRecord(const FRAMEATTRSTR* record, TEXTFXSTR* set) {
  if (docCanvasServices.objTextFxFromRecord) docCanvasServices.objTextFxFromRecord(record, set);
}
inline int32_t objUpdateMergePicture(VIEWSTR* view, OBJECTSTR* picture) {
  return docCanvasServices.objUpdateMergePicture ? docCanvasServices.objUpdateMergePicture(view, picture) : 0;
}
inline int32_t objZoneOfPoint(const OBJECTSTR* object, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle) {
  return docCanvasServices.objZoneOfPoint ? docCanvasServices.objZoneOfPoint(object, x, y, tx, ty, angle) : 0;
}
// The quiet answer is a value-initialised state, not an uninitialised one, so the caller can keep
// it and pass it to txtEndCellSelectionChange without asking whether the canvas was there.
inline TXTCELLSELSTATE txtBeginCellSelectionChange(VIEWSTR* view) {
  return docCanvasServices.txtBeginCellSelectionChange ? docCanvasServices.txtBeginCellSelectionChange(view)
                                                       : TXTCELLSELSTATE{};
}
// Takes the state that txtBeginCellSelectionChange returned before the change, so the two calls
// belong around the same change of the same view. The reference is only passed on here; the state
// has to live until the call returns.
inline void txtEndCellSelectionChange(VIEWSTR* view, const TXTCELLSELSTATE& before) {
  if (docCanvasServices.txtEndCellSelectionChange) docCanvasServices.txtEndCellSelectionChange(view, before);
}
inline void txtInvertToWholeTable(HDC dc, VIEWSTR* view, TABLEGRIDSTR* grid) {
  if (docCanvasServices.txtInvertToWholeTable) docCanvasServices.txtInvertToWholeTable(dc, view, grid);
}
inline int32_t txtSelectionDrawn(const VIEWSTR* view) {
  return docCanvasServices.txtSelectionDrawn ? docCanvasServices.txtSelectionDrawn(view) : 0;
}
inline int32_t viewBandRepaint(DOCUMENTSTR* document, VIEWSTR* view) {
  return docCanvasServices.viewBandRepaint ? docCanvasServices.viewBandRepaint(document, view) : 0;
}
// The quiet answer is a height of 0, so a caller that divides by the height or steps through text
// by it must allow for 0.
inline int32_t viewClientHeightUnits(const VIEWSTR* view) {
  return docCanvasServices.viewClientHeightUnits ? docCanvasServices.viewClientHeightUnits(view) : 0;
}
// Takes the document as well as the view, unlike viewVScroll, which takes the view alone and ends
// in layoutFirst. The two cannot be exchanged by changing just the name.
inline int32_t viewHScroll(DOCUMENTSTR* document, VIEWSTR* view, int32_t code, int32_t value) {
  return docCanvasServices.viewHScroll ? docCanvasServices.viewHScroll(document, view, code, value) : 0;
}
inline void viewInvalidateDesignRect(VIEWSTR* view, int32_t page, const RECT* rect) {
  if (docCanvasServices.viewInvalidateDesignRect) docCanvasServices.viewInvalidateDesignRect(view, page, rect);
}
inline void viewInvalidateObject(VIEWSTR* view, OBJECTSTR* object) {
  if (docCanvasServices.viewInvalidateObject) docCanvasServices.viewInvalidateObject(view, object);
}
// The two text positions are handed on as pointers in the order given; they are neither compared
// nor put in order here.
inline void viewInvertTextRange(HDC dc, TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, const TEXTPOSSTR* a,
                                const TEXTPOSSTR* b) {
  if (docCanvasServices.viewInvertTextRange) docCanvasServices.viewInvertTextRange(dc, store, view, entry, a, b);
}
inline int32_t viewPageVisibility(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry) {
  return docCanvasServices.viewPageVisibility ? docCanvasServices.viewPageVisibility(store, view, entry) : 0;
}
inline void viewRedrawTrackFeedback(VIEWSTR* view) {
  if (docCanvasServices.viewRedrawTrackFeedback) docCanvasServices.viewRedrawTrackFeedback(view);
}
// Eight int32_t arguments follow the view, from entry to flags, so the compiler cannot notice a
// wrong order. A change to the parameters has to be made alike in the table, here and in the
// canvas function.
inline int32_t viewScrollRectIntoView(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y,
                                      int32_t width, int32_t height, int32_t maxHeight, int32_t mode, int32_t flags) {
  return docCanvasServices.viewScrollRectIntoView
             ? docCanvasServices.viewScrollRectIntoView(store, view, entry, x, y, width, height, maxHeight, mode, flags)
             : 0;
}
inline int32_t viewSelectObject(VIEWSTR* view, OBJECTSTR* object, int32_t add) {
  return docCanvasServices.viewSelectObject ? docCanvasServices.viewSelectObject(view, object, add) : 0;
}
// The device context comes last here, but first in objSelectTextEffectDoc and viewInvertTextRange.
// On a quiet 0 dc has not been prepared for the page, so drawing into it would use whatever
// mapping it had before.
inline int32_t viewSetupPageDC(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, HDC dc) {
  return docCanvasServices.viewSetupPageDC ? docCanvasServices.viewSetupPageDC(store, view, entry, dc) : 0;
}
inline int32_t viewVScroll(VIEWSTR* view, int32_t code, int32_t value, int32_t layoutFirst) {
  return docCanvasServices.viewVScroll ? docCanvasServices.viewVScroll(view, code, value, layoutFirst) : 0;
}

}  // namespace viaCanvas
