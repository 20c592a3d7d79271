// Fuzz target: a document's information as the automation control reads
// it without the designer: the bytes as a whole document (picture entries
// and the information XML by path), and as a compressed-stream block.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzztarget.h"
#include "kvcd4control/control.h"
#include "kvos/utf.h"

KV_FUZZ_TARGET(docinfo) {
  if (size > (4u << 20)) return 0;
  std::string out;
  kvcUnpackStream(std::string(reinterpret_cast<const char*>(data), size), &out);
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvdocinfo.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    const std::u16string doc = kvos::ToUtf16(path), thumb = kvos::ToUtf16(path + ".thumb");
    CFileInfo info(2);
    info.ExtractThumbnail(doc, thumb);
    if (info.LoadFileInfo(doc)) {
      info.GetValue(u"Info\\Title", u"");
      info.GetXML();
    }
    CCFGFile cfg;
    if (cfg.LoadFile(doc)) cfg.GetValue(u"a\\b", u"");
    unlink((path + ".thumb").c_str());
  }
  unlink(path.c_str());
  return 0;
}
