// The installed faces: read from fontconfig, measured through FreeType.
#include "gdi_internal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "gxwin/gdifaces.h"
#include "kvos/utf.h"

namespace kvgdi {

uint64_t g_advanceLookups = 0;

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  const int64_t n = a * b;
  return n >= 0 ? (n + c / 2) / c : -((-n + c / 2) / c);
}

namespace {

// Case mapping of the whole Unicode range comes from the C library's
// UTF-8 locale; without it only ASCII letters change case.
locale_t Utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

uint32_t LowerCase(uint32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  locale_t loc = Utf8Locale();
  return loc ? static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Names our table gives stand-ins for, with the installed faces that stand
// in for them, best first: metric-compatible faces where one exists.
struct Alias {
  const char16_t* name;
  const char* faces[4];
};
const Alias kAliases[] = {
    {u"Arial", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"Small Fonts", {"DejaVu Sans Condensed", "Liberation Sans Narrow", "DejaVu Sans", nullptr}},
    {u"Verdana", {"DejaVu Sans", "Liberation Sans", nullptr}},
};

// Standard faces by kind, tried when a face is not installed.
const char* const kSerifFaces[] = {"Liberation Serif", "DejaVu Serif", nullptr};
const char* const kFixedFaces[] = {"Liberation Mono", "DejaVu Sans Mono", nullptr};
const char* const kSansFaces[] = {"Liberation Sans", "DejaVu Sans", nullptr};

int FirstInstalled(const char* const* names) {
  for (; *names; ++names) {
    int f = FindFamily(kvos::ToUtf16(*names));
    if (f >= 0) return f;
  }
  return -1;
}

// True when a face of the configuration's lists is a scalable outline face
// (the only faces the catalogue takes).
bool ScalableOutline(FcPattern* p) {
  FcBool outline = FcFalse, scalable = FcFalse;
  return FcPatternGetBool(p, FC_OUTLINE, 0, &outline) == FcResultMatch && outline &&
         FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

void BuildCatalog(Catalog& cat) {
  if (!FcInit()) return;
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return;
  // The configuration's own lists are read in place (the system's faces
  // and any the program added), without the copy of every face that a
  // listing makes: a machine may hold thousands of faces, and the program
  // reads this at every start.
  struct Listed {
    std::string path;
    int index;
    FcPattern* pattern;
  };
  std::vector<Listed> fonts;
  for (FcSetName which : {FcSetSystem, FcSetApplication}) {
    FcFontSet* set = FcConfigGetFonts(config, which);
    if (!set) continue;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      FcChar8* file = nullptr;
      int idx = 0;
      if (!ScalableOutline(p) || FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file ||
          !*file)
        continue;
      FcPatternGetInteger(p, FC_INDEX, 0, &idx);
      fonts.push_back({reinterpret_cast<char*>(file), idx, p});
    }
  }
  // Files in a stable order, so that equal lists give equal choices; a face
  // listed twice (the same file and index) is taken once.
  std::sort(fonts.begin(), fonts.end(), [](const Listed& a, const Listed& b) {
    const int c = a.path.compare(b.path);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  fonts.erase(std::unique(fonts.begin(), fonts.end(),
                          [](const Listed& a, const Listed& b) { return a.index == b.index && a.path == b.path; }),
              fonts.end());
  std::map<std::u16string, int> byName;  // folded name -> family
  std::map<std::string, int> bySpelling;  // a name as faces spell it -> family
  for (Listed& l : fonts) {
    FcPattern* p = l.pattern;
    FaceFile file;
    file.path = std::move(l.path);
    file.index = l.index;
    int w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &width);
    file.weight = FcWeightToOpenType(w);
    file.italic = slant != FC_SLANT_ROMAN;
    file.width = width;
    const int fileIdx = static_cast<int>(cat.files.size());
    cat.files.push_back(std::move(file));
    FcChar8* fam = nullptr;
    for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &fam) == FcResultMatch; ++n) {
      std::string name = reinterpret_cast<char*>(fam);
      auto spelt = bySpelling.find(name);
      if (spelt == bySpelling.end()) {
        std::u16string name16 = kvos::ToUtf16(name);
        std::u16string folded = FoldName(name16);
        auto it = byName.find(folded);
        if (it == byName.end()) {
          Family f;
          f.name = name;
          f.name16 = std::move(name16);
          f.folded = folded;
          it = byName.emplace(std::move(folded), static_cast<int>(cat.families.size())).first;
          cat.families.push_back(std::move(f));
        }
        spelt = bySpelling.emplace(std::move(name), it->second).first;
      }
      std::vector<int>& files = cat.families[spelt->second].files;
      // A face naming its family twice is listed there once.
      if (files.empty() || files.back() != fileIdx) files.push_back(fileIdx);
    }
  }
  std::stable_sort(cat.families.begin(), cat.families.end(),
                   [](const Family& a, const Family& b) { return a.folded < b.folded; });
}

}  // namespace

uint32_t UpperCase(uint32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  locale_t loc = Utf8Locale();
  return loc ? static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

std::u16string FoldName(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    uint32_t l = LowerCase(c);
    if (l <= 0xFFFF && !(l >= 0xD800 && l <= 0xDFFF)) c = static_cast<char16_t>(l);
  }
  return out;
}

Catalog& Faces() {
  static Catalog* cat = [] {
    auto* c = new Catalog;
    BuildCatalog(*c);
    return c;
  }();
  return *cat;
}

int FindFamily(std::u16string_view face) {
  const std::u16string want = FoldName(face);
  const auto& fams = Faces().families;
  auto it = std::lower_bound(fams.begin(), fams.end(), want,
                             [](const Family& f, const std::u16string& w) { return f.folded < w; });
  if (it != fams.end() && it->folded == want) return static_cast<int>(it - fams.begin());
  return -1;
}

std::vector<AliasEntry> InstalledAliases() {
  std::vector<AliasEntry> out;
  for (const auto& a : kAliases) {
    if (FindFamily(a.name) >= 0) continue;  // a face of that very name is installed
    out.push_back({a.name, FirstInstalled(a.faces)});
  }
  return out;
}

int ResolveFamily(std::u16string_view face, int kind) {
  Catalog& cat = Faces();
  if (cat.families.empty()) return -1;
  if (!face.empty()) {
    int f = FindFamily(face);
    if (f >= 0) return f;
    const std::u16string folded = FoldName(face);
    for (const auto& a : kAliases) {
      if (FoldName(a.name) == folded) {
        f = FirstInstalled(a.faces);
        if (f >= 0) return f;
      }
    }
    // fontconfig's own rules may name faces that stand in for this one
    // (metric-compatible faces). Only those bound to the name itself count:
    // weakly bound ones are the preferred faces of a generic family, and a
    // face of the requested kind serves better there.
    const std::string name8 = kvos::ToUtf8(face);
    FcPattern* pat = FcPatternCreate();
    if (pat) {
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name8.c_str()));
      if (FcConfigSubstitute(nullptr, pat, FcMatchPattern)) {
        FcValue v;
        FcValueBinding binding;
        for (int n = 0; FcPatternGetWithBinding(pat, FC_FAMILY, n, &v, &binding) == FcResultMatch; ++n) {
          if (v.type != FcTypeString || binding == FcValueBindingWeak) continue;
          const std::u16string name = kvos::ToUtf16(reinterpret_cast<const char*>(v.u.s));
          if (FoldName(name) == folded) continue;
          f = FindFamily(name);
          if (f >= 0) break;
        }
      }
      FcPatternDestroy(pat);
      if (f >= 0) return f;
    }
  }
  int f = -1;
  switch (kind) {
    case GX_FK_SERIF: f = FirstInstalled(kSerifFaces); break;
    case GX_FK_FIXED: f = FirstInstalled(kFixedFaces); break;
    default: break;
  }
  if (f < 0) f = FirstInstalled(kSansFaces);
  return f >= 0 ? f : 0;
}

int PickFace(const Family& family, int weight, bool italic) {
  const Catalog& cat = Faces();
  int best = -1;
  int64_t bestScore = 0;
  for (int idx : family.files) {
    const FaceFile& f = cat.files[idx];
    int64_t score = int64_t{std::abs(f.width - 100)} * 100000;
    if (f.italic != italic) score += 10000;
    score += int64_t{std::abs(f.weight - weight)} * 2;
    // Between two equally distant weights take the lighter for normal
    // requests and the heavier for bold ones.
    if (f.weight > weight && weight <= 400) score += 1;
    if (f.weight < weight && weight > 400) score += 1;
    if (best < 0 || score < bestScore) {
      best = idx;
      bestScore = score;
    }
  }
  return best;
}

namespace {

// The lowest and highest codes of the basic plane that the face's selected
// character map maps (a symbol face's 0xF000-0xF0FF counted as 0-0xFF);
// first > last when it maps none. A text face's codes come in order, so the
// highest is found from the top: the first code at or above the start of
// each 256-code block, from the plane's last block down, until one lies in
// the plane, and then forward to the plane's end. A large face (tens of
// thousands of codes) is not walked code by code; a symbol face, whose
// codes move, is.
void PlaneRange(FT_Face face, bool symbol, uint32_t* first, uint32_t* last) {
  FT_UInt gi = 0;
  const FT_ULong lowest = FT_Get_First_Char(face, &gi);
  if (gi == 0) return;
  if (symbol) {
    for (FT_ULong c = lowest; gi != 0; c = FT_Get_Next_Char(face, c, &gi)) {
      uint32_t code = static_cast<uint32_t>(c);
      if (code >= 0xF000 && code <= 0xF0FF) code -= 0xF000;
      if (code > 0xFFFF) continue;
      *first = std::min(*first, code);
      *last = std::max(*last, code);
    }
    return;
  }
  if (lowest > 0xFFFF) return;
  *first = static_cast<uint32_t>(lowest);
  FT_ULong top = lowest;
  for (FT_ULong block = 0xFF00; block > lowest; block -= 0x100) {
    const FT_ULong c = FT_Get_Next_Char(face, block - 1, &gi);
    if (gi != 0 && c <= 0xFFFF) {
      top = c;
      break;
    }
  }
  for (;;) {
    const FT_ULong c = FT_Get_Next_Char(face, top, &gi);
    if (gi == 0 || c > 0xFFFF) break;
    top = c;
  }
  *last = static_cast<uint32_t>(top);
}

}  // namespace

bool LoadFace(FaceFile& file) {
  if (file.face) return true;
  if (file.loadFailed) return false;
  FT_Library lib = Library();
  FT_Face face = nullptr;
  if (!lib || FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) {
    file.loadFailed = true;
    return false;
  }
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) file.symbol = true;
  }
  file.em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  int32_t hAsc = face->ascender, hDesc = -face->descender, gap = 0;
  if (hhea) {
    hAsc = hhea->Ascender;
    hDesc = -hhea->Descender;
    gap = hhea->Line_Gap;
  }
  // The face's own line box: the OS/2 clipping ascent and descent where the
  // face has them (what metric-compatible faces match), else the
  // horizontal header's. The leading is the line gap beyond that box.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    file.ascent = os2->usWinAscent;
    file.descent = os2->usWinDescent;
  } else {
    file.ascent = hAsc;
    file.descent = hDesc;
  }
  file.leading = std::max<int32_t>(0, gap - ((file.ascent + file.descent) - (hAsc + hDesc)));
  file.maxWidth = face->max_advance_width;
  file.aveWidth = (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth
                                                                          : face->max_advance_width / 2;
  // Character range within the basic plane.
  uint32_t first = 0xFFFF, last = 0;
  PlaneRange(face, file.symbol, &first, &last);
  if (first > last) first = last = 0;
  file.firstChar = static_cast<uint16_t>(first);
  file.charCount = static_cast<uint16_t>(std::min<uint32_t>(last - first + 1, 0xFFFF));
  file.defaultChar = ('?' >= first && '?' <= last) ? static_cast<uint16_t>('?' - first) : 0;
  file.face = face;
  return true;
}

int32_t FaceAdvance(FaceFile& file, uint32_t code) {
  FT_Face face = file.face;
  FT_UInt gi = 0;
  if (code >= 0xD800 && code <= 0xDFFF) {
    gi = 0;  // a lone surrogate half is a missing character
  } else if (file.symbol) {
    if (code >= 32 && code <= 255) gi = FT_Get_Char_Index(face, 0xF000 + code);
    if (!gi) gi = FT_Get_Char_Index(face, code);
  } else {
    gi = FT_Get_Char_Index(face, code);
  }
  FT_Fixed adv = 0;
  ++g_advanceLookups;
  if (FT_Get_Advance(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv) != 0) return 0;
  return static_cast<int32_t>(adv);
}

namespace {

uint32_t LookUpGlyph(const FaceFile& file, uint32_t code) {
  if (file.symbol) {
    uint32_t gi = 0;
    if (code >= 32 && code <= 255) gi = FT_Get_Char_Index(file.face, 0xF000 + code);
    return gi ? gi : FT_Get_Char_Index(file.face, code);
  }
  return FT_Get_Char_Index(file.face, code);
}

}  // namespace

uint32_t FaceGlyph(const FaceFile& file, uint32_t code) {
  if (!file.face || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 256) return LookUpGlyph(file, code);
  if (file.lowGlyphs.empty()) file.lowGlyphs.assign(256, 0xFFFFFFFFu);
  uint32_t& gi = file.lowGlyphs[code];
  if (gi == 0xFFFFFFFFu) gi = LookUpGlyph(file, code);
  return gi;
}

namespace {

// The catalogue's file of a path and face index, or -1.
int FileOfPath(const std::string& path, int index) {
  static std::map<std::pair<std::string, int>, int>* byPath = [] {
    auto* m = new std::map<std::pair<std::string, int>, int>;
    const auto& files = Faces().files;
    for (size_t i = 0; i < files.size(); ++i) m->emplace(std::make_pair(files[i].path, files[i].index), int(i));
    return m;
  }();
  auto it = byPath->find({path, index});
  return it == byPath->end() ? -1 : it->second;
}

// fontconfig's faces for the family of `file` (its weight and slant), best
// first: the first one holding the code that the catalogue knows and that
// loads, or -1.
int SearchFallback(int file, uint32_t code) {
  Catalog& cat = Faces();
  std::string family;
  for (const Family& f : cat.families) {
    if (std::find(f.files.begin(), f.files.end(), file) != f.files.end()) {
      family = f.name;
      break;
    }
  }
  const FaceFile& from = cat.files[file];
  FcPattern* pat = FcPatternCreate();
  if (!pat) return -1;
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(from.weight));
  FcPatternAddInteger(pat, FC_SLANT, from.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  int found = -1;
  if (FcConfigSubstitute(nullptr, pat, FcMatchPattern)) {
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result)) {
      for (int i = 0; i < set->nfont && found < 0; ++i) {
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch || !chars ||
            !FcCharSetHasChar(chars, code))
          continue;
        FcChar8* path = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path) continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        const int candidate = FileOfPath(reinterpret_cast<const char*>(path), index);
        if (candidate < 0 || candidate == file || !LoadFace(cat.files[candidate])) continue;
        if (FaceGlyph(cat.files[candidate], code)) found = candidate;
      }
      FcFontSetDestroy(set);
    }
  }
  FcPatternDestroy(pat);
  return found;
}

}  // namespace

int FallbackFile(int file, uint32_t code) {
  Catalog& cat = Faces();
  if (file < 0 || size_t(file) >= cat.files.size() || !LoadFace(cat.files[file])) return -1;
  if (FaceGlyph(cat.files[file], code)) return file;
  // A symbol face's codes name its own symbols: a letter drawn from a text
  // face would stand where a symbol is missing.
  if (cat.files[file].symbol) return -1;
  if (code < 32 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  // Face and block -> the face found for the block's first missing code;
  // face and code -> the face for a code that one lacks.
  static auto* blocks = new std::unordered_map<uint64_t, int>;
  static auto* codes = new std::unordered_map<uint64_t, int>;
  const uint64_t blockKey = (uint64_t(uint32_t(file)) << 32) | (code >> 8);
  auto it = blocks->find(blockKey);
  if (it == blocks->end()) it = blocks->emplace(blockKey, SearchFallback(file, code)).first;
  if (it->second >= 0 && FaceGlyph(cat.files[it->second], code)) return it->second;
  const uint64_t codeKey = (uint64_t(uint32_t(file)) << 32) | code;
  auto one = codes->find(codeKey);
  if (one == codes->end()) one = codes->emplace(codeKey, SearchFallback(file, code)).first;
  return one->second;
}

int FamilyKind(Family& family) {
  if (family.kindKnown) return family.kind;
  family.kindKnown = true;
  family.kind = GX_FK_ANY;
  int idx = PickFace(family, 400, false);
  if (idx < 0) return family.kind;
  FaceFile& file = Faces().files[idx];
  if (!LoadFace(file)) return family.kind;
  if (file.symbol) return family.kind = GX_FK_DECORATIVE;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(file.face, FT_SFNT_OS2));
  if (FT_IS_FIXED_WIDTH(file.face)) return family.kind = GX_FK_FIXED;
  if (!os2 || os2->version == 0xFFFF) return family.kind;
  // Classification numbers of the face: family type, serif style, proportion.
  const FT_Byte type = os2->panose[0], serif = os2->panose[1], proportion = os2->panose[3];
  if (type == 3) return family.kind = GX_FK_SCRIPT;
  if (type == 4 || type == 5) return family.kind = GX_FK_DECORATIVE;
  if (type == 2) {
    if (proportion == 9) return family.kind = GX_FK_FIXED;
    if (serif >= 11 && serif <= 13) return family.kind = GX_FK_SANS;
    if (serif >= 2) return family.kind = GX_FK_SERIF;
  }
  return family.kind;
}

}  // namespace kvgdi

// ---------------------------------------------------------------------------
// The face of the user interface.

namespace {

// The desktop's plain sans face as a configuration names it: the faces its
// rules list for "sans-serif", best first, and then the face it matches,
// the first the catalogue holds under a name a font entry can take (29
// units). Empty when it names none of them.
std::u16string DesktopSansFace(FcConfig* config) {
  std::u16string found;
  // The family is set as it stands: in a font name "-" would start a size.
  FcPattern* pat = FcPatternCreate();
  if (!pat) return found;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  auto take = [&](const FcChar8* name) {
    if (!name || !*name || !found.empty()) return;
    const int f = kvgdi::FindFamily(kvos::ToUtf16(reinterpret_cast<const char*>(name)));
    if (f >= 0 && kvgdi::Faces().families[f].name16.size() <= 29) found = kvgdi::Faces().families[f].name16;
  };
  if (FcConfigSubstitute(config, pat, FcMatchPattern)) {
    FcDefaultSubstitute(pat);
    FcChar8* name = nullptr;
    for (int n = 0; found.empty() && FcPatternGetString(pat, FC_FAMILY, n, &name) == FcResultMatch; ++n) take(name);
    if (found.empty()) {
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(config, pat, &result)) {
        for (int n = 0; found.empty() && FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
          take(name);
        FcPatternDestroy(match);
      }
    }
  }
  FcPatternDestroy(pat);
  return found;
}

}  // namespace

GXCSTR gxGetUIFace() {
  std::lock_guard<std::mutex> lock(kvgdi::Lock());
  static const std::u16string* face = [] {
    std::u16string f = FcInit() ? DesktopSansFace(nullptr) : std::u16string();
    // Without one the standard face stands in (the catalogue finds its
    // stand-in, or a sans face of its own).
    return new std::u16string(f.empty() ? std::u16string(gxGetStandardFace()) : f);
  }();
  return face->c_str();
}

std::u16string kvgdiTestUIFaceWith(const char* configFile) {
  std::lock_guard<std::mutex> lock(kvgdi::Lock());
  if (!FcInit()) return gxGetStandardFace();
  std::u16string f;
  if (!configFile) {
    f = DesktopSansFace(nullptr);
  } else if (FcConfig* config = FcConfigCreate()) {
    // A file that cannot be read leaves the configuration empty.
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile), FcFalse);
    f = DesktopSansFace(config);
    FcConfigDestroy(config);
  }
  return f.empty() ? std::u16string(gxGetStandardFace()) : f;
}

