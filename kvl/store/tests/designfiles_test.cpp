// Adaptive-design files: the sample design read field by field, the cache
// shared by every document, the catalogue names, the versions refused, and
// truncated or damaged files refused cleanly.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "designfixture.h"
#include "doc/designfile.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/designfiles.h"
#include "store/objclone.h"
#include "doc/textstore.h"

namespace {

using designfixture::Bytes;

class DesignFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = kvtest::NewTempDir("designs"); }
  std::u16string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    return kvos::ToUtf16(path);
  }
  std::string dir_;
};

TEST_F(DesignFile, TheSampleDesignReadsFieldByField) {
  const std::u16string path = Write("party.DST", designfixture::SampleDesign());
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/party.dsf", designfixture::SampleCompanion()));
  MFDESIGNSTR* d = docOpenDesignFile(path.c_str(), nullptr, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->major, 8);
  EXPECT_EQ(d->minor, 95);
  EXPECT_EQ(std::u16string(d->name), u"Party");
  EXPECT_EQ(d->values[0], 7);
  EXPECT_EQ(d->values[3], 900);
  EXPECT_EQ(d->percentage, 85);
  EXPECT_EQ(d->playlistKind, 1);
  EXPECT_EQ(docDesignTemplate(d)->playlistKind, 1);
  EXPECT_EQ(d->value23, 77);
  EXPECT_EQ(std::u16string(d->shortName), u"Pty");
  EXPECT_EQ(std::u16string(d->catalogueName), u"Party\\General Purpose");
  EXPECT_EQ(docDesignKind(d), 4);
  EXPECT_EQ(d->cataloguePercentage, 90);

  ASSERT_EQ(d->fieldCount, 2);
  ASSERT_EQ(d->slotCount, 1);
  const MFDESIGNFIELDSTR& title = d->fields[0];
  EXPECT_EQ(title.kind, 2);
  EXPECT_EQ(title.flags, 0u);
  EXPECT_EQ(std::u16string(title.plainText), u"Happy birthday");
  EXPECT_EQ(std::u16string(title.name), u"Title");
  EXPECT_EQ(std::u16string(title.secondName), u"Headline");
  const MFDESIGNFIELDSTR& contents = d->fields[1];
  EXPECT_EQ(contents.kind, 1);
  EXPECT_EQ(contents.flags, static_cast<uint32_t>(MFDF_FIXED | MFDF_CONTENTS));
  EXPECT_EQ(contents.text, nullptr);

  ASSERT_EQ(d->layoutCount, 2);
  const MFLAYOUTSTR& wide = d->layouts[0];
  EXPECT_EQ(std::u16string(wide.name), u"Wide");
  EXPECT_EQ(wide.flags, static_cast<uint32_t>(MFLAYOUT_HIGH_FLAGS));
  EXPECT_EQ(wide.fontIndex, 3);
  ASSERT_EQ(wide.accentCount, 1);
  EXPECT_EQ(std::u16string(wide.accents[0].name), u"Bold");
  const OBJECTSTR* line = wide.accents[0].objects[0];
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->type, OBJ_LINE);
  EXPECT_EQ(line->x, 100);
  EXPECT_EQ(line->width, 3000);
  EXPECT_EQ(static_cast<const LINEOBJSTR*>(line)->colour, 5);
  EXPECT_EQ(line->next, nullptr);
  EXPECT_EQ(line->fieldNumber, -10) << "a plain line of the slot, numbered as the layouts are read";
  EXPECT_EQ(line->flags & 2u, 0u);  // not bound to the contents field
  // Field 1 is plain text: its style index stays; the template has no
  // character style 7, so field 2's index stays too.
  EXPECT_EQ(wide.accents[0].styles[0], 0);
  EXPECT_EQ(wide.accents[0].styles[1], 7);
  // The default entry in front copies font 1 ("Sans").
  ASSERT_EQ(wide.fontCount, 3);
  EXPECT_EQ(std::u16string(wide.fonts[0].name), u"Default: Sans");
  EXPECT_EQ(wide.fonts[0].flags, static_cast<uint32_t>(MFFONT_DEFAULT));
  EXPECT_EQ(wide.fonts[0].values[1], 41);
  EXPECT_EQ(std::u16string(wide.fonts[1].name), u"Serif");
  ASSERT_EQ(wide.fonts[1].sizeCount, 2);
  EXPECT_EQ(std::u16string(wide.fonts[1].sizes[1].name), u"Large");
  EXPECT_EQ(wide.fonts[1].sizes[1].values[0], 30);
  EXPECT_EQ(wide.fonts[2].sizeCount, 0);
  ASSERT_EQ(wide.colourCount, 2);
  EXPECT_EQ(std::u16string(wide.colours[1].name), u"Blue");
  EXPECT_EQ(wide.colours[1].values[1], 0xFE0000u);
  const MFLAYOUTSTR& tall = d->layouts[1];
  EXPECT_EQ(std::u16string(tall.name), u"Tall");
  EXPECT_EQ(tall.accentCount + tall.fontCount + tall.colourCount, 0);

  // The ".dsf" companion.
  ASSERT_EQ(d->savedFields.count, 2);
  EXPECT_EQ(d->savedFields.kinds[1], 1);
  EXPECT_EQ(std::u16string(d->savedFields.names[1]), u"Contents list");
  ASSERT_EQ(d->layoutNames.count, 2);
  EXPECT_EQ(std::u16string(d->layoutNames.names[1]), u"Tall");
  docReleaseDesignFile(d);
  EXPECT_EQ(docCachedDesignCount(), 0);
}

// One cache entry per path, whatever the case of its letters; a fresh open
// reads again; the last release frees it.
TEST_F(DesignFile, TheCacheSharesOneReadDesign) {
  const std::u16string path = Write("party.DST", designfixture::SampleDesign());
  MFDESIGNSTR* a = docOpenDesignFile(path.c_str(), nullptr, 0);
  ASSERT_NE(a, nullptr);
  // The file is gone: a second open is served from the cache.
  std::remove(kvos::ToUtf8(path).c_str());
  std::u16string upper = path;
  upper.replace(upper.size() - 9, 5, u"PARTY");
  MFDESIGNSTR* b = docOpenDesignFile(upper.c_str(), nullptr, 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(a->references, 2);
  EXPECT_EQ(docOpenDesignFile(path.c_str(), nullptr, 1), nullptr);  // fresh: read again
  EXPECT_EQ(docCachedDesignCount(), 1);
  docReleaseDesignFile(b);
  EXPECT_EQ(docCachedDesignCount(), 1);
  docReleaseDesignFile(a);
  EXPECT_EQ(docCachedDesignCount(), 0);
  // Without a companion the lists stay empty.
  const std::u16string other = Write("other.DST", designfixture::SampleDesign());
  MFDESIGNSTR* c = docOpenDesignFile(other.c_str(), nullptr, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->savedFields.count, 0);
  EXPECT_EQ(c->layoutNames.count, 0);
  docReleaseDesignFile(c);
}

TEST_F(DesignFile, CatalogueNamesTakeTheirCategories) {
  using designfixture::Catalogue;
  using designfixture::Container;
  using designfixture::Version;
  struct Case {
    uint16_t major, minor;
    const char16_t* stored;
    bool asStored;
    const char16_t* shown;
    int32_t category, percentage;
  } cases[] = {
      {8, 95, u"Party", false, u"Party\\General Purpose", 4, 90},
      {8, 95, u"Party\\Fun", false, u"Party\\Fun", 4, 90},
      {8, 95, u"Party", true, u"Party", 4, 90},
      {2, 150, u"Party", false, u"Party\\-Classic (v2)", 0, 100},
      {3, 199, u"Party\\Normal", false, u"Party\\-Classic (v3)", 0, 100},
      {3, 199, u"Party\\Fun", false, u"Party\\-Classic (v3)\\Fun", 0, 100},
      {3, 190, u"Party\\Fun", false, u"Party\\-Classic (v3)\\Fun", 4, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.stored) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
    designfixture::Section entry = Catalogue(c.stored, c.asStored, 4, 90);
    if (!(c.major > 3 || (c.major == 3 && c.minor <= 196))) entry.data.resize(entry.data.size() - 4);
    const std::u16string path = Write("peek.DST", Container({Version(c.major, c.minor), entry}));
    GXCHAR* name = nullptr;
    int32_t category = -1, percentage = -1;
    ASSERT_EQ(docPeekDesignFile(path.c_str(), nullptr, &name, &category, &percentage, nullptr), 1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), std::u16string(c.shown));
    EXPECT_EQ(category, c.category);
    EXPECT_EQ(percentage, c.percentage);
    vmFree(name);
  }
  // A file whose version header is of major 7: six bytes, no encoding, so
  // its texts are 8-bit.
  {
    Bytes f;
    designfixture::U32(f, 0xFF004342);
    for (uint32_t v : {12u, 0u, 100u, 1u}) designfixture::U16(f, v);
    for (uint32_t v : {7u, 90u, 2u}) designfixture::U16(f, v);
    const uint32_t first = static_cast<uint32_t>(f.size() + 16);
    for (uint32_t v : {13u, 0u}) designfixture::U16(f, v);
    designfixture::U32(f, first);
    for (uint32_t v : {17u, 0u}) designfixture::U16(f, v);
    designfixture::U32(f, first + 8);
    for (uint32_t v : {8u, 95u}) designfixture::U16(f, v);
    designfixture::U32(f, 0);
    designfixture::U16(f, 9);
    for (char c : std::string("Party\\Fun")) f.push_back(static_cast<uint8_t>(c));
    designfixture::U16(f, 4);
    designfixture::U16(f, 90);
    GXCHAR* name = nullptr;
    ASSERT_EQ(docPeekDesignFile(Write("narrow.DST", f).c_str(), nullptr, &name, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(std::u16string(name), u"Party\\Fun");
    vmFree(name);
  }
  // Several names in one entry: each is completed on its own, and the block
  // ends with an empty text.
  {
    using namespace std::string_literals;
    const std::u16string path =
        Write("list.DST", Container({Version(8, 95), Catalogue(u"Party\0Cards\\Swirl"s, false, 4, 90)}));
    GXCHAR* list = nullptr;
    ASSERT_EQ(docPeekDesignFile(path.c_str(), nullptr, &list, nullptr, nullptr, nullptr), 1);
    ASSERT_NE(list, nullptr);
    const std::u16string expected = u"Party\\General Purpose\0Cards\\Swirl\0\0"s;
    ASSERT_GE(vmSize(list) / 2, expected.size());
    EXPECT_EQ(std::u16string(list, expected.size()), expected);
    vmFree(list);
  }
  // No catalogue entry: nothing to peek.
  const std::u16string none = Write("none.DST", Container({Version(8, 95)}));
  GXCHAR* name = nullptr;
  EXPECT_EQ(docPeekDesignFile(none.c_str(), nullptr, &name, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(name, nullptr);
}

TEST_F(DesignFile, VersionsHeadsAndDamageAreRefusedCleanly) {
  using designfixture::Container;
  using designfixture::Version;
  struct Case {
    const char* name;
    Bytes bytes;
  } refused[] = {
      {"older than 1.70", Container({Version(1, 71)})},
      {"8.93, newer than any design file", Container({Version(8, 93)})},
      {"a second version, 9.0", Container({Version(9, 0)})},
      {"a section past the end", [] {
         Bytes b = Container({Version(8, 95), designfixture::Fields()});
         b.resize(b.size() - 10);
         return b;
       }()},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Write("bad.DST", c.bytes);
    EXPECT_EQ(docOpenDesignFile(path.c_str(), nullptr, 1), nullptr);
  }
  // A head of major 2 is not a design file; neither is a wrong magic.
  Bytes b = designfixture::SampleDesign();
  b[10] = 2;
  EXPECT_EQ(docOpenDesignFile(Write("major2.DST", b).c_str(), nullptr, 1), nullptr);
  b = designfixture::SampleDesign();
  b[0] = 0;
  EXPECT_EQ(docOpenDesignFile(Write("magic.DST", b).c_str(), nullptr, 1), nullptr);
  // Counts far beyond their limits are refused before anything is built
  // from them: 60,000 fields, 60,000 layouts, an accent count of 65535.
  const Bytes good = designfixture::SampleDesign();
  const Bytes fields = designfixture::Fields().data;
  size_t at10 = 0;
  for (size_t i = 0; i + fields.size() <= good.size(); ++i)
    if (std::equal(fields.begin(), fields.end(), good.begin() + static_cast<std::ptrdiff_t>(i))) at10 = i;
  ASSERT_NE(at10, 0u);
  for (size_t offset : {size_t{10}, size_t{2}}) {
    Bytes big = good;
    big[at10 + offset] = 0x60;
    big[at10 + offset + 1] = 0xEA;
    EXPECT_EQ(docOpenDesignFile(Write("big.DST", big).c_str(), nullptr, 1), nullptr) << offset;
  }
  EXPECT_EQ(docCachedDesignCount(), 0);
  // Every truncation of the sample fails cleanly (or, cut behind the last
  // section's data, still reads); every damaged byte reads or fails without
  // a fault.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    MFDESIGNSTR* d = docOpenDesignFile(Write("cut.DST", Bytes(good.begin(), good.begin() +
                                                                    static_cast<std::ptrdiff_t>(cut)))
                                           .c_str(),
                                       nullptr, 1);
    EXPECT_EQ(d, nullptr) << cut;
    docReleaseDesignFile(d);
  }
  for (size_t at = 0; at < good.size(); ++at) {
    Bytes damaged = good;
    damaged[at] ^= 0xA5;
    docReleaseDesignFile(docOpenDesignFile(Write("damaged.DST", damaged).c_str(), nullptr, 1));
  }
  EXPECT_EQ(docCachedDesignCount(), 0);
}


// A template's text frame is copied into documents by generation, and the
// copy maps every format its text names. A design file that leaves the
// format tables out (or some of them) still names entry 0 of each: the
// reader gives each missing table the entry a new document starts with,
// and keeps the tables the file gave.
TEST_F(DesignFile, TemplatesMissingFormatTablesGetDefaultEntriesAndTheirFramesCopy) {
  for (const bool formats : {false, true}) {
    SCOPED_TRACE(formats ? "fonts and character formats in the file" : "no format table in the file");
    const std::u16string path = Write(formats ? "framed-fmt.kvm" : "framed.kvm", designfixture::TextFrameDesign(formats));
    MFDESIGNSTR* source = docOpenDesignFile(path.c_str(), nullptr, 1);
    MFDESIGNSTR* target = docOpenDesignFile(path.c_str(), nullptr, 1);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    DOCUMENTSTR* t = docDesignTemplate(source);
    for (int32_t count : {t->fonts.count, t->charFormats.count, t->paraFormats.count, t->paraStyles.count,
                          t->tabLists.count, t->bullets.count, t->paraBorders.count, t->cellBorders.count,
                          t->colours.count})
      EXPECT_GE(count, 1);
    ASSERT_EQ(source->layoutCount, 1);
    OBJECTSTR* frame = source->layouts[0].accents[0].objects[0];
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->type, OBJ_TEXTFRAME);
    EXPECT_EQ(frame->fieldNumber, 1);
    DOCUMENTSTR* into = docDesignTemplate(target);
    OBJECTSTR* copy = txtCloneObject(into, t, frame, 1);
    ASSERT_NE(copy, nullptr);
    if (formats) {
      // The file's own font and size: the table read, not the default.
      EXPECT_EQ(std::u16string(t->fonts.entries[0].face), u"KV Test Fixed");
      EXPECT_EQ(t->charFormats.count, 1);
      EXPECT_EQ(t->charFormats.entries[0].size, 1200);
      const TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(copy)->store;
      ASSERT_TRUE(s && s->first);
      const PARAFMTSTR& pf = into->paraFormats.entries[s->first->paraFormat];
      EXPECT_EQ(into->charFormats.entries[pf.charFormat].size, 1200);
    }
    objFree(into, copy);
    docReleaseDesignFile(source);
    docReleaseDesignFile(target);
  }
  EXPECT_EQ(docCachedDesignCount(), 0);
}

// Numbering a design's objects, on chains built in memory: what each
// object carries afterwards, as "kind:value" in chain order (a frame its
// link number, a shape or group its identifier, a group's keyboard number
// after a slash when it joined the keyboard order).
struct NumberChain {
  std::deque<TEXTFRAMESTR> frames;
  std::deque<GROUPSTR> groups;
  std::deque<OBJECTSTR> others;
  OBJECTSTR* Frame(int32_t link) {
    TEXTFRAMESTR& f = frames.emplace_back();
    f.type = OBJ_TEXTFRAME;
    f.attrWords[0] = link;
    return &f;
  }
  OBJECTSTR* Other(uint8_t type, int32_t id = 0) {
    OBJECTSTR& o = others.emplace_back();
    o.type = type;
    o.fieldNumber = id;
    return &o;
  }
  OBJECTSTR* Group(std::initializer_list<OBJECTSTR*> members, int32_t id = 0) {
    GROUPSTR& g = groups.emplace_back();
    g.type = OBJ_GROUP;
    g.fieldNumber = id;
    g.firstMember = Link(members);
    return &g;
  }
  static OBJECTSTR* Link(std::initializer_list<OBJECTSTR*> objects) {
    OBJECTSTR* first = nullptr;
    OBJECTSTR* prev = nullptr;
    for (OBJECTSTR* o : objects) {
      (prev ? prev->next : first) = o;
      prev = o;
    }
    return first;
  }
};

std::string Numbers(OBJECTSTR* o) {
  std::string out;
  for (; o; o = o->next) {
    if (!out.empty()) out += " ";
    if (o->type == OBJ_TEXTFRAME) {
      const auto* f = static_cast<TEXTFRAMESTR*>(o);
      out += "F:" + std::to_string(f->attrWords[0]);
      if ((f->heightMode & 0x30) != 0x30) out += "(off)";
      if (o->flags != 0) out += "(flags)";
    } else if (o->type == OBJ_GROUP) {
      auto* g = static_cast<GROUPSTR*>(o);
      out += "G:" + std::to_string(o->fieldNumber);
      if ((o->flags & 0xA000u) == 0xA000u) out += "/" + std::to_string(g->valueC);
      out += "[" + Numbers(g->firstMember) + "]";
    } else {
      out += std::to_string(o->type) + ":" + std::to_string(o->fieldNumber);
    }
  }
  return out;
}

TEST(DesignNumbering, ObjectsAreNumberedInTheOrderOfTheirLinks) {
  struct Case {
    const char* what;
    OBJECTSTR* (*make)(NumberChain&);
    int32_t firstLink;
    const char* numbers;
    int32_t next;
  };
  const Case cases[] = {
      {"frames take their link order, counting from the first link",
       [](NumberChain& c) { return NumberChain::Link({c.Frame(3), c.Frame(1), c.Frame(2)}); }, 1, "F:3 F:1 F:2", 4},
      {"equal links keep their chain order; unnumbered frames come first",
       [](NumberChain& c) { return NumberChain::Link({c.Frame(5), c.Frame(0), c.Frame(5)}); }, 1, "F:2 F:1 F:3", 4},
      {"the count starts where the caller says",
       [](NumberChain& c) { return NumberChain::Link({c.Frame(9), c.Frame(4)}); }, 7, "F:8 F:7", 9},
      {"lines, rectangles and ellipses count down from -10, bound or not",
       [](NumberChain& c) {
         return NumberChain::Link({c.Other(OBJ_LINE), c.Other(OBJ_RECTANGLE, 4), c.Other(OBJ_ELLIPSE, -3)});
       },
       1, "4:-10 5:-11 6:-12", 1},
      {"pictures keep what they carry",
       [](NumberChain& c) { return NumberChain::Link({c.Other(OBJ_PICTURE, 2), c.Other(OBJ_LINE)}); }, 1,
       "3:2 4:-10", 1},
      {"a group of frames takes the next identifier and its last member's link",
       [](NumberChain& c) {
         return NumberChain::Link({c.Frame(1), c.Group({c.Frame(6), c.Other(OBJ_LINE), c.Frame(4)}), c.Frame(9)});
       },
       1, "F:1 G:-10/3[F:3 4:-11 F:2] F:4", 5},
      {"a group with an identifier keeps it; one of shapes only stays out of the keyboard order",
       [](NumberChain& c) {
         return NumberChain::Link({c.Group({c.Frame(2)}, 7), c.Group({c.Other(OBJ_RECTANGLE)}, -2)});
       },
       1, "G:7/1[F:1] G:-10[5:-11]", 2},
      {"nested groups number their members in turn",
       [](NumberChain& c) { return NumberChain::Link({c.Group({c.Frame(2), c.Group({c.Frame(1)})})}); }, 1,
       "G:-10/2[F:2 G:-11/1[F:1]]", 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NumberChain c;
    OBJECTSTR* first = k.make(c);
    docSetNextObjectId(-10);
    EXPECT_EQ(docNumberLegacyObjects(first, k.firstLink), k.next);
    EXPECT_EQ(Numbers(first), k.numbers);
  }
  EXPECT_EQ(docNumberLegacyObjects(nullptr, 3), 3);
}

// Read from a file, the frames of a slot join the keyboard order in the
// order of their stored links, and the lines take identifiers from -10.
TEST_F(DesignFile, ASlotsObjectsAreNumberedAsTheDesignIsRead) {
  const std::u16string path = Write("numbered.DST", designfixture::NumberedDesign());
  MFDESIGNSTR* d = docOpenDesignFile(path.c_str(), nullptr, 1);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->layoutCount, 1);
  OBJECTSTR* first = d->layouts[0].accents[0].objects[0];
  EXPECT_EQ(Numbers(first), "F:2 4:-10 F:1 4:-11");
  docReleaseDesignFile(d);
  // A second read of the file counts from -10 again.
  d = docOpenDesignFile(path.c_str(), nullptr, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Numbers(d->layouts[0].accents[0].objects[0]), "F:2 4:-10 F:1 4:-11");
  docReleaseDesignFile(d);
  EXPECT_EQ(docCachedDesignCount(), 0);
}

}  // namespace
