// kvcatalog: loads the designer's catalogues as a start of the designer
// does (each read from its index file when its sources did not change,
// else built from them and its index file written), says for each whether
// it was read or built, and prints the result tree of a keyword search, so
// that a user can see what the stock chooser would offer.
//
//   kvcatalog [--program DIR] [--user DIR] [--index DIR] [--category NAME]
//             [--preview REFERENCE FILE.png] [TEXT...]
//
// --program: the folder of the stock files (default: TEMPLATE/ in the
// program folder); --user: the user's template folder (default: "My
// Korvaline Projects" in the documents folder); --index: the folder of the
// index files (default: TEMPLATE/ in the user's program data folder).
// With --category the search runs in that category, with its "Top Hit".
// --preview draws the sheet of the stock a reference names (as the result
// tree shows it, "#id,n") as the chooser's preview does, with its colours,
// artwork, feed caption and feed arrows, into a PNG file of 240 x 320
// pixels. Exit codes: 0 done, 1 no stock file or no catalogue (or a preview
// that could not be drawn), 2 usage (also a search text or category that
// is not UTF-8).
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "kvos/cliargs.h"
#include "kvos/codepage.h"
#include "frame/appcfg.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/sheetpreview.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace fs = std::filesystem;

namespace {

std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string(); }

std::u16string Folder(const std::string& path) {
  std::string p = path;
  if (!p.empty() && p.back() != '/') p += '/';
  return kvos::ToUtf16(p);
}

void PrintTree(GXHLISTITEM* first, int depth) {
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    const auto* entry = reinterpret_cast<const CATENTRYSTR*>(e->data);
    std::printf("%*s%s", 2 * depth, "", U8(e->text).c_str());
    if (entry && entry->kind == CATENTRY_STOCK) {
      const GXCHAR* ref = catPoolText(0, 0, entry->nameOffset);
      std::printf("  [%s]", U8(ref).c_str());
    }
    std::printf("\n");
    PrintTree(e->firstChild, depth + 1);
  }
}

// The sheet of the stock a reference names, drawn into a PNG file. 0 when
// the reference does not resolve or the file cannot be written.
int WritePreview(const std::string& reference, const std::string& path) {
  const std::u16string ref = kvos::ToUtf16(reference);
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, ref.c_str());
  if (!loc) return 0;
  constexpr int32_t kWidth = 240, kHeight = 320;
  HDC dc = gxGetDIBDC(kWidth, kHeight);
  if (!dc) {
    stkReleaseLoc(loc);
    return 0;
  }
  gxSetMapMode(dc, GX_MM_TEXT);
  GXFONTSPEC spec{};
  spec.height = 9;
  gxCopyString(spec.face, u"Small Fonts", GX_FACE_UNITS);
  HFONT font = gxCreateFont(nullptr, &spec);
  stkSetPreviewFont(font);
  HPEN arrows = gxCreatePen(0, 1, 0xFF0000);  // blue
  SHEETPREVIEWSTR p{};
  p.dc = dc;
  p.rect = RECT{0, 0, kWidth, kHeight};
  p.marginX = p.marginY = 4;
  p.location = loc;
  p.file = file;
  p.background = gxGetStockBrush(4);
  p.arrowPen = arrows;
  // The stock must load: a preview of a stock that does not draws nothing.
  LABELSTOCKSTR stock{};
  const bool ok = stkLoadStock(nullptr, file, loc, &stock) == 1;
  if (ok) {
    stkFreeStock(&stock);
    stkDrawStockSheet(&p, PREVIEW_ARTWORK | PREVIEW_FEED_TURN | PREVIEW_FEED_ARROWS);
  }
  const bool written = ok && gxSaveDCToPng(dc, path.c_str());
  stkSetPreviewFont(nullptr);
  if (font) gxDeleteFont(font);
  gxDeletePen(arrows);
  gxDeleteDC(dc);
  stkReleaseLoc(loc);
  return written ? 1 : 0;
}

const kvcli::Tool kTool = {
    "kvcatalog",
    "usage: kvcatalog [--program DIR] [--user DIR] [--index DIR] [--category NAME]\n"
    "                 [--preview REFERENCE FILE.png] [TEXT...]\n"
    "Loads the stock catalogues as the designer does, says for each whether its index was\n"
    "read or built, and prints what a keyword search for TEXT offers.\n"
    "  --program DIR   the folder of the stock files (default: TEMPLATE/ in the program folder)\n"
    "  --user DIR      the user's template folder\n"
    "  --index DIR     the folder of the index files\n"
    "  --category NAME search in that category\n"
    "  --preview REFERENCE FILE.png   draw the sheet of the stock a reference (\"#id,n\") names\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {{"--program", 1}, {"--user", 1}, {"--index", 1}, {"--category", 1}, {"--preview", 2}}};

}  // namespace

int main(int argc, char** argv) {
  // 8-bit names of stock files are read in the user's locale's character
  // set, as the designer reads them.
  kvos::UseLocaleCodePage();
  std::string program, user, index, category, text, previewRef, previewFile;
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--preview" && i + 2 < argc) {
      previewRef = argv[++i];
      previewFile = argv[++i];
    } else if ((a == "--program" || a == "--user" || a == "--index" || a == "--category") && i + 1 < argc) {
      std::string& target = a == "--program" ? program : a == "--user" ? user : a == "--index" ? index : category;
      target = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return kvcli::Refuse(kTool, "bad arguments", nullptr);
    } else {
      // A word after "--" that begins with "-" comes as "./" and the word
      // (the name of the same file, for the tools that read files); here
      // it is search text, taken as given.
      text += (text.empty() ? "" : " ") + (a.rfind("./-", 0) == 0 ? a.substr(2) : a);
    }
  }
  // A search text or category that is not UTF-8 cannot be searched for as
  // it was meant: refused, rather than read as nothing and the whole
  // catalogue listed.
  for (const auto& [what, value] : {std::pair<const char*, const std::string*>{"search text", &text},
                                    std::pair<const char*, const std::string*>{"category", &category}}) {
    if (!kvos::IsScalarUtf8(*value)) {
      std::fprintf(stderr, "kvcatalog: the %s is not UTF-8 text\n", what);
      return 2;
    }
  }
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxCfgOpen(u"BCPlumerix");
  const char* home = std::getenv("HOME");
  if (program.empty()) program = U8(gxProgPath()) + "/TEMPLATE/";
  if (user.empty()) user = std::string(home ? home : ".") + "/Documents/My Korvaline Projects/";
  if (index.empty()) index = U8(appUserProgramFolder().c_str()) + "TEMPLATE/";
  std::error_code ec;
  fs::create_directories(index, ec);
  const std::u16string programFolder = Folder(program);
  if (!stkScanStockFolder(programFolder.c_str())) {
    std::fprintf(stderr, "kvcatalog: no stock file in %s\n", program.c_str());
    return 1;
  }
  const std::u16string userFolder = Folder(user);
  const std::u16string online = userFolder + u"Tarnwell/";
  const std::u16string indexFolder = Folder(index);
  catSetFolders(programFolder.c_str(), userFolder.c_str(), online.c_str(), indexFolder.c_str());
  catDefineAll();
  int result = 0;
  for (int32_t kind : {0, 1, 2, 5, 4}) {
    const int32_t before = catBuildCount(kind);
    const int32_t openedBefore = catSourcesOpened(kind);
    GXHLIST* tree = catLoad(kind, 0);
    const CATALOGSTR* c = catCatalogue(kind);
    if (!tree) {
      std::printf("catalogue %d (%s): none\n", kind, U8(c->indexName).c_str());
      result = 1;
      continue;
    }
    const char* how = kind == 5 ? "made from the catalogues above"
                      : catBuildCount(kind) > before ? "built from its sources"
                                                      : "read from its index file";
    std::printf("catalogue %d (%s): %s, %d items, sources opened: %d\n", kind, U8(c->indexName).c_str(), how,
                gxCountHList(tree), catSourcesOpened(kind) - openedBefore);
  }
  if (!category.empty()) stkSetCurrentCategory(kvos::ToUtf16(category).c_str());
  if (!text.empty() || !category.empty()) {
    GXHLIST* found = stkSearchTree(kvos::ToUtf16(text).c_str(), category.empty() ? 0 : 1);
    std::printf("search \"%s\"%s%s: %d items\n", text.c_str(), category.empty() ? "" : " in ",
                category.empty() ? "" : U8(stkGetCurrentCategory()).c_str(), found ? gxCountHList(found) : 0);
    if (found) PrintTree(gxGetHListRoot(found), 1);
    gxFreeHList(found);
  }
  if (!previewRef.empty()) {
    if (WritePreview(previewRef, previewFile)) {
      std::printf("preview %s -> %s\n", previewRef.c_str(), previewFile.c_str());
    } else {
      std::fprintf(stderr, "kvcatalog: no preview of %s\n", previewRef.c_str());
      result = 1;
    }
  }
  gxCfgClose(1);
  for (int32_t kind = 0; kind < CAT_KINDS; ++kind) catFree(kind);
  return result;
}
