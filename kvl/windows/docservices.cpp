#include "windows/docservices.h"

#include "doc/idleupdate.h"
#include "windows/docwindow.h"

#include "windows/printdraw.h"
#include "windows/printpump.h"
#include "windows/shellstate.h"

void winInstallDocServices() {
  docServices.findFont = win::FindFont;
  docServices.getPageRecord = win::GetPageRecord;
  docServices.setPageStatus = win::SetPageStatus;
  docServices.updateScrollRanges = win::UpdateScrollRanges;
  docServices.idleProc = win::IdleProc;
  winScheduleIdleUpdateHook = win::ScheduleIdleUpdate;
  docServices.setStatusText = win::SetStatusText;
  docServices.setStatusTextId = win::SetStatusTextId;
  docServices.statusText = win::StatusText;
  docServices.deviceToLogical = win::DeviceToLogical;
  docServices.refreshMarginButtons = win::RefreshMarginButtons;
  docServices.refreshBoard = win::RefreshBoard;
  docServices.hasMarginsButton = win::HasMarginsButton;
  docServices.printPump = win::PrintPump;
  docServices.printAbortCallback = win::PrintAbortCallback;
  docServices.setupViewDC = win::SetupViewDC;
  docServices.docDisplayName = [](const DOCUMENTSTR* d, char16_t* buffer, int32_t capacity) {
    winGetDocName(d, buffer, capacity, 1);
  };
  docServices.toolCursor = win::ToolCursor;
  docServices.peekTemplateFile = win::PeekTemplateFile;
  // Printed labels are drawn as the designer draws them.
  win::InstallPrintDrawer();
}
