// Fuzz target: JSON text parsed, written back, and parsed again: whatever
// the parser accepts, the writer must write as text the parser accepts
// and that writes back the same.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzztarget.h"
#include "gxmemman/json.h"

KV_FUZZ_TARGET(json) {
  if (size > (1u << 20)) return 0;
  GXJson doc;
  if (!doc.Create(reinterpret_cast<const char*>(data), size)) return 0;
  GXJsonString first;
  const char* text = doc.GetJsonStringA(&first);
  if (!text) return 0;
  const std::string once(text);
  GXJson again;
  if (!again.Create(once.data(), once.size())) std::abort();  // our own output refused
  GXJsonString second;
  const char* text2 = again.GetJsonStringA(&second);
  if (!text2 || once != text2) std::abort();  // a value did not come back the same
  // The member accessors over whatever the root holds.
  GXJsonString value;
  doc.GetValueStr("a", &value);
  GXJson member;
  if (doc.GetJsonObject("a", &member)) member.GetJsonStringW(&value);
  if (GXJsonI* array = doc.GetJsonArray("a")) array->Release();
  return 0;
}
