// The format dialogs' side of the seams in doc/services.h and of the
// canvas's picture file dialog.
#include "canvas/picturecreate.h"
#include "dialogs/chardlg.h"
#include "dialogs/counterdlg.h"
#include "dialogs/insertfielddlg.h"
#include "dialogs/guidesdlg.h"
#include "dialogs/linedlgs.h"
#include "dialogs/paradlg.h"
#include "dialogs/picfiledlg.h"
#include "dialogs/picpropsdlg.h"
#include "doc/fieldservices.h"
#include "doc/services.h"

void dlgInstallDocServices() {
  docServices.cellBorders = dlgCellBordersDialog;
  docServices.shades = dlgShadesFollow;
  docServices.lines = dlgLinesDialog;
  docServices.editGuides = dlgEditGuidesDialog;
  objOpenPictureHook = dlgOpenPictureDialog;
  objPictureDialogs.properties = dlgPicturePropertiesDialog;
  objPictureDialogs.missing = dlgMissingPictureDialog;
  docServices.characterFormat = dlgEditCharFormatDialog;
  docServices.paragraphFormat = dlgEditParaFormatDialog;
  dlgFieldHooks.insertField = dlgInsertFieldDialog;
  dlgFieldHooks.serialNumberForField = dlgSerialNumberForFieldDialog;
  dlgFieldHooks.serialNumbers = dlgSerialNumbersDialog;
  dlgFieldHooks.checkSerialNumberEdit = dlgCheckSerialNumberEditDialog;
  dlgFieldHooks.chooseFieldCode = dlgChooseFieldCodeInto;
  dlgFieldHooks.refreshInsertField = dlgRefreshInsertField;
}
