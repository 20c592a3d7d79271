// Fonts: creation from a font description, metrics, cached advances,
// enumeration of the installed faces and the built-in test font.
#include "gdi_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <climits>

#include "gxwin/dlgitems.h"
#include "gxwin/fontstyles.h"
#include "gxwin/gdifaces.h"
#include "kvos/utf.h"

using namespace kvgdi;

namespace kvgdi {
namespace {

// Atomic because kvgdiTestListTestFont sets it without taking Lock(). It governs listing alone:
// MakeFont accepts the test face whether or not this is on.
std::atomic<bool> g_listTestFont{false};

// The set of live handles: MakeFont adds to it, gxDeleteFont takes out, and IsFont looks a pointer
// up here before it is dereferenced. The set is allocated once and never destroyed, so it stays
// usable while static destructors run.
std::unordered_set<HFONT>& Fonts() {
  static auto* s = new std::unordered_set<HFONT>;
  return *s;
}

// Marks an empty cell in a width page. Finish clamps to 0 and above, so no real width can equal
// it.
constexpr int32_t kUncached = INT32_MIN;

// Saturates instead of wrapping: 70000 becomes 65535 and a negative value becomes 0.
WORD Word(int64_t v) { return static_cast<WORD>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

std::u16string FaceOf(const GXFONTSPEC& spec) {
  // A name may fill the whole array with no terminator, so the scan is bounded by GX_FACE_UNITS as
  // well as by a zero unit.
  size_t n = 0;
  while (n < GX_FACE_UNITS && spec.face[n]) ++n;
  return std::u16string(spec.face, n);
}

bool IsTestFace(std::u16string_view face) { return FoldName(face) == FoldName(GX_TEST_FACE); }

// Width of a whole advance: the width byte's scale, then the spacing.
int32_t Finish(const GXFONTOBJ* f, int64_t scaled) {
  // The extra can be negative for tight spacing; a scaled width of 2 with an extra of -3 gives 0,
  // not a step backwards.
  const int64_t w = scaled + f->spacingExtra;
  return static_cast<int32_t>(std::clamp<int64_t>(w, 0, INT32_MAX));
}

// Advance of a code at a height, before spacing.
int64_t BaseAdvance(GXFONTOBJ* f, uint32_t code, uint32_t height) {
  if (f->testFont) return MulDivRound(height, f->widthPct, 200);
  // A code the face lacks is measured in the face that draws it.
  const int drawn = FallbackFile(f->file, code);
  // With no fallback file (negative), the font's own file is measured, so a code found nowhere
  // still gets a width.
  FaceFile& file = Faces().files[drawn >= 0 ? drawn : f->file];
  const int64_t adv = FaceAdvance(file, code);
  // The advance is in units of the em and the width in percent, hence the divisor em * 100: an
  // advance of 1000 in an em of 2000, at height 20 and 100 percent, gives 10.
  return MulDivRound(adv * height, f->widthPct, int64_t{file.em} * 100);
}

// Runs with Lock() held by the caller. Returns null for a zero height or when no face can be
// loaded; otherwise the handle is registered and lives until gxDeleteFont, or for good if it is a
// stock font.
HFONT MakeFont(const GXFONTSPEC& spec, bool stock) {
  if (spec.height == 0) return nullptr;
  auto f = std::make_unique<GXFONTOBJ>();
  f->spec = spec;
  f->stock = stock;
  f->height = spec.height;
  // Zero means the neutral 50 for both width and spacing. Width 50 gives 100 percent and width 1
  // gives 51; spacing 60 at height 40 adds 4 to every advance, spacing 40 takes 4 away.
  const int width = spec.width ? spec.width : 50;
  const int spacing = spec.spacing ? spec.spacing : 50;
  f->widthPct = width + 50;
  f->spacingExtra = static_cast<int32_t>(MulDivRound(spacing - 50, f->height, 100));
  // Small capitals are a percentage of the height: 80 at height 20 gives 16. The floor of 1 keeps
  // a tiny font from measuring them at height zero.
  f->capsHeight = spec.smallCaps
                      ? static_cast<uint32_t>(std::max<int64_t>(1, MulDivRound(f->height, spec.smallCaps, 100)))
                      : f->height;
  int weightClass = spec.style & GX_FS_WEIGHT;
  if (weightClass == 0) weightClass = 4;
  const bool italic = (spec.style & GX_FS_ITALIC) != 0;
  const int kindBits = spec.style >> GX_FS_KIND_SHIFT;
  const std::u16string face = FaceOf(spec);
  GXTEXTMETRIC& m = f->metric;
  const int64_t h = f->height;
  if (IsTestFace(face)) {
    f->testFont = true;
    m.ascent = Word(MulDivRound(h, 4, 5));
    // Taken as the remainder, so that rounding cannot make ascent and descent miss the height: 13
    // splits into 10 and 3.
    m.descent = Word(h - m.ascent);
    m.height = Word(h);
    m.leading = 0;
    m.aveWidth = m.maxWidth = Word(Finish(f.get(), MulDivRound(h, f->widthPct, 200)));
    m.firstChar = 32;
    m.charCount = 224;
    // Held as an offset from firstChar, so '?' (63) is stored as 31.
    m.defaultChar = '?' - 32;
    m.style = static_cast<WORD>(weightClass | (italic ? GX_FS_ITALIC : 0) | (GX_FK_FIXED << GX_FS_KIND_SHIFT));
    m.flags = GX_TMF_SCALABLE;
  } else {
    // A face whose file cannot be read gives way to the standard face of
    // its kind.
    int fam = ResolveFamily(face, kindBits);
    int file = fam >= 0 ? PickFace(Faces().families[fam], weightClass * 100, italic) : -1;
    if (file >= 0 && !LoadFace(Faces().files[file])) {
      // The family is replaced together with the file, so the kind reported in the metrics belongs
      // to the face really used. There is one retry; a second failure ends in a null font.
      fam = ResolveFamily(u"", kindBits);
      file = fam >= 0 ? PickFace(Faces().families[fam], weightClass * 100, italic) : -1;
      if (file >= 0 && !LoadFace(Faces().files[file])) file = -1;
    }
    if (file < 0) return nullptr;
    Family& family = Faces().families[fam];
    FaceFile& ff = Faces().files[file];
    f->family = fam;
    f->file = file;
    const int64_t em = ff.em;
    const int64_t asc = MulDivRound(ff.ascent, h, em);
    const int64_t desc = MulDivRound(ff.descent, h, em);
    m.ascent = Word(asc);
    m.descent = Word(desc);
    // Sums the two rounded parts, so the cell height follows the face's own proportions and can
    // differ from the height asked for.
    m.height = Word(asc + desc);
    m.leading = Word(MulDivRound(ff.leading, h, em));
    m.aveWidth = Word(Finish(f.get(), MulDivRound(int64_t{ff.aveWidth} * h, f->widthPct, em * 100)));
    m.maxWidth = Word(Finish(f.get(), MulDivRound(int64_t{ff.maxWidth} * h, f->widthPct, em * 100)));
    m.firstChar = ff.firstChar;
    m.charCount = ff.charCount;
    m.defaultChar = ff.defaultChar;
    m.style = static_cast<WORD>(weightClass | (italic ? GX_FS_ITALIC : 0) |
                                (FamilyKind(family) << GX_FS_KIND_SHIFT));
    m.flags = GX_TMF_SCALABLE;
  }
  HFONT out = f.release();
  Fonts().insert(out);
  return out;
}

}  // namespace

// Compares the pointer value only, so a null or already deleted handle is refused without being
// read.
bool IsFont(HFONT font) { return font && Fonts().count(font) != 0; }

// Takes no lock itself: its callers here already hold Lock(), a plain std::mutex that would
// deadlock if taken twice. Built on first use; if no face loads then, the result stays null.
HFONT StockFont() {
  static HFONT stock = [] {
    GXFONTSPEC spec{};
    spec.height = 13;
    spec.style = 4 | (GX_FK_SANS << GX_FS_KIND_SHIFT);
    spec.spacing = 50;
    spec.width = 50;
    const std::u16string_view face = gxGetStandardFace();
    std::copy(face.begin(), face.end(), spec.face);
    return MakeFont(spec, true);
  }();
  return stock;
}

// Widths are cached per font under the code as given, before any change of case: pages of 256
// cells up to 0xFFFF, a map above that. 0x20AC sits in page 0x20, cell 0xAC. Needs Lock() held,
// since a miss writes to the cache.
int32_t CharWidth(GXFONTOBJ* f, uint32_t code) {
  if (code > 0x10FFFF) code = 0xD800;  // no such character: measured as a missing one
  if (code > 0xFFFF) {
    auto it = f->astral.find(code);
    if (it != f->astral.end()) return it->second;
  } else if (const auto& page = f->pages[code >> 8]; page && page[code & 0xFF] != kUncached) {
    return page[code & 0xFF];
  }
  uint32_t c = code;
  uint32_t height = f->height;
  const bool caps = (f->spec.style & GX_FS_CAPS) != 0;
  if ((caps || f->spec.smallCaps) && c < 0xD800) {
    const uint32_t upper = UpperCase(c);
    if (upper != c) {
      c = upper;
      // Full capitals win when both styles are set. With small capitals alone, 'a' is measured as
      // 'A' at the reduced height, while a typed 'A' keeps the full height.
      if (!caps) height = f->capsHeight;
    }
  }
  const int32_t w = Finish(f, BaseAdvance(f, c, height));
  if (code > 0xFFFF) {
    f->astral.emplace(code, w);
    return w;
  }
  auto& page = f->pages[code >> 8];
  if (!page) {
    page.reset(new int32_t[256]);
    // A new page must be filled before use, as new int32_t[256] leaves its cells undefined.
    std::fill(page.get(), page.get() + 256, kUncached);
  }
  page[code & 0xFF] = w;
  return w;
}

}  // namespace kvgdi

HFONT gxCreateFont(HDC dc, const GXFONTSPEC* spec) {
  if (!spec) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  // A null context is accepted; one that is given only has to be valid, and nothing from it goes
  // into the font.
  if (dc && !IsDC(dc)) return nullptr;
  return MakeFont(*spec, false);
}

BOOL gxGetFontSpec(HFONT font, GXFONTSPEC* spec) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!spec || !IsFont(font)) return FALSE;
  *spec = font->spec;
  return TRUE;
}

BOOL gxDeleteFont(HFONT font) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsFont(font)) return FALSE;
  // The stock font is shared, so deleting it reports success and leaves it in place.
  if (font->stock) return TRUE;
  // Contexts still using the font are moved to the stock font before the delete, or they would
  // keep a dangling pointer.
  for (HDC dc : Contexts())
    if (dc->font == font) dc->font = StockFont();
  Fonts().erase(font);
  delete font;
  return TRUE;
}

HFONT gxGetStockFont(int number) {
  if (number != 32) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  return StockFont();
}

int32_t gxGetCharWidth(HDC dc, HFONT font, UINT code) {
  std::lock_guard<std::mutex> lock(Lock());
  if (dc && !IsDC(dc)) return -1;
  if (!font) {
    if (!dc) return -1;
    // A null font means the one selected in the context, then the stock font. If that is null too,
    // the next check returns -1.
    font = dc->font ? dc->font : StockFont();
  }
  if (!IsFont(font)) return -1;
  return CharWidth(font, code);
}

GXCSTR gxGetStandardFace() { return u"Arial"; }

// Entries are gathered under the lock and reported after it is released, so the callback may call
// gxCreateFont and the like without deadlock. Returns 0 if the callback stops the run, and 1 at
// the end even when nothing matched.
int gxEnumFonts(HDC dc, GXCSTR face, GXFONTENUMPROC proc, LPARAM user) {
  if (!proc) return 0;
  struct Entry {
    std::u16string name;
    GXFONTSPEC spec;
    GXTEXTMETRIC metric;
  };
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (dc && !IsDC(dc)) return 0;
    const std::u16string want = face ? FoldName(face) : std::u16string();
    auto add = [&](const std::u16string& name, int fam, bool test) {
      if (name.size() > 29) return;
      if (face && FoldName(name) != want) return;
      Entry e{name, {}, {}};
      // These defaults describe the test font; a real family overwrites them below.
      int kind = GX_FK_FIXED;
      bool symbol = false;
      e.metric.firstChar = 32;
      e.metric.charCount = 224;
      e.metric.defaultChar = '?' - 32;
      if (!test) {
        Family& family = Faces().families[fam];
        kind = FamilyKind(family);
        // A family is represented by its upright face nearest to weight 400. No height is filled
        // in, so the caller must set one before passing the spec to gxCreateFont.
        const int file = PickFace(family, 400, false);
        if (file < 0) return;
        FaceFile& ff = Faces().files[file];
        if (!LoadFace(ff)) return;
        symbol = ff.symbol;
        e.metric.firstChar = ff.firstChar;
        e.metric.charCount = ff.charCount;
        e.metric.defaultChar = ff.defaultChar;
      }
      e.spec.style = static_cast<uint16_t>(4 | (kind << GX_FS_KIND_SHIFT));
      e.spec.spacing = 50;
      e.spec.width = 50;
      e.spec.kind = symbol ? GX_CS_SYMBOL : GX_CS_TEXT;
      std::copy(name.begin(), name.end(), e.spec.face);
      e.metric.style = e.spec.style;
      e.metric.flags = GX_TMF_SCALABLE;
      entries.push_back(e);
    };
    const auto& fams = Faces().families;
    for (size_t i = 0; i < fams.size(); ++i) add(fams[i].name16, static_cast<int>(i), false);
    for (const auto& a : InstalledAliases())
      if (a.family >= 0) add(a.name, a.family, false);
    if (g_listTestFont) add(GX_TEST_FACE, -1, true);
  }
  // Stable, so names that fold alike keep the order they were added in: families, then aliases,
  // then the test font.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return FoldName(a.name) < FoldName(b.name);
  });
  for (const auto& e : entries)
    if (!proc(&e.spec, &e.metric, GX_FONTTYPE_TRUETYPE, user)) return 0;
  return 1;
}

void kvgdiTestListTestFont(BOOL on) { g_listTestFont = on != 0; }

bool kvgdiTestFontSource(HFONT font, std::string* family, std::string* file, int* index) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsFont(font)) return false;
  if (font->testFont) {
    if (family) family->clear();
    if (file) file->clear();
    if (index) *index = -1;
    return true;
  }
  if (family) *family = Faces().families[font->family].name;
  if (file) *file = Faces().files[font->file].path;
  if (index) *index = Faces().files[font->file].index;
  return true;
}

bool kvgdiTestDrawingFace(HFONT font, uint32_t code, std::string* family, std::string* file) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsFont(font)) return false;
  if (family) family->clear();
  if (file) file->clear();
  const int drawn = font->testFont ? -1 : FallbackFile(font->file, code);
  // No drawing face is a valid answer: the names stay empty and the result is true. False is kept
  // for a bad handle.
  if (drawn < 0) return true;
  if (file) *file = Faces().files[drawn].path;
  for (const Family& f : Faces().families) {
    if (std::find(f.files.begin(), f.files.end(), drawn) == f.files.end()) continue;
    if (family) *family = f.name;
    break;
  }
  return true;
}

uint64_t kvgdiTestAdvanceLookups() {
  std::lock_guard<std::mutex> lock(Lock());
  return g_advanceLookups;
}

namespace {

// A style's name made from its weight class and slant.
std::u16string StyleName(int weightClass, bool italic) {
  std::u16string name = weightClass >= 6 ? u"Bold" : u"Regular";
  if (italic) name = weightClass >= 6 ? u"Bold Italic" : u"Italic";
  return name;
}

}  // namespace

// Works like gxEnumFonts, with the callbacks made outside the lock, but for one required face. An
// unknown face returns 0, the same as a run stopped by the callback.
int gxEnumStyles(HDC dc, GXCSTR face, GXSTYLEENUMPROC proc, LPARAM user) {
  if (!proc || !face || !face[0]) return 0;
  struct Style {
    int weight;
    bool italic;
    GXFONTSPEC spec;
    std::u16string name;
  };
  std::vector<Style> styles;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (dc && !IsDC(dc)) return 0;
    const std::u16string want = FoldName(face);
    std::u16string name;
    int fam = -1;
    bool test = false;
    const auto& fams = Faces().families;
    // An installed family takes precedence over an alias of the same name, and both over the test
    // font.
    for (size_t i = 0; i < fams.size() && fam < 0; ++i)
      if (fams[i].name16.size() <= 29 && fams[i].folded == want) {
        fam = static_cast<int>(i);
        name = fams[i].name16;
      }
    if (fam < 0)
      for (const auto& a : InstalledAliases())
        if (a.family >= 0 && a.name.size() <= 29 && FoldName(a.name) == want) {
          fam = a.family;
          name = a.name;
          break;
        }
    if (fam < 0 && g_listTestFont && want == FoldName(GX_TEST_FACE)) {
      test = true;
      name = GX_TEST_FACE;
    }
    if (fam < 0 && !test) return 0;
    auto add = [&](int weight, bool italic, int kind, const char* fileStyle) {
      Style st{weight, italic, {}, {}};
      // Rounds to the nearest hundred and keeps to 1..9: 349 gives 3, 350 gives 4, 1000 gives 9.
      // The sort below still uses the exact weight.
      const int weightClass = std::clamp((weight + 50) / 100, 1, 9);
      st.spec.style = static_cast<uint16_t>(weightClass | (italic ? GX_FS_ITALIC : 0) | (kind << GX_FS_KIND_SHIFT));
      st.spec.spacing = 50;
      st.spec.width = 50;
      std::copy(name.begin(), name.end(), st.spec.face);
      std::u16string given;
      // Widens byte by byte; the unsigned cast stops bytes from 0x80 up turning into 0xFFxx units
      // where char is signed.
      for (const char* c = fileStyle; c && *c; ++c) given.push_back(static_cast<unsigned char>(*c));
      st.name = given.empty() ? StyleName(weightClass, italic) : given;
      styles.push_back(st);
    };
    if (test) {
      for (int weight : {400, 700})
        for (bool italic : {false, true}) add(weight, italic, GX_FK_FIXED, nullptr);
    } else {
      Family& family = Faces().families[fam];
      const int kind = FamilyKind(family);
      for (int index : family.files) {
        FaceFile& ff = Faces().files[index];
        // A file that fails to load is still listed, under a name made from its weight and slant.
        const char* given = LoadFace(ff) && ff.face ? ff.face->style_name : nullptr;
        add(ff.weight, ff.italic, kind, given);
      }
    }
  }
  // Lightest first, upright before italic at equal weight: 400, 400 italic, 700.
  std::stable_sort(styles.begin(), styles.end(), [](const Style& a, const Style& b) {
    return a.weight != b.weight ? a.weight < b.weight : (!a.italic && b.italic);
  });
  for (const auto& st : styles)
    if (!proc(&st.spec, st.name.c_str(), user)) return 0;
  return 1;
}
