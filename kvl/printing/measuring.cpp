// The measuring context and the installed font list. Without a printing
// subsystem the context is the window library's device-less information
// context, which measures in design units.
#include "printing/measuring.h"
#include "printing/docservices.h"

#include <vector>

#include "text/charfmt.h"

namespace {

HDC g_context = nullptr;
bool g_listBuilt = false;
std::vector<DOCFONTSTR> g_fonts;

int AddFace(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int, LPARAM user) {
  auto* list = reinterpret_cast<std::vector<DOCFONTSTR>*>(user);
  DOCFONTSTR entry{};
  int i = 0;
  for (; i < DOCFONT_FACE_UNITS - 1 && i < GX_FACE_UNITS && font->face[i]; ++i) entry.face[i] = font->face[i];
  if (i == 0) return 1;
  entry.flags = static_cast<uint8_t>((metric->style >> GX_FS_KIND_SHIFT) & DOCFONT_KIND_BITS);
  entry.kind = font->kind;
  list->push_back(entry);
  return 1;
}

}  // namespace

HDC prn::MeasuringContext() {
  if (!g_context) g_context = gxCreateIC(nullptr);
  return g_context;
}

const DOCFONTSTR* prn::InstalledFonts(int32_t* count) {
  if (!g_listBuilt) {
    HDC dc = MeasuringContext();
    g_fonts.clear();
    if (dc) {
      gxEnumFonts(dc, nullptr, AddFace, reinterpret_cast<LPARAM>(&g_fonts));
      g_listBuilt = true;
    }
  }
  if (count) *count = static_cast<int32_t>(g_fonts.size());
  return g_fonts.empty() ? nullptr : g_fonts.data();
}

void prnResetMeasuringContext() {
  txtFreeFontCache(nullptr);
  if (g_context) {
    txtReleaseDCFonts(g_context);
    gxDeleteDC(g_context);
  }
  g_context = nullptr;
  g_fonts.clear();
  g_fonts.shrink_to_fit();
  g_listBuilt = false;
}
