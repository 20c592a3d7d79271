// The layout of a whole document: its main flow, its tables, its frames and
// the other objects placed on its pages, for one purpose. Every path that
// shows, prints, renders or writes a document lays it out here; the
// purposes differ only where what they hand on differs.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct VIEWSTR;

enum LAYPURPOSE : int32_t {
  // An opened document: every placed frame and table (group members inside
  // their groups) placed from its object record and its text laid out from
  // the top, for the view that shows it. The main flow waits for the
  // view's idle layout; objects placed by the text (inline) are left to it.
  LAY_OPEN = 0,
  // A print about to run: the text of every frame on the pages laid out
  // completely and aligned. Each label then lays out its own objects (the
  // merge record's values, tables and groups) as the sheet loop meets it.
  LAY_PRINT,
  // An image of the pages (kvrender): the main flow (a label document's
  // pages are its designs' pages: its empty flow is left alone), each
  // table on the pages placed by table layout with its cells' text laid
  // out, and the text of every frame laid out completely and aligned.
  LAY_RENDER,
  // The save before its preview picture: the whole document laid out
  // again when LAYF_ALL_TEXT is given, else only the stories queued for
  // layout. The caller aligns the lines afterwards.
  LAY_THUMBNAIL,
  // The export of one design cell: that design page's objects laid out
  // for the view and the main flow formatted again from the top.
  LAY_EXPORT,
  // The board: every story laid out again for the view that shows it (a
  // new measuring context, the installed fonts changed).
  LAY_BOARD,
};

enum : uint32_t {
  LAYF_ALL_TEXT = 0x1,  // LAY_THUMBNAIL: every story, not only the queued ones
};

// The design cell an export lays out: the layout set whose design pages
// it names, its layout, block, side (0 front, 1 back) and design row.
struct LAYCELLSTR {
  LAYOUTSETSTR* set;
  int32_t layout;
  int32_t block;
  int32_t side;
  int32_t design;
};

// Lays `document` out for `purpose`. `view` (may be null where the purpose
// has none: print, render) receives the text layout's measuring and
// scrolling; `cell` names the design cell of LAY_EXPORT and is ignored
// otherwise. 1 when everything asked was laid out; 0 when something could
// not be (a null document; an export without its design cell or without a
// main flow; a failed object or story).
int32_t layLayOutDocument(DOCUMENTSTR* document, VIEWSTR* view, LAYPURPOSE purpose, uint32_t flags = 0,
                          const LAYCELLSTR* cell = nullptr);
