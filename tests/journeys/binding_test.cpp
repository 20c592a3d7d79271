// Journey: a document bound to an adaptive design. The user opens a
// document whose layouts section names the design file of its first part,
// with the design's field list, the names of the design entries its first
// design chose and a kept format override, saves it, saves it again and
// opens it again. The design file is not on this machine, so no design
// opens: what the document names must still come back, byte for byte.
//
// The document is the rich test document with those records laid out by hand,
// field by field as the format has them; everything behind them moves
// along (section offsets, the section's length and the stream positions
// the versioned block is keyed by).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"
#include "windows/docstore.h"


namespace {

std::string Str(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string(); }

uint32_t Le(const std::string& f, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v * 256 + static_cast<uint8_t>(f[at + static_cast<size_t>(k)]);
  return v;
}
void PutLe(std::string& f, size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) f[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
std::string U16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string Units(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += U16(static_cast<uint8_t>(c));
  return out;
}
// Counted text with its terminator: characters + 1, then the units.
std::string CountedZ(const std::string& ascii) {
  return ascii.empty() ? U16(0) : U16(static_cast<uint32_t>(ascii.size() + 1)) + Units(ascii) + U16(0);
}

// Directory entry of a section (from byte 24: type, length, offset).
size_t EntryOf(const std::string& f, uint32_t type) {
  for (size_t e = 24; e + 8 <= f.size() && e < 24 + 8 * Le(f, 16, 2); e += 8)
    if (Le(f, e, 2) == type) return e;
  return 0;
}

// Where the records of layout 0, block 0, row 0 lie in a file: the first
// part record, the no-design flag, the saved field list, the five choice
// names and the overrides of both sides (each a range [begin, end)).
struct Places {
  size_t part = 0, flag = 0, fields = 0, fieldsEnd = 0, names = 0, namesEnd = 0, overrides = 0, overridesEnd = 0;
  bool ok = false;
};
Places Find(const std::string& f) {
  Places p;
  const size_t entry = EntryOf(f, 12);
  if (!entry) return p;
  size_t at = Le(f, entry + 4, 4);
  auto has = [&](size_t n) { return at + n <= f.size(); };
  auto counted = [&] {  // u16 n, then n units
    if (!has(2)) return false;
    at += 2 + 2 * size_t{Le(f, at, 2)};
    return has(0);
  };
  at += 2;                                      // layout count
  if (!counted() || !has(4 + 12 + 28)) return p;  // stock reference
  at += 4 + 12;                                 // block linking, marker, layout head
  const uint32_t parts = Le(f, at + 26, 2);
  at += 28;                                     // sheet record
  p.part = at;
  at += 292 * size_t{parts};
  p.flag = at;
  at += 2;
  p.fields = at;
  if (!has(2)) return p;
  const uint32_t count = Le(f, at, 2);
  at += 2;
  for (uint32_t i = 0; i < count; ++i) {
    at += 2;  // kind
    if (!counted()) return p;
  }
  p.fieldsEnd = at;
  if (!counted() || !counted() || !has(2)) return p;  // block stock reference, second name
  at += 2;                                             // row count
  p.names = at;
  for (int i = 0; i < 5; ++i)
    if (!counted()) return p;
  p.namesEnd = at;
  at += 32;  // row head
  for (int side = 0; side < 2; ++side) {
    if (!has(2) || Le(f, at, 2) != 0) return p;  // rows without object links
    at += 2;
  }
  p.overrides = at;
  for (int side = 0; side < 2;) {
    if (!has(12)) return p;
    const bool end = Le(f, at, 4) == 0 && Le(f, at + 4, 4) == 0 && Le(f, at + 8, 4) == 0;
    at += end ? 12 : 12 + 36 + 26;
    if (end) ++side;
  }
  p.overridesEnd = at;
  p.ok = true;
  return p;
}

// The hand-laid records.
const std::string kDesignFile = "party.DST";
const char* const kChoices[5] = {"Party", "Confetti", "Serif", "12 pt", "Sunset"};
struct Field {
  uint32_t kind;
  const char* name;
};
const Field kFields[] = {{2, "Title"}, {1, "Contents list"}};

std::string FieldList() {
  std::string out = U16(2);
  for (const Field& f : kFields) out += U16(f.kind) + CountedZ(f.name);
  return out;
}
std::string ChoiceNames() {
  std::string out;
  for (const char* c : kChoices) out += CountedZ(c);
  return out;
}
// The front side keeps one override under the chosen layout and font: the
// key (field 2, object type 3, changed-format bits 5), the user's and the
// generated character formats (18 bytes each, the document's first font
// and colour), the changed fill-and-line bits (1) and the user's and
// generated fill-and-line summaries (transparencies, line byte, fill value,
// fill high word); then the terminator. The back side keeps none.
std::string Overrides() {
  const std::string user(18, '\0'), generated(18, '\0');
  std::string fillUser = U16(30) + U16(40) + std::string(1, '\x02') + U32(0x00FF8000) + U16(0);
  std::string fillGenerated(11, '\0');
  const std::string front = U32(2) + U32(3) + U32(5) + user + generated + U32(1) + fillUser + fillGenerated;
  const std::string end(12, '\0');
  return front + end + end;
}

// The sample with the hand-laid records in place: the part's design-file
// name (UTF-16, zero-padded to 256 bytes) and the no-design flag 0 are
// written over; the field list, the names and the overrides replace the
// sample's empty ones, and what follows them moves along.
std::string Bind(const std::string& sample) {
  const Places p = Find(sample);
  if (!p.ok) return {};
  std::string f = sample;
  std::string name = Units(kDesignFile);
  name.resize(256, '\0');
  f.replace(p.part + 22, 256, name);
  PutLe(f, p.flag, 0, 2);
  // From the back, so that the places ahead stay valid.
  const std::string overrides = Overrides(), names = ChoiceNames(), fields = FieldList();
  f.replace(p.overrides, p.overridesEnd - p.overrides, overrides);
  f.replace(p.names, p.namesEnd - p.names, names);
  f.replace(p.fields, p.fieldsEnd - p.fields, fields);
  const int64_t delta = static_cast<int64_t>(f.size()) - static_cast<int64_t>(sample.size());
  const size_t moved = p.fields;  // everything from here on moved by delta
  const size_t layouts = EntryOf(f, 12);
  const size_t section = Le(f, layouts + 4, 4);
  PutLe(f, layouts + 2, static_cast<uint32_t>(Le(f, layouts + 2, 2) + delta), 2);
  for (size_t e = 24; e < 24 + 8 * Le(f, 16, 2); e += 8)
    if (Le(f, e + 4, 4) > section) PutLe(f, e + 4, static_cast<uint32_t>(Le(f, e + 4, 4) + delta), 4);
  // The versioned block (section 29): each chunk is a stream position, a
  // length and its items.
  const size_t block = Le(f, EntryOf(f, 29) + 4, 4);
  if (Le(f, block, 4) != 0xFE1F0106u) return {};
  const size_t payload = block + 64, payloadEnd = payload + Le(f, block + 12, 4);
  for (size_t chunk = payload; chunk + 8 <= payloadEnd; chunk += 8 + Le(f, chunk + 4, 4))
    if (Le(f, chunk, 4) >= moved) PutLe(f, chunk, static_cast<uint32_t>(Le(f, chunk, 4) + delta), 4);
  return f;
}

class BindingJourney : public SampleJourney {
 protected:
  BindingJourney() : SampleJourney("binding") {}
};

// What the document names, as the designer holds it.
void ExpectBinding(VIEWSTR* v) {
  ASSERT_NE(v, nullptr);
  LAYOUTSETSTR* set = v->document->layoutSet;
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(mfBlockDesign(set, 0, 0), nullptr) << "the design file is not on this machine";
  BLOCKSTR* block = mfBlock(set, 0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Str(block->designFile), kDesignFile);
  EXPECT_EQ(Str(set->layouts[0].blockDefs[0].typeName), "DiscLabel") << "the stock's type stays the block's";
  ASSERT_EQ(block->savedFieldCount, 2);
  ASSERT_NE(block->savedFields, nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(block->savedFields[i].kind, static_cast<int32_t>(kFields[i].kind));
    EXPECT_EQ(Str(block->savedFields[i].name), kFields[i].name);
  }
  ASSERT_GE(block->designCount, 1);
  LABELDESIGNSTR& row = block->rows[0];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Str(row.entryNames[i]), kChoices[i]) << "choice " << i;
  MFOVERRIDELISTSTR* list = mfFindOverrideList(nullptr, &row.sides[0].overrides, u"Party", u"Serif", 0);
  ASSERT_NE(list, nullptr);
  MFOVERRIDESTR* o = mfFindOverride(nullptr, list, 2, 3, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->changedFormat, 5u);
  EXPECT_EQ(o->changedFillLine, 1u);
  EXPECT_EQ(o->userFillLine.transparency1, 30);
  EXPECT_EQ(o->userFillLine.fill, 0x00FF8000u);
  EXPECT_EQ(row.sides[1].overrides, nullptr);
}

TEST_F(BindingJourney, ADesignBindingSurvivesTwoSavesAndAReopen) {
  const std::string bound = Bind(sample_);
  ASSERT_FALSE(bound.empty()) << "the sample's layouts section is not as expected";
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/bound.kvd", bound));
  VIEWSTR* v = Open("bound.kvd");
  ExpectBinding(v);
  if (HasFatalFailure() || !v) return;
  // Saved, saved again, opened again.
  ASSERT_EQ(Save(v, "saved.kvd"), 1);
  ASSERT_EQ(Save(v, "saved.kvd"), 1);
  VIEWSTR* w = Open("saved.kvd");
  ExpectBinding(w);
  // The records on disk are the hand-laid ones.
  const std::string saved = kvtest::ReadFile(dir_ + "/saved.kvd");
  const Places p = Find(saved);
  ASSERT_TRUE(p.ok);
  const Places h = Find(bound);
  ASSERT_TRUE(h.ok);
  struct Record {
    const char* what;
    size_t begin, end, handBegin, handEnd;
  } records[] = {
      {"part record", p.part, p.part + 292, h.part, h.part + 292},
      {"no-design flag", p.flag, p.flag + 2, h.flag, h.flag + 2},
      {"saved field list", p.fields, p.fieldsEnd, h.fields, h.fieldsEnd},
      {"choice names", p.names, p.namesEnd, h.names, h.namesEnd},
      {"overrides", p.overrides, p.overridesEnd, h.overrides, h.overridesEnd},
  };
  for (const Record& r : records) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(saved.substr(r.begin, r.end - r.begin), bound.substr(r.handBegin, r.handEnd - r.handBegin));
  }
  EXPECT_EQ(saved.substr(p.fields, p.fieldsEnd - p.fields), FieldList());
  EXPECT_EQ(saved.substr(p.names, p.namesEnd - p.names), ChoiceNames());
  EXPECT_EQ(saved.substr(p.overrides, p.overridesEnd - p.overrides), Overrides());
  EXPECT_EQ(saved.compare(p.part + 22, 2 * kDesignFile.size(), Units(kDesignFile)), 0);
}

}  // namespace
