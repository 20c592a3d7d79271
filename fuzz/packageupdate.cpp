// Fuzz target: a content package update in safe mode from a manifest that
// names no server, so that nothing is fetched: the manifest is read, its
// version and GUID compared with the update keys, the folder not in use
// emptied and filled from the copies the folder in use holds, the manifest
// and keys written. Whatever the manifest says, nothing beside the content
// folder is written and the folder in use keeps its file.
#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "bcbcc/bcsystem.h"
#include "bcbcc/updater.h"
#include "fuzzfiles.h"
#include "fuzztarget.h"
#include "kvos/utf.h"

namespace {

using fuzzfiles::Entries;
using fuzzfiles::Read;
using fuzzfiles::Write;

bool ContainsNoCase(const std::string& text, const std::string& word) {
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && (text[i + k] | 0x20) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

KV_FUZZ_TARGET(packageupdate) {
  if (size > kBcMaxManifestBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (ContainsNoCase(text, "server")) return 0;  // an item naming a server would be fetched
  const char* home = std::getenv("HOME");
  const std::string above = home && *home ? home : "/tmp";
  const std::string root = above + "/fuzzpkg";
  const std::string content = root + "/content", outside = root + "/outside";
  const std::u16string wroot = kvos::ToUtf16(root), wcontent = kvos::ToUtf16(content);
  bcSystem::DeleteDirectory(wcontent.c_str(), 1);
  bcSystem::CreateEachDirectory(kvos::ToUtf16(content + "/a/").c_str());
  bcSystem::CreateEachDirectory(kvos::ToUtf16(outside + "/").c_str());
  Write(outside + "/sentinel.txt", "sentinel");
  // The folder in use ("a") holds one page stamped with its manifest date.
  Write(content + "/a/page.html", "page");
  bcSystem::SetFileTimestamp(kvos::ToUtf16(content + "/a/page.html").c_str(), u"1/2/2020 3:04:05 PM");
  Write(content + "/webboard.ini", "[BCC]\nUpdateSwitch=0\nUpdateVersion=1\nUpdateGUID=G\n");
  Write(root + "/manifest.xml", text);
  const std::set<std::string> before = Entries(root), beforeAbove = Entries(above);

  bcFileUpdater updater;
  updater.SetID(1);
  updater.SetMode(BCUPDATE_SAFE);
  updater.SetURL(kvos::ToUtf16(root + "/manifest.xml").c_str());
  updater.SetLocalPath(wcontent.c_str());
  updater.SetIniFile(kvos::ToUtf16(content + "/webboard").c_str());
  updater.UpdateFiles();

  if (Entries(root) != before || Entries(above) != beforeAbove)
    std::abort();  // something was written beside the content folder
  if (Read(outside + "/sentinel.txt") != "sentinel") std::abort();
  if (Read(content + "/a/page.html") != "page") std::abort();  // the folder in use was changed
  if (bcSystem::GetCurrentSwitch(kvos::ToUtf16(content + "/webboard.ini").c_str()) != 0 &&
      Read(content + "/b/manifest.xml").empty())
    std::abort();  // the new folder became current without its manifest
  return 0;
}
