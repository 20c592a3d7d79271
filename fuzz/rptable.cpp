// Fuzz target: a RealPlayer library table as the RealPlayer importer reads
// it. The bytes are one table; it is read from its start and then through
// each of the library's tags with keys found in it and keys of the
// library's own forms, every column as text and as a number.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "fuzztarget.h"
#include "kvos/utf.h"
#include "rptable.h"

namespace {

void ReadRow(const realplayer::RpTable& t, const std::vector<const realplayer::RpColumn*>& columns,
             std::vector<std::u16string>* keys) {
  std::u16string text;
  int32_t number = 0;
  for (const realplayer::RpColumn* c : columns) {
    c->ReadText(&text, false);
    if (c->ReadText(&text, true) && keys->size() < 8) keys->push_back(text);
    c->ReadNumber(&number);
  }
}

}  // namespace

KV_FUZZ_TARGET(rptable) {
  if (size > (1u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/kvrp.XXXXXX";
  if (!mkdtemp(folder.data())) return 0;
  const std::string path = folder + "/tracks.dbf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  realplayer::RpTable t;
  if (t.Open(kvos::ToUtf16(path))) {
    std::vector<const realplayer::RpColumn*> columns;
    for (const char16_t* name : {u"ID", u"ARTIST", u"ALBUMTITLE", u"TITLE", u"GENRE", u"LENGTH", u"NAME", u"GROUP",
                                 u"PARENT", u"PLAYID", u"TRACKID", u"ORDER", u"FILENAME"})
      if (const realplayer::RpColumn* c = t.FindColumn(name)) columns.push_back(c);
    std::vector<std::u16string> keys = {u"      ", u"1     ", u""};
    for (bool row = t.First(); row; row = t.Next()) ReadRow(t, columns, &keys);
    struct Tag {
      const char16_t* name;
      const char16_t* column;
    } const tags[] = {{u"ID_TAG", u"ID"}, {u"GROUP_TAG", u"GROUP"}, {u"PARENT_TAG", u"PARENT"}, {u"LIST_TAG", u"PLAYID"}};
    for (const Tag& tag : tags) {
      if (!t.SelectTag(tag.name)) continue;
      for (bool row = t.First(); row; row = t.Next()) ReadRow(t, columns, &keys);
      for (const std::u16string& key : keys) {
        t.SetKeyColumn(t.FindColumn(tag.column));
        std::vector<std::u16string> more;
        while (t.NextWithKey(key)) ReadRow(t, columns, &more);
      }
    }
  }
  t.Close();
  unlink(path.c_str());
  rmdir(folder.c_str());
  return 0;
}
