// The program-wide default cell border box and the default fill of new
// objects, kept here below the text engine so that new tables can start
// from them; the format dialogs edit them.
#include "doc/fmtservices.h"
#include "doc/fmttables.h"

namespace {
CELLBORDERSTR g_defaultCellBorder{};
}  // namespace

CELLBORDERSTR* dlgDefaultCellBorder() { return &g_defaultCellBorder; }

// New tables take the default box's shade in every cell: it is the default
// fill of new objects.
SHADESTR* objDefaultShade() { return &g_defaultCellBorder.shade; }
