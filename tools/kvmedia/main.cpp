// kvmedia: the media manager from the command line. It loads the media
// manager and its importer plug-ins from the program folder, as the
// designer does, and shows what they find.
//
//   kvmedia list                 the importers (name, priority, id) and what
//                                each offers: applications, playlist-file and
//                                media-file types, disc sources
//   kvmedia item FILE            the track record of a media file
//   kvmedia playlist FILE        a playlist file's record, calculated, with
//                                its tracks
//   kvmedia tree APP             the playlist tree of an application (its
//                                name as "list" shows it, or its place
//                                among the applications, from 0)
//   kvmedia open APP PATH        the playlist of a tree item (the item's
//                                names from the top, joined by "\"; items
//                                on the way are opened as a user opens them)
//   kvmedia import-app FILE APP PATH SAVED
//                                the same playlist into FILE's first
//                                playlist, the project saved as SAVED
//   kvmedia disc SOURCE ROOT [MS... START]
//                                the playlists a disc source finds for the
//                                disc at ROOT with tracks of MS milliseconds
//                                starting at START milliseconds
//   kvmedia import FILE LIST SAVED
//                                reads the playlist file LIST through the
//                                media manager into FILE's first playlist
//                                for its first design and saves the project
//                                as SAVED (never over an input)
//   kvmedia import-disc FILE SOURCE ROOT SAVED
//                                the same with the first playlist a disc
//                                source finds for the disc (or disc image)
//                                at ROOT, its track lengths read from it
//   kvmedia setting IMPORTER KEY [VALUE]
//                                shows or sets one of an importer's own
//                                settings (freedb: UseDefaultServer,
//                                ServerName, ProxyServer, ProxyPort,
//                                Timeout;
//                                iTunes: Directory, subdirectory,
//                                filename)
//   kvmedia settings SOURCE      opens a disc source's own settings
//                                dialog (freedb: its server and proxy), as
//                                the designer's list of disc sources does;
//                                headless, GX_SCRIPT answers it
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../bcdmm/mminternal.h"
#include "bcdmm/bcdmm.h"
#include "cdtext.h"
#include "data/mmbind.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/cliargs.h"
#include "kvos/codepage.h"
#include "data/odbc.h"
#include "kvos/utf.h"
#include "store/docread.h"
#include "data/plfile.h"
#include "edit/plload.h"
#include "store/plmmtext.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/view.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "designs/designs.h"
#include "windows/docio.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const kvcli::Tool kTool = {
    "kvmedia",
    "usage: kvmedia list\n"
    "       kvmedia item FILE\n"
    "       kvmedia playlist FILE\n"
    "       kvmedia tree APP\n"
    "       kvmedia open APP PATH\n"
    "       kvmedia import-app FILE APP PATH SAVED\n"
    "       kvmedia disc SOURCE ROOT [MS... START]\n"
    "       kvmedia import FILE LIST SAVED\n"
    "       kvmedia import-disc FILE SOURCE ROOT SAVED\n"
    "       kvmedia setting IMPORTER KEY [VALUE]\n"
    "       kvmedia settings SOURCE\n"
    "Loads the media manager and its importers from the program folder and shows what they find.\n"
    "\"list\" names the importers and what each offers; \"item\" and \"playlist\" print the records\n"
    "of a media file or a playlist file; \"tree\" prints an application's playlist tree and \"open\"\n"
    "the playlist of one of its items; \"disc\" asks a disc source (by name) for the disc at ROOT\n"
    "with the given track lengths and first track start in milliseconds; \"import\" reads the\n"
    "playlist file LIST into FILE's first playlist and saves the project as SAVED; \"import-disc\"\n"
    "does so with the first playlist a disc source finds for the disc or disc image at ROOT, and\n"
    "\"import-app\" with the playlist of an application's tree item.\n"
    "\"setting\" shows or sets a setting of the importer of that name; \"settings\" opens the settings\n"
    "dialog of the disc source of that name (GX_SCRIPT answers it when there is no display).\n",
    {}};

std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string(); }

std::string Guid(const GUID& g) {
  char16_t text[64] = {};
  gxUUIDtoString(&g, text, 64);
  for (char16_t* c = text; *c; ++c)
    if (*c >= u'A' && *c <= u'Z') *c = char16_t(*c + 32);
  return U8(text);
}

void PrintItem(const MMITEMSTR* i, const char* indent) {
  std::printf("%sTitle \"%s\", Artist \"%s\", Album \"%s\", Type \"%s\", Playtime \"%s\", Filename \"%s\"\n",
              indent, U8(i->title).c_str(), U8(i->artist).c_str(), U8(i->album).c_str(), U8(i->type).c_str(),
              U8(i->playtime).c_str(), U8(i->filename).c_str());
}

void PrintPlaylist(MMPLAYLISTSTR* rec) {
  bcdmmCalcPlaylist(rec);
  std::printf("playlist: Title \"%s\", Artist \"%s\", Type \"%s\", Playtime \"%s\", Filename \"%s\", %d items\n",
              U8(rec->title).c_str(), U8(rec->artist).c_str(), U8(rec->type).c_str(), U8(rec->playtime).c_str(),
              U8(rec->filename).c_str(), rec->count);
  for (int32_t i = 0; i < rec->count; ++i)
    if (MMITEMSTR* item = bcdmmGetPlaylistItem(rec, i)) PrintItem(item, "  ");
}

int List() {
  CBcdMM* mm = mmManager();
  int32_t index = -1, priority = -1;
  while (CBcdMMPlugin* p = mm->NextPluginByPriority(&index, &priority)) {
    std::printf("importer \"%s\": priority %d, id %s\n", U8(p->name).c_str(), p->priority, Guid(p->id).c_str());
    for (MMAppSlot& a : p->applications) {
      char16_t name[MM5_NAME_CCH] = {};
      a.application->GetName(name);
      std::printf("  application \"%s\"\n", U8(name).c_str());
    }
    for (IBcdMM5PlaylistFile* t : p->playlistFiles) {
      char16_t ext[MM5_EXT_CCH] = {}, text[MM5_NAME_CCH] = {};
      t->GetExtensions(ext);
      t->GetDescription(text);
      std::printf("  playlist files \"%s\" (%s)\n", U8(text).c_str(), U8(ext).c_str());
    }
    for (IBcdMM5MediaFile* t : p->mediaFiles) {
      char16_t ext[MM5_EXT_CCH] = {}, text[MM5_NAME_CCH] = {};
      t->GetExtensions(ext);
      t->GetDescription(text);
      std::printf("  media files \"%s\" (%s)%s\n", U8(text).c_str(), U8(ext).c_str(),
                  t->SupportsImages() ? ", pictures" : "");
    }
    for (IBcdMM5CDDVD* s : p->sources) {
      char16_t name[MM5_NAME_CCH] = {};
      s->GetName(name);
      std::printf("  disc source \"%s\"%s\n", U8(name).c_str(), s->HasSettings() ? ", settings" : "");
    }
  }
  return 0;
}

void PrintTree(GXHLISTITEM* item, int depth) {
  for (; item; item = item->nextSibling) {
    std::printf("%*s%s [%ld]\n", depth * 2, "", U8(item->text).c_str(), static_cast<long>(item->data));
    PrintTree(item->firstChild, depth + 1);
  }
}

// The item of a tree at a path of names joined by "\", each item on the
// way opened (its children filled) when it announced children it has not
// been given yet; null when a name is missing.
GXHLISTITEM* FindItem(int32_t app, GXHLIST* tree, const std::u16string& path) {
  GXHLISTITEM* item = nullptr;
  GXHLISTITEM* level = gxGetHListRoot(tree);
  size_t at = 0;
  for (;;) {
    const size_t end = path.find(u'\\', at);
    const std::u16string name = path.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    item = nullptr;
    for (GXHLISTITEM* i = level; i && !item; i = i->nextSibling)
      if (i->text && name == i->text) item = i;
    if (!item || end == std::u16string::npos) return item;
    if ((item->flags & GX_HLIST_HASCHILDREN) && !(item->flags & 1) && !item->firstChild) {
      bcdmmOpenItem(app, tree, item);
      item->flags |= 1;
    }
    level = item->firstChild;
    at = end + 1;
  }
}

// The progress and questions of a disc lookup on the terminal: every
// question is answered yes, nothing stops the lookup.
struct Terminal : IBcdMM5CDDVDCallback {
  void SetStatus(const char16_t* text) override { std::fprintf(stderr, "kvmedia: %s\n", U8(text).c_str()); }
  bool KeepAlive() override { return false; }
  bool Ask() override { return true; }
  void SetProgress(int32_t) override {}
};

// The application a command names: its name as "list" shows it, or its
// place among the applications from 0; -1, saying why, for one that is
// not there.
int32_t FindApplication(const char* text) {
  GXSTRLIST names{};
  bcdmmGetPlaylistApplications(&names);
  int32_t found = gxStrListGetIdx(&names, kvos::ToUtf16(text).c_str());
  const int64_t count = names.count;
  gxStrListFree(&names);
  if (found < 0 && text[0] && std::strspn(text, "0123456789") == std::strlen(text) && std::strlen(text) < 10 &&
      std::atol(text) < count)
    found = static_cast<int32_t>(std::atol(text));
  if (found < 0) std::fprintf(stderr, "kvmedia: no application is named \"%s\" (\"kvmedia list\" names them)\n", text);
  return found;
}

// The disc source of a name, with one reference; null when none.
IBcdMM5CDDVD* FindSource(const std::string& name) {
  int32_t count = 0;
  IBcdMM5CDDVD** sources = bcdmmGetCDDVDList(&count);
  IBcdMM5CDDVD* source = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    char16_t text[MM5_NAME_CCH] = {};
    sources[i]->GetName(text);
    if (!source && U8(text) == name) source = sources[i];
    else sources[i]->Release();
  }
  vmFree(sources);
  return source;
}

// The first playlist a disc source finds for the disc at root, whose track
// lengths are read from the disc; null when none.
MMPLAYLISTSTR* DiscPlaylist(const std::string& name, const std::string& root) {
  IBcdMM5CDDVD* source = FindSource(name);
  if (!source) {
    std::fprintf(stderr, "kvmedia: no disc source is named \"%s\"\n", name.c_str());
    return nullptr;
  }
  const std::vector<int32_t> times = cdtext::cdtReadTrackTimes(root);
  MMPLAYLISTSTR* rec = nullptr;
  if (times.size() < 2) {
    std::fprintf(stderr, "kvmedia: %s: no audio disc could be read there\n", root.c_str());
  } else {
    Terminal callback;
    IBcdMM5PlaylistList* found = source->GetPlaylists(kvos::ToUtf16(root).c_str(), times.data(),
                                                      static_cast<int32_t>(times.size()) - 1, &callback);
    if (IBcdMM5Playlist* p = found && found->GetCount() > 0 ? found->GetPlaylist(0) : nullptr) {
      rec = bcdmmGetPlaylist(p);
      p->Release();
    } else {
      std::fprintf(stderr, "kvmedia: %s found no playlist for the disc\n", name.c_str());
    }
    if (found) found->Release();
  }
  source->Release();
  return rec;
}

int Disc(const std::string& name, const std::string& root, std::vector<int32_t> times) {
  if (times.empty()) times = cdtext::cdtReadTrackTimes(root);
  int32_t count = 0;
  IBcdMM5CDDVD** sources = bcdmmGetCDDVDList(&count);
  IBcdMM5CDDVD* source = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    char16_t text[MM5_NAME_CCH] = {};
    sources[i]->GetName(text);
    if (!source && U8(text) == name) source = sources[i];
  }
  int status = 0;
  if (!source) {
    std::fprintf(stderr, "kvmedia: no disc source is named \"%s\"\n", name.c_str());
    status = 1;
  } else {
    Terminal callback;
    const int32_t tracks = times.empty() ? 0 : static_cast<int32_t>(times.size()) - 1;
    IBcdMM5PlaylistList* found =
        source->GetPlaylists(kvos::ToUtf16(root).c_str(), times.empty() ? nullptr : times.data(), tracks, &callback);
    const int n = found ? found->GetCount() : 0;
    std::printf("%d playlists\n", n);
    for (int i = 0; i < n; ++i) {
      IBcdMM5Playlist* p = found->GetPlaylist(i);
      MMPLAYLISTSTR* rec = bcdmmGetPlaylist(p);
      p->Release();
      PrintPlaylist(rec);
      bcdmmFreePlaylist(rec);
    }
    if (found) found->Release();
  }
  for (int32_t i = 0; i < count; ++i) sources[i]->Release();
  vmFree(sources);
  return status;
}

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int ImportRecord(const char* project, MMPLAYLISTSTR* rec, const char* what, const char* saved);

int Import(const char* project, const char* list, const char* saved) {
  for (const char* input : {project, list})
    if (SameFile(input, saved)) {
      std::fprintf(stderr, "kvmedia: %s is an input: the project needs a name of its own\n", saved);
      return 1;
    }
  struct stat st;
  if (::stat(list, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "kvmedia: %s: no such playlist file\n", list);
    return 1;
  }
  MMPLAYLISTSTR* rec = bcdmmGetPlaylistFile(kvos::ToUtf16(list).c_str(), -1, 1);
  if (!rec) {
    std::fprintf(stderr, "kvmedia: %s: no importer reads this kind of playlist\n", list);
    return 1;
  }
  return ImportRecord(project, rec, list, saved);
}

// Writes the record as playlist text, loads it into the project's first
// playlist for its first design and saves the project; frees the record.
int ImportRecord(const char* project, MMPLAYLISTSTR* rec, const char* list, const char* saved) {
  bcdmmCalcPlaylist(rec);
  std::vector<MMITEMSTR*> items;
  for (int32_t i = 0; i < rec->count; ++i) items.push_back(bcdmmGetPlaylistItem(rec, i));
  // The playlist goes over as playlist text in a temporary file, as every
  // import hands its result over.
  char16_t temp[GX_MAX_PATH] = {};
  GXFILE out = gxGetTempFileName(nullptr, GX_MAX_PATH, temp) ? gxOpen(temp, "wb") : nullptr;
  bool written = out && plWritePlaylistText(out, rec, nullptr, items.data(), static_cast<int32_t>(items.size()));
  // A close that fails leaves the text cut short: no import from it.
  if (out && gxClose(out) < 0) written = false;
  bcdmmFreePlaylist(rec);
  if (!written) {
    if (temp[0]) unlink(kvos::ToUtf8(temp).c_str());
    std::fprintf(stderr, "kvmedia: the playlist text could not be written\n");
    return 1;
  }
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(project).c_str());
  if (!view) {
    unlink(kvos::ToUtf8(temp).c_str());
    std::fprintf(stderr, "kvmedia: %s could not be opened\n", project);
    return 1;
  }
  LAYOUTSETSTR* set = view->document->layoutSet;
  if (set && view->block < 0) {
    const int32_t layout = view->layout >= 0 && view->layout < set->layoutCount ? view->layout : 0;
    for (int32_t b = 0; b < stkBlockCount(set, layout) && view->block < 0; ++b)
      if (const BLOCKSTR* block = mfBlock(set, layout, b); block && block->designCount > 0) {
        view->layout = layout;
        view->block = b;
        view->design = 0;
      }
  }
  const char* why = "";
  const int32_t loaded = plLoadPlaylistFileFor(view, temp, &why);
  unlink(kvos::ToUtf8(temp).c_str());
  if (!loaded) {
    std::fprintf(stderr, "kvmedia: %s: the playlist cannot be read: %s\n", list, why);
    winFreeLoadedDocument(view);
    return 1;
  }
  GXCHAR name[GX_MAX_PATH] = {};
  gxCopyString(name, kvos::ToUtf16(saved).c_str(), GX_MAX_PATH);
  const int32_t ok = winSaveDocument(view, nullptr, name, 0, 0);
  winFreeLoadedDocument(view);
  if (!ok) {
    std::fprintf(stderr, "kvmedia: %s could not be saved\n", saved);
    return 1;
  }
  std::printf("imported %d tracks; saved %s\n", static_cast<int>(items.size()), saved);
  return 0;
}

// Shows or sets a setting through the importer's own services, in the
// importer's private section.
int Setting(const std::string& importer, const char* key, const char* value) {
  for (CBcdMMPlugin* p : mmManager()->plugins) {
    if (U8(p->name) != importer) continue;
    if (value) {
      if (!p->notify->WriteSetting(kvos::ToUtf16(key).c_str(), kvos::ToUtf16(value).c_str())) {
        std::fprintf(stderr, "kvmedia: the setting could not be written\n");
        return 1;
      }
      return 0;
    }
    char16_t text[1025] = {};
    p->notify->ReadSetting(kvos::ToUtf16(key).c_str(), u"", text, 1025);
    std::printf("%s\n", U8(text).c_str());
    return 0;
  }
  std::fprintf(stderr, "kvmedia: no importer is named \"%s\"\n", importer.c_str());
  return 1;
}

// Opens a disc source's own settings dialog; what it keeps is saved.
int SourceSettings(const std::string& name) {
  IBcdMM5CDDVD* source = FindSource(name);
  if (!source) {
    std::fprintf(stderr, "kvmedia: no disc source is named \"%s\"\n", name.c_str());
    return 1;
  }
  const bool has = source->HasSettings();
  // The source answers nothing about the user's choice: what it wrote is
  // in the settings.
  if (has) source->ShowSettings(nullptr);
  source->Release();
  if (!has) {
    std::fprintf(stderr, "kvmedia: the disc source \"%s\" has no settings of its own\n", name.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kvos::UseLocaleCodePage();
  // Projects whose merge source is an ODBC connection read it, as the
  // designer does (the environment is made when a source first needs it).
  mrgOdbcInit();
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (!gxScriptFromEnvironment()) return 2;  // a GX_SCRIPT line that does not read stops the run
  const std::string verb = argc > 1 ? argv[1] : "";
  struct Need {
    const char* verb;
    int min, max;
  } const needs[] = {{"list", 2, 2}, {"item", 3, 3}, {"playlist", 3, 3}, {"tree", 3, 3},
                     {"open", 4, 4}, {"disc", 4, 1000}, {"import", 5, 5},
                     {"import-disc", 6, 6}, {"import-app", 6, 6}, {"setting", 4, 5},
                     {"settings", 3, 3}};
  const Need* need = nullptr;
  for (const Need& n : needs)
    if (verb == n.verb) need = &n;
  if (!need) return kvcli::Refuse(kTool, "unknown command", verb.empty() ? nullptr : verb.c_str());
  if (argc < need->min || argc > need->max) return kvcli::Refuse(kTool, "wrong number of operands for", need->verb);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  // The designer's settings store: the importers' own settings live there.
  gxCfgOpen(u"BCPlumerix");
  if (!bcdmmInit()) {
    gxCfgClose(0);
    std::fprintf(stderr, "kvmedia: the media manager or its importers could not be loaded from the program folder\n");
    return 1;
  }
  int status = 0;
  if (verb == "list") {
    status = List();
  } else if (verb == "item") {
    MMITEMSTR* item = bcdmmGetMediaItemFile(-1, kvos::ToUtf16(argv[2]).c_str());
    if (!item) {
      std::fprintf(stderr, "kvmedia: %s: no importer reads this file\n", argv[2]);
      status = 1;
    } else {
      PrintItem(item, "");
      bcdmmFreeMediaItem(item);
    }
  } else if (verb == "playlist") {
    MMPLAYLISTSTR* rec = bcdmmGetPlaylistFile(kvos::ToUtf16(argv[2]).c_str(), -1, 1);
    if (!rec) {
      std::fprintf(stderr, "kvmedia: %s: no importer reads this playlist\n", argv[2]);
      status = 1;
    } else {
      PrintPlaylist(rec);
      bcdmmFreePlaylist(rec);
    }
  } else if (verb == "tree" || verb == "open" || verb == "import-app") {
    const bool importing = verb == "import-app";
    const int32_t app = FindApplication(argv[importing ? 3 : 2]);
    GXHLIST* tree = app >= 0 && app < bcdmmGetPlaylistAppCount() ? bcdmmGetPlaylistAppHList(app) : nullptr;
    if (app < 0) {
      status = 1;
    } else if (importing && SameFile(argv[2], argv[5])) {
      std::fprintf(stderr, "kvmedia: %s is an input: the project needs a name of its own\n", argv[5]);
      status = 1;
    } else if (!tree) {
      std::fprintf(stderr, "kvmedia: application %s has no playlist tree\n", argv[importing ? 3 : 2]);
      status = 1;
    } else if (verb == "tree") {
      PrintTree(gxGetHListRoot(tree), 0);
    } else {
      const char* path = argv[importing ? 4 : 3];
      GXHLISTITEM* item = FindItem(app, tree, kvos::ToUtf16(path));
      MMPLAYLISTSTR* rec = item ? bcdmmGetApplicationPlaylist(app, item, 0) : nullptr;
      if (!rec) {
        std::fprintf(stderr, "kvmedia: %s: no playlist there\n", path);
        status = 1;
      } else if (verb == "open") {
        PrintPlaylist(rec);
        bcdmmFreePlaylist(rec);
      } else {
        status = ImportRecord(argv[2], rec, path, argv[5]);
      }
    }
    if (tree) bcdmmFreePlaylistAppHList(app, tree);
  } else if (verb == "disc") {
    std::vector<int32_t> times;
    for (int i = 4; i < argc; ++i) times.push_back(std::atoi(argv[i]));
    if (times.size() == 1) {
      bcdmmShutdown();
      gxCfgClose(0);
      return kvcli::Refuse(kTool, "disc needs the track lengths followed by the first track's start", nullptr);
    }
    status = Disc(argv[2], argv[3], times);
  } else if (verb == "import-disc") {
    if (SameFile(argv[2], argv[5]) || SameFile(argv[4], argv[5])) {
      std::fprintf(stderr, "kvmedia: %s is an input: the project needs a name of its own\n", argv[5]);
      status = 1;
    } else if (MMPLAYLISTSTR* rec = DiscPlaylist(argv[3], argv[4])) {
      status = ImportRecord(argv[2], rec, argv[4], argv[5]);
    } else {
      status = 1;
    }
  } else if (verb == "setting") {
    status = Setting(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  } else if (verb == "settings") {
    status = SourceSettings(argv[2]);
  } else {
    status = Import(argv[2], argv[3], argv[4]);
  }
  bcdmmShutdown();
  // Settings a command changed are kept; a store that cannot be written
  // fails the command.
  if (status == 0 && (verb == "settings" || (verb == "setting" && argc == 5)) && !gxCfgSave()) {
    std::fprintf(stderr, "kvmedia: the settings could not be saved\n");
    status = 1;
  }
  gxCfgClose(1);
  return status;
}
