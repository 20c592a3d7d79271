// The stock wizard from the frame (command 330) and the document windows
// (command 209): the wizard writes the user template, and a new project is
// started on it when the user asked for one.
#include "doc/frameservices.h"
#include "frame/frameservices.h"
#include "doc/newdocreq.h"
#include "stocks/customstock.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"

int32_t app::StockWizard(HWND parent) {
  char16_t path[261] = {0};
  int32_t create = 0;
  if (stkRunStockWizard(parent, path, 261, &create) == 1 && create) {
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    stkFormatPathRef(request.layouts[0].stockReference, NEWDOC_REF_CHARS, path);
    request.playlistStepSource = 1;
    winNewDocWindow(nullptr, nullptr, &request, 8);
  }
  return -1;
}
