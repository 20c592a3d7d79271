// The program-wide default cell border box and shade, kept here below the
// text engine so that new tables can start from it; the format dialogs edit
// it.
#include "doc/fmtservices.h"
#include "doc/fmttables.h"

namespace {
CELLBORDERSTR g_defaultCellBorder{};
}  // namespace

CELLBORDERSTR* dlgDefaultCellBorder() { return &g_defaultCellBorder; }
