// A MUSICMATCH accessor library for the importer's tests. Its folders come
// from the environment (KV_FAKE_MM_WORK, KV_FAKE_MM_PLAYLISTS). A track's
// information is made from its path: the title its file name without the
// extension, the album its folder's name, the genre the name of the
// folder current during the call; a track whose name holds "throw" makes
// the call throw. A track whose name holds "pic" gets a picture, written
// under the current folder and named by a relative path. Destroy writes a
// line to the file KV_FAKE_MM_LOG names. Create makes nothing while
// KV_FAKE_MM_REFUSE is set. Built without a version record for major 0,
// and without Destroy for KV_FAKE_ACCESSOR_NO_DESTROY.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <algorithm>

#include "bcdmm/mmaccessor.h"
#include "gxmemman/version.h"

#if KV_FAKE_ACCESSOR_MAJOR > 0
extern "C" __attribute__((visibility("default"), used, section(".kvversion")))
const GXMODULEVERSION kvModuleVersion = {KV_FAKE_ACCESSOR_MAJOR, 2, 3, 4};
#endif

namespace {

std::u16string Wide(const std::string& s) {
  std::u16string w;
  for (unsigned char c : s) w.push_back(c);  // the tests use ASCII names
  return w;
}
std::string Narrow(const char16_t* s) {
  std::string n;
  for (; s && *s; ++s) n.push_back(char(*s));
  return n;
}
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct Info final : iTrackInfo {
  std::u16string album, artist, genre, title, time;
  const char16_t* GetAlbum() override { return album.c_str(); }
  const char16_t* GetArtist() override { return artist.c_str(); }
  const char16_t* GetGenre() override { return genre.c_str(); }
  const char16_t* GetTitle() override { return title.c_str(); }
  const char16_t* GetPlaytime() override { return time.c_str(); }
};

struct Accessor final : iKorvalineAccessor {
  std::u16string work = Wide(Env("KV_FAKE_MM_WORK")), playlists = Wide(Env("KV_FAKE_MM_PLAYLISTS")), picture;
  Info info;
  void Reserved0() override {}
  void Reserved1() override {}
  const char16_t* GetWorkFolder() override { return work.c_str(); }
  const char16_t* GetPlaylistFolder() override { return playlists.c_str(); }
  void Reserved4() override {}
  void Reserved5() override {}
  void Reserved6() override {}
  const char16_t* GetTrackPicture(const char16_t* track, const char16_t*) override {
    const std::string path = Narrow(track);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.find("pic") == std::string::npos) return nullptr;
    const std::string stem = name.substr(0, name.rfind('.'));
    if (system("mkdir -p covers") != 0) return nullptr;
    std::ofstream("covers/" + stem + ".jpg") << "picture of " << name;
    picture = Wide("covers/" + stem + ".jpg");
    return picture.c_str();
  }
  iTrackInfo* GetTrackInfo(const char16_t* track) override {
    const std::string path = Narrow(track);
    if (path.find("throw") != std::string::npos) throw std::runtime_error("the player gave up");
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1), folder = path.substr(0, slash == std::string::npos ? 0 : slash);
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    const std::string current = cwd;
    info.title = Wide(name.substr(0, name.rfind('.')));
    info.album = Wide(folder.substr(folder.rfind('/') + 1));
    info.artist = u"Fake Artist";
    info.genre = Wide(current.substr(current.rfind('/') + 1));
    info.time = u"3:07";
    return &info;
  }
};

// The accessors made and not destroyed (a client that gives up on one
// never destroys it; it stays reachable here).
std::vector<Accessor*>* g_live = nullptr;  // freed with its last accessor

}  // namespace

extern "C" __attribute__((visibility("default"))) iKorvalineAccessor* Create(const char16_t* client) {
  if (!client || std::u16string(client) != u"Korvaline_1.0" || !Env("KV_FAKE_MM_REFUSE").empty()) return nullptr;
  if (!g_live) g_live = new std::vector<Accessor*>;
  g_live->push_back(new Accessor);
  return g_live->back();
}

#ifndef KV_FAKE_ACCESSOR_NO_DESTROY
extern "C" __attribute__((visibility("default"))) void Destroy(iKorvalineAccessor* accessor) {
  if (g_live) {
    g_live->erase(std::remove(g_live->begin(), g_live->end(), accessor), g_live->end());
    if (g_live->empty()) {
      delete g_live;
      g_live = nullptr;
    }
  }
  delete static_cast<Accessor*>(accessor);
  if (!Env("KV_FAKE_MM_LOG").empty()) std::ofstream(Env("KV_FAKE_MM_LOG"), std::ios::app) << "destroyed\n";
}
#endif
