// The adaptive designs' side of the seams in doc/services.h: the functions
// behind them (callers below use the names doc/services.h declares) and the
// installer that puts them into the table.
#pragma once

#include <cstdint>

#include "doc/services.h"

namespace mf {
int32_t AddPages(DOCUMENTSTR* document, int32_t count);
void LabelShapeOutline(DOCUMENTSTR* document, VIEWSTR* view, TEXTSTORESTR* store);
// A new outline object of rect (an ellipse with disc) or of a closed point
// list (its bounding rectangle taken), inset or grown by margin, linked
// after previous; null when memory runs out, the inset leaves nothing or the
// shape is lower than one wrap band (behind the seam mfNewOutline).
OBJECTSTR* NewOutline(GXPOOL* pool, OBJECTSTR* previous, const RECT* rect, int32_t disc, int32_t inset,
                      const POINT* points, int32_t count, int32_t margin);
int32_t ObjectEditable(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object);
// Whether the design canvas draws the object (its outermost container is
// tested): every object outside label documents; on screen only the
// objects of the view's current cell (the sheet's other designs are drawn
// as whole labels), in a print pass (paint flag 2 without 0x100) every
// cell's; never a playlist frame its row hides. 1 or 0.
int32_t ObjectInCurrentCell(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object, uint32_t paintFlags);
// When a text frame's store whose frame lies in another cell of a label
// document is scrolled to, that cell becomes current. 1 when it did.
int32_t FollowObjectCell(VIEWSTR* view, TEXTSTORESTR* store);
int32_t SyncCellOnSelect(VIEWSTR* view, int32_t skip);
int32_t ObjectMayMove(DOCUMENTSTR* document, const OBJECTSTR* object);
// Behind the seam mfMarkRowEdited (designs/editnote.cpp).
int32_t MarkRowEdited(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
int32_t ReadBackgroundLayouts(const GXCHAR* path, MFDESIGNSTR* design);
int32_t ReadStockLayouts(const GXCHAR* path, MFDESIGNSTR* design);
int32_t SideColourPair(VIEWSTR* view, OBJECTSTR* object, SHADESTR* out);
int32_t FillColour(VIEWSTR* view, OBJECTSTR* object, GXPICSTR* record);
int32_t DrawLabelBackground(HDC dc, DOCUMENTSTR* document, LAYOUTSETSTR* set, int32_t layout, int32_t block,
                            int32_t design, int32_t side, const RECT* label, int32_t rotation);
int32_t BoardRect(VIEWSTR* view, RECT* out, int32_t* rulerThickness);
// The window library's scroll-bar range and position of a view's window,
// set for every document but a template preview (document kind 4), whose
// window has no bars of its own (behind the seams mfSetScrollRange and
// mfSetScrollPos).
void SetScrollRange(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t minimum, int32_t maximum, int32_t page,
                    int32_t redraw);
void SetScrollPos(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t position, int32_t redraw);
// The board's safe-margin outlines of a row and focus of the current
// design (behind the seams mfDrawSafeMargins and mfDrawCellFocus).
int32_t DrawSafeMargins(HDC dc, BLOCKSTR* block, const LABELDESIGNSTR* row);
int32_t DrawCellFocus(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t page, HDC dc);
}  // namespace mf

// Fills the adaptive designs' entries of docServices.
void mfInstallDocServices();
