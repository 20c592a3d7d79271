// Copying a design of one document into a design row of another (the
// bundle opener gathers the designs of several documents in one new
// document this way), and the temporary copy of a part of a file that a
// copied background picture gets.
#pragma once

#include <cstdint>

#include "doc/frameservices.h"
#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Copies a whole file (offset, length and compressed all 0), or `length`
// bytes at `offset` of it (inflating them when compressed; then to the end
// of the data), into a new temporary file whose name goes to out (261
// characters). 1 always: when the source cannot be read, out names a file
// that was never made, and the picture's loader reports it missing.
int32_t appCopyFilePartToTemp(GXCSTR source, int32_t offset, int32_t length, int32_t compressed, GXSTR out);

// Gives the object (and every member of a group, all the way down) the
// layout, block and design, and clears bit 0 of its design flags. 1.
int32_t appRehomeObject(OBJECTSTR* object, int32_t layout, int32_t block, int32_t design);

// Copies the design (source row of source block, layout 0 of its layout
// set; the objects of sourceLayout) into the target row of the target
// block: both sides' objects re-homed and centred on the target label,
// their side settings with a picture file of their own, the merge source
// and the playlists. 1, or 0 when an object could not be linked into the
// target page (what was copied stays).
// appCopyDesign: a seam of doc/frameservices.h.
