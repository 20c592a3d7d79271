// kvdesigns: opens a project, regenerates every design row of every block
// that has an adaptive design and prints the objects each side holds
// afterwards: kind, rectangle, field binding and object link.
//
//   kvdesigns [--design FILE | --sample-design] PROJECT
//
// Blocks take the adaptive design the project names for them when its file
// is found in the design catalogue. --design FILE gives every block the
// design file FILE instead; --sample-design writes a sample design (a
// frame for the field "Title" on a 3 x 3 inch template) to a temporary
// file and gives it to every block.
// Exit codes: 0 every row regenerated, 1 the project or a design could
// not be opened, 2 usage, 3 some row was not regenerated.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "kvos/cliargs.h"
#include "kvos/codepage.h"
#include "data/odbc.h"
#include "designfixture.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objnames.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/layoutgeom.h"
#include "store/designfiles.h"
#include "windows/docio.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string(); }

// Whether the side's live links stand for the object (its link id).
bool Linked(const LABELSIDESTR& side, OBJECTSTR* o) {
  for (LINKGROUPSTR* g = side.liveLinks; g; g = g->next) {
    LINKNODESTR* previous = nullptr;
    if (mfFindLinkNode(g, o, 0, &previous)) return true;
  }
  return false;
}

// Why a design file did not open: it is not there, it is no regular
// file, or its bytes are not a design the reader takes (damaged, cut
// short or of another kind).
const char* WhyNotOpened(const GXCHAR* path) {
  struct stat st {};
  if (stat(U8(path).c_str(), &st) != 0) return "there is no such file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  return "it is damaged or not an adaptive design";
}

void PrintObject(const MFDESIGNSTR* design, const LABELSIDESTR& side, OBJECTSTR* o, int depth) {
  std::printf("%*s%s (%d, %d, %d x %d)", 4 + 2 * depth, "", objTypeName(o->type), o->x, o->y, o->width, o->height);
  const int32_t n = o->fieldNumber;
  if (n > 0 && design && n <= design->fieldCount && design->fields)
    std::printf(" field %d \"%s\"", n, U8(design->fields[n - 1].name).c_str());
  else if (n != 0)
    std::printf(" field %d", n);
  else
    std::printf(" unbound");
  const int32_t id = mfObjectLinkId(o);
  if (id != 0) std::printf(" link %d%s", id, Linked(side, o) ? "" : " (not linked)");
  if (o->type == OBJ_TEXTFRAME) {
    // A frame the keyboard reaches (Tab and the arrow keys) and its place
    // in that order.
    const auto* f = static_cast<const TEXTFRAMESTR*>(o);
    if ((f->heightMode & 0x30) == 0x30) std::printf(" keyboard %d", f->attrWords[0]);
  }
  if (!(o->designFlags & 1)) std::printf(" (not generated)");
  std::printf("\n");
  if (o->type == OBJ_GROUP && depth < 8)
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next) PrintObject(design, side, m, depth + 1);
}

// Whether a design name from a project names a file in the design
// catalogue's folder and nothing else: a name with a folder separator, or
// "." or "..", would make the project pick a file elsewhere.
bool PlainFileName(const GXCHAR* name) {
  const std::u16string file = name;
  return file != u"." && file != u".." && file.find_first_of(u"/\\") == std::u16string::npos;
}

const kvcli::Tool kTool = {
    "kvdesigns",
    "usage: kvdesigns [--design FILE | --sample-design] PROJECT\n"
    "Opens a project, regenerates every design row of every block that has an adaptive design\n"
    "and prints the objects each side then holds: kind, rectangle, field binding and link.\n"
    "  --design FILE    give every block the design file FILE\n"
    "  --sample-design  give every block a sample design (a frame for the field Title)\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n"
    "Exit status: 0 every row regenerated, 1 the project or a design could not be opened,\n"
    "2 usage, 3 some row was not regenerated.\n",
    {{"--design", 1}, {"--sample-design", 0}}};

}  // namespace

int main(int argc, char** argv) {
  // 8-bit text of older documents, design and stock files is read in the
  // user's locale's character set, as the designer reads it.
  kvos::UseLocaleCodePage();
  // Documents whose merge source is an ODBC connection read it, as the
  // designer does (the environment is made when a source first needs it).
  mrgOdbcInit();
  std::string designPath, project;
  bool sample = false;
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--design" && i + 1 < argc) designPath = argv[++i];
    else if (a == "--sample-design") sample = true;
    else if (project.empty() && a[0] != '-') project = a;
    else project.clear(), i = argc;
  }
  if (project.empty() || (sample && !designPath.empty())) return kvcli::Refuse(kTool, "bad arguments", nullptr);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  std::u16string sampleFile;
  if (sample) {
    char16_t temp[261] = {};
    // A design made for a 3 x 3 inch label: a frame for the field "Title"
    // in a standard face one inch high, scaled to each label it is given.
    const designfixture::Bytes bytes = designfixture::TextFrameDesign(true, u"Arial");
    GXFILE f = gxGetTempFileName(nullptr, 261, temp) ? gxOpen(temp, "wb") : nullptr;
    const bool ok = f && gxWrite(bytes.data(), 1, static_cast<uint32_t>(bytes.size()), f) ==
                             static_cast<int32_t>(bytes.size());
    if (f && gxClose(f) == -1) sampleFile.clear();
    if (!ok) {
      std::fprintf(stderr, "kvdesigns: the sample design could not be written\n");
      return 1;
    }
    sampleFile = temp;
  }
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(project).c_str());
  if (!view) {
    std::fprintf(stderr, "kvdesigns: %s could not be opened\n", project.c_str());
    if (!sampleFile.empty()) gxRemove(sampleFile.c_str());
    return 1;
  }
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  const std::u16string given = sample ? sampleFile : kvos::ToUtf16(designPath);
  int result = 0;
  for (int32_t n = 0; set && n < set->layoutCount; ++n) {
    if (!set->designs[n])
      set->designs[n] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    for (int32_t b = 0; set->designs[n] && b < stkBlockCount(set, n); ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      if (!block) continue;
      // The design: the one given, else the one the project names (the
      // loader has opened it when it was found).
      if (!given.empty() && set->designs[n][b]) {
        docReleaseDesignFile(set->designs[n][b]);
        set->designs[n][b] = nullptr;
      }
      GXCHAR path[261] = {};
      if (!given.empty())
        gxCopyString(path, given.c_str(), 261);
      else if (block->designFile[0] && !PlainFileName(block->designFile)) {
        std::fprintf(stderr, "kvdesigns: layout %d block %d: the design name %s is not a file name\n", n, b,
                     U8(block->designFile).c_str());
        result = 1;
      } else if (block->designFile[0])
        catCataloguePath(4, block->designFile, path, 261);
      if (path[0] && !set->designs[n][b]) {
        set->designs[n][b] = docOpenDesignFile(path, stkBlockDef(set, b, n), 0);
        if (!set->designs[n][b]) {
          std::fprintf(stderr, "kvdesigns: layout %d block %d: the design %s could not be opened: %s\n", n, b,
                       U8(path).c_str(), WhyNotOpened(path));
          result = 1;
        }
      }
      MFDESIGNSTR* design = set->designs[n][b];
      for (int32_t r = 0; r < block->designCount; ++r) {
        view->layout = n;
        view->block = b;
        view->design = r;
        int32_t ok = 0;
        if (design) ok = mfRegenerateDesignRow(set, d, view, b, r);
        const LABELDESIGNSTR& row = block->rows[r];
        for (int32_t side = 0; side < std::max(1, std::min(2, stkLayoutSides(set, n))); ++side) {
          const int32_t page = stkDesignPageIndex(set, b, r, side == 0 ? 5 : 6, n);
          std::printf("layout %d block %d design %d %s: %s", n, b, r, side ? "back" : "front",
                      !design ? "no adaptive design" : ok ? "regenerated" : "not regenerated");
          if (design && ok)
            std::printf(" (layout \"%s\", accent %d, font %d, size %d, colour %d)", U8(row.layoutName).c_str(),
                        row.generated.accent, row.generated.font, row.generated.size, row.generated.colour);
          std::printf("\n");
          if (page < 0 || page >= d->pageCount) continue;
          for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
            if (o->layout == n && o->block == b && o->design == r) PrintObject(design, row.sides[side], o, 0);
        }
        if (design && !ok) result = 3;
      }
    }
  }
  winFreeLoadedDocument(view);
  if (!sampleFile.empty()) gxRemove(sampleFile.c_str());
  return result;
}
