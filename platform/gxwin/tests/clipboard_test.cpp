// The process-wide clipboard: one clipboard for every window, the two text
// forms, rendering on demand (when a reader asks, and when the owner goes),
// text read unit by unit, pictures taken into new files only, and content
// put by another program.
#include "gxwin/clipboard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "gxwin/picture.h"
#include "kvjpeg.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// Each request to render that an owner window got, as the message and its wParam. SetUp empties
// it, so a test can tell by its size how often the owner was asked.
std::vector<std::pair<uint32_t, WPARAM>> g_renders;
// What Owner puts when asked to render. SetUp does not set it back, so a test that reads rendered
// text sets it first.
std::u16string g_renderText = u"later";

LRESULT Owner(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == GXWM_RENDERFORMAT || msg == GXWM_RENDERALLFORMATS) {
    g_renders.emplace_back(msg, wp);
    // As the designer's frame does: it opens the clipboard itself.
    const BOOL opened = gxOpenClipboard(w);
    gxCreateClipboardFormat(GXCF_TEXT);
    for (char16_t c : g_renderText) gxWriteClipboardChar(c);
    gxWriteClipboardChar(0);
    gxCloseClipboardFormat();
    // Closed only when the open above succeeded. While a reader in another window holds the
    // clipboard open, that open is refused, and a close here would end the reader's turn instead.
    if (opened) gxCloseClipboard();
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

HWND Make() {
  GXWNDCLASS cls{0, Owner, 0, nullptr, u"ClipboardTestWindow"};
  // The class outlives the test that registered it, so later calls in the same process must not
  // register it again.
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 10, 10};
  return gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
}

// Reads from the current position up to the end. Both the closing zero and -1 (nothing left) stop
// the loop; the zero is consumed but not returned, so the read after this one gives -1. The value
// stays an int32_t until it is tested, which keeps -1 apart from the unit 0xFFFF.
std::u16string ReadAll() {
  std::u16string out;
  for (int32_t c = gxReadClipboardChar(); c > 0; c = gxReadClipboardChar()) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Needs the clipboard open and emptied by the caller. A failed ASSERT leaves only this helper; the
// calling test runs on.
void WriteText(const std::u16string& text) {
  ASSERT_TRUE(gxCreateClipboardFormat(GXCF_TEXT));
  for (char16_t c : text) gxWriteClipboardChar(c);
  gxWriteClipboardChar(0);
  gxWriteClipboardChar(u'x');  // after the end: ignored
  ASSERT_TRUE(gxCloseClipboardFormat());
}

class Clipboard : public ::testing::Test {
 protected:
  // The clipboard belongs to the process, not to a window or a test, so it is reset before and
  // after each test to keep content and open state from leaking into the next.
  void SetUp() override {
    gxTestResetClipboard();
    g_renders.clear();
  }
  void TearDown() override { gxTestResetClipboard(); }
};

TEST_F(Clipboard, IsSharedByEveryWindowAndOpenedByOneAtATime) {
  HWND a = Make(), b = Make();
  ASSERT_TRUE(gxOpenClipboard(a));
  EXPECT_FALSE(gxOpenClipboard(b));
  EXPECT_TRUE(gxOpenClipboard(a));  // again by its opener: closed twice
  EXPECT_TRUE(gxCloseClipboard());
  // The one close so far matches the second open by a; the first still holds b off.
  EXPECT_FALSE(gxOpenClipboard(b));
  ASSERT_TRUE(gxEmptyClipboard());
  const uint8_t bytes[] = {1, 2, 3};
  const uint32_t own = gxRegisterClipboardFormat(u"ClipTestFormat");
  ASSERT_TRUE(gxSetClipboardData(own, bytes, 3));
  EXPECT_TRUE(gxCloseClipboard());
  EXPECT_FALSE(gxSetClipboardData(own, bytes, 3));  // closed: nothing is put
  // Ownership outlasts the close: a stays the owner although nobody has the clipboard open.
  EXPECT_EQ(gxGetClipboardOwner(), a);

  ASSERT_TRUE(gxOpenClipboard(b));
  uint32_t n = 0;
  const uint8_t* got = gxGetClipboardData(own, &n);
  ASSERT_NE(got, nullptr);
  // Compared with the returned size, which shows that plain bytes come back as 3 bytes with no
  // zero added.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), n), std::string("\1\2\3"));
  // Enumeration starts from 0 and goes on from the format last returned; 0 as an answer ends it.
  EXPECT_EQ(gxEnumClipboardFormats(0), own);
  EXPECT_EQ(gxEnumClipboardFormats(own), 0u);
  EXPECT_TRUE(gxCloseClipboard());
  EXPECT_FALSE(gxCloseClipboard());
  DestroyWindow(a);
  EXPECT_EQ(gxGetClipboardOwner(), HWND());
  EXPECT_TRUE(gxIsClipboardFormatAvailable(own));  // the data stays
  DestroyWindow(b);
}

TEST_F(Clipboard, TextIsKeptAsUtf8AndAsSixteenBitUnits) {
  HWND a = Make();
  // Holds characters of one, two, three and four UTF-8 bytes, a line end, and a surrogate pair, so
  // a mistake in either conversion shows.
  const std::u16string text = u"K\u00f6ln \u20ac 5\r\nline \U0001F600";
  ASSERT_TRUE(gxOpenClipboard(a));
  ASSERT_TRUE(gxEmptyClipboard());
  WriteText(text);
  uint32_t n = 0;
  const uint8_t* narrow = gxGetClipboardData(GXCF_TEXT, &n);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(narrow), n), kvos::ToUtf8(text) + std::string(1, '\0'));
  const uint8_t* wide = gxGetClipboardData(GXCF_UNICODETEXT, &n);
  ASSERT_NE(wide, nullptr);
  // The surrogate pair counts as two, so the text has 17 units; with the closing zero that makes
  // 18 units, or 36 bytes.
  ASSERT_EQ(n, (text.size() + 1u) * 2u);
  EXPECT_EQ(wide[0], 'K');
  EXPECT_EQ(wide[1], 0);
  EXPECT_EQ(wide[10], 0xAC);  // unit 5, U+20AC, low byte first
  EXPECT_EQ(wide[11], 0x20);
  // Opened as the narrow form, the text is still read in 16-bit units, not in UTF-8 bytes.
  ASSERT_TRUE(gxOpenClipboardFormat(GXCF_TEXT));
  EXPECT_EQ(ReadAll(), text);
  EXPECT_EQ(gxReadClipboardChar(), -1);  // past the end
  EXPECT_TRUE(gxCloseClipboard());
  EXPECT_EQ(gxReadClipboardChar(), -1);  // no text open once closed
  DestroyWindow(a);
}

TEST_F(Clipboard, TextWrittenInRunsEndsAtItsFirstZero) {
  struct Case {
    const char* name;
    std::vector<std::u16string> runs;  // one unit alone goes through gxWriteClipboardChar
    std::u16string want;
  };
  const std::vector<Case> cases = {
      {"runs and single units", {u"ab", u"c", u"", u"de"}, u"abcde"},
      {"a zero inside a run", {u"ab", std::u16string(u"c\0d", 3), u"e"}, u"abc"},
      {"a zero alone", {u"ab", std::u16string(1, u'\0'), u"cd"}, u"ab"},
      {"a zero first", {std::u16string(u"\0x", 2)}, u""},
  };
  HWND a = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(gxOpenClipboard(a));
    ASSERT_TRUE(gxEmptyClipboard());
    ASSERT_TRUE(gxCreateClipboardFormat(GXCF_UNICODETEXT));
    for (const std::u16string& r : c.runs) {
      // Each write must succeed, even an empty run and those after the first zero: in "a zero
      // inside a run" the unit e is accepted but does not reach the text.
      if (r.size() == 1) EXPECT_TRUE(gxWriteClipboardChar(r[0]));
      else EXPECT_TRUE(gxWriteClipboardChars(r.data(), static_cast<uint32_t>(r.size())));
    }
    // The first case writes no zero at all, yet the narrow form read below ends in one: closing
    // the format completes the text.
    ASSERT_TRUE(gxCloseClipboardFormat());
    uint32_t n = 0;
    const uint8_t* narrow = gxGetClipboardData(GXCF_TEXT, &n);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(narrow), n), kvos::ToUtf8(c.want) + std::string(1, '\0'));
    ASSERT_TRUE(gxOpenClipboardFormat(GXCF_UNICODETEXT));
    EXPECT_EQ(ReadAll(), c.want);
    EXPECT_TRUE(gxCloseClipboard());
  }
  // No text being written: nothing is taken.
  ASSERT_TRUE(gxOpenClipboard(a));
  // An open clipboard is not enough: without gxCreateClipboardFormat first, both writers refuse.
  EXPECT_FALSE(gxWriteClipboardChars(u"ab", 2));
  EXPECT_FALSE(gxWriteClipboardChar(u'a'));
  EXPECT_TRUE(gxCloseClipboard());
  DestroyWindow(a);
}

TEST_F(Clipboard, ReadsTextOfAnotherProgramInEitherForm) {
  struct Case {
    const char* name;
    uint32_t format;
    std::string bytes;
    std::u16string want;
  };
  // The byte strings carry explicit lengths or an added zero because a plain literal would stop at
  // its first zero. The 16-bit text of 8 bytes ends at its zero unit, before z; the one of 3 bytes
  // has a single whole unit, h, and its odd last byte is dropped.
  const std::vector<Case> cases = {
      {"utf-8", GXCF_TEXT, std::string("a\xc3\xa9\r\nb") + '\0', u"a\u00e9\r\nb"},
      {"utf-8 without its end", GXCF_TEXT, "abc", u"abc"},
      {"bad utf-8", GXCF_TEXT, std::string("x\xff") + '\0', u"x\ufffd"},
      {"16-bit", GXCF_UNICODETEXT, std::string("h\0i\0\0\0z\0", 8), u"hi"},
      {"16-bit odd length", GXCF_UNICODETEXT, std::string("h\0i", 3), u"h"},
      {"empty", GXCF_TEXT, std::string(), u""},
  };
  HWND a = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(gxTestSetForeignClipboardData(c.format, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
    // Content from another program has no owner among these windows.
    EXPECT_EQ(gxGetClipboardOwner(), HWND());
    // Only one form was put, but both are offered, since each can be made from the other.
    EXPECT_TRUE(gxIsClipboardFormatAvailable(GXCF_TEXT));
    EXPECT_TRUE(gxIsClipboardFormatAvailable(GXCF_UNICODETEXT));
    ASSERT_TRUE(gxOpenClipboard(a));
    for (uint32_t f : {GXCF_TEXT, GXCF_UNICODETEXT}) {
      // The second pass opens the other form without closing the first, and reading starts again
      // at the beginning.
      ASSERT_TRUE(gxOpenClipboardFormat(f));
      EXPECT_EQ(ReadAll(), c.want);
    }
    gxCloseClipboard();
  }
  DestroyWindow(a);
}

TEST_F(Clipboard, SeekStepsBackWithinTheText) {
  ASSERT_TRUE(gxTestSetForeignClipboardText("ab"));
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  ASSERT_TRUE(gxOpenClipboardFormat(GXCF_TEXT));
  EXPECT_EQ(gxReadClipboardChar(), 'a');
  EXPECT_EQ(gxReadClipboardChar(), 'b');
  // Seeks count from the current position: after a and b it is 2, so -1 leads to 1 and b is read
  // again.
  EXPECT_TRUE(gxSeekClipboard(-1));
  EXPECT_EQ(gxReadClipboardChar(), 'b');
  EXPECT_EQ(gxReadClipboardChar(), 0);
  EXPECT_FALSE(gxSeekClipboard(1));    // past the end
  EXPECT_FALSE(gxSeekClipboard(-10));  // before the start
  // Reading b and the zero brought the position to 3. The two refused seeks left it there, so -3
  // lands exactly on the start.
  EXPECT_TRUE(gxSeekClipboard(-3));
  EXPECT_EQ(gxReadClipboardChar(), 'a');
  gxCloseClipboard();
  EXPECT_FALSE(gxIsClipboardFormatAvailable(GXCF_METAFILEPICT));
  EXPECT_FALSE(gxIsClipboardFormatAvailable(GXCF_ENHMETAFILE));
}

TEST_F(Clipboard, AnnouncedFormatsAreRenderedByTheOwnerOnDemand) {
  HWND owner = Make(), reader = Make();
  ASSERT_TRUE(gxOpenClipboard(owner));
  ASSERT_TRUE(gxEmptyClipboard());
  // Announces the format without data; the owner is asked for the text only when it is needed.
  ASSERT_TRUE(gxSetClipboardFormat(GXCF_TEXT));
  gxCloseClipboard();
  EXPECT_TRUE(gxIsClipboardFormatAvailable(GXCF_TEXT));
  EXPECT_TRUE(g_renders.empty());  // asking whether it is there renders nothing

  g_renderText = u"rendered";
  ASSERT_TRUE(gxOpenClipboard(reader));
  ASSERT_TRUE(gxOpenClipboardFormat(GXCF_TEXT));
  EXPECT_EQ(ReadAll(), u"rendered");
  gxCloseClipboard();
  ASSERT_EQ(g_renders.size(), 1u);
  EXPECT_EQ(g_renders[0].first, GXWM_RENDERFORMAT);
  EXPECT_EQ(g_renders[0].second, GXCF_TEXT);
  // Rendered once: the next reader gets the data without asking again.
  ASSERT_TRUE(gxOpenClipboard(reader));
  // The other form this time: one rendering serves both.
  ASSERT_TRUE(gxOpenClipboardFormat(GXCF_UNICODETEXT));
  EXPECT_EQ(ReadAll(), u"rendered");
  gxCloseClipboard();
  EXPECT_EQ(g_renders.size(), 1u);
  DestroyWindow(owner);
  EXPECT_EQ(g_renders.size(), 1u);  // nothing left to render when it goes
  DestroyWindow(reader);
}

TEST_F(Clipboard, AnOwnerThatGoesRendersWhatItAnnounced) {
  HWND owner = Make();
  ASSERT_TRUE(gxOpenClipboard(owner));
  ASSERT_TRUE(gxEmptyClipboard());
  ASSERT_TRUE(gxSetClipboardFormat(GXCF_TEXT));
  ASSERT_TRUE(gxSetClipboardFormat(GXCF_DIB));  // the owner never puts it
  gxCloseClipboard();
  g_renderText = u"kept";
  DestroyWindow(owner);
  // Two formats were announced, but the owner gets one request covering all of them, not one for
  // each.
  ASSERT_EQ(g_renders.size(), 1u);
  EXPECT_EQ(g_renders[0].first, GXWM_RENDERALLFORMATS);
  EXPECT_TRUE(gxIsClipboardFormatAvailable(GXCF_TEXT));
  EXPECT_FALSE(gxIsClipboardFormatAvailable(GXCF_DIB));  // unrendered: dropped
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  ASSERT_TRUE(gxOpenClipboardFormat(GXCF_TEXT));
  EXPECT_EQ(ReadAll(), u"kept");
  gxCloseClipboard();
}

TEST_F(Clipboard, PicturesGoIntoNewFilesOnly) {
  const std::string dir = kvtest::NewTempDir("clippic");
  const std::string jpeg = kvtest::MakeGreyJpeg(40, 30, {1, 100, false});
  const std::string source = dir + "/source.jpg";
  ASSERT_TRUE(kvtest::WriteFile(source, jpeg));
  GXPICSTR from{};
  gxSetPictureName(&from, kvos::ToUtf16(source).c_str(), 0, 0, 0);
  HWND a = Make();
  ASSERT_TRUE(gxOpenClipboard(a));
  ASSERT_TRUE(gxEmptyClipboard());
  // One picture put here is offered below both as GXCF_DIB and as GXCF_BITMAP.
  ASSERT_EQ(gxSetClipboardPicture(&from), 1);
  gxCloseClipboard();
  EXPECT_TRUE(gxIsClipboardFormatAvailable(GXCF_DIB));
  EXPECT_TRUE(gxIsClipboardFormatAvailable(GXCF_BITMAP));
  EXPECT_FALSE(gxIsClipboardFormatAvailable(GXCF_METAFILEPICT));

  ASSERT_TRUE(gxOpenClipboard(a));
  GXPICSTR to{};
  const std::string fresh = dir + "/fresh.jpg";
  gxSetPictureName(&to, kvos::ToUtf16(fresh).c_str(), 0, 0, 0);
  EXPECT_EQ(gxGetPictureFromClipboard(&to, GXCF_BITMAP), 0);
  // The new file holds the source's very bytes, so the picture was not encoded again.
  EXPECT_EQ(kvtest::ReadFile(fresh), jpeg);
  EXPECT_EQ(to.naturalWidth, 40);
  EXPECT_EQ(to.naturalHeight, 30);

  // A file that holds something is never written over.
  const std::string kept = dir + "/kept.jpg";
  ASSERT_TRUE(kvtest::WriteFile(kept, "mine"));
  gxSetPictureName(&to, kvos::ToUtf16(kept).c_str(), 0, 0, 0);
  EXPECT_EQ(gxGetPictureFromClipboard(&to, 0), GXCLIPPIC_WRITE);
  EXPECT_EQ(kvtest::ReadFile(kept), "mine");
  // The target still holds "mine", but a form that is not offered is reported as such, ahead of
  // the write refusal.
  EXPECT_EQ(gxGetPictureFromClipboard(&to, GXCF_METAFILEPICT), GXCLIPPIC_NONE);
  gxCloseClipboard();

  // Bytes that are no picture: refused, and the new file is gone again.
  ASSERT_TRUE(gxTestSetForeignClipboardData(GXCF_DIB, "BMnot", 5));
  ASSERT_TRUE(gxOpenClipboard(a));
  const std::string damaged = dir + "/damaged.jpg";
  gxSetPictureName(&to, kvos::ToUtf16(damaged).c_str(), 0, 0, 0);
  EXPECT_EQ(gxGetPictureFromClipboard(&to, 0), GXCLIPPIC_DAMAGED);
  EXPECT_TRUE(kvtest::ReadFile(damaged).empty());
  // An empty file would also read as empty, so its absence is checked separately.
  EXPECT_NE(access(damaged.c_str(), F_OK), 0);
  gxCloseClipboard();
  ASSERT_TRUE(gxTestSetForeignClipboardText("no picture"));
  ASSERT_TRUE(gxOpenClipboard(a));
  EXPECT_EQ(gxGetPictureFromClipboard(&to, 0), GXCLIPPIC_NONE);
  gxCloseClipboard();
  // A metafile picture is offered but cannot be read here: refused as
  // damaged (the user is told), not passed over as no picture at all.
  ASSERT_TRUE(gxTestSetForeignClipboardData(GXCF_METAFILEPICT, "meta", 4));
  ASSERT_TRUE(gxOpenClipboard(a));
  const std::string meta = dir + "/meta.jpg";
  gxSetPictureName(&to, kvos::ToUtf16(meta).c_str(), 0, 0, 0);
  EXPECT_EQ(gxGetPictureFromClipboard(&to, 0), GXCLIPPIC_DAMAGED);
  EXPECT_EQ(gxGetPictureFromClipboard(&to, GXCF_METAFILEPICT), GXCLIPPIC_DAMAGED);
  // Only the metafile form is offered, so asking for another finds nothing, rather than something
  // damaged.
  EXPECT_EQ(gxGetPictureFromClipboard(&to, GXCF_DIB), GXCLIPPIC_NONE);
  EXPECT_NE(access(meta.c_str(), F_OK), 0);
  gxCloseClipboard();
  DestroyWindow(a);
}

}  // namespace
