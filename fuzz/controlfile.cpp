// Fuzz target: a control file handed to the designer ("-@:file"): loaded,
// and every element the designer reads taken from it (the print options,
// the document, playlist and frame window). The file is never deleted by
// the reader here, and nothing it names is opened.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "frame/appframe.h"
#include "frame/appentry.h"
#include "fuzztarget.h"
#include "kvos/utf.h"

KV_FUZZ_TARGET(controlfile) {
  if (size > (1u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvctl.XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    const std::u16string item = u"-@:" + kvos::ToUtf16(path);
    if (CONTROLFILESTR* cf = appOpenControlFile(item.c_str())) {
      PRINTREQSTR request;
      appInitPrintRequest(&request);
      appControlFilePrintOptions(cf, &request);
      char16_t text[261];
      for (const char16_t* p : {u"Filename", u"PlaylistFile", u"Internal\\FrameWindow\\Name", u"Print\\Printer",
                                u"Print\\Merge\\MergeFile", u"TempFile"})
        appControlFileGetText(cf, p, text, 261);
      if (appControlFileGetText(cf, u"Internal\\FrameWindow\\Size", text, 261)) {
        int32_t w = 0, h = 0;
        appParseFrameSize(text, &w, &h);
      }
      appCloseControlFile(cf, 0);
    }
  }
  unlink(path.c_str());
  return 0;
}
