// The designer's entry: builds the start-up record and hands the program
// to the window library, which calls back through the record's slots.
#include "appentry.h"

#include <cstdio>
#include <string>

#include "appframe.h"
#include "kvos/utf.h"
#include "printing/printing.h"
#include "printing/printmanager.h"

extern const GXRESTABLE gxres_kvl;

namespace {
std::u16string g_commandLine;
const GXMODULEVERSION* g_programVersion = nullptr;

template <size_t N>
void CopyField(char16_t (&field)[N], const char16_t* text) {
  size_t i = 0;
  for (; text[i] && i + 1 < N; ++i) field[i] = text[i];
  field[i] = 0;
}
}  // namespace

std::u16string appCommandLineFromArgv(int argc, char** argv) {
  std::u16string line;
  for (int i = 0; i < argc; ++i) {
    std::u16string arg = kvos::ToUtf16(argv[i] ? argv[i] : "");
    // Worst case: every character a quote (two units) plus the quotes.
    std::u16string quoted(arg.size() * 2 + 3, u'\0');
    gxQuoteArgument(arg.c_str(), quoted.data(), static_cast<int32_t>(quoted.size()));
    quoted.resize(kvos::U16Len(quoted.c_str()));
    if (i) line.push_back(u' ');
    line += quoted;
  }
  return line;
}

const char16_t* appProcessCommandLine() { return g_commandLine.c_str(); }

const char16_t* appStartupTail(const char16_t* commandLine) {
  static const char16_t empty[] = u"";
  if (!commandLine) return empty;
  // The program path is read with the splitting rules: a quote behind an
  // odd run of backslashes is part of the path and does not toggle.
  bool quoted = false;
  size_t slashes = 0;
  for (const char16_t* p = commandLine; *p; ++p) {
    if (*p == u'\\') {
      ++slashes;
      continue;
    }
    if (*p == u'"') {
      if (slashes % 2 == 0) quoted = !quoted;
    } else if (!quoted && (*p == u' ' || *p == u'\t')) {
      return p + 1;
    }
    slashes = 0;
  }
  return empty;
}

void appFillStartupRecord(GXAPPDATA* app) {
  *app = GXAPPDATA{};
  CopyField(app->title, u"");
  CopyField(app->frameClass, u"BcdKvcdMdiFrame32");
  CopyField(app->appKey, u"BCPlumerix");
  // The reserved block stays zero.
  app->showStartupBoard = appShowStartupBoard;
  app->openFile = appOpenFileCallback;
  app->askRemembered = appAskRememberedClose;
  app->agree = appAlwaysAgree;
  app->init = appInit;
  app->queryClose = appQueryCloseSlot;
  app->print = prnCommandLinePrintCallback;
  app->noEffect1 = appNoEffect;
  app->saveState = appSaveState;
  app->afterStart = appAfterStart;
  app->localeChange = appOnLocaleChange;
  app->loadSettings = appLoadSettings;
  app->exit = appExit;
  app->closeStartupBoard = appCloseStartupBoard;
  app->themeControlStrips = appThemeControlStrips;
  app->noEffect2 = appNoEffect;
  app->isPrintArgument = appIsPrintArgument;
  app->registryScriptVars = appRegistryScriptVars;
  app->frameCommand = appFrameCommand;
  app->frameMessage = appFrameMessage;
  app->createControlStrips = appCreateControlStrips;
  app->noEffect3 = appNoEffect;
  app->paintFrameClient = appPaintFrameClient;
  app->isDocumentClass = appIsDocumentClass;
  app->webLink = appWebLinkCallback;
  app->numberA = 2;
  app->numberB = 8000;
  app->numberC = 8001;
  app->numberD = 8002;
}

int32_t WinMain(HINSTANCE instance, HINSTANCE previous, const char16_t* /*commandLine*/, int32_t show) {
  // The tail is taken before anything else; the argument is not used.
  std::u16string tail = appStartupTail(appProcessCommandLine());
  appInstance = instance;
  // The record lives here, on the entry's stack, for the whole run.
  GXAPPDATA app;
  appFillStartupRecord(&app);
  // A second start hands over names that do not depend on its folder.
  gxSetHandOverItemProc(appAbsoluteItem);
  return gxInitDll(&app, instance, previous, tail.c_str(), show, 1);
}

int32_t appRunProgram(int argc, char** argv, const GXMODULEVERSION* programVersion) {
  g_commandLine = appCommandLineFromArgv(argc, argv);
  appSetProgramVersion(programVersion);
  HINSTANCE module = gxRegisterResources(&gxres_kvl);
  const int32_t code = WinMain(module, nullptr, nullptr, 1);
  // The print-engine cache outlives the run and is emptied once it is over.
  prnReleaseEngineCache();
  // Jobs still followed are told the program has gone.
  prnSinkListShutdown();
  return code;
}

void appSetProgramVersion(const GXMODULEVERSION* version) { g_programVersion = version; }

int32_t appGetFileVersion(int32_t* major, int32_t* minor, int32_t* build, int32_t* revision) {
  const GXMODULEVERSION* v = g_programVersion;
  if (major) *major = v ? v->major : 0;
  if (minor) *minor = v ? v->minor : 0;
  if (build) *build = v ? v->build : 0;
  if (revision) *revision = v ? v->revision : 0;
  return v ? 1 : 0;
}

int32_t appGetVersionText(char16_t* buffer, int32_t size) {
  int32_t a, b, c, d;
  if (!buffer || size <= 0 || !appGetFileVersion(&a, &b, &c, &d)) return 0;
  char text[64];
  int n = std::snprintf(text, sizeof text, "%d.%d.%d.%d", a, b, c, d);
  if (n < 0 || n >= size) return 0;  // a cut version text would mislead
  for (int i = 0; i <= n; ++i) buffer[i] = static_cast<char16_t>(text[i]);
  return 1;
}
