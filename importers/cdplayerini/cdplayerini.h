// The disc titles of a "cdplayer.ini" file, offered as an application: one
// tree item per disc ("artist - title") and, for the chosen disc, a
// playlist of its artist, title, genre and track titles.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mmcommon.h"

namespace cdplayerini {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{D0502628-324E-4FED-89D6-A8D5EF823854}";
// Files larger than this are not read.
constexpr size_t kMaxFileBytes = 16u << 20;

// The sections of INI text, keys lower-cased (the first of a repeated key
// counts), in file order.
struct IniFile {
  std::vector<std::u16string> order;
  std::map<std::u16string, std::map<std::u16string, std::u16string>> sections;  // by lower-cased name
  std::u16string Value(const std::u16string& section, const std::u16string& key) const;
  int32_t Number(const std::u16string& section, const std::u16string& key) const;
};
IniFile ParseIni(const std::string& bytes);

// Whether a section is a disc: "entrytype" not 0, "artist" and "title"
// not empty.
bool IsDisc(const IniFile& ini, const std::u16string& section);

// Where the file is looked for: the user's configuration folder.
std::u16string IniPath();

class Application final : public IBcdMM5Application {
 public:
  explicit Application(IBcdMM5Notify* notify);
  virtual ~Application();
  int AddRef() override { return ++refs_; }
  int Release() override;
  bool FillTree(GXHLIST* tree) override;
  bool OpenItem(GXHLIST*, GXHLISTITEM*) override { return false; }
  bool GetPlaylist(intptr_t itemData, IBcdMM5Playlist** playlistOut, bool loadNow, int32_t pluginIndex) override;
  bool GetName(char16_t* buffer) override;
  bool IsAvailable() override { return cdpReadDiscList(true); }
  void FreeTree(GXHLIST*) override {}
  bool KeepsTree() override { return false; }

  // Reads the disc sections; with stopAtFirst true at the first disc.
  bool cdpReadDiscList(bool stopAtFirst);
  const std::vector<std::u16string>& Sections() const { return list_; }

 private:
  int refs_ = 1;
  IBcdMM5Notify* notify_;
  std::vector<std::u16string> list_;  // sections from the first disc on
  IniFile ini_;
  std::u16string path_;
};

}  // namespace cdplayerini
