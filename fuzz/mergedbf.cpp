// Fuzz target: a dBASE merge source with its memo file. The input is a
// 4-byte little-endian length n, then n bytes of table, then the memo
// file's bytes (written beside the table as both .dbt and .fpt). Every
// record is walked, every field read, and the fields enumerated.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "data/merge.h"
#include "data/mergedbf.h"
#include "fuzztarget.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace {

bool Write(const std::string& path, const uint8_t* data, size_t n) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
  return static_cast<bool>(f);
}

int32_t Ignore(void*, int32_t, GXCSTR) { return 1; }

}  // namespace

KV_FUZZ_TARGET(mergedbf) {
  if (size < 4 || size > (1u << 20)) return 0;
  const uint32_t n = uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
  const size_t tableSize = n < size - 4 ? n : size - 4;
  const char* base = getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/kvdbf.XXXXXX";
  if (!mkdtemp(folder.data())) return 0;
  const std::string stem = folder + "/t";
  if (Write(stem + ".dbf", data + 4, tableSize) && Write(stem + ".dbt", data + 4 + tableSize, size - 4 - tableSize) &&
      Write(stem + ".fpt", data + 4 + tableSize, size - 4 - tableSize)) {
    const std::u16string file = kvos::ToUtf16(stem + ".dbf");
    // Read in the default page, then under the UTF-8 page (which a table
    // that names no page is read in).
    for (uint32_t page : {1252u, 65001u}) {
      if (!kvos::SetAnsiCodePage(page)) continue;
      MERGESRCSTR* s = mrgOpenSource(nullptr, file.c_str(), MRG_DRIVER_DBF);
      if (s) {
        GXCHAR buffer[64];
        int32_t records = 0;
        for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok && records < 100000;
             ok = mrgNextRecord(s), ++records) {
          for (int32_t i = -1; i <= s->fieldCount; ++i) {
            mrgFieldTextLength(s, mrgFieldByIndex(i));
            mrgFieldText(s, mrgFieldByIndex(i), buffer, 64);
            mrgFieldWidth(s, mrgFieldByIndex(i));
          }
        }
        mrgEnumFields(s, Ignore, nullptr, 0);
        mrgEnumFields(s, Ignore, nullptr, 1);
        mrgEnumFields(s, Ignore, nullptr, s->recordCount + 1);
        mrgCloseSource(s);
      }
    }
    kvos::SetAnsiCodePage(1252);
  }
  for (const char* ext : {".dbf", ".dbt", ".fpt"}) unlink((stem + ext).c_str());
  rmdir(folder.c_str());
  return 0;
}
