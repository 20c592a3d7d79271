// Fuzz target: field codes inside plain strings. The first byte chooses
// the switches (named input, codes form, a replacement text, a report, the
// document's code and record switches); the rest is the text, in UTF-16
// little-endian units. The text is scanned in both forms, turned into short
// codes from named and English codes, expanded every way, turned into a
// paragraph of field elements and back into codes, and searched for its
// first playlist code.
#include <cstring>
#include <string>

#include "data/counters.h"
#include "data/fieldcodes.h"
#include "data/mergefields.h"
#include "data/playlist.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "fuzztarget.h"
#include "gxmemman/pool.h"

KV_FUZZ_TARGET(fieldcodes) {
  if (size < 1 || size > 20000) return 0;
  const uint8_t flags = data[0];
  std::u16string text;
  for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const size_t zero = text.find(u'\0');
  if (zero != std::u16string::npos) text.resize(zero);

  DOCUMENTSTR doc{};
  doc.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  if (!doc.pools[0]) return 0;
  char16_t n0[] = u"Name", n1[] = u"City";
  char16_t* names[] = {n0, n1};
  char16_t v0[] = u"Ada", v1[] = u"Oslo";
  char16_t* values[] = {v0, v1};
  // With the record switch the shown half holds a record's values.
  doc.fieldNames = flags & 0x20 ? values : names;
  doc.fieldTitles = names;
  doc.fieldCount = 2;
  doc.fieldMarks = static_cast<uint16_t>(flags & 0x10 ? DOCM_SHOW_CODES : 0);
  doc.flags = static_cast<uint16_t>(flags & 0x20 ? MRG_FLAG_SHOW_VALUES : 0);

  // Both forms of the scanner, replacing every other recognised code.
  const GXCHAR* const keys[] = {u"Date", u"Merge Field", u"Serial Number", u"Playlist"};
  const int32_t map[] = {1, 5, 10};
  for (int named = 0; named < 2; ++named) {
    FIELDCODESCANSTR scan;
    if (!mrgCodeScanBegin(&scan, &doc, nullptr, text.c_str(), named ? keys : nullptr, 4, map, 3)) continue;
    for (int k = 0; mrgCodeScanNext(&scan) && k < 10000; ++k)
      if (k & 1) mrgCodeScanReplace(&scan, named, nullptr, (flags & 0x40) ? u"value" : nullptr, k % 5);
    int32_t length = 0;
    GXSTR out = mrgCodeScanEnd(&scan, &length);
    vmFree(out);
  }
  mrgCountLineBreaks(text.c_str(), nullptr);

  vmFree(mrgNamedToShortCodes(&doc, nullptr, nullptr, text.c_str()));
  const GXCHAR* const playlistNames[] = {u"Title", u"Artist"};
  const int32_t numbers[] = {2, 3};
  vmFree(mrgEnglishCodesToShort(&doc, nullptr, nullptr, text.c_str(), playlistNames, 2, numbers, 2));

  MRGCODEREPORT report;
  vmFree(mrgFormatFieldText(&doc, nullptr, text.c_str(), (flags & 0x01) ? u"#" : nullptr,
                            (flags & 0x02) ? &report : nullptr, flags & 0x04, flags & 0x08));
  vmFree(mrgFormatFieldText(&doc, nullptr, text.c_str(), nullptr, nullptr, 0, 0));
  vmFree(mrgFormatFieldText(&doc, nullptr, text.c_str(), nullptr, nullptr, 1, 1));

  if (PARAGRAPHSTR* p = mrgCodesToFields(&doc, text.c_str())) {
    const int32_t need = mrgFieldsToCodes(&doc, nullptr, p, nullptr);
    if (need > 0 && need < (1 << 20)) {
      std::u16string back(static_cast<size_t>(need), u'\0');
      if (mrgFieldsToCodes(&doc, nullptr, p, back.data()) != need) __builtin_trap();
    }
    docFreeParagraph(&doc, p, 0);
  }

  // A playlist of a value section "3" and a table with column "0".
  char16_t s3[] = u"3", s256[] = u"256", c0[] = u"0";
  char16_t* columns[] = {c0};
  PLSECTIONSTR sections[2]{};
  sections[0].name = s3;
  sections[1].name = s256;
  sections[1].columnCount = 1;
  sections[1].columns = columns;
  GXCSTR at = text.c_str();
  int32_t codeLength = 0, lines = 0, column = 0;
  mrgFindPlaylistCode(&doc, &at, sections, 2, &codeLength, &lines, &column, flags & 0x80);
  if (at < text.c_str() || at > text.c_str() + text.size()) __builtin_trap();

  vpFreePool(doc.pools[0]);
  return 0;
}
