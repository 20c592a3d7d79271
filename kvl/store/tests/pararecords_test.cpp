// Paragraph and text-store records: golden bytes, round trips, the older
// forms, the ANSI text conversion and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "text/sectionfmt.h"
#include "fmttest.h"
#include "kvos/codepage.h"
#include "store/objrecords.h"
#include "store/pararecords.h"
#include "text/charfmt.h"
#include "text/objtable.h"
#include "text/tests/textdoc.h"
#include "gxwin/gxres.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The store's records look fonts up in the installed font list: only the
// packaged faces are visible to this test program.
const auto* const g_fonts = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);

using fmttest::Bytes;
using fmttest::Cat;
using fmttest::Hex;

// A document whose tables hold what the test paragraphs refer to: four
// character formats, two paragraph formats, two section formats.
struct TextDoc : fmttest::Doc {
  TextDoc() {
    for (int i = 0; i < 4; ++i) {
      CHARFMTSTR& f = fmttest::Add(*this, d.charFormats);
      f.size = static_cast<int16_t>(100 + i);
    }
    for (int i = 0; i < 2; ++i) fmttest::Add(*this, d.paraFormats).style = static_cast<uint16_t>(i);
    for (int i = 0; i < 2; ++i) fmttest::Add(*this, d.sectionFormats);
  }
};

PARAGRAPHSTR* Para(DOCUMENTSTR* doc, const std::u16string& text, uint16_t flags = 0) {
  PARAGRAPHSTR* p = docNewParagraph(doc, static_cast<uint32_t>(text.size()), 2);
  for (size_t i = 0; i < text.size(); ++i) p->text[i] = text[i];
  p->flags = flags;
  return p;
}

void Link(std::initializer_list<PARAGRAPHSTR*> chain) {
  PARAGRAPHSTR* prev = nullptr;
  for (PARAGRAPHSTR* p : chain) {
    p->previous = prev;
    if (prev) prev->next = p;
    prev = p;
  }
}

Bytes StreamBytes(GXFILE mem) {
  const int32_t len = gxTell(mem);
  gxSeek(mem, 0, SEEK_SET);
  Bytes b(static_cast<size_t>(len));
  if (len > 0) gxRead(b.data(), 1, static_cast<uint32_t>(len), mem);
  return b;
}

Bytes WriteStore(TEXTSTORESTR* store, int32_t* result = nullptr) {
  GXFILE mem = gxOpen(nullptr, "wm");
  const int32_t r = docWriteTextStore(store, mem);
  if (result) *result = r;
  Bytes b = StreamBytes(mem);
  gxClose(mem);
  return b;
}

int32_t ReadStore(DOCUMENTSTR* doc, TEXTSTORESTR* store, const Bytes& bytes) {
  GXFILE mem = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const int32_t r = docReadTextStore(doc, store, 0, nullptr, mem, u"test");
  gxClose(mem);
  return r;
}

// Read-error boxes shown since the trace capture began.
int ReadErrorBoxes() {
  int n = 0;
  for (const std::string& line : gxTraceLines()) n += line.rfind("box 2093 ", 0) == 0;
  return n;
}

std::u16string TextOf(const PARAGRAPHSTR* p) { return std::u16string(p->text, p->length); }

// The paragraph of the golden record: a size change and two characters,
// one line record.
PARAGRAPHSTR* GoldenParagraph(DOCUMENTSTR* doc) {
  PARAGRAPHSTR* p = Para(doc, std::u16string{1, 2, 240, 3, 1, u'A', u'b'}, 0xB804);
  p->paraFormat = 1;
  p->sectionFormat = 0;
  p->pageFormat = 2;
  p->word2 = 3;
  TEXTRUNSTR& r = p->runs[0];
  r.entry = 0x2001;  // entry 1, column 1
  r.x = -5;
  r.y = 10;
  r.ascent = static_cast<int16_t>(0x8050);  // ascent 80 with the overflow mark
  r.height = 100;
  r.width = 300;
  r.left = 0;
  r.right = 1200;
  r.format = 3;
  r.flags = 0x0C0E;
  r.offset = 0;
  r.length = 7;
  r.top = -1;
  r.advance = 120;
  p->runCount = 1;
  return p;
}

const Bytes kGoldenParagraph = Hex(
    "0480 0700 0100 0100 0000 0200 0300"         // head: flags without marks, n, r, formats, values
    "0100 0200 f000 0300 0100 4100 6200"         // text
    "0120 fbff 0a00 5080 6400 2c01 0000 b004"    // line record
    "0300 0e0c 0000 0700 ffff 7800");

TEST(ParagraphRecord, GoldenBytesAndMarksCleared) {
  TextDoc doc;
  doc->paraFormats.entries[1].flags = 0x8000;  // free marks the write clears
  doc->charFormats.entries[3].freeMark = 255;
  PARAGRAPHSTR* p = GoldenParagraph(doc.get());
  GXFILE mem = gxOpen(nullptr, "wm");
  ASSERT_EQ(docWriteParagraph(doc.get(), p, mem, true), 1);
  EXPECT_EQ(StreamBytes(mem), kGoldenParagraph);
  gxClose(mem);
  EXPECT_EQ(p->flags, 0x8004);
  EXPECT_EQ(doc->paraFormats.entries[1].flags & 0x8000, 0);
  EXPECT_EQ(doc->charFormats.entries[3].freeMark, 0);

  // Without runs the count is 0 and the record ends after the text.
  mem = gxOpen(nullptr, "wm");
  ASSERT_EQ(docWriteParagraph(doc.get(), p, mem, false), 1);
  Bytes noRuns(kGoldenParagraph.begin(), kGoldenParagraph.begin() + 28);
  noRuns[4] = 0;
  EXPECT_EQ(StreamBytes(mem), noRuns);
  gxClose(mem);

  // An empty paragraph is its 14-byte head.
  PARAGRAPHSTR* empty = Para(doc.get(), u"");
  mem = gxOpen(nullptr, "wm");
  ASSERT_EQ(docWriteParagraph(doc.get(), empty, mem, true), 1);
  EXPECT_EQ(StreamBytes(mem), Bytes(14, 0));
  gxClose(mem);
  docFreeParagraph(doc.get(), p, 0);
  docFreeParagraph(doc.get(), empty, 0);
}

// Format codes in the text name character formats too: a whole-format
// code by its value and every code by its cached format. Text that was
// never laid out has no runs, so writing it must clear those free marks,
// or the formats are saved as free and a new format takes their slot.
TEST(ParagraphRecord, FormatsNamedByFormatCodesAreInUse) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<int> used;  // character formats 1 to 3 whose marks go
  } cases[] = {
      {"a whole-format code and its cached format", {1, 0, 2, 1, 1, u'a'}, {1, 2}},
      {"a size code's cached format", {u'a', 1, 2, 240, 3, 1}, {3}},
      {"a code back to the default names no format by its value", {1, 0, 0x8000, 2, 1}, {2}},
      {"a code cut at the end of the text", {u'a', 1, 0, 3}, {}},
      {"a field whose data looks like a code", {3, 5, 1, 1, 0, 2, 3, 1, 255, 5, 3}, {}},
      {"indexes beyond the table", {1, 0, 9, 7, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextDoc doc;
    for (int i = 1; i < 4; ++i) doc->charFormats.entries[i].freeMark = 255;
    PARAGRAPHSTR* p = Para(doc.get(), c.text);
    GXFILE mem = gxOpen(nullptr, "wm");
    EXPECT_EQ(docWriteParagraph(doc.get(), p, mem, true), 1);
    gxClose(mem);
    for (int i = 1; i < 4; ++i) {
      const bool used = std::find(c.used.begin(), c.used.end(), i) != c.used.end();
      EXPECT_EQ(doc->charFormats.entries[i].freeMark, used ? 0 : 255) << "format " << i;
    }
    docFreeParagraph(doc.get(), p, 0);
  }
}

TEST(ParagraphRecord, ReadsTheGoldenRecord) {
  TextDoc doc;
  TEXTSTORESTR store{};
  store.document = doc.get();
  Bytes bytes = kGoldenParagraph;
  bytes[1] = 0x98;  // stored change marks are dropped on reading
  GXFILE mem = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  PARAGRAPHSTR* p = docReadParagraph(&store, nullptr, 7, mem, u"t");
  gxClose(mem);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->flags, 0x8004);
  EXPECT_EQ(TextOf(p), (std::u16string{1, 2, 240, 3, 1, u'A', u'b'}));
  EXPECT_EQ(p->text[p->length], 0);
  EXPECT_EQ(p->sequence, 7);
  EXPECT_EQ(p->pageFormat, 2);
  EXPECT_EQ(p->word2, 3);
  ASSERT_EQ(p->runCount, 1);
  EXPECT_EQ(p->runs[0].entry, 0x2001);
  EXPECT_EQ(p->runs[0].x, -5);
  EXPECT_EQ(static_cast<uint16_t>(p->runs[0].ascent), 0x8050);
  EXPECT_EQ(p->runs[0].flags, 0x0C0E);
  EXPECT_EQ(p->runs[0].top, -1);
  docFreeParagraph(doc.get(), p, 0);
}

// A store of a frame: "Hi", the end paragraph, one layout entry.
struct GoldenStore {
  TEXTSTORESTR store{};
  explicit GoldenStore(DOCUMENTSTR* doc) {
    store.document = doc;
    store.flags = TS_KIND_FRAME;
    store.pageFormat = 5;
    store.storedValue = 6;
    PARAGRAPHSTR* hi = Para(doc, u"Hi");
    PARAGRAPHSTR* end = Para(doc, u"");
    Link({hi, end});
    store.first = hi;
    txtCreateLayoutTable(&store);
    LAYOUTENTRYSTR& e = store.layout[0];
    e.paragraph = hi;
    e.right = 1000;
    e.bottom = 2000;
    e.marginLeft = 10, e.marginTop = 20, e.marginRight = 30, e.marginBottom = 40;
    e.width = 1000;
  }
};

const Bytes kGoldenStore = Hex(
    "0200 0100 0100 36000000 00000000 0500 00000000 0600"  // head
    "0000 0200 0000 0000 0000 0000 0000 4800 6900"          // "Hi"
    "0000 0000 0000 0000 0000 0000 0000"                    // end paragraph
    "0000 0000 0000 0000 0000 0000"                         // entry: ordinal, five words
    "0000 0000 e803 d007 0a00 1400 1e00 2800 e803");        // rectangle, margins, width

TEST(TextStoreRecord, GoldenBytesAndRoundTrip) {
  TextDoc doc;
  GoldenStore g(doc.get());
  int32_t result = 0;
  const Bytes bytes = WriteStore(&g.store, &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(bytes, kGoldenStore);

  TextDoc back;
  TEXTSTORESTR store{};
  ASSERT_EQ(ReadStore(back.get(), &store, bytes), 1);
  EXPECT_EQ(store.flags, TS_KIND_FRAME);
  EXPECT_EQ(store.pageFormat, 5);
  EXPECT_EQ(store.storedValue, 6);
  ASSERT_NE(store.first, nullptr);
  EXPECT_EQ(TextOf(store.first), u"Hi");
  ASSERT_NE(store.first->next, nullptr);
  EXPECT_EQ(store.first->next->previous, store.first);
  EXPECT_EQ(store.first->next->sequence, 1);
  EXPECT_EQ(store.first->next->next, nullptr);
  ASSERT_EQ(store.entryCount, 1);
  EXPECT_EQ(store.layout[0].paragraph, store.first);
  EXPECT_EQ(store.layout[0].marginBottom, 40);
  EXPECT_EQ(WriteStore(&store), bytes);
  docFreeParagraphChain(back.get(), store.first);
  docFreeParagraphChain(doc.get(), g.store.first);
}

TEST(TextStoreRecord, SecondChainRunsAndLayoutEntriesSurvive) {
  TextDoc doc;
  GoldenStore g(doc.get());
  PARAGRAPHSTR* golden = GoldenParagraph(doc.get());
  PARAGRAPHSTR* hi = g.store.first;
  hi->next->previous = golden;
  golden->next = hi->next;
  golden->previous = hi;
  hi->next = golden;
  PARAGRAPHSTR* s1 = Para(doc.get(), u"second");
  PARAGRAPHSTR* s2 = Para(doc.get(), u"");
  Link({s1, s2});
  g.store.second = s1;
  // Two entries, the second starting in the golden paragraph.
  LAYOUTENTRYSTR first = g.store.layout[0];
  g.store.layout = static_cast<LAYOUTENTRYSTR*>(vpAlloc(doc->pools[0], 2 * sizeof(LAYOUTENTRYSTR)));
  g.store.layout[0] = first;
  g.store.layout[1] = first;
  g.store.layout[1].paragraph = golden;
  g.store.layout[1].offset = 5;
  g.store.layout[1].format = 3;
  g.store.layout[1].number = 1;
  g.store.entryCount = 2;
  const Bytes bytes = WriteStore(&g.store);

  TextDoc back;
  TEXTSTORESTR store{};
  ASSERT_EQ(ReadStore(back.get(), &store, bytes), 1);
  EXPECT_EQ(back->secondTextChain, 1);
  ASSERT_NE(store.second, nullptr);
  EXPECT_EQ(TextOf(store.second), u"second");
  ASSERT_EQ(store.entryCount, 2);
  EXPECT_EQ(store.layout[1].paragraph, store.first->next);
  EXPECT_EQ(store.layout[1].sequence, 1);
  EXPECT_EQ(store.layout[1].offset, 5);
  EXPECT_EQ(store.first->next->runs[0].entry, 0x2001);  // entry and column bits kept
  EXPECT_EQ(WriteStore(&store), bytes);
  docFreeParagraphChain(back.get(), store.first);
  docFreeParagraphChain(back.get(), store.second);
  docFreeParagraphChain(doc.get(), g.store.first);
  docFreeParagraphChain(doc.get(), g.store.second);
}

// Layout entries name their first paragraph by its 16-bit ordinal in the
// main chain: up to 65,534 (a chain holds at most 65,535 paragraphs; 0xFFFF
// is "none"), and in any order. The writer's bytes are compared with bytes
// built from the record tables, and the reader takes them back.
TEST(TextStoreRecord, LayoutEntriesNameAnyParagraphOfTheChainInAnyOrder) {
  struct Case {
    const char* what;
    uint32_t paragraphs;
    std::vector<uint16_t> ordinals;  // per entry; 0xFFFF: no paragraph
  } cases[] = {
      {"entries out of order", 3, {2, 0, 1}},
      {"ordinals above 32,767", 40000, {32768, 39999, 0xFFFF}},
      {"the largest chain", 65535, {65534, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextDoc doc;
    TEXTSTORESTR store{};
    store.document = doc.get();
    store.flags = TS_KIND_FRAME;
    std::vector<PARAGRAPHSTR*> chain;
    for (uint32_t i = 0; i < c.paragraphs; ++i) {
      PARAGRAPHSTR* p = Para(doc.get(), u"");
      if (!chain.empty()) {
        chain.back()->next = p;
        p->previous = chain.back();
      }
      chain.push_back(p);
    }
    store.first = chain.front();
    const uint16_t n = static_cast<uint16_t>(c.ordinals.size());
    store.layout = static_cast<LAYOUTENTRYSTR*>(vpAlloc(doc->pools[0], n * sizeof(LAYOUTENTRYSTR)));
    for (uint16_t k = 0; k < n; ++k)
      store.layout[k].paragraph = c.ordinals[k] == 0xFFFF ? nullptr : chain[c.ordinals[k]];
    store.entryCount = n;

    // Head (22 bytes), the empty paragraphs (14-byte heads of zeros), then
    // one 30-byte entry per ordinal: the ordinal and 28 bytes of zeros.
    Bytes expected;
    auto put16 = [&](uint16_t v) {
      expected.push_back(static_cast<uint8_t>(v));
      expected.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t layoutAt = 22 + 14 * c.paragraphs;
    put16(static_cast<uint16_t>(c.paragraphs));
    put16(n);
    put16(TS_KIND_FRAME);
    put16(static_cast<uint16_t>(layoutAt));
    put16(static_cast<uint16_t>(layoutAt >> 16));
    for (int i = 0; i < 6; ++i) put16(0);  // offset table, value A, second chain, value B
    expected.resize(layoutAt, 0);
    for (uint16_t ordinal : c.ordinals) {
      put16(ordinal);
      expected.resize(expected.size() + 28, 0);
    }
    int32_t result = 0;
    EXPECT_EQ(WriteStore(&store, &result), expected);
    EXPECT_EQ(result, 1);

    TextDoc back;
    TEXTSTORESTR read{};
    ASSERT_EQ(ReadStore(back.get(), &read, expected), 1);
    ASSERT_EQ(read.entryCount, n);
    std::vector<PARAGRAPHSTR*> readChain;
    for (PARAGRAPHSTR* p = read.first; p; p = p->next) readChain.push_back(p);
    ASSERT_EQ(readChain.size(), c.paragraphs);
    for (uint16_t k = 0; k < n; ++k) {
      SCOPED_TRACE(k);
      const uint16_t ordinal = c.ordinals[k];
      EXPECT_EQ(read.layout[k].paragraph, ordinal == 0xFFFF ? nullptr : readChain[ordinal]);
      if (ordinal != 0xFFFF) {
        EXPECT_EQ(read.layout[k].sequence, ordinal);
      }
    }
    docFreeParagraphChain(back.get(), read.first);
    docFreeParagraphChain(doc.get(), store.first);
  }
}

// The golden store with the golden paragraph (flags cleared) between its
// two paragraphs, written: the valid input the damage tests start from.
Bytes GoldenStoreWithParagraph() {
  TextDoc doc;
  GoldenStore g(doc.get());
  PARAGRAPHSTR* golden = GoldenParagraph(doc.get());
  golden->flags = 0;
  golden->runs[0].entry = 0x2000;  // the store's only entry, column 1
  g.store.first->next->previous = golden;
  golden->next = g.store.first->next;
  golden->previous = g.store.first;
  g.store.first->next = golden;
  const Bytes good = WriteStore(&g.store);
  docFreeParagraphChain(doc.get(), g.store.first);
  return good;
}

// Every truncation of a valid store, and single damaged fields, are refused
// and leave the store empty.
TEST(TextStoreRecord, DamagedInputIsRefusedCleanly) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));  // the error boxes' texts
  const Bytes good = GoldenStoreWithParagraph();

  TextDoc back;
  gxTraceCapture(true);
  for (size_t cut = 0; cut < good.size(); ++cut) {
    TEXTSTORESTR store{};
    const Bytes part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    const int boxes = ReadErrorBoxes();
    EXPECT_EQ(ReadStore(back.get(), &store, part), 0) << cut;
    EXPECT_EQ(ReadErrorBoxes(), boxes + 1) << cut;
    EXPECT_EQ(store.first, nullptr);
    EXPECT_EQ(store.second, nullptr);
  }
  const size_t para2 = 22 + 18;  // the golden paragraph's head
  const size_t text2 = para2 + 14;
  const size_t run2 = text2 + 14;
  const size_t entry = good.size() - 30;
  struct Damage {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"paragraph count beyond the data", 0, {0xff, 0x7f}},
      {"layout entries beyond the data", 2, {0x00, 0x10}},
      {"layout offset beyond the data", 6, {0xff, 0xff, 0x00, 0x00}},
      {"offset table beyond the data", 10, {0xf0, 0xff, 0x00, 0x00}},
      {"second chain count beyond the data", 16, {0x00, 0x00, 0x01, 0x00}},
      {"paragraph format outside the table", para2 + 6, {0x02, 0x00}},
      {"section format outside the table", para2, {0x10, 0x00, 0x07, 0x00, 0x01, 0x00, 0x01, 0x00, 0x05, 0x00}},
      {"text longer than the data", para2 + 2, {0xff, 0xff}},
      {"run count beyond the data", para2 + 4, {0x00, 0x40}},
      {"format code cut short", text2 + 8, {0x41, 0x00}},
      {"run format outside the table", run2 + 16, {0x04, 0x00}},
      {"run beyond the text", run2 + 20, {0x05, 0x00}},
      {"entry names no paragraph", entry, {0x05, 0x00}},
      {"entry format outside the table", entry + 4, {0x09, 0x00}},
      {"entry without text, format outside the table", entry, {0xff, 0xff, 0x00, 0x00, 0x09, 0x00}},
      {"entry ordinal below -1", entry, {0xfe, 0xff}},
      {"run names an entry the store lacks", run2, {0x01, 0x20}},
      {"page format outside the table", para2, {0x20, 0x00}},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    Bytes bad = good;
    for (size_t k = 0; k < d.bytes.size(); ++k) bad[d.at + k] = d.bytes[k];
    TEXTSTORESTR store{};
    const int boxes = ReadErrorBoxes();
    EXPECT_EQ(ReadStore(back.get(), &store, bad), 0);
    EXPECT_EQ(store.first, nullptr);
    EXPECT_EQ(store.entryCount, 0);
    EXPECT_EQ(ReadErrorBoxes(), boxes + 1);
  }

  // A store read again over an earlier read drops the earlier chain and
  // entries, also when the new read fails.
  TEXTSTORESTR store{};
  ASSERT_EQ(ReadStore(back.get(), &store, good), 1);
  ASSERT_EQ(ReadStore(back.get(), &store, good), 1);
  EXPECT_EQ(store.layout[0].paragraph, store.first);
  EXPECT_EQ(ReadStore(back.get(), &store, Bytes(good.begin(), good.begin() + 30)), 0);
  EXPECT_EQ(store.first, nullptr);
  EXPECT_EQ(store.layout, nullptr);
  gxTraceCapture(false);
}

// Random damage anywhere in a store: every read either fails cleanly or
// gives a store whose entries point into its own chain and whose runs and
// format codes stay inside their texts and tables.
TEST(TextStoreRecord, RandomDamageNeverBreaksTheReader) {
  const Bytes good = GoldenStoreWithParagraph();

  TextDoc back;
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 3000; ++round) {
    Bytes bad = good;
    const int hits = 1 + static_cast<int>(next() % 3);
    for (int h = 0; h < hits; ++h) bad[next() % bad.size()] = static_cast<uint8_t>(next());
    TEXTSTORESTR store{};
    if (!ReadStore(back.get(), &store, bad)) {
      EXPECT_EQ(store.first, nullptr);
      continue;
    }
    for (uint32_t k = 0; k < store.entryCount; ++k) {
      const PARAGRAPHSTR* owner = store.layout[k].paragraph;
      bool found = owner == nullptr;
      for (const PARAGRAPHSTR* p = store.first; p && !found; p = p->next) found = p == owner;
      EXPECT_TRUE(found) << round;
    }
    for (const PARAGRAPHSTR* p = store.first; p; p = p->next) {
      for (uint32_t r = 0; r < p->runCount; ++r) {
        EXPECT_LT(p->runs[r].format, back->charFormats.count);
        EXPECT_LE(p->runs[r].offset + p->runs[r].length, p->length);
      }
      EXPECT_LT(p->paraFormat, back->paraFormats.count);
    }
    docFreeParagraphChain(back.get(), store.first);
    docFreeParagraphChain(back.get(), store.second);
  }
}

TEST(TextStoreRecord, OlderForms) {
  // Major 1: 8-byte head, 12-byte paragraph heads with the runs before the
  // object records, 28-byte layout entries straight after the paragraphs,
  // and an empty end paragraph appended to the chain.
  TextDoc doc;
  doc->bodyMajor = 1;
  doc->bodyMinor = 90;
  const Bytes old = Hex(
      "0100 0100 0100 0900"                          // paragraphs, entries, flags, value B
      "0000 0100 0100 0000 0000 0000 4100"          // "A" with one run
      "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0100 0000 0000"
      "0000 0100 0200 0000 0000 0000"               // entry: ordinal 0, five words
      "0a00 0000 6400 c800 0000 0000 0000 0000");   // rectangle 10..100, margins
  TEXTSTORESTR store{};
  ASSERT_EQ(ReadStore(doc.get(), &store, old), 1);
  EXPECT_EQ(store.flags & TS_OLD_BODY, TS_OLD_BODY);
  EXPECT_EQ(store.flags & 1, 1);
  EXPECT_EQ(store.storedValue, 9);
  EXPECT_EQ(doc->modified, 1);
  ASSERT_NE(store.first, nullptr);
  EXPECT_EQ(TextOf(store.first), u"A");
  EXPECT_EQ(store.first->runCount, 1);
  EXPECT_EQ(store.first->word2, 0);
  ASSERT_NE(store.first->next, nullptr);  // the appended end paragraph
  EXPECT_EQ(store.first->next->length, 0);
  EXPECT_EQ(store.layout[0].width, 90);  // computed from the rectangle
  EXPECT_EQ(store.layout[0].offset, 1);
  docFreeParagraphChain(doc.get(), store.first);

  // 3.50: the 18-byte head with value A and no second chain.
  doc->bodyMajor = 3;
  doc->bodyMinor = 50;
  const Bytes mid = Hex(
      "0100 0000 0000 00000000 00000000 0700 0800"
      "0000 0000 0000 0000 0000 0000 0000");
  TEXTSTORESTR s2{};
  ASSERT_EQ(ReadStore(doc.get(), &s2, mid), 1);
  EXPECT_EQ(s2.pageFormat, 7);
  EXPECT_EQ(s2.storedValue, 8);
  EXPECT_EQ(s2.entryCount, 1);  // a store always has a layout entry
  docFreeParagraphChain(doc.get(), s2.first);
}

// The head of a text store takes its form from the body version as
// stored; bodies before 5.4 mark the store old and the document modified.
TEST(TextStoreRecord, HeadFormOfEveryBodyVersion) {
  struct Case {
    int32_t major, minor;
    size_t headBytes;  // 8: value B at 6; 16: B at 14; 18: A at 14, B at 16; 22: A at 14, B at 20
    bool old;
  } cases[] = {
      {1, 90, 8, true},   {2, 90, 8, true},   {2, 86, 16, true},  {3, 50, 18, true},
      {4, 0, 18, true},   {4, 1, 18, true},   {4, 2, 22, true},   {5, 0, 22, true},
      {5, 1, 22, true},   {5, 3, 22, true},   {5, 4, 22, false},  {7, 0, 22, false},
      {7, 2, 22, false},  {8, 0, 22, false},  {8, 3, 22, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    TextDoc doc;
    doc->bodyMajor = c.major;
    doc->bodyMinor = c.minor;
    Bytes head(c.headBytes, 0);
    const bool hasA = c.headBytes >= 18;
    if (hasA) head[14] = 7;
    head[c.headBytes - 2] = 8;
    TEXTSTORESTR store{};
    ASSERT_EQ(ReadStore(doc.get(), &store, head), 1);
    EXPECT_EQ(store.pageFormat, hasA ? 7 : 0);
    EXPECT_EQ(store.storedValue, 8);
    EXPECT_EQ((store.flags & TS_OLD_BODY) != 0, c.old);
    EXPECT_EQ(doc->modified != 0, c.old);
    docFreeParagraphChain(doc.get(), store.first);
  }
}

// A paragraph refused after its inline objects were read frees them: the
// document's object table keeps none of them.
TEST(ParagraphObjects, ARefusedParagraphFreesTheObjectsReadForIt) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));  // the error boxes' texts
  TextDoc doc;
  OBJECTSTR* line = objAllocate(doc.get(), OBJ_LINE);
  ASSERT_NE(line, nullptr);
  GXFILE mem = gxOpen(nullptr, "wm");
  ASSERT_EQ(docWriteObject(doc.get(), line, mem), 1);
  const Bytes object = StreamBytes(mem);
  gxClose(mem);
  objFree(doc.get(), line);

  // "a", one object element, its object record, then a run whose format
  // lies outside the table.
  Bytes run(TEXTRUN_BYTES, 0);
  run[16] = 9;
  const Bytes bytes = Cat({Hex("0200 0700 0100 0000 0000 0000 0000 6100 0200 0000 0000 0000 0000 0200"),
                           object, run});
  TEXTSTORESTR store{};
  store.document = doc.get();
  gxTraceCapture(true);
  const int boxes = ReadErrorBoxes();
  GXFILE in = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(docReadParagraph(&store, nullptr, 0, in, u"t"), nullptr);
  gxClose(in);
  EXPECT_EQ(ReadErrorBoxes(), boxes + 1);
  gxTraceCapture(false);
  ASSERT_NE(doc->textObjects, nullptr);  // the object was registered, then freed
  for (uint32_t h = 1; h <= doc->textObjects->count; ++h) EXPECT_EQ(txtResolveObject(doc.get(), h), nullptr) << h;

  // The same paragraph with a valid run keeps its object.
  Bytes good = bytes;
  good[good.size() - TEXTRUN_BYTES + 16] = 0;
  good[good.size() - TEXTRUN_BYTES + 22] = 7;  // the run covers the text
  in = gxOpenMem(good.data(), static_cast<uint32_t>(good.size()));
  PARAGRAPHSTR* p = docReadParagraph(&store, nullptr, 0, in, u"t");
  gxClose(in);
  ASSERT_NE(p, nullptr);
  OBJECTSTR* kept = txtElementObject(doc.get(), p->text + 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->type, OBJ_LINE);
  docFreeParagraph(doc.get(), p, 0);
  txtFreeObjectTable(doc.get());
}

TEST(ParagraphObjects, ObjectElementsNeedTheObjectRecords) {
  TextDoc doc;
  // Writing: an object element whose object cannot be written fails.
  PARAGRAPHSTR* p = Para(doc.get(), std::u16string{u'a', 2, 0, 0, 7, 0, 2}, PF_OBJECTS);
  GXFILE mem = gxOpen(nullptr, "wm");
  EXPECT_EQ(docWriteParagraph(doc.get(), p, mem, true), 0);
  gxClose(mem);
  // Reading: handles in the file are never trusted, and a paragraph whose
  // object record cannot be read is refused.
  const Bytes withObject = Hex("0200 0700 0000 0000 0000 0000 0000 6100 0200 0000 0000 0700 0000 0200");
  TEXTSTORESTR store{};
  store.document = doc.get();
  GXFILE in = gxOpenMem(withObject.data(), static_cast<uint32_t>(withObject.size()));
  EXPECT_EQ(docReadParagraph(&store, nullptr, 0, in, u"t"), nullptr);
  gxClose(in);
  Bytes plain = withObject;
  plain[0] = 0;  // no object flag: the element is read without its object
  in = gxOpenMem(plain.data(), static_cast<uint32_t>(plain.size()));
  PARAGRAPHSTR* q = docReadParagraph(&store, nullptr, 0, in, u"t");
  gxClose(in);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(txtElementHandle(q->text + 1), 0u);
  EXPECT_EQ(txtElementObject(doc.get(), q->text + 1), nullptr);
  docFreeParagraph(doc.get(), q, 0);
  p->flags = 0;
  docFreeParagraph(doc.get(), p, 0);
}

// A paragraph whose inline object its record cannot hold (x beyond 16
// bits) is refused before its own record: nothing of the paragraph is
// written, and the message names the cause, not a full disk.
TEST(ParagraphObjects, AnObjectOutOfRangeWritesNothingOfTheParagraph) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));  // the error boxes' texts
  TextDoc doc;
  OBJECTSTR* line = objAllocate(doc.get(), OBJ_LINE);
  ASSERT_NE(line, nullptr);
  line->x = 40000;
  line->flags |= OF_INLINE;
  PARAGRAPHSTR* p = Para(doc.get(), std::u16string{u'a', 2, 0, 0, 7, 0, 2}, PF_OBJECTS);
  const uint32_t handle = txtRegisterObject(doc.get(), line);
  ASSERT_NE(handle, 0u);
  txtSetElementHandle(p->text + 1, handle);
  ASSERT_EQ(txtElementObject(doc.get(), p->text + 1), line);
  gxScriptClear();
  gxScriptAdd("box 2003 -> 1");
  gxTraceCapture(true);
  GXFILE mem = gxOpen(nullptr, "wm");
  EXPECT_EQ(docWriteParagraph(doc.get(), p, mem, true), 0);
  EXPECT_EQ(gxTell(mem), 0);
  gxClose(mem);
  const std::vector<std::string> trace = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_EQ(gxScriptPending(), 0u);
  gxScriptClear();
  for (const std::string& l : trace) EXPECT_EQ(l.rfind("box 2001 ", 0), std::string::npos) << l;
  txtSetElementHandle(p->text + 1, 0);
  p->flags = 0;
  docFreeParagraph(doc.get(), p, 0);
  objFree(doc.get(), line);
  txtFreeObjectTable(doc.get());
}

// The byte-coded text of an ANSI body.
TEST(AnsiText, ConvertsCodesFieldsAndCharacters) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(1252));
  TextDoc doc;
  doc->bodyMajor = 2;
  doc->bodyMinor = 91;  // old enough for the spacing values of 0 to 100
  doc->bodyEncoding = 0;
  const Bytes text = Hex(
      "48 e9 04 09"               // 'H', e acute, optional hyphen, tab
      "01 04 3c00 0700 00"        // spacing 60 becomes 10
      "01 05 0080 0200 00"        // back to the default: kept
      "03 0400 05 0700 6162 0000 ff 0400 03"  // field kind 5, length short by two zero bytes
      "5a");
  PARAGRAPHSTR* p = docNewParagraph(doc.get(), 0, 0);
  ASSERT_EQ(docConvertAnsiText(doc.get(), p, text.data(), static_cast<uint32_t>(text.size()), nullptr, u"t"), 1);
  std::u16string want = {u'H', 0xE9, 4, 9, 1, 4, 10, 7, 1, 1, 5, 0x8000, 2, 1, 3, 257, 5, 7, u'a', u'b'};
  want.append(257 - 3, u'\0');
  want += std::u16string{255, 257, 3, u'Z'};
  EXPECT_EQ(TextOf(p), want);
  EXPECT_EQ(p->text[p->length], 0);

  // A field of an unknown kind, and elements cut short, fail.
  const Bytes bad[] = {Hex("03 0100 63 00 ff 0100 03"), Hex("01 04 3c00"), Hex("02 0100 0200 00")};
  for (const Bytes& b : bad) {
    EXPECT_EQ(docConvertAnsiText(doc.get(), p, b.data(), static_cast<uint32_t>(b.size()), nullptr, u"t"), 0);
  }
  docFreeParagraph(doc.get(), p, 0);
}

// Text of an ANSI body written under GB18030: its four-byte characters are
// one character each (outside the BMP a surrogate pair), not two pairs that
// read as nothing.
TEST(AnsiText, Gb18030FourByteCharactersAreOneCharacter) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(54936));
  TextDoc doc;
  doc->bodyMajor = 3;
  doc->bodyMinor = 50;
  doc->bodyEncoding = 0;
  const Bytes text = Hex("41 8130 8937 b0a1 9532 8236 42");
  PARAGRAPHSTR* p = docNewParagraph(doc.get(), 0, 0);
  ASSERT_EQ(docConvertAnsiText(doc.get(), p, text.data(), static_cast<uint32_t>(text.size()), nullptr, u"t"), 1);
  EXPECT_EQ(TextOf(p), (std::u16string{u'A', 0xDE, 0x554A, 0xD840, 0xDC00, u'B'}));
  docFreeParagraph(doc.get(), p, 0);
  kvos::SetAnsiCodePage(1252);
}

TEST(AnsiText, MergeFieldsAndThePlaylistDocumentsOf36) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(1252));
  TextDoc doc;
  doc->bodyMajor = 3;
  doc->bodyMinor = 50;
  doc->bodyEncoding = 0;
  const Bytes field = Hex("03 0e00 00 0b00 0300 0700 0102 0900 05 414243 ff 0e00 03");
  PARAGRAPHSTR* p = docNewParagraph(doc.get(), 0, 0);
  p->flags = 0;
  ASSERT_EQ(docConvertAnsiText(doc.get(), p, field.data(), static_cast<uint32_t>(field.size()), nullptr, u"t"), 1);
  EXPECT_EQ(TextOf(p), (std::u16string{3, 9, 0, 6, 3, 7, 0x0201, 9, 5, u'A', u'B', u'C', 255, 9, 3}));
  EXPECT_EQ(p->flags & PF_OBJECTS, PF_OBJECTS);

  // In a 3.6 playlist document the merge field becomes an empty playlist field.
  doc->bodyMinor = 6;
  doc->playlistName[0] = u'P';
  ASSERT_EQ(docConvertAnsiText(doc.get(), p, field.data(), static_cast<uint32_t>(field.size()), nullptr, u"t"), 1);
  EXPECT_EQ(TextOf(p), (std::u16string{3, 6, 12, 6, 0, 7, 0x0201, 9, 5, 255, 6, 3}));
  docFreeParagraph(doc.get(), p, 0);
}

TEST(AnsiText, ParagraphRecordOfAnAnsiBody) {
  TextDoc doc;
  doc->bodyMajor = 3;
  doc->bodyMinor = 50;
  doc->bodyEncoding = 0;
  const Bytes record = Hex("0000 0300 0000 0000 0000 0000 0000 41 e9 42");
  TEXTSTORESTR store{};
  store.document = doc.get();
  GXFILE in = gxOpenMem(record.data(), static_cast<uint32_t>(record.size()));
  PARAGRAPHSTR* p = docReadParagraph(&store, nullptr, 0, in, u"t");
  gxClose(in);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(TextOf(p), (std::u16string{u'A', 0xE9, u'B'}));
  docFreeParagraph(doc.get(), p, 0);
}

TEST(ParagraphChain, NeighboursAndRange) {
  TextDoc doc;
  PARAGRAPHSTR* a = Para(doc.get(), u"a");
  PARAGRAPHSTR* b = Para(doc.get(), u"b");
  PARAGRAPHSTR* c = Para(doc.get(), u"");
  Link({a, b, c});
  PARAGRAPHSTR* out = nullptr;
  EXPECT_EQ(docNextParagraph(a, &out), 1);
  EXPECT_EQ(out, b);
  EXPECT_EQ(docPrevParagraph(a, &out), 1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(docLastParagraph(a), c);
  TEXTPOSSTR start, end;
  docChainRange(a, &start, &end);
  EXPECT_EQ(start.paragraph, a);
  EXPECT_EQ(end.paragraph, c);
  EXPECT_EQ(end.offset, 0);
  docFreeParagraphChain(doc.get(), a);
}

}  // namespace

namespace {

TEST(ParagraphCopy, ObjectElementsOfPlainTextLoseTheirHandles) {
  // Without the object flags a copy owns no object: every object element's
  // handle is cleared, and only those (the format element's value is a 2).
  TextDoc doc;
  const std::u16string format{TC_FORMAT, 0, TC_OBJECT, TC_OBJECT, TC_FORMAT};
  const std::u16string object{TC_OBJECT, 0, 7, 0x1234, 0x5678, TC_OBJECT};
  const std::u16string cleared{TC_OBJECT, 0, 7, 0, 0, TC_OBJECT};
  struct Case {
    const char* name;
    std::u16string text, want;
  };
  const std::vector<Case> cases = {
      {"plain characters", u"abc", u"abc"},
      {"a format holding the object unit", u"a" + format + u"b", u"a" + format + u"b"},
      {"objects among formats", format + object + u"x" + object, format + cleared + u"x" + cleared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PARAGRAPHSTR* p = Para(doc.get(), c.text);
    PARAGRAPHSTR* copy = docCopyParagraph(doc.get(), doc.get(), p, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TextOf(copy), c.want);
    EXPECT_EQ(TextOf(p), c.text);  // the source keeps its handles
    docFreeParagraph(doc.get(), copy, 0);
    docFreeParagraph(doc.get(), p, 0);
  }
}

TEST(ParagraphCopy, WithinOneDocument) {
  TextDoc doc;
  PARAGRAPHSTR* golden = GoldenParagraph(doc.get());
  golden->flags = PF_SECTION | PF_PAGE_BREAK;
  golden->sectionFormat = 1;
  PARAGRAPHSTR* copy = docCopyParagraph(doc.get(), doc.get(), golden, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TextOf(copy), TextOf(golden));
  EXPECT_EQ(copy->flags, PF_SECTION | PF_PAGE_BREAK | 0x1800);
  EXPECT_EQ(copy->sectionFormat, 2);  // the section format added again
  EXPECT_EQ(doc->sectionFormats.count, 3);
  ASSERT_EQ(copy->runCount, 1);  // runs are kept within a document
  EXPECT_EQ(copy->runs[0].entry, 0x2001);
  EXPECT_EQ(copy->paraFormat, 1);
  PARAGRAPHSTR* dropped = docCopyParagraph(doc.get(), doc.get(), golden, 4);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->flags & PF_SECTION, 0);
  EXPECT_EQ(dropped->sectionFormat, 0);

  // Chains: flag 0x10 leaves out a final empty paragraph, flag 2 tables.
  PARAGRAPHSTR* a = Para(doc.get(), u"a");
  PARAGRAPHSTR* b = Para(doc.get(), u"b");
  PARAGRAPHSTR* e = Para(doc.get(), u"");
  Link({a, b, e});
  PARAGRAPHSTR* last = nullptr;
  PARAGRAPHSTR* all = docCopyParagraphChain(doc.get(), doc.get(), a, nullptr, &last, 0);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(docLastParagraph(all), last);
  EXPECT_EQ(last->length, 0);
  PARAGRAPHSTR* trimmed = docCopyParagraphChain(doc.get(), doc.get(), a, nullptr, &last, 0x10);
  ASSERT_NE(trimmed, nullptr);
  EXPECT_EQ(TextOf(last), u"b");
  EXPECT_EQ(last->previous, trimmed);
  EXPECT_EQ(last->next, nullptr);
  PARAGRAPHSTR* upToB = docCopyParagraphChain(doc.get(), doc.get(), a, b, &last, 0);
  EXPECT_EQ(TextOf(last), u"b");
  EXPECT_EQ(last->next, nullptr);
  for (PARAGRAPHSTR* c : {all, trimmed, upToB, a}) docFreeParagraphChain(doc.get(), c);
  for (PARAGRAPHSTR* c : {golden, copy, dropped}) docFreeParagraph(doc.get(), c, 0);
}

}  // namespace
