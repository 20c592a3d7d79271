// kvproject: makes the sample project, or opens a project, prints what it
// holds (layouts with their stocks and blocks, design rows, pages and their
// objects) and saves it again.
//
//   kvproject make FILE          writes the sample project (see samples/) and,
//                                beside it, the adaptive design its disc
//                                block names (summer.dst)
//   kvproject make-mailing FILE  writes the mailing sample and, beside it,
//                                its merge source (FILE with .csv)
//   kvproject make-party FILE    writes the party sample, made from the
//                                shipped "Birthday" design, and, beside it,
//                                its playlist file (party.plv)
//   kvproject FILE [SAVED]       opens FILE, lists it and, when SAVED is
//                                given, saves it as SAVED (never over FILE)
//   kvproject playlist FILE LIST SAVED
//                                reads the playlist file LIST into FILE's
//                                first playlist for its first design and
//                                saves the project as SAVED (never over FILE)
//   kvproject bundle OUT FILE... writes the projects FILE... as one document
//                                bundle OUT (never over one of them)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kvos/cliargs.h"
#include "windows/bundle.h"
#include "kvos/codepage.h"
#include "data/odbc.h"
#include "gxwin/gxres.h"
#include "doc/objnames.h"
#include "kvos/utf.h"
#include "party.h"
#include "sampleproject.h"
#include "data/playlist.h"
#include "store/docread.h"
#include "data/plfile.h"
#include "edit/plload.h"
#include "windows/docstore.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string(); }

void List(DOCUMENTSTR* d) {
  LAYOUTSETSTR* set = d->layoutSet;
  const int32_t layouts = set ? set->layoutCount : 0;
  std::printf("project \"%s\": %d layouts, %d pages\n", set ? U8(set->name).c_str() : "", layouts, d->pageCount);
  for (int32_t n = 0; n < layouts; ++n) {
    GXCHAR name[384] = {};
    stkStockName(set, set->layouts[n].stockRef, name, 384);
    std::printf("layout %d: stock %s \"%s\", %d blocks, %d sides per label\n", n,
                U8(set->layouts[n].stockRef).c_str(), U8(name).c_str(), stkBlockCount(set, n), stkLayoutSides(set, n));
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      const BLOCKSTR* block = mfBlock(set, n, b);
      std::printf("  block %d \"%s\" (%s): %d designs\n", b, U8(stkBlockName(set, b, n)).c_str(),
                  U8(stkBlockTypeName(set, b, n)).c_str(), block ? block->designCount : 0);
      for (int32_t r = 0; block && r < block->designCount; ++r) {
        const LABELDESIGNSTR& row = block->rows[r];
        for (int side = 0; side < 2; ++side) {
          const LABELSIDESTR& s = row.sides[side];
          std::printf("    design %d %s: %s%s\n", r, side ? "back " : "front",
                      (s.flags & MFSIDE_PICTURE) ? "picture " : "", (s.flags & MFSIDE_PICTURE)
                                                                        ? ("\"" + U8(s.backgroundName[0] ? s.backgroundName : s.picture.fileName) + "\"").c_str()
                                                                        : ((s.flags & MFSIDE_FILL) ? "colour" : "plain"));
        }
      }
    }
  }
  for (int32_t p = 0; p < d->pageCount; ++p) {
    std::map<std::string, int> kinds;
    int total = 0;
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next, ++total) ++kinds[objTypeName(o->type)];
    if (!total) continue;
    std::printf("page %d: %d objects:", p, total);
    for (const auto& [kind, count] : kinds) std::printf(" %d %s", count, kind.c_str());
    std::printf("\n");
  }
  // A connection string is shown without its user name and password.
  GXCHAR* source = docStripCredentials(d->mergeSourceName);
  std::printf("merge source: \"%s\", playlist rows: %d, counters: %d\n", U8(source).c_str(), d->playlistCount,
              d->counterCount);
  vmFree(source);
  for (int32_t i = 0; d->playlists && i < d->playlistCount; ++i) {
    PLSECTIONSTR* s = d->playlists[i].sections;
    const int32_t n = s ? d->playlists[i].sectionCount : 0;
    const PLSECTIONSTR* title = plFindSection(s, n, 3);
    const PLSECTIONSTR* table = plFirstNonEmptySection(s, n);
    std::printf("playlist %d: kind %d, title \"%s\", %d sections, %d rows\n", i, plSectionsKind(s, n),
                U8(title && !title->columnCount ? title->value : nullptr).c_str(), n, table ? table->rowCount : 0);
    for (int32_t r = 0; table && r < table->rowCount; ++r) {
      std::string line = "  row " + std::to_string(r) + ":";
      for (int32_t v = 0; v < table->rows[r].count; ++v) line += " \"" + U8(table->rows[r].values[v]) + "\"";
      std::printf("%s\n", line.c_str());
    }
  }
}

const kvcli::Tool kTool = {
    "kvproject",
    "usage: kvproject FILE [SAVED]\n"
    "       kvproject make FILE\n"
    "       kvproject make-mailing FILE\n"
    "       kvproject make-party FILE\n"
    "       kvproject playlist FILE LIST SAVED\n"
    "       kvproject bundle OUT FILE...\n"
    "Opens the project FILE and lists its layouts, designs and objects; with SAVED, saves it\n"
    "again as SAVED (never over FILE). \"make\" writes the sample project to FILE and the\n"
    "adaptive design its disc block names (summer.dst) beside it;\n"
    "\"make-mailing\" writes the mailing sample to FILE and its merge source beside it\n"
    "(FILE with .csv for .kvd). \"make-party\" writes the party sample, made from the shipped\n"
    "\"Birthday\" design, to FILE and its playlist file party.plv beside it. \"bundle\" writes\n"
    "the projects FILE... as one document bundle OUT, which the designer's Open takes apart\n"
    "again. \"playlist\" reads the playlist file\n"
    "LIST into FILE's first playlist for its first design and saves the project as SAVED.\n"
    "  --               every argument after it is a file name\n"
    "  --help, --version\n",
    {}};

// Whether two names reach the same file (a missing one reaches none).
bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  // 8-bit text of older documents and stock files is read in the user's
  // locale's character set, as the designer reads it.
  kvos::UseLocaleCodePage();
  // Documents whose merge source is an ODBC connection read it, as the
  // designer does (the environment is made when a source first needs it).
  mrgOdbcInit();
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "bundle") {
    if (argc < 4) return kvcli::Refuse(kTool, "bundle needs OUT and at least one FILE", nullptr);
    std::vector<std::u16string> names;
    for (int i = 3; i < argc; ++i) names.push_back(kvos::ToUtf16(argv[i]));
    std::vector<const char16_t*> files;
    for (const std::u16string& n : names) files.push_back(n.c_str());
    if (!winWriteBundle(kvos::ToUtf16(argv[2]).c_str(), files.data(), static_cast<int32_t>(files.size()))) return 1;
    std::printf("wrote %s with %d documents\n", argv[2], argc - 3);
    return 0;
  }
  if (verb == "playlist") {
    if (argc != 5) return kvcli::Refuse(kTool, "playlist needs FILE, LIST and SAVED", nullptr);
    for (int i : {2, 3})
      if (SameFile(argv[i], argv[4])) {
        std::fprintf(stderr, "kvproject: %s is an input: the project needs a name of its own\n", argv[4]);
        return 1;
      }
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    winInstallStoreUi();
    VIEWSTR* view = winLoadDocument(kvos::ToUtf16(argv[2]).c_str());
    if (!view) {
      std::fprintf(stderr, "kvproject: %s could not be opened\n", argv[2]);
      return 1;
    }
    // A document opened outside a window has no current design: the first
    // design of the shown layout's first block with designs stands for it.
    plPickLoadedDocumentDesign(view);
    const char* why = "";
    if (!plLoadPlaylistFileFor(view, kvos::ToUtf16(argv[3]).c_str(), &why)) {
      std::fprintf(stderr, "kvproject: %s: the playlist cannot be read: %s\n", argv[3], why);
      winFreeLoadedDocument(view);
      return 1;
    }
    List(view->document);
    GXCHAR name[GX_MAX_PATH] = {};
    gxCopyString(name, kvos::ToUtf16(argv[4]).c_str(), GX_MAX_PATH);
    const int32_t ok = winSaveDocument(view, nullptr, name, 0, 0);
    winFreeLoadedDocument(view);
    if (!ok) {
      std::fprintf(stderr, "kvproject: %s could not be saved\n", argv[4]);
      return 1;
    }
    std::printf("saved %s\n", argv[4]);
    return 0;
  }
  if (argc < 2 || argc > 3) return kvcli::Refuse(kTool, "bad arguments", nullptr);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  if (verb == "make" || verb == "make-mailing" || verb == "make-party") {
    if (argc != 3) return kvcli::Refuse(kTool, (verb + " needs a FILE").c_str(), nullptr);
    // The sample is made in the target's folder under its own name.
    std::string target = argv[2];
    const size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
      if (chdir(target.substr(0, slash + 1).c_str()) != 0) {
        std::fprintf(stderr, "kvproject: no folder for %s\n", argv[2]);
        return 1;
      }
      target = target.substr(slash + 1);
    }
    if (verb == "make-party") {
      const std::string why = party::WriteParty(target);
      if (!why.empty()) {
        std::fprintf(stderr, "kvproject: the party sample could not be written: %s\n", why.c_str());
        return 1;
      }
      const std::string folder = slash == std::string::npos ? "" : std::string(argv[2]).substr(0, slash + 1);
      std::printf("wrote %s and %s%s\n", argv[2], folder.c_str(), party::kPlaylistFile);
      return 0;
    }
    if (verb == "make") {
      if (!sampleproject::WriteSample(kvos::ToUtf16(target).c_str())) {
        std::fprintf(stderr, "kvproject: the sample could not be written\n");
        return 1;
      }
      const std::string folder = slash == std::string::npos ? "" : std::string(argv[2]).substr(0, slash + 1);
      std::printf("wrote %s and %s%s\n", argv[2], folder.c_str(), kvos::ToUtf8(sampleproject::kDesignFile).c_str());
      return 0;
    }
    const size_t dot = target.rfind('.');
    const std::string csv = (dot == std::string::npos ? target : target.substr(0, dot)) + ".csv";
    if (csv == target) {
      std::fprintf(stderr, "kvproject: %s would be its own merge source\n", argv[2]);
      return 1;
    }
    if (!sampleproject::WriteMailing(kvos::ToUtf16(target).c_str(), csv)) {
      std::fprintf(stderr, "kvproject: the mailing sample could not be written\n");
      return 1;
    }
    std::printf("wrote %s and %s\n", argv[2], csv.c_str());
    return 0;
  }
  if (argc == 3 && SameFile(argv[1], argv[2])) {
    std::fprintf(stderr, "kvproject: %s is the project itself: the copy needs a name of its own\n", argv[2]);
    return 1;
  }
  const std::u16string path = kvos::ToUtf16(argv[1]);
  VIEWSTR* view = winLoadDocument(path.c_str());
  if (!view) {
    std::fprintf(stderr, "kvproject: %s could not be opened\n", argv[1]);
    return 1;
  }
  List(view->document);
  if (argc < 3) {
    winFreeLoadedDocument(view);
    return 0;
  }
  const std::string saved = argv[2];
  GXCHAR name[GX_MAX_PATH] = {};
  gxCopyString(name, kvos::ToUtf16(saved).c_str(), GX_MAX_PATH);
  // A copy: the project keeps its own name.
  const int32_t ok = winSaveDocument(view, nullptr, name, 0, 0);
  winFreeLoadedDocument(view);
  if (!ok) {
    std::fprintf(stderr, "kvproject: %s could not be saved\n", saved.c_str());
    return 1;
  }
  std::printf("saved %s\n", saved.c_str());
  return 0;
}
