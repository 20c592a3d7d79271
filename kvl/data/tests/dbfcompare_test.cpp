// dBASE tables written by an independent dBASE library (python3-dbf, run by
// the test through dbfwrite.py) read the same values through our driver as
// through that library: dBASE III with a .dbt memo file, FoxPro and Visual
// FoxPro with .fpt memo files; deleted records, dates, numbers, logicals,
// memos and code page 1252 text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/datetexts.h"
#include "data/merge.h"
#include "gxmemman/dates.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The text our driver is to give for a value the library read.
std::u16string Expected(const std::string& token) {
  const char kind = token[0];
  const std::string v = token.substr(2);
  if (kind == 'C') {
    std::u16string text = kvos::ToUtf16(FromHex(v));
    std::u16string out;
    for (char16_t c : text)
      if (c != u'\r') out += c;  // memos read with line feeds only
    return out;
  }
  if (kind == 'D') {
    if (v == "-") return u" ";
    GXCHAR buf[100];
    mrgFormatDate(buf, 100, gxGetJulian(std::stoi(v.substr(5, 2)), std::stoi(v.substr(8, 2)), std::stoi(v.substr(0, 4))));
    return buf;
  }
  if (kind == 'N') {
    const size_t colon = v.find(':');
    char narrow[100];
    std::snprintf(narrow, sizeof narrow, "%.*lf", std::stoi(v.substr(0, colon)), std::stod(v.substr(colon + 1)));
    GXCHAR buf[100];
    int i = 0;
    for (; narrow[i]; ++i) buf[i] = GXCHAR(narrow[i]);
    buf[i] = 0;
    mrgGroupDigits(buf, 100);
    return buf;
  }
  if (v == "T") return u"True";
  if (v == "F") return u"False";
  return u"No";  // unknown: the "other" text
}

TEST(DbfFromAnotherWriter, ReadsWhatTheLibraryReads) {
  const std::string dir = kvtest::NewTempDir("dbf");
  const std::string command = "/usr/bin/python3 " + std::string(KV_SOURCE_DIR) + "/kvl/data/tests/dbfwrite.py " + dir +
                              " > " + dir + "/python.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << kvtest::ReadFile(dir + "/python.log");
  std::ifstream in(dir + "/expected.txt");
  ASSERT_TRUE(in);
  std::string line;
  MERGESRCSTR* s = nullptr;
  int tables = 0, records = 0;
  auto finish = [&]() {
    if (!s) return;
    EXPECT_EQ(mrgNextRecord(s), 0) << "more records than the library read";
    mrgCloseSource(s);
    s = nullptr;
  };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "table") {
      finish();
      words >> word;
      SCOPED_TRACE(word);
      s = mrgOpenSource(nullptr, kvos::ToUtf16(dir + "/" + word).c_str(), MRG_DRIVER_DBF);
      ASSERT_NE(s, nullptr) << word;
      EXPECT_EQ(s->driver, MRG_DRIVER_DBF);
      EXPECT_EQ(s->recordCount, 4);
      ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
      records = 0;
      ++tables;
      continue;
    }
    ASSERT_NE(s, nullptr);
    SCOPED_TRACE("record " + std::to_string(records + 1));
    if (records++ > 0) {
      ASSERT_EQ(mrgNextRecord(s), 1);
    }
    int32_t field = 0;
    while (words >> word) {
      std::u16string value(4000, u'\0');
      const int32_t n = mrgFieldText(s, mrgFieldByIndex(field), value.data(), 4000);
      value.resize(size_t(n));
      EXPECT_EQ(kvos::ToUtf8(value), kvos::ToUtf8(Expected(word))) << "field " << field;
      EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByIndex(field)), n + 1) << "field " << field;
      ++field;
    }
    EXPECT_EQ(field, s->fieldCount);
  }
  finish();
  EXPECT_EQ(tables, 3);
}

}  // namespace
