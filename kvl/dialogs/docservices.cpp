// The format dialogs' side of the seams in doc/services.h and of the
// canvas's picture file dialog.
#include "canvas/picturecreate.h"
#include "canvas/objservices.h"
#include "dialogs/chardlg.h"
#include "dialogs/colortable.h"
#include "dialogs/counterdlg.h"
#include "dialogs/insertfielddlg.h"
#include "dialogs/groupdlg.h"
#include "dialogs/guidesdlg.h"
#include "dialogs/linedlgs.h"
#include "dialogs/lineobjdlg.h"
#include "dialogs/paradlg.h"
#include "dialogs/picfiledlg.h"
#include "dialogs/picpropsdlg.h"
#include "dialogs/shapedlg.h"
#include "doc/fieldservices.h"
#include "doc/services.h"

// Points the hook tables of the document, field and canvas code at this layer's dialogs, so that
// those callers reach them through function pointers alone. It only assigns: no dialog opens here,
// and a second call stores the same pointers again. It has to run before a command goes through
// one of these hooks, or that command will not reach its dialog.
void dlgInstallDocServices() {
  docServices.cellBorders = dlgCellBordersDialog;
  docServices.shades = dlgShadesDialog;
  docServices.lines = dlgLinesDialog;
  docServices.editGuides = dlgEditGuidesDialog;
  docServices.setColorList = dlgFillColorList;
  // The hook passes a fourth argument that dlgLineObjectDialog does not take, so a lambda drops
  // it.
  objLineDialogHook = [](DOCUMENTSTR* d, VIEWSTR* v, OBJECTSTR* o, int32_t) { return dlgLineObjectDialog(d, v, o); };
  objShapeDialogHook = dlgShapePropertiesDialog;
  objGroupDialogHook = dlgGroupProperties;
  objOpenPictureHook = dlgOpenPictureDialog;
  objPictureDialogs.properties = dlgPicturePropertiesDialog;
  objPictureDialogs.missing = dlgMissingPictureDialog;
  docServices.characterFormat = dlgEditCharFormatDialog;
  docServices.paragraphFormat = dlgEditParaFormatDialog;
  dlgFieldHooks.insertField = dlgInsertFieldDialog;
  // A 0 from this one tells the caller that no dialog ran for the field.
  dlgFieldHooks.serialNumberForField = dlgSerialNumberForFieldDialog;
  dlgFieldHooks.serialNumbers = dlgSerialNumbersDialog;
  dlgFieldHooks.checkSerialNumberEdit = dlgCheckSerialNumberEditDialog;
  dlgFieldHooks.checkSerialNumberSel = dlgCheckSerialNumberSel;
  dlgFieldHooks.chooseFieldCode = dlgChooseFieldCodeInto;
  dlgFieldHooks.refreshInsertField = dlgRefreshInsertField;
}
