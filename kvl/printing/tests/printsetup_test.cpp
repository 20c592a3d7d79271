// The Printer Setup dialog answered as a user would (scripted, or left at
// its default): which printer becomes current, what a cancelled or
// impossible answer leaves, and the list the dialog offers. The test runs
// see no printer system, so the printers are the two file printers.
#include "printing/printsetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "printing/measuring.h"
#include "printing/printing.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string Current() {
  char16_t name[GX_PRINTER_NAME_UNITS + 1] = {0};
  gxGetCurrentPrinter(name, GX_PRINTER_NAME_UNITS + 1);
  return name;
}

class PrinterSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxSetCurrentPrinter(nullptr);
  }
  void TearDown() override {
    gxScriptClear();
    gxSetCurrentPrinter(nullptr);
    prnResetInfoContext(nullptr);
  }
};

TEST_F(PrinterSetup, TheAnswerDecidesTheCurrentPrinter) {
  const struct {
    const char* name;
    const char16_t* before;  // current before the dialog (null: the default)
    const char* script;      // null: unscripted, the dialog's default answer
    int32_t result;
    const char16_t* after;   // null: the default printer is in use after it
  } cases[] = {
      {"the default stays the default", nullptr, nullptr, 1, nullptr},
      {"a printer of the list is chosen", nullptr, "dialog 2006: set 3 2; pick 0 1; ok", 1, GX_PNG_PRINTER},
      {"the chosen printer is kept by default", GX_PNG_PRINTER, nullptr, 1, GX_PNG_PRINTER},
      {"another printer replaces it", GX_PNG_PRINTER, "dialog 2006: pick 0 0; ok", 1, GX_PDF_PRINTER},
      {"the default replaces a chosen one", GX_PDF_PRINTER, "dialog 2006: set 3 1; ok", 1, nullptr},
      // With the default chosen, the list's selection does not count.
      {"the default wins over the list", nullptr, "dialog 2006: set 3 1; pick 0 1; ok", 1, nullptr},
      {"cancelled", GX_PDF_PRINTER, "dialog 2006: set 3 2; pick 0 1; cancel", 0, GX_PDF_PRINTER},
      {"an entry the list does not have", GX_PDF_PRINTER, "dialog 2006: pick 0 2; ok", 0, GX_PDF_PRINTER},
      {"a negative entry", GX_PDF_PRINTER, "dialog 2006: pick 0 -1; ok", 0, GX_PDF_PRINTER},
      {"no such choice", GX_PDF_PRINTER, "dialog 2006: set 3 7; pick 0 1; ok", 0, GX_PDF_PRINTER},
      // The choice buttons make the choice a click on them makes.
      {"the chosen button picks from the list", nullptr, "dialog 2006: press 21; pick 0 1; ok", 1, GX_PNG_PRINTER},
      {"the default button after a choice", GX_PNG_PRINTER, "dialog 2006: press 21; press 20; ok", 1, nullptr},
      // Looking at a printer's properties changes no choice.
      {"properties then cancel", GX_PNG_PRINTER, "dialog 2006: press 13; cancel", 0, GX_PNG_PRINTER},
      // The current printer is not in the list (it has gone): nothing is
      // selected, and OK as it stands chooses nothing.
      {"a printer that has gone", u"Gone", "dialog 2006: ok", 0, u"Gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxScriptClear();
    gxSetCurrentPrinter(c.before);
    if (c.script) { ASSERT_TRUE(gxScriptAdd(c.script)); }
    EXPECT_EQ(prnPrinterSetupDialog(HWND()), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxIsUsingDefaultPrinter(nullptr, 0) != 0, c.after == nullptr);
    if (c.after) {
      EXPECT_EQ(Current(), c.after);
    }
    EXPECT_EQ(gxTestWaitCursor(), 0);  // the wait cursor never stays on
  }
}

// A chosen file printer is measured on: the measuring context follows the
// choice (a printer's information context, not the 300-dpi substitute).
TEST_F(PrinterSetup, TheMeasuringContextFollowsTheChoice) {
  prnResetInfoContext(nullptr);
  EXPECT_EQ(prnHasPrinterContext(), 0);  // no printer system: no default
  ASSERT_TRUE(gxScriptAdd("dialog 2006: set 3 2; pick 0 0; ok"));
  ASSERT_EQ(prnPrinterSetupDialog(HWND()), 1);
  EXPECT_EQ(prnHasPrinterContext(), 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2006: set 3 1; ok"));
  ASSERT_EQ(prnPrinterSetupDialog(HWND()), 1);
  EXPECT_EQ(prnHasPrinterContext(), 0);
}

// The dialog procedure on its own: the list is on exactly while a printer
// of the list is the choice, and the properties button opens those of the
// printer the dialog would make current.
TEST_F(PrinterSetup, ButtonsTurnTheListOnAndOffAndOpenTheChosenPrintersProperties) {
  kvos::TraceCapture(true);
  const struct {
    const char* name;
    const char16_t* current;       // before the dialog (null: the default)
    std::vector<int32_t> presses;  // after initialisation
    int64_t choice;
    bool listOn;
    const char* properties;  // the trace line of the last press of 13, or null
  } cases[] = {
      {"the default printer in use", nullptr, {}, PRN_SETUP_USE_DEFAULT, false, nullptr},
      {"a chosen printer in use", GX_PDF_PRINTER, {}, PRN_SETUP_USE_CHOSEN, true, nullptr},
      {"choosing from the list", nullptr, {21}, PRN_SETUP_USE_CHOSEN, true, nullptr},
      {"back to the default", GX_PDF_PRINTER, {21, 20}, PRN_SETUP_USE_DEFAULT, false, nullptr},
      {"properties of the chosen printer", GX_PNG_PRINTER, {13}, PRN_SETUP_USE_CHOSEN, true,
       "printer: properties of Korvaline PNG Files: none to show"},
      // No system default here: there is no printer to show.
      {"properties of the default", GX_PNG_PRINTER, {20, 13}, PRN_SETUP_USE_DEFAULT, false,
       "print: printer setup: no printer to show the properties of"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gxSetCurrentPrinter(c.current);
    // The dialog's own items, as its template gives them.
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PRN_SETUP_DIALOG, &count);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(count, PRN_SETUP_ITEMS);
    items[PRN_SETUP_CHOICE].value = c.current ? PRN_SETUP_USE_CHOSEN : PRN_SETUP_USE_DEFAULT;
    PRNSETUPSTATE state;
    state.items = items;
    const LPARAM l = reinterpret_cast<LPARAM>(&state);
    ASSERT_EQ(prnPrinterSetupProc(HWND(), WM_INITDIALOG, 0, l), 1);
    // Both file printers are listed, the current one selected.
    ASSERT_EQ(items[PRN_SETUP_LIST].entryCount, 2);
    EXPECT_EQ(std::u16string(items[PRN_SETUP_LIST].entries[0]), GX_PDF_PRINTER);
    EXPECT_EQ(items[PRN_SETUP_LIST].value, c.current ? (std::u16string(c.current) == GX_PDF_PRINTER ? 0 : 1) : -1);
    ASSERT_NE(items[PRN_SETUP_LINE_ITEM].text, nullptr);
    EXPECT_EQ(std::u16string(items[PRN_SETUP_LINE_ITEM].text), u"");  // no default printer to show
    kvos::TraceClear();
    for (int32_t id : c.presses) EXPECT_EQ(prnPrinterSetupProc(HWND(), WM_COMMAND, static_cast<WPARAM>(id), l), 1);
    EXPECT_EQ(items[PRN_SETUP_CHOICE].value, c.choice);
    EXPECT_EQ((items[PRN_SETUP_LIST].flags & PRN_SETUP_ITEM_DISABLED) == 0, c.listOn);
    bool seen = false;
    for (const std::string& line : kvos::TraceLines())
      if (c.properties && line == c.properties) seen = true;
    EXPECT_EQ(seen, c.properties != nullptr);
    // OK, Cancel and other commands are the dialog's own.
    EXPECT_EQ(prnPrinterSetupProc(HWND(), WM_COMMAND, IDOK, l), 0);
    items[PRN_SETUP_LINE_ITEM].text = nullptr;  // the state's
    gxFreeDialogData(items, count);
  }
  EXPECT_EQ(prnPrinterSetupProc(HWND(), WM_INITDIALOG, 0, 0), 0);  // no state: nothing to do
  kvos::TraceCapture(false);
}

// The template gives the dialog its items: the printer list, the
// properties button, the default printer's line and the choice, which
// opens at the default printer; a module without it shows no dialog and
// changes nothing.
TEST_F(PrinterSetup, TheDialogsItemsComeFromItsTemplate) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PRN_SETUP_DIALOG, &count);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(count, PRN_SETUP_ITEMS);
  const struct {
    uint16_t kind;
    int32_t control;
    int64_t value;
    int32_t lower, upper;
  } expected[PRN_SETUP_ITEMS] = {
      {GXDLG_KIND_LIST, PRN_SETUP_LIST_CONTROL, -1, 0, 0},
      {GXDLG_KIND_NONE, PRN_SETUP_PROPERTIES, 0, 0, 0},
      {GXDLG_KIND_TEXT, PRN_SETUP_DEFAULT_LINE, 0, 0, 0},
      {GXDLG_KIND_CHOICE, PRN_SETUP_DEFAULT_BUTTON, PRN_SETUP_USE_DEFAULT, PRN_SETUP_USE_DEFAULT, PRN_SETUP_USE_CHOSEN},
  };
  for (int32_t i = 0; i < PRN_SETUP_ITEMS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].kind, expected[i].kind);
    EXPECT_EQ(items[i].control, expected[i].control);
    EXPECT_EQ(items[i].value, expected[i].value);
    EXPECT_EQ(items[i].lower, expected[i].lower);
    EXPECT_EQ(items[i].upper, expected[i].upper);
  }
  gxFreeDialogData(items, count);

  gxSetCurrentPrinter(GX_PDF_PRINTER);
  gxSetAppRes(gxSysRes());  // a module without the template
  ASSERT_TRUE(gxScriptAdd("dialog 2006: set 3 2; pick 0 1; ok"));
  EXPECT_EQ(prnPrinterSetupDialog(HWND()), 0);
  EXPECT_EQ(gxScriptPending(), 1u);
  EXPECT_EQ(Current(), GX_PDF_PRINTER);
}

// The menu command clears the undo record before the dialog: text measured
// on another printer can lay out differently from what the steps recorded.
TEST_F(PrinterSetup, TheCommandClearsTheUndoRecord) {
  static int freed = 0;
  freed = 0;
  auto callback = [](GXUNDOENTRY*, int32_t command, int32_t, char16_t*) -> int32_t {
    if (command == GX_UNDO_FREE) ++freed;
    return 1;
  };
  ASSERT_NE(gxSetUndo(1, nullptr, callback), 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2006: cancel"));
  EXPECT_EQ(prnPrinterSetupCommand(HWND()), 0);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);
}

TEST(PrinterList, NamesAreKeptInOrderAndBounded) {
  PRNPRINTERLIST list;
  EXPECT_EQ(prnAddPrinterName(u"Office", u"Office (Room 2)", &list), 0);
  EXPECT_EQ(prnAddPrinterName(u"", u"nameless", &list), 0);       // not listed
  EXPECT_EQ(prnAddPrinterName(nullptr, u"nameless", &list), 0);   // not listed
  EXPECT_EQ(prnAddPrinterName(u"Lab", nullptr, &list), 0);        // shown by its name
  const std::u16string longName(600, u'x');
  EXPECT_EQ(prnAddPrinterName(longName.c_str(), u"", &list), 0);  // cut to a printer name's length
  ASSERT_EQ(list.count, 3);
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(std::u16string(list.entries[0]), u"Office (Room 2)");
  EXPECT_EQ(std::u16string(list.entries[1]), u"Lab");
  EXPECT_EQ(std::u16string(list.entries[2]), std::u16string(GX_PRINTER_NAME_UNITS, u'x'));
  // The names one after another, each ended, and an empty name last.
  const std::u16string names(list.names.begin(), list.names.end());
  EXPECT_EQ(names, u"Office" + std::u16string(1, u'\0') + u"Lab" + std::u16string(1, u'\0') +
                       std::u16string(GX_PRINTER_NAME_UNITS, u'x') + std::u16string(2, u'\0'));
  EXPECT_EQ(list.length, static_cast<int32_t>(names.size()));

  GXGENDIALOGSTR fields[PRN_SETUP_ITEMS] = {};
  const char16_t* chosen = u"unchanged";
  fields[PRN_SETUP_CHOICE].value = PRN_SETUP_USE_CHOSEN;
  fields[PRN_SETUP_LIST].value = 1;
  EXPECT_EQ(prnSetupChosenPrinter(fields, &list, &chosen), 1);
  EXPECT_EQ(std::u16string(chosen), u"Lab");
  fields[PRN_SETUP_LIST].value = 3;
  EXPECT_EQ(prnSetupChosenPrinter(fields, &list, &chosen), 0);
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(prnSetupChosenPrinter(fields, nullptr, &chosen), 0);
  fields[PRN_SETUP_CHOICE].value = PRN_SETUP_USE_DEFAULT;
  EXPECT_EQ(prnSetupChosenPrinter(fields, nullptr, &chosen), 1);  // the default needs no list
  EXPECT_EQ(chosen, nullptr);

  // A list that is full stops the enumeration.
  PRNPRINTERLIST full;
  int32_t stopped = 0;
  for (int32_t i = 0; i <= PRN_SETUP_MAX_PRINTERS && !stopped; ++i)
    stopped = prnAddPrinterName((u"P" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26))).c_str(), nullptr,
                                &full);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(full.count, PRN_SETUP_MAX_PRINTERS);
  EXPECT_EQ(prnAddPrinterName(u"P", nullptr, nullptr), 1);
}

}  // namespace
