// The gallery listing: what is read, where a damaged listing stops, and the
// page made of its items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bcgallery/gallerywin.h"
#include "kvos/utf.h"

namespace {

// Feeds small listings to bcReadGalleryListing and checks which items come back, then checks the
// page bcGalleryPage makes of items. Names reads a text and returns just the item names as UTF-8,
// passing the reader's result out through ok, so one table can state both for a listing. Damage
// after a good header keeps the items before it and still reports success, while a wrong or
// missing header reports failure.
std::vector<std::string> Names(const std::string& text, BOOL* ok) {
  std::vector<BCGALLERYITEM> items;
  *ok = bcReadGalleryListing(text.data(), text.size(), &items);
  std::vector<std::string> names;
  for (const BCGALLERYITEM& i : items) names.push_back(kvos::ToUtf8(i.name));
  return names;
}

const std::string kHead = "KVGALLERY 1\n";
const std::string kA = "a.kvt\thttp://127.0.0.1:8000/a.kvt\tSpring Label\n";
// One case cuts five characters off this text, leaving a title of "Flo" and no line end; that item
// must not be taken.
const std::string kB = "b.png\thttp://127.0.0.1:8000/pics/b.png\tFlowers\n";

}  // namespace

// Several rows put the good kB line after the damaged one and still expect a.kvt alone: reading
// stops at the damage instead of skipping it.
TEST(GalleryListing, ReadsItemsUpToTheFirstDamagedLine) {
  struct Case {
    const char* what;
    std::string text;
    BOOL ok;
    std::vector<std::string> names;
  };
  const std::string longName(261, 'n');
  // The prefix has 9 characters, so the address is 1029 long.
  const std::string longUrl = "http://h/" + std::string(1020, 'u');
  const Case cases[] = {
      {"two items", kHead + kA + kB, 1, {"a.kvt", "b.png"}},
      {"CR LF lines and blank lines", "KVGALLERY 1\r\n\r\n" + kA.substr(0, kA.size() - 1) + "\r\n\n" + kB, 1,
       {"a.kvt", "b.png"}},
      {"header only", kHead, 1, {}},
      {"last line cut short", kHead + kA + kB.substr(0, kB.size() - 5), 1, {"a.kvt"}},
      {"a field missing", kHead + kA + "c.png\thttp://h/c.png\n" + kB, 1, {"a.kvt"}},
      {"a field too many", kHead + "c.png\thttp://h/c\tT\tX\n" + kA, 1, {}},
      {"a name with a folder", kHead + kA + "../c.kvt\thttp://h/c\tT\n" + kB, 1, {"a.kvt"}},
      {"a name with a backslash", kHead + "..\\c.kvt\thttp://h/c\tT\n", 1, {}},
      {"a name that is a step up", kHead + "..\thttp://h/c\tT\n", 1, {}},
      {"an address that is not http", kHead + kA + "c.png\tfile:///etc/passwd\tT\n", 1, {"a.kvt"}},
      {"an address without a host", kHead + "c.png\thttp:///c\tT\n", 1, {}},
      {"an address with a blank", kHead + "c.png\thttp://h/a b\tT\n", 1, {}},
      {"a name too long", kHead + longName + "\thttp://h/c\tT\n", 1, {}},
      {"an address too long", kHead + "c.png\t" + longUrl + "\tT\n", 1, {}},
      {"a control character", kHead + kA + "c.png\thttp://h/c\tT\x01itle\n", 1, {"a.kvt"}},
      {"broken UTF-8", kHead + "c.png\thttp://h/c\tT\xC3(\n" + kA, 1, {}},
      {"an empty field", kHead + "\thttp://h/c\tT\n", 1, {}},
      {"no header", kA + kB, 0, {}},
      {"another header", "KVGALLERY 2\n" + kA, 0, {}},
      {"a header cut short", "KVGALL", 0, {}},
      {"nothing", "", 0, {}},
  };
  for (const Case& c : cases) {
    BOOL ok = 0;
    // Names must run before the check of ok below, because it fills ok.
    EXPECT_EQ(Names(c.text, &ok), c.names) << c.what;
    EXPECT_EQ(ok, c.ok) << c.what;
  }
}

TEST(GalleryListing, KeepsTheFieldsAndStopsAtItsLimits) {
  std::vector<BCGALLERYITEM> items;
  // The name and title mix two- and three-byte UTF-8 sequences with quotes, and the address has a
  // port and a query; all must arrive unchanged as UTF-16.
  const std::string text = kHead + "\xC3\xA9t\xC3\xA9.jpg\thttp://h:81/x.jpg?a=1\tSummer \xE2\x80\x93 \"sun\"\n";
  ASSERT_TRUE(bcReadGalleryListing(text.data(), text.size(), &items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, u"\u00e9t\u00e9.jpg");
  EXPECT_EQ(items[0].url, u"http://h:81/x.jpg?a=1");
  EXPECT_EQ(items[0].title, u"Summer \u2013 \"sun\"");

  // More items than a gallery shows: the first ones are kept.
  std::string many = kHead;
  // Five items too many are cut off, and the read still succeeds.
  for (size_t i = 0; i < BCGALLERY_MAX_ITEMS + 5; ++i) many += "p" + std::to_string(i) + ".png\thttp://h/p\tP\n";
  ASSERT_TRUE(bcReadGalleryListing(many.data(), many.size(), &items));
  EXPECT_EQ(items.size(), static_cast<size_t>(BCGALLERY_MAX_ITEMS));

  // A listing longer than the limit is not read at all.
  std::string huge = kHead + std::string(BCGALLERY_MAX_LISTING_BYTES, '\n');
  // The header adds 12 bytes to a full limit of line ends. Blank lines are accepted elsewhere, so
  // only the length can cause the refusal.
  EXPECT_FALSE(bcReadGalleryListing(huge.data(), huge.size(), &items));
  // The vector still held the items of the read before, so a refused listing has to empty it.
  EXPECT_TRUE(items.empty());
}

TEST(GalleryListing, PageHoldsTheItemsAsTextNeverAsMarkup) {
  const std::vector<BCGALLERYITEM> items = {
      {u"a.kvt", u"http://h/a.kvt?x=1&y=2", u"<b>Bold</b> & \"quoted\""},
      {u"b.png", u"http://h/b.png", u"Flowers"},
  };
  // The ampersand in the address and the markup in the title must both come out escaped.
  const std::string page = bcGalleryPage(items);
  EXPECT_NE(page.find("id=\"gallery\""), std::string::npos) << page;
  EXPECT_NE(page.find("data-package=\"a.kvt\" data-url=\"http://h/a.kvt?x=1&amp;y=2\">"
                      "&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;quoted&quot;</a>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
  // Without items the gallery element is still there, only empty.
  EXPECT_NE(bcGalleryPage({}).find("<div id=\"gallery\"></div>"), std::string::npos);
}
