// The format dialogs' side of the seams in doc/services.h.
#include "dialogs/guidesdlg.h"
#include "dialogs/linedlgs.h"
#include "doc/services.h"

void dlgInstallDocServices() {
  docServices.cellBorders = dlgCellBordersDialog;
  docServices.shades = dlgShadesFollow;
  docServices.lines = dlgLinesDialog;
  docServices.editGuides = dlgEditGuidesDialog;
}
