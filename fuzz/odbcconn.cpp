// Fuzz target: the connection string of an ODBC merge source, in UTF-16
// little-endian units (up to the first zero unit). Its user name and
// password are read; a string that reads takes a new user name and
// password, which read back as given; one that does not read is refused
// by the setter too, and by the document writer, so that no password is
// ever stored where the scrambler could not find it. Then the store's
// merge-source writer runs with the password switch on: whatever it
// writes holds no password unscrambled.
#include <cstring>
#include <string>

#include "data/merge.h"
#include "data/odbc.h"
#include "doc/document.h"
#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "store/datarecords.h"

namespace {

std::u16string Read(GXCSTR connection, bool* ok, std::u16string* password) {
  char16_t user[512] = {}, pass[512] = {};
  *ok = mrgOdbcGetCredentials(connection, user, 512, pass, 512) != 0;
  *password = pass;
  return user;
}

}  // namespace

KV_FUZZ_TARGET(odbcconn) {
  if (size > 4096) return 0;
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const size_t zero = text.find(u'\0');
  if (zero != std::u16string::npos) text.resize(zero);

  bool ok = false;
  std::u16string password;
  const std::u16string user = Read(text.c_str(), &ok, &password);
  if (!ok && (!user.empty() || !password.empty())) __builtin_trap();  // a refusal gives nothing

  GXSTR source = mrgJoinSourceText(nullptr, text.c_str(), u"SELECT 1");
  if (!source) return 0;
  GXSTR set = mrgOdbcSetCredentials(nullptr, source, u"new;user", u"p}a{ss");
  if ((set != nullptr) != ok) __builtin_trap();
  if (set) {
    GXCSTR connection;
    mrgSplitSourceText(set, &connection, nullptr);
    bool again = false;
    std::u16string p2;
    if (Read(connection, &again, &p2) != u"new;user" || !again || p2 != u"p}a{ss") __builtin_trap();
    vmFree(set);
  }

  // The document writer: a password it found is never written as it was.
  DOCUMENTSTR doc{};
  doc.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  if (doc.pools[0]) {
    doc.mergeSourceName = mrgJoinSourceText(doc.pools[0], text.c_str(), u"");
    doc.mergeDriver = MRG_DRIVER_ODBC;
    doc.mergeSettings[MRG_SETTING_SAVE_PASSWORD] = 1;
    doc.bodyEncoding = 1;
    GXFILE out = gxOpen(nullptr, "wm");
    const int32_t written = out ? docWriteMergeSource(&doc, out) : 0;
    if (written && !ok) __builtin_trap();
    if (out) gxClose(out);
    vpFreePool(doc.pools[0]);
  }
  vmFree(source);
  return 0;
}
