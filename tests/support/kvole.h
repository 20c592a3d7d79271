// OLE object data written byte by byte in the OLE 1.0 form the window
// library reads (see gxwin/ole.h): version, format id, class, topic and
// item names, the native data (or a link's network name, reserved word and
// update option), then a presentation picture or none.
#pragma once

#include <cstdint>
#include <string>

#include "kvpictures.h"

namespace kvtest {

inline void PutOleName(std::string& s, const std::string& name) {
  PutLe32(s, static_cast<uint32_t>(name.size() + 1));
  s += name;
  s += '\0';
}

struct OleForm {
  std::string className = "KvSketch";
  bool linked = false;
  std::string native;        // embedded: the server's own data
  std::string presClass = "DIB";  // empty: no presentation
  int32_t width = 0, height = 0;  // hundredths of a millimetre
  std::string presentation;       // the picture's bytes
};

inline std::string MakeOleObject(const OleForm& f) {
  std::string s;
  PutLe32(s, 0x00000501);
  PutLe32(s, f.linked ? 1 : 2);
  PutOleName(s, f.className);
  PutOleName(s, "sketch.kvs");
  PutOleName(s, "");
  if (f.linked) {
    PutOleName(s, "");
    PutLe32(s, 0);
    PutLe32(s, 1);
  } else {
    PutLe32(s, static_cast<uint32_t>(f.native.size()));
    s += f.native;
  }
  PutLe32(s, 0x00000501);
  if (f.presClass.empty()) {
    PutLe32(s, 0);
    return s;
  }
  PutLe32(s, 5);
  PutOleName(s, f.presClass);
  PutLe32(s, static_cast<uint32_t>(f.width));
  PutLe32(s, static_cast<uint32_t>(-f.height));  // stored negative, as a picture's height usually is
  PutLe32(s, static_cast<uint32_t>(f.presentation.size()));
  s += f.presentation;
  return s;
}

}  // namespace kvtest
