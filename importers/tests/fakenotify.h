// The media manager's services as an importer sees them, kept in memory for
// tests of one importer's objects: settings in a map, tree items in a tree
// list of the window library, progress values recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bcdmm/mm5.h"
#include "bcdmm/mmutils.h"
#include "gxwin/gxwin.h"

class FakeNotify final : public IBcdMM5Notify {
 public:
  virtual ~FakeNotify() = default;
  int AddRef() override { return ++refs; }
  int Release() override { return --refs; }  // lives on the test's stack
  int32_t RegisterPlaylistFile(IBcdMM5PlaylistFile*) override { return 0; }
  int32_t RegisterApplication(IBcdMM5Application*) override { return 0; }
  int32_t RegisterMediaFile(IBcdMM5MediaFile*) override { return 0; }
  int32_t RegisterCDDVD(IBcdMM5CDDVD*) override { return 0; }
  void* MakeBool(void* result, bool flag) override {
    *static_cast<int32_t*>(result) = flag;
    return result;
  }
  GXHLISTITEM* AddTreeItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, int32_t icon, intptr_t data,
                           bool hasChildren) override {
    return gxAddHListItem(tree, parent, text, data, hasChildren ? GX_HLIST_HASCHILDREN : 0, 8, icon, -1);
  }
  GXHLISTITEM* GetChildItem(GXHLIST* tree, GXHLISTITEM* item) override {
    return item ? item->firstChild : gxGetHListRoot(tree);
  }
  GXHLISTITEM* GetNextItem(GXHLIST* tree, GXHLISTITEM* item) override {
    return item ? item->nextSibling : gxGetHListRoot(tree);
  }
  intptr_t GetItemData(GXHLISTITEM* item) override { return item ? item->data : 0; }
  void ApplicationChanged(IBcdMM5Application*) override {}
  void ReportProgress(int32_t value) override { progress.push_back(value); }
  void MarkItem(GXHLIST*, GXHLISTITEM* item) override {
    if (item) item->flags |= 1;
  }
  char16_t* GetTempFileName(char16_t* buffer) override {
    buffer[0] = 0;
    return buffer;
  }
  bool FindMediaItem(const char16_t*, bool, IBcdMM5MediaItem** out, int32_t) override {
    *out = nullptr;
    return false;
  }
  bool FindPlaylist(const char16_t*, bool, IBcdMM5Playlist** out, int32_t) override {
    *out = nullptr;
    return false;
  }
  bool GetTempPath(char16_t* buffer) override {
    MMCopy(buffer, u"/tmp/", MM5_PATH_CCH);
    return true;
  }
  bool CopyFilePart(const char16_t*, const char16_t*, uint32_t, int32_t) override { return false; }
  int32_t EnumTree(GXHLIST*, MM5TREEENUMPROC, int32_t, intptr_t) override { return 0; }
  GXHLIST* FreeTreeItems(GXHLIST* tree) override { return tree; }
  bool WriteSetting(const char16_t* key, const char16_t* value) override {
    settings[key] = value;
    return true;
  }
  uint16_t ReadSetting(const char16_t* key, const char16_t* fallback, char16_t* buffer, int32_t cch) override {
    auto it = settings.find(key);
    MMCopy(buffer, it == settings.end() ? fallback : it->second.c_str(), cch);
    return static_cast<uint16_t>(MMLength(buffer));
  }

  int refs = 1;
  std::map<std::u16string, std::u16string> settings;
  std::vector<int32_t> progress;
};
