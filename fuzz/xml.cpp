// Fuzz target: XML text (UTF-8 or with the UTF-16LE mark) loaded as a
// document from a stream, walked and written back.
#include "fuzztarget.h"
#include "gxmemman/stream.h"
#include "gxmemman/xml.h"

KV_FUZZ_TARGET(xml) {
  if (size > (1u << 20)) return 0;
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (!s) return 0;
  auto* doc = new bcXMLDocument();
  if (doc->LoadFromFp(s)) {
    char16_t text[256];
    if (TiXmlNode* root = doc->FirstChild()) bcXML::GetTagText(root, text, 256);
    doc->FindPath(u"a\\b", 0);
    if (GXFILE out = gxOpen(nullptr, "wm")) {
      doc->SaveFileFp(out);
      gxClose(out);
    }
  }
  doc->Release();
  gxClose(s);
  return 0;
}
