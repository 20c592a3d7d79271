// The media manager's services as an importer sees them, kept in memory for
// tests of one importer's objects: settings in a map, tree items in a tree
// list of the window library, progress values recorded.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bcdmm/mm5.h"
#include "bcdmm/mmutils.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"

// Stands in for the manager in a test: what the importer registers, asks for or reports is left in
// the public members below, which the test reads directly and may fill beforehand. Objects handed
// in are released when this one is destroyed, so whatever their release needs must outlive it.
class FakeNotify final : public IBcdMM5Notify {
 public:
  // Each object is released once per registration. The lists by type hold the same pointers
  // without a reference of their own, so they are not released again.
  virtual ~FakeNotify() {
    // What was registered is released as the media manager does at unload.
    for (IBcdMM5Unknown* o : registered) o->Release();
  }
  int AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, unlike in a usual counted object.
  int Release() override { return --refs; }  // lives on the test's stack
  int32_t RegisterPlaylistFile(IBcdMM5PlaylistFile* o) override { return Register(o, &playlistFiles); }
  int32_t RegisterApplication(IBcdMM5Application* o) override { return Register(o, &applications); }
  int32_t RegisterMediaFile(IBcdMM5MediaFile* o) override { return Register(o, &mediaFiles); }
  int32_t RegisterCDDVD(IBcdMM5CDDVD* o) override { return Register(o, &sources); }
  // Stores 0 or 1 as a 32-bit integer, so result must point to at least four writable bytes.
  void* MakeBool(void* result, bool flag) override {
    *static_cast<int32_t*>(result) = flag;
    return result;
  }
  GXHLISTITEM* AddTreeItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, int32_t icon, intptr_t data,
                           bool hasChildren) override {
    return gxAddHListItem(tree, parent, text, data, hasChildren ? GX_HLIST_HASCHILDREN : 0, 8, icon, -1);
  }
  // A null item stands for the tree itself and gives its root item, here and in GetNextItem.
  GXHLISTITEM* GetChildItem(GXHLIST* tree, GXHLISTITEM* item) override {
    return item ? item->firstChild : gxGetHListRoot(tree);
  }
  GXHLISTITEM* GetNextItem(GXHLIST* tree, GXHLISTITEM* item) override {
    return item ? item->nextSibling : gxGetHListRoot(tree);
  }
  intptr_t GetItemData(GXHLISTITEM* item) override { return item ? item->data : 0; }
  void ApplicationChanged(IBcdMM5Application*) override { ++changes; }
  void ReportProgress(int32_t value) override { progress.push_back(value); }
  void MarkItem(GXHLIST*, GXHLISTITEM* item) override {
    if (item) item->flags |= 1;
  }
  // Temporary files are named in tempFolder when it is set (else none).
  char16_t* GetTempFileName(char16_t* buffer) override {
    // With no folder set the caller gets an empty string.
    buffer[0] = 0;
    if (!tempFolder.empty()) {
      const std::string name = tempFolder + "/temp" + std::to_string(++temps);
      // The file is created at once, empty, and one of the same name is truncated. The folder must
      // exist and be writable, because fclose may not be given a null pointer.
      std::fclose(std::fopen(name.c_str(), "wb"));
      MMCopy(buffer, kvos::ToUtf16(name).c_str(), MM5_PATH_CCH);
    }
    return buffer;
  }
  // Nothing is found; the paths asked for are kept.
  bool FindMediaItem(const char16_t* path, bool, IBcdMM5MediaItem** out, int32_t) override {
    // A null path is recorded as an empty string, since a u16string cannot be built from null.
    asked.push_back(path ? path : u"");
    *out = nullptr;
    return false;
  }
  bool FindPlaylist(const char16_t* path, bool, IBcdMM5Playlist** out, int32_t) override {
    asked.push_back(path ? path : u"");
    *out = nullptr;
    return false;
  }
  bool GetTempPath(char16_t* buffer) override {
    MMCopy(buffer, u"/tmp/", MM5_PATH_CCH);
    return true;
  }
  // The whole file only.
  bool CopyFilePart(const char16_t* target, const char16_t* source, uint32_t offset, int32_t length) override {
    if (offset || length) return false;
    std::ifstream in(kvos::ToUtf8(source), std::ios::binary);
    if (!in) return false;
    std::ofstream(kvos::ToUtf8(target), std::ios::binary | std::ios::trunc) << in.rdbuf();
    return true;
  }
  // Every item, parents before their children.
  int32_t EnumTree(GXHLIST* tree, MM5TREEENUMPROC function, int32_t, intptr_t user) override {
    // The walk begins at the root and takes in its siblings, so all top-level items are reached. A
    // null tree calls nothing and still returns 1.
    if (tree) Walk(gxGetHListRoot(tree), function, user);
    return 1;
  }
  GXHLIST* FreeTreeItems(GXHLIST* tree) override {
    // The root is fetched anew after each deletion, since the old pointer is gone. Without the
    // break, an item that cannot be deleted would keep the loop running forever.
    while (GXHLISTITEM* top = tree ? gxGetHListRoot(tree) : nullptr)
      if (!gxDeleteHlistItem(tree, top)) break;
    return tree;
  }
  bool WriteSetting(const char16_t* key, const char16_t* value) override {
    settings[key] = value;
    return true;
  }
  uint16_t ReadSetting(const char16_t* key, const char16_t* fallback, char16_t* buffer, int32_t cch) override {
    // A key stored with an empty value counts as found and does not give the fallback. The length
    // is measured in the buffer after copying, so it fits what the caller holds.
    auto it = settings.find(key);
    MMCopy(buffer, it == settings.end() ? fallback : it->second.c_str(), cch);
    return static_cast<uint16_t>(MMLength(buffer));
  }

  // Returns the place in the list of that type, not among all registrations: the first application
  // gets 0 even when media files came before it.
  template <typename T>
  int32_t Register(T* o, std::vector<T*>* list) {
    registered.push_back(o);
    list->push_back(o);
    return static_cast<int32_t>(list->size() - 1);
  }
  // Siblings are taken by the loop and children by recursion. The function gets the address of the
  // item's data and may replace it, but must not delete the item, whose links are read afterwards.
  static void Walk(GXHLISTITEM* item, MM5TREEENUMPROC function, intptr_t user) {
    for (; item; item = item->nextSibling) {
      function(item, &item->data, user);
      Walk(item->firstChild, function, user);
    }
  }

  // Starts at the reference that the test itself holds.
  int refs = 1;
  std::vector<IBcdMM5Unknown*> registered;
  std::vector<IBcdMM5Application*> applications;
  std::vector<IBcdMM5PlaylistFile*> playlistFiles;
  std::vector<IBcdMM5MediaFile*> mediaFiles;
  std::vector<IBcdMM5CDDVD*> sources;
  std::map<std::u16string, std::u16string> settings;
  std::vector<int32_t> progress;
  std::vector<std::u16string> asked;
  int changes = 0;
  std::string tempFolder;
  int temps = 0;
};
