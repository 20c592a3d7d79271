// Fuzz target: the user profiles file ("kvuserpr.db") and the server list
// the Program Options dialog fetches. Profiles that are read are written
// out and must read back the same; every field ends inside itself.
#include <cstdlib>
#include <string>

#include "frame/appdbserver.h"
#include "frame/appuserinfo.h"
#include "fuzztarget.h"

KV_FUZZ_TARGET(userprofiles) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (APPUSERINFOS* r = appUserInfoParse(bytes)) {
    if (r->count < 1 || r->current < 0 || r->current >= r->count) std::abort();
    for (int32_t i = 0; i < r->count; ++i)
      for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f)
        if (static_cast<int32_t>(appUserInfoFieldText(&r->records[i], f).size()) >= appUserInfoFieldChars[f])
          std::abort();
    const std::string written = appUserInfoBytes(r);
    APPUSERINFOS* again = appUserInfoParse(written);
    if (!again || appUserInfoBytes(again) != written) std::abort();
    appUserInfoFree(again);
    appUserInfoFree(r);
  }
  APPDBSERVER pairs[10];
  const int32_t n = appParseServerList(bytes.data(), static_cast<int32_t>(bytes.size()), pairs, 10);
  if (n < 0 || n > 10) std::abort();
  for (int32_t i = 0; i < n; ++i) {
    const APPDBSERVER& p = pairs[i];
    if (p.nameLength <= 0 || p.serverLength <= 0 || p.name < bytes.data() ||
        p.server + p.serverLength > bytes.data() + bytes.size())
      std::abort();
  }
  return 0;
}
