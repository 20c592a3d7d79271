// The playlist a design shows and the playlist fields its adaptive design
// offers: the binding of the view's current design row (and of the same
// row of every linked block) to a playlist of the document, and the row's
// playlist option bits per playlist kind.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct LABELDESIGNSTR;
struct OBJECTSTR;
struct PARAGRAPHSTR;
struct VIEWSTR;

// The view's current design row, or null (no layout set, an index of the
// view out of range, no such row).
LABELDESIGNSTR* mfCurrentDesignRow(VIEWSTR* view, LAYOUTSETSTR* set);
// Binds the current design row, on every block when the blocks are
// linked, to the playlist index (-1 none). 1 when the linked blocks' rows
// were bound too, 0 when only the current block's row was (or there is no
// current row).
int32_t mfSetDesignPlaylist(VIEWSTR* view, LAYOUTSETSTR* set, int32_t index);
// The playlist kind a design row's options are kept under: the kind of its
// bound playlist, else the kind it remembers (0 when it has none).
int32_t mfDesignRowPlaylistKind(DOCUMENTSTR* document, const LABELDESIGNSTR* row);
// The columns of the current design's playlist kind (the kind of its bound
// playlist, else the one it remembers): bits 0 keeps the row's own (the
// kind's default when it has none). Every playlist object of the design
// (text frames, text effects, circular texts, in groups too) gets the
// kind's template with those columns, and so does every playlist field
// entry of the row; with refresh the bound playlist is shown in the
// objects again. Linked blocks follow when their design last showed
// another kind, each with its own columns. The columns and the kind are
// kept on the rows. With an edit record (the one the playlist was just
// shown with), the texts replaced go into it, so that its undo gives them
// back. 1, or 0 without a current row or when the same columns are set
// again for the same kind.
struct PLEDITSTR;
int32_t mfSetDesignPlaylistFields(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t bits,
                                  int32_t refresh, PLEDITSTR* record = nullptr);
// The same for one design row of any layout, when it last showed another
// kind than the one of its bound playlist: its objects and playlist field
// entries take that kind's template with the row's own columns (the kind's
// default when it has none), and the bound playlist is shown in them. 1
// when the row was rewritten, 0 when it already showed that kind or is
// not there.
int32_t mfRefreshRowPlaylistFields(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design,
                                   PLEDITSTR* record = nullptr);

// The template of a playlist kind (0 to 2) with the columns of mask: each
// chosen column's field at its place, as a short code (shortCodes) or as a
// playlist field element, each other column's text removed. New text (from
// the document's pool, vmFree) with its length in units, terminator
// included; null without the column tables, for another kind, or when
// memory runs out.
char16_t* mfBuildPlaylistText(DOCUMENTSTR* document, uint32_t mask, int32_t kind, int32_t shortCodes,
                              int32_t* length);
// That text as one paragraph (line feeds kept inside it), or as one
// paragraph per line, each followed by an empty paragraph; the paragraphs
// take format's paragraph format and the character formats its text starts
// with (none when null). Null on failure.
PARAGRAPHSTR* mfPlaylistParagraph(DOCUMENTSTR* document, uint32_t mask, const PARAGRAPHSTR* format, int32_t kind);
PARAGRAPHSTR* mfPlaylistParagraphs(DOCUMENTSTR* document, uint32_t mask, const PARAGRAPHSTR* format, int32_t kind);
// Rewrites a playlist object (a group: each member) with the template:
// text frames by paragraphs (one per line for kind 0), text effects and
// circular texts by the short-code text (their cached second text goes).
// With refresh, the playlist of the object's design row is shown in it.
// 1 when an object was rewritten.
int32_t mfSetObjectPlaylistText(VIEWSTR* view, LAYOUTSETSTR* set, OBJECTSTR* object, uint32_t mask, int32_t kind,
                                int32_t refresh);
// The lowest playlist id from 1 up that no design of the view's block uses:
// an existing slot is emptied, else the document's table grows to hold it.
// -1 when it cannot grow (the table stays as it was).
int32_t mfFreePlaylistId(VIEWSTR* view, LAYOUTSETSTR* set);
// Gives the view's current design a playlist slot of its own: a copy of the
// playlist it shows (unless startEmpty), else the default fields of its
// kind; the design is bound to it and its playlist objects refreshed. 1, or
// 0 when no slot could be made.
int32_t mfNewDesignPlaylist(VIEWSTR* view, int32_t startEmpty);
