// Fuzz target: a delimited-text merge source (CSV and TAB-separated): the
// file is opened with each text driver code, every record is walked and
// every field read by index and by name, then the fields are enumerated
// and a list selection walked again; last it is read once more under the
// UTF-8 code page.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "data/merge.h"
#include "fuzztarget.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace {

int32_t Count(void* context, int32_t, GXCSTR text) {
  *static_cast<int32_t*>(context) += text ? 1 : 0;
  return 1;
}

void Walk(MERGESRCSTR* s) {
  GXCHAR buffer[64];
  int32_t records = 0;
  for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok && records < 100000; ok = mrgNextRecord(s), ++records) {
    for (int32_t i = -1; i <= s->fieldCount; ++i) {
      mrgFieldTextLength(s, mrgFieldByIndex(i));
      mrgFieldText(s, mrgFieldByIndex(i), buffer, 64);
      mrgFieldWidth(s, mrgFieldByIndex(i));
    }
    mrgFieldText(s, mrgFieldByName(u"Name"), buffer, 64);
  }
}

// Every record's every field, as texts.
std::u16string Dump(MERGESRCSTR* s) {
  std::u16string all;
  GXCHAR buffer[256];
  for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s)) {
    for (int32_t i = 0; i < s->fieldCount; ++i) {
      const int32_t length = mrgFieldTextLength(s, mrgFieldByIndex(i));
      mrgFieldText(s, mrgFieldByIndex(i), buffer, 256);
      all += buffer;
      all += length == 0 ? u'\x1' : u'\x2';
    }
    all += u'\n';
  }
  return all;
}

// A file of bytes below 128 reads as its UTF-16 copy does: the shortcuts a
// single-byte file takes (fields noted while reading, lines counted whole)
// give what the general walk gives.
void CompareWithUtf16(const uint8_t* data, size_t size, const std::string& path) {
  if (size == 0 || size > (1u << 16)) return;
  for (size_t i = 0; i < size; ++i)
    if (data[i] == 0 || data[i] >= 0x80) return;
  const std::string wide = path + ".u16";
  std::string bytes = "\xFF\xFE";
  for (size_t i = 0; i < size; ++i) {
    bytes += char(data[i]);
    bytes += '\0';
  }
  const int fd = open(wide.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (written) {
    MERGESRCSTR* a = mrgOpenSource(nullptr, kvos::ToUtf16(path).c_str(), MRG_DRIVER_TEXT);
    MERGESRCSTR* b = mrgOpenSource(nullptr, kvos::ToUtf16(wide).c_str(), MRG_DRIVER_TEXT);
    if ((a == nullptr) != (b == nullptr)) __builtin_trap();
    if (a && b && (a->recordCount != b->recordCount || a->fieldCount != b->fieldCount || Dump(a) != Dump(b)))
      __builtin_trap();
    mrgCloseSource(a);
    mrgCloseSource(b);
  }
  unlink(wide.c_str());
}

}  // namespace

KV_FUZZ_TARGET(mergetext) {
  if (size > (1u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvmerge.XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    const std::u16string file = kvos::ToUtf16(path);
    for (int32_t code : {MRG_DRIVER_TEXT, MRG_DRIVER_TEXT_TAB, MRG_DRIVER_TEXT_NAMES}) {
      MERGESRCSTR* s = mrgOpenSource(nullptr, file.c_str(), code);
      if (!s) continue;
      Walk(s);
      int32_t seen = 0;
      mrgEnumFields(s, Count, &seen, 0);
      mrgEnumFields(s, Count, &seen, 2);
      mrgEnumFields(s, Count, &seen, s->recordCount + 5);
      const int32_t list[] = {2, 0, 2, 1000000};
      mrgSelectRecordList(s, 1, 4, list);
      Walk(s);
      mrgSelectRecordList(s, 0, 4, list);
      Walk(s);
      mrgCloseSource(s);
    }
    CompareWithUtf16(data, size, path);
    // Under the UTF-8 code page a file without a mark is read as UTF-8
    // (or, when it is not UTF-8, as Windows-1252).
    if (kvos::SetAnsiCodePage(65001)) {
      if (MERGESRCSTR* s = mrgOpenSource(nullptr, file.c_str(), MRG_DRIVER_TEXT)) {
        Walk(s);
        Dump(s);
        mrgCloseSource(s);
      }
      kvos::SetAnsiCodePage(1252);
    }
  }
  unlink(path.c_str());
  return 0;
}
