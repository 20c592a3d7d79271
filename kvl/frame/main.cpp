// The designer's process entry. The program exports its version record so
// that other programs and the designer itself can read the version of this
// file.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "appentry.h"
#include "gxwin/display.h"
#include "gxwin/gxwin.h"
#include "kvos/cliargs.h"
#include "kvos/codepage.h"

GX_DEFINE_MODULE_VERSION();

namespace {

// The designer's own switches are "-x:..." items (a minus sign, one letter
// and a colon) and the print manager's "-kvprnsvr:" and "-cfg:"; "--help" and
// "--version" are answered here, any other item that begins with a minus
// sign is refused rather than opened as a document, and "--" ends the
// switches: every item after it is a document's name.
const kvcli::Tool kTool = {
    "kvl",
    "usage: kvl [ITEM...]\n"
    "The label designer. On a display (DISPLAY or WAYLAND_DISPLAY) it shows its windows and\n"
    "runs until it is closed; without one, or with --headless or GX_HEADLESS=1, it runs\n"
    "headless: it opens each document ITEM, or prints as the switches ask, then ends when\n"
    "nothing is left to do.\n"
    "Items:\n"
    "  FILE                     open a document or template\n"
    "  -p:FILE                  print a document on the current printer\n"
    "  -q:FILE:PRINTER          print a document on PRINTER (a CUPS printer, or the file\n"
    "                           printers \"Korvaline PDF File\" and \"Korvaline PNG Files\")\n"
    "  -u:TEMPLATE;PLAYLIST     print a template filled with a playlist exchange file\n"
    "  -v:TEMPLATE;PLAYLIST:PRINTER   the same on PRINTER\n"
    "  -o:FLAGS,COPIES,RECORD   print options for the next print item (flags 0 to 3: 1 shows\n"
    "                           the print dialog, 2 hides the progress window; copies 1 to\n"
    "                           9999; first merge record, from 1)\n"
    "  -@:CONTROL.xml           run a control file (see below)\n"
    "  -x:FILE, -y:FILE         a new document from a data (x) or audio (y) playlist file\n"
    "  -z:DOCUMENT;PLAYLIST     open a document with a playlist exchange file\n"
    "  -w:APPLICATION           import a playlist from a media player the media manager knows\n"
    "  --                       every item after it is a FILE, even one beginning with -\n"
    "  --headless               run headless even on a display\n"
    "  --help, --version\n"
    "Control file: root element Korvaline-Control; elements:\n"
    "  Filename                 the document or template\n"
    "  PlaylistFile             a playlist exchange file to open or merge\n"
    "  Print                    makes the file a print request; inside it:\n"
    "    ToFile                 print to this file, an absolute path (PDF, or PNG with the\n"
    "                           PNG file printer)\n"
    "    ToPrinter              printer name, driver and port joined by \",\"\n"
    "    HidePrintingDialog     print without the print dialog\n"
    "    Copies                 1 to 9999\n"
    "    Merge\\File, Merge\\FileHasFieldNames (YES/NO), Merge\\Type, Merge\\Record,\n"
    "    Merge\\Record\\Start, Merge\\Record\\End    the merge source and the records\n"
    "    Select\\Stock, Select\\Block, Select\\Design    what to print or export\n"
    "    PreviewBmp\\Type (png, jpg, bmp), \\DPI (1 to 4800), \\Filename (an absolute path),\n"
    "    \\Width, \\Height, \\DrawStock    export a design as a picture instead of printing\n"
    "Example:\n"
    "  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "  <Korvaline-Control><Filename>disc.kvd</Filename>\n"
    "    <Print><ToFile>/tmp/disc.pdf</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n"
    "Failures are said on standard error; the exit status is then non-zero.\n",
    {}};

bool IsSwitch(const char* a) {
  if (a[1] && a[2] == ':' && std::strchr("@xyzwdpquvmoXYZWDPQUVMO", a[1])) return true;
  return !strncasecmp(a, "-kvprnsvr:", 10) || !strncasecmp(a, "-cfg:", 5);
}

// -1 when the designer starts; otherwise the status to end with.
int CheckArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--")) break;
    if (a[0] != '-' || IsSwitch(a)) continue;
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "--version")) {
      char* one[] = {argv[0], argv[i], nullptr};
      int two = 2;
      return kvcli::Check(two, one, kTool);
    }
    return kvcli::Refuse(kTool, "unknown option", a);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // "--headless" is the start's own: it is taken out before the items are
  // read (after "--" it is a document's name like any other).
  {
    int kept = 1;
    bool operands = false;
    for (int i = 1; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--")) operands = true;
      if (!operands && !std::strcmp(argv[i], "--headless")) {
        gxUseHeadless();
        continue;
      }
      argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
  }
  if (const int status = CheckArguments(argc, argv); status >= 0) return status;
  // The items after "--" are documents: one that begins with a minus sign
  // is handed on as "./" and its name, the same file, never a switch.
  std::vector<std::string> names;
  std::vector<char*> items;
  bool operands = false;
  names.reserve(size_t(argc));
  for (int i = 0; i < argc; ++i) {
    if (!operands && i > 0 && !std::strcmp(argv[i], "--")) {
      operands = true;
      continue;
    }
    if (operands && argv[i][0] == '-') {
      names.push_back(std::string("./") + argv[i]);
      items.push_back(names.back().data());
    } else {
      items.push_back(argv[i]);
    }
  }
  items.push_back(nullptr);
  argc = int(items.size()) - 1;
  argv = items.data();
  // 8-bit text (merge sources, older documents) is in the user's locale's
  // character set.
  kvos::UseLocaleCodePage();
  return appRunProgram(argc, argv, &kvModuleVersion);
}
