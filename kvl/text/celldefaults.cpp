// The program-wide default cell border box and the default fill of new
// objects, kept here below the text engine so that new tables can start
// from them; the format dialogs edit them.
#include "doc/fmtservices.h"
#include "doc/fmttables.h"

namespace {
CELLBORDERSTR g_defaultCellBorder{};
// No line, colour 0, widths 17, 33 and 50 until the Lines command changes
// it.
BORDERLINESTR g_defaultLine{0, 0, {17, 33, 50}};
}  // namespace

CELLBORDERSTR* objDefaultBoxBorder() { return &g_defaultCellBorder; }

// New tables take the default box's shade in every cell: it is the default
// fill of new objects.
SHADESTR* objDefaultShade() { return &g_defaultCellBorder.shade; }

BORDERLINESTR* objDefaultLine() { return &g_defaultLine; }
