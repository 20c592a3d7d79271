// The style sheet writer: a CSS sheet for hosted pages in the program's
// colours and font, written as UTF-16 little-endian text without a
// byte-order mark.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bcbcc/bcsystem.h"
#include "bcpictool/pictool.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

// The buffer starts zeroed, so the string built from it ends at the first character the conversion
// leaves unwritten.
std::u16string Html(uint32_t colour) {
  char16_t buffer[10] = {};
  bcSystem::RGBtoHTML(colour, buffer, 10);
  return buffer;
}

// Gives the three font declarations without a line break after the last semicolon; the rules in
// gxWriteStyle add that and the closing brace. A weight of 2 becomes bold, every other value
// normal.
std::u16string FontBlock(const BCTHEMEFONT& f, int32_t size, int32_t weight) {
  std::u16string s = u"    font-family : ";
  // The face holds at most 32 characters with its terminator.
  size_t n = 0;
  while (n < 32 && f.face[n]) ++n;
  // Appending by count keeps the copy inside the array even when a face fills all 32 places
  // without a terminator.
  s.append(f.face, n);
  char number[5] = {};
  std::snprintf(number, sizeof number, "%d", size);
  s += u";\r\n    font-size : ";
  s += kvos::ToUtf16(number);
  s += u";\r\n    font-weight : ";
  s += weight == 2 ? u"bold" : u"normal";
  s += u";";
  return s;
}

// Borrows the descriptor: nothing here closes it, so gxWriteStyle must do so after the last Put.
class Sheet {
 public:
  explicit Sheet(int fd) : fd_(fd) {}
  // One piece: its text as UTF-16 little-endian bytes, written whole.
  bool Put(const std::u16string& text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Splitting by shifts puts the low byte first whatever the machine's own byte order: u'B'
    // (0x0042) becomes 42 00.
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    size_t done = 0;
    // A write may take only part of the bytes, so the loop goes on from the count done. An
    // interrupted call is repeated; a result of zero counts as failure, or the loop could spin
    // forever. Empty text writes nothing and succeeds.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

// Returns 1 only when every piece was written and the file closed without error; each failure
// prints a line to stderr and returns 0.
BOOL gxWriteStyle(GXCSTR path, const BCTHEMEINFO* theme) {
  if (!path || !*path || !theme) {
    std::fprintf(stderr, "style sheet: no file or no theme given\n");
    return 0;
  }
  const std::string native = kvos::NativePath(path);
  // The sheet replaces a regular file of its own only: never one that is
  // read-only, never through a link.
  struct stat st{};
  // The mode bits are tested because a privileged process could open the file regardless. Mode
  // 0444 is refused, 0644 goes on; a path that doesn't exist fails lstat and goes on to be
  // created.
  if (::lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & 0222)) {
    std::fprintf(stderr, "style sheet: %s is read-only\n", native.c_str());
    return 0;
  }
  const int fd = kvos::OpenRegularFile(native, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "style sheet: cannot write %s: %s\n", native.c_str(), std::strerror(errno));
    return 0;
  }
  const BCTHEMEFONT& f = theme->font;
  const std::u16string bg = Html(theme->background), hover = Html(theme->hover), text = Html(theme->text),
                       wbg = Html(theme->windowBackground), wtext = Html(theme->windowText);
  const std::u16string font = FontBlock(f, f.size, f.weight);
  // Window text is two larger than the theme's size and bold whatever its weight: size 10 gives
  // 12.
  const std::u16string windowFont = FontBlock(f, f.size + 2, 2);
  const std::u16string headerFont = FontBlock(f, f.size, 2);
  const std::u16string pieces[] = {
      u"BODY {\r\n    background-color : " + bg + u";\r\n}\r\n\r\nBODY.window {\r\n    background-color : " + wbg +
          u";\r\n}\r\n\r\n",
      u"TD.window {\r\n    color : " + wtext + u";\r\n" + windowFont + u"\r\n}\r\n\r\n",
      u"A.window {\r\n    color : " + wtext + u";\r\n" + windowFont + u"\r\n}\r\n\r\n",
      u"A:HOVER.window {\r\n    color : " + wtext + u";\r\n" + windowFont + u"\r\n}\r\n\r\n",
      u"A:LINK.window {\r\n    color : " + wtext + u";\r\n" + windowFont + u"\r\n}\r\n\r\n",
      u"A {\r\n    text-decoration : none;\r\n    color : " + text + u";\r\n" + font +
          u"\r\n}\r\n\r\nA:HOVER {\r\n    color : " + hover + u";\r\n    font-weight : " +
          (f.weight == 2 ? u"bold" : u"normal") +
          u";\r\n    text-decoration : underline;\r\n}\r\n\r\nA:LINK {\r\n    color : " + text +
          u";\r\n}\r\n\r\nTD\r\n{\r\n    color : " + text + u";\r\n" + font + u"\r\n}\r\n\r\n",
      u"TD.header\r\n{\r\n    color : " + text + u";\r\n" + headerFont + u"\r\n}",
  };
  Sheet sheet(fd);
  bool ok = true;
  // Stops at the first failure, so no later rule lands after a gap.
  for (const std::u16string& piece : pieces)
    if (!(ok = sheet.Put(piece))) break;
  // Runs after a failed write too, so the descriptor isn't leaked; close can report a delayed
  // write error, which also counts as failure.
  if (::close(fd) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "style sheet: writing %s failed\n", native.c_str());
  return ok ? 1 : 0;
}
