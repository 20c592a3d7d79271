// kvthumbnail: the thumbnail of a label document as a PNG file, as file
// managers ask for it (korvaline.thumbnailer: "kvthumbnail -s %s %i %o"),
// or the larger preview of the preview pane.
//   -s SIZE          the longest side (default 256; the picture is never
//                    made larger than the document stores it)
//   --pane W H       the preview pane instead: the picture fitted into a
//                    W x H pane on the window colour
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvos/cliargs.h"
#include "kvshellex/shellex.h"

namespace {

const kvcli::Tool kTool = {
    "kvthumbnail",
    "usage: kvthumbnail [-s SIZE | --pane W H] INPUT OUTPUT.png\n"
    "Writes the thumbnail a label document carries as a PNG picture.\n"
    "  -s SIZE       the longest side in pixels (1 to 4096; default 256)\n"
    "  --pane W H    the preview pane: the picture fitted into W x H on white\n"
    "  --help, --version\n",
    {{"-s", 1}, {"--pane", 2}}};

bool Number(const char* s, int32_t lo, int32_t hi, int32_t* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (!s[0] || *end || errno || v < lo || v > hi) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  int32_t size = 256, paneW = 0, paneH = 0;
  const char* input = nullptr;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-s") && i + 1 < argc) {
      if (!Number(argv[++i], 1, 4096, &size)) return kvcli::Refuse(kTool, "bad size", argv[i]);
    } else if (!std::strcmp(argv[i], "--pane") && i + 2 < argc) {
      if (!Number(argv[i + 1], 1, 4096, &paneW) || !Number(argv[i + 2], 1, 4096, &paneH))
        return kvcli::Refuse(kTool, "bad pane size", argv[i + 1]);
      i += 2;
    } else if (argv[i][0] == '-' && argv[i][1]) {
      return kvcli::Refuse(kTool, "unknown option", argv[i]);
    } else if (!input) {
      input = argv[i];
    } else if (!output) {
      output = argv[i];
    } else {
      return kvcli::Refuse(kTool, "unexpected argument", argv[i]);
    }
  }
  if (!input || !output) return kvcli::Refuse(kTool, "needs INPUT and OUTPUT", nullptr);
  CHandler handler;
  handler.InitializeWithFile(input);
  std::vector<uint8_t> rgba, out;
  int32_t w = 0, h = 0, kind = 0, ow = 0, oh = 0;
  ShxError error;
  // The thumbnail is fitted straight from the stored picture; the pane
  // needs the whole of it.
  const bool read = paneW ? handler.GetThumbnail(&rgba, &w, &h, &kind, &error)
                          : handler.GetThumbnailFitted(size, &out, &ow, &oh, &kind, &error);
  if (!read) {
    std::fprintf(stderr, "kvthumbnail: %s: %s\n", input, error.why.c_str());
    return 1;
  }
  if (paneW) {
    shxPaintPreview(rgba, w, h, kind, paneW, paneH, &out);
    ow = paneW;
    oh = paneH;
  }
  std::string why;
  if (!shxWritePng(output, out, ow, oh, input, &why)) {
    std::fprintf(stderr, "kvthumbnail: cannot write %s: %s\n", output, why.c_str());
    return 1;
  }
  return 0;
}
