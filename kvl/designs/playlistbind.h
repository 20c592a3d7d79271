// The playlist a design shows and the playlist fields its adaptive design
// offers: the binding of the view's current design row (and of the same
// row of every linked block) to a playlist of the document, and the row's
// playlist option bits per playlist kind.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct LABELDESIGNSTR;
struct VIEWSTR;

// The view's current design row, or null (no layout set, an index of the
// view out of range, no such row).
LABELDESIGNSTR* mfCurrentDesignRow(VIEWSTR* view, LAYOUTSETSTR* set);
// Binds the current design row, on every block when the blocks are
// linked, to the playlist index (-1 none). 1, or 0 without a current row.
int32_t mfSetDesignPlaylist(VIEWSTR* view, LAYOUTSETSTR* set, int32_t index);
// The playlist kind a design row's options are kept under: the kind of its
// bound playlist, else the kind it remembers (0 when it has none).
int32_t mfDesignRowPlaylistKind(DOCUMENTSTR* document, const LABELDESIGNSTR* row);
// Sets the playlist option bits of the current design for its playlist
// kind on the current row (and the same row of linked blocks); bits 0
// keeps the bits the row has. The kind is remembered as the one applied.
// 1, or 0 without a current row.
int32_t mfSetDesignPlaylistFields(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t bits,
                                  int32_t apply);
