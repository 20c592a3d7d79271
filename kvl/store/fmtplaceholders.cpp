// Services of the text engine and of the section byte I/O that the format
// records call. Their owners define them for good; these weak definitions
// keep the format records usable until then and give way to the owners'
// definitions at link time.
#include "canvas/pages.h"
#include "gxmemman/strings.h"
#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"
#include "store/fmtrecords.h"

#include <vector>

namespace {

void ShowError(uint32_t textId) {
  gxMessageBoxHelp(0, GXMAKEINTRESOURCE(textId), GXMAKEINTRESOURCE(2257), MB_OK, 0);
}

}  // namespace

// A length of 0 succeeds before stream and buffer are looked at, so callers can pass the data
// pointer of an empty vector. Any other length must be read in full: a short read shows the
// message here and returns 0, so a caller need only give up.
__attribute__((weak)) int32_t docReadBytes(GXFILE stream, void* buffer, uint32_t n) {
  if (n == 0) return 1;
  if (stream && buffer && gxRead(buffer, 1, n, stream) == static_cast<int32_t>(n)) return 1;
  ShowError(2093);
  return 0;
}

__attribute__((weak)) int32_t docWriteBytes(GXFILE stream, const void* buffer, uint32_t n) {
  if (n == 0) return 1;
  if (stream && buffer && gxWrite(buffer, 1, n, stream) == static_cast<int32_t>(n)) return 1;
  ShowError(2001);
  return 0;
}

// The mixed byte takes no part in the comparison. superSize counts only when the offset is not 0:
// two formats with offset 0 and superSize 0 and 80 are equal, but with offset 10 they differ.
__attribute__((weak)) int32_t txtCharFormatsEqual(const CHARFMTSTR* a, const CHARFMTSTR* b) {
  if (a->style != b->style || a->font != b->font || a->size != b->size || a->value != b->value ||
      a->attributes != b->attributes || a->color != b->color || a->spacing != b->spacing || a->pitch != b->pitch ||
      a->offset != b->offset || a->smallCaps != b->smallCaps)
    return 0;
  return a->offset == 0 || a->superSize == b->superSize ? 1 : 0;
}

// Tries the cheapest outcome first: the hinted entry, then any equal entry, then a slot marked
// free, and only then a longer table. Returns the index, or -1 on failure. Growing may move the
// array, so pointers into it must not be kept across a call.
__attribute__((weak)) int32_t txtAddCharFormat(DOCUMENTSTR* document, const CHARFMTSTR* format, int32_t hint) {
  if (!document || !format) return -1;
  // Working on a copy leaves the caller's record alone when superSize 255 becomes 0, and keeps the
  // values usable if format points into the array that is reallocated below.
  CHARFMTSTR f = *format;
  if (f.superSize == 255) f.superSize = 0;
  auto& t = document->charFormats;
  if (hint >= 0 && hint < t.count && txtCharFormatsEqual(&t.entries[hint], &f)) return hint;
  for (int32_t i = 0; i < t.count; ++i)
    if (txtCharFormatsEqual(&t.entries[i], &f)) return i;
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].freeMark == 255) {
      t.entries[i] = f;
      return i;
    }
  }
  // Bit 15 of an index marks a failure, so the last entry that can be added has index 0x7FFE.
  if (t.count >= 0x7FFF) return -1;
  uint32_t bytes = static_cast<uint32_t>(t.count + 1) * sizeof(CHARFMTSTR);
  CHARFMTSTR* grown =
      static_cast<CHARFMTSTR*>(t.entries ? vpRealloc(t.entries, bytes) : vpAlloc(document->pools[0], bytes));
  if (!grown) return -1;
  t.entries = grown;
  grown[t.count] = f;
  return t.count++;
}

__attribute__((weak)) void txtFreeFontCache(DOCUMENTSTR*) {}

// With this empty list docReadFontRecord finds no match and sets 0x4000 in the document's flags
// for every entry that is not free.
__attribute__((weak)) const DOCFONTSTR* txtInstalledFonts(int32_t* count) {
  if (count) *count = 0;
  return nullptr;
}

// The result holds the count in word 0 and the values from word 1 on, the layout GuideCount and
// WritePage rely on. For n = 3 it reads 6 bytes and allocates 8. The caller owns the block.
__attribute__((weak)) uint16_t* docReadWordList(DOCUMENTSTR* document, int32_t n, GXFILE stream) {
  if (!document || n < 0 || n > 0xFFFF) return nullptr;
  uint16_t* words =
      static_cast<uint16_t*>(vpAlloc(document->pools[0], static_cast<uint32_t>(n + 1) * sizeof(uint16_t)));
  if (!words) return nullptr;
  words[0] = static_cast<uint16_t>(n);
  std::vector<uint8_t> raw(2 * static_cast<size_t>(n));
  if (!docReadBytes(stream, raw.data(), static_cast<uint32_t>(raw.size()))) {
    vmFree(words);
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) words[i + 1] = gxle::Get16(&raw[2 * static_cast<size_t>(i)]);
  return words;
}

// Objects stay in the document's pool until the canvas frees them by type.
__attribute__((weak)) void txtFreePageArray(DOCUMENTSTR*, PAGESTR* pages, int32_t count) {
  if (!pages) return;
  for (int32_t i = 0; i < count; ++i) {
    if (pages[i].horizontalGuides) vmFree(pages[i].horizontalGuides);
    if (pages[i].verticalGuides) vmFree(pages[i].verticalGuides);
  }
  // Goes last, because the guide pointers are read from this block.
  vmFree(pages);
}

// Returns 0 on failure too, which is also the index of the first font.
__attribute__((weak)) int32_t txtAddFont(DOCUMENTSTR* document, const DOCFONTSTR* font) {
  if (!document || !font || !font->face[0]) return 0;
  auto& t = document->fonts;
  // Resetting the flags also takes the entry out of the free state (0x80), and the mask 0x7F keeps
  // an installed font's flags from setting it again.
  auto fill = [&](DOCFONTSTR& e) {
    gxCopyString(e.face, font->face, 30);
    e.flags = 0;
    e.kind = 0;
    int32_t count = 0;
    const DOCFONTSTR* installed = txtInstalledFonts(&count);
    for (int32_t k = 0; k < count; ++k) {
      if (gxCompareStrings(installed[k].face, e.face, 0) == 0) {
        e.flags = installed[k].flags & 0x7F;
        e.kind = installed[k].kind;
      }
    }
  };
  for (int32_t i = 0; i < t.count; ++i) {
    if (gxCompareStrings(t.entries[i].face, font->face, 0) == 0) {
      // A free entry that still has this name is revived in place, so its index stays the same.
      if (t.entries[i].flags & 0x80) fill(t.entries[i]);
      return i;
    }
  }
  for (int32_t i = 0; i < t.count; ++i) {
    if (t.entries[i].flags & 0x80) {
      fill(t.entries[i]);
      return i;
    }
  }
  if (t.count >= 0x7FFF) return 0;
  uint32_t bytes = static_cast<uint32_t>(t.count + 1) * sizeof(DOCFONTSTR);
  DOCFONTSTR* grown =
      static_cast<DOCFONTSTR*>(t.entries ? vpRealloc(t.entries, bytes) : vpAlloc(document->pools[0], bytes));
  if (!grown) return 0;
  t.entries = grown;
  // docFontFields writes all 30 units of the name, so the entry is zeroed before a shorter name
  // goes in.
  grown[t.count] = DOCFONTSTR{};
  fill(grown[t.count]);
  return t.count++;
}

// Rewrites the indexes in place. On failure the bytes before the failing one are already mapped.
__attribute__((weak)) int32_t txtRemapColorIndexes(DOCUMENTSTR* source, DOCUMENTSTR* target, uint8_t* bytes,
                                                   int32_t n) {
  if (!source || !target || !bytes) return 0;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    // 254, 255 and indexes beyond the source's table name no entry there and stay as they are.
    if (c >= 254 || c >= source->colours.count) continue;
    const GXCOLORTAB& e = source->colours.entries[c];
    int32_t index = gxAddColorToTable(e.name, nullptr, e.rgb, e.flags, &target->colours.entries, &target->colours.count);
    if (index < 0 || index >= 254) return 0;
    // From here the byte is an index into the target's table, so a record must be mapped only
    // once.
    bytes[i] = static_cast<uint8_t>(index);
  }
  return 1;
}

__attribute__((weak)) int32_t txtRemapLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines,
                                                 int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!txtRemapColorIndexes(source, target, &lines[i].color, 1)) return 0;
  return 1;
}

// lines must point to at least four entries, such as the sides of a border.
__attribute__((weak)) int32_t txtRemapBoxLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines) {
  return txtRemapLineColors(source, target, lines, 4);
}

__attribute__((weak)) int32_t txtRemapShadeColors(DOCUMENTSTR* source, DOCUMENTSTR* target, SHADESTR* shades,
                                                  int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!txtRemapColorIndexes(source, target, &shades[i].color1, 1) ||
        !txtRemapColorIndexes(source, target, &shades[i].color2, 1))
      return 0;
  return 1;
}
