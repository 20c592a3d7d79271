// New text frames in a design: a frame made on a page with the document's
// default margins, inserted with or without a text (the caret in it, when
// asked), and the text-frame tool's drag that makes an empty frame for the
// user to type into.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTFRAMESTR;
struct VIEWSTR;

// Undo kind of a new object ("New Object").
enum : int32_t { TXT_UNDO_NEW_OBJECT = 27 };

// A frame from the rectangle (left, top, right, bottom; see
// txtCreateFrameObject for reversed sides) with the document's default
// margins and fitting flags and the given text margins; linked into page
// (into its master-page list with object flag 0x40) when page >= 0. The
// document is marked modified. Null on failure (a frame that cannot be
// linked is freed with its store).
TEXTFRAMESTR* txtCreateFrameOnPage(DOCUMENTSTR* document, VIEWSTR* view, const RECT* rect, const int16_t* insets,
                                   int32_t page, uint32_t objectFlags, int32_t masterSide, int32_t paraFormat);
// Inserts a frame with the document's default text margins, holding text
// (length units, may be null). With enter the caret goes into it (all of
// a given text selected), the view takes the text tool, and the frame is
// selected with a "New Object" undo step. The text around the frame flows
// again. 1, or 0 when the frame could not be made.
int32_t txtInsertTextFrame(DOCUMENTSTR* document, VIEWSTR* view, const RECT* rect, int32_t page,
                           uint32_t objectFlags, int32_t enter, int32_t masterSide, int32_t paraFormat,
                           const GXCHAR* text, uint32_t length, TEXTFRAMESTR** out);
// A new frame of the document for rect on page, as txtInsertTextFrame
// makes it (a side that is not beyond its opposite asks for a frame that
// starts 1200 units that way and fits its text), with text (null-ended,
// may be null) as its first paragraph; drawAndSelect is txtInsertTextFrame's
// enter. 1, or 0 when the frame could not be made.
int32_t objNewTextFrame(DOCUMENTSTR* document, VIEWSTR* view, const RECT* rect, int32_t page, uint32_t objectFlags,
                        int32_t drawAndSelect, int32_t masterSide, int32_t paraFormat, const GXCHAR* text,
                        TEXTFRAMESTR** out);
// The text-frame tool's release: a drag wider and higher than one unit
// makes an empty frame there with the caret in it. 1 when made.
int32_t txtFrameToolDrag(DOCUMENTSTR* document, VIEWSTR* view);
