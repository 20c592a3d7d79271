// kvrender [options] INPUT OUTPUT: renders a page of a document as PNG, or
// as PDF when OUTPUT ends in ".pdf".
//   --dpi N          resolution (default 150)
//   --print          the print pass (stored colours, no selection marks)
//   --page N         the page (default 0); --all: every page
//   --layout N       a label document's layout (default: the first sheet
//                    of every layout side by side); a label document is
//                    shown as sheets unless --page or --all is given
//   --rect X Y W H   only that rectangle of the page, in 1/1200 inch (one
//                    label of a sheet, say)
//   --fixture        INPUT is a text fixture (see kvl/text/layoutfixture.h)
//   --preview N      the preview picture a save stores (N x N pixels)
// The designer's settings are read (never written): its stock folder, and
// its Safe Margins switch (setting "UnprintableRegion"), which sets the
// width of the unprintable band the sheets of a label document show over
// labels with offsets, as the board does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <string>

#include "kvos/cliargs.h"
#include "gxwin/gdi.h"
#include "kvos/codepage.h"
#include "data/odbc.h"
#include "render.h"

namespace {

const kvcli::Tool kTool = {
    "kvrender",
    "usage: kvrender [--dpi N] [--print] [--page N | --all | --layout N] [--rect X Y W H] [--fixture] [--preview N]\n"
    "                INPUT OUTPUT.png|OUTPUT.pdf\n"
    "Renders a page of a document (or the sheets of a label document) as PNG, or as PDF\n"
    "when OUTPUT ends in .pdf.\n"
    "  --dpi N         resolution (default 150)\n"
    "  --print         the print pass (stored colours, no selection marks)\n"
    "  --page N        the page (default 0); --all: every page\n"
    "  --layout N      a label document's layout (default: the first sheet of every layout)\n"
    "  --rect X Y W H  only that rectangle of the page, in 1/1200 inch\n"
    "  --fixture       INPUT is a text fixture\n"
    "  --preview N     the preview picture a save stores in the document, N x N pixels\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {{"--dpi", 1}, {"--print", 0}, {"--page", 1}, {"--all", 0}, {"--layout", 1}, {"--rect", 4}, {"--fixture", 0}, {"--preview", 1}}};

int Usage() { return kvcli::Refuse(kTool, "bad arguments", nullptr); }

// Why the picture may not be written under OUTPUT, or empty: a file that
// is there is replaced only when it is a regular file named without a link,
// is not read-only (for any user) and is not the document being rendered.
std::string OutputRefusal(const char* input, const char* output) {
  struct stat out {};
  if (::lstat(output, &out) != 0) return std::string();
  if (S_ISLNK(out.st_mode)) return "it is a link";
  if (!S_ISREG(out.st_mode)) return "it is not a regular file";
  if ((out.st_mode & 0222) == 0) return "the file is read-only";
  struct stat in {};
  if (::stat(input, &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
    return "it is the document being rendered";
  return std::string();
}

bool Number(const char* s, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (!s[0] || *end || v < -2000000000L || v > 2000000000L) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // 8-bit text of older documents is read in the user's locale's character
  // set, as the designer reads it.
  kvos::UseLocaleCodePage();
  // Documents whose merge source is an ODBC connection read it, as the
  // designer does (the environment is made when a source first needs it).
  mrgOdbcInit();
  kvrender::Options o;
  bool fixture = false;
  int32_t preview = 0;
  const char* input = nullptr;
  const char* output = nullptr;
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--dpi") && i + 1 < argc) {
      if (!Number(argv[++i], &o.dpi)) return Usage();
    } else if (!std::strcmp(a, "--print")) {
      o.print = true;
    } else if (!std::strcmp(a, "--page") && i + 1 < argc) {
      if (!Number(argv[++i], &o.page)) return Usage();
      o.pages = true;
    } else if (!std::strcmp(a, "--all")) {
      o.all = true;
      o.pages = true;
    } else if (!std::strcmp(a, "--layout") && i + 1 < argc) {
      if (!Number(argv[++i], &o.layout) || o.layout < 0) return Usage();
    } else if (!std::strcmp(a, "--rect") && i + 4 < argc) {
      o.crop = Number(argv[i + 1], &o.x) && Number(argv[i + 2], &o.y) && Number(argv[i + 3], &o.width) &&
               Number(argv[i + 4], &o.height);
      if (!o.crop) return Usage();
      i += 4;
    } else if (!std::strcmp(a, "--preview") && i + 1 < argc) {
      if (!Number(argv[++i], &preview) || preview < 1 || preview > 4096) return Usage();
    } else if (!std::strcmp(a, "--fixture")) {
      fixture = true;
    } else if (a[0] == '-' && a[1]) {
      return Usage();
    } else if (!input) {
      input = a;
    } else if (!output) {
      output = a;
    } else {
      return Usage();
    }
  }
  if (!input || !output) return Usage();
  if (const std::string why = OutputRefusal(input, output); !why.empty()) {
    std::fprintf(stderr, "kvrender: cannot write %s: %s\n", output, why.c_str());
    return 1;
  }
  // The stocks are found where the designer finds them.
  kvrender::OpenSettings();
  o.safeMargins = kvrender::SafeMarginsSetting();
  std::string error;
  kvrender::Loaded* doc = kvrender::LoadDocument(input, fixture, &error);
  if (!doc) {
    std::fprintf(stderr, "kvrender: %s: %s\n", input, error.c_str());
    kvrender::CloseSettings();
    return 1;
  }
  const size_t n = std::strlen(output);
  const bool pdf = n > 4 && !strcasecmp(output + n - 4, ".pdf");
  HDC dc = preview && !pdf ? kvrender::RenderPreview(doc, preview, &error)
                           : kvrender::Render(doc, o, &error, pdf ? output : nullptr);
  int status = 0;
  if (!dc) {
    std::fprintf(stderr, "kvrender: %s\n", error.c_str());
    status = 1;
  } else if (!pdf && !gxSaveDCToPng(dc, output)) {
    std::fprintf(stderr, "kvrender: cannot write %s\n", output);
    status = 1;
  }
  gxDeleteDC(dc);
  kvrender::FreeDocument(doc);
  kvrender::CloseSettings();
  return status;
}
