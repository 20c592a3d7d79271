// Document information and configuration files, read without the
// designer: a label document's preview picture and information XML, and
// values of any XML file by path.
#include <tinyxml.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "gxmemman/compress.h"
#include "kvcd4control/control.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

// Reads what it needs directly from the bytes of a file. ReadDirectory opens a document, checks
// its head and finds one typed entry; ExtractThumbnail copies or unpacks the picture behind such
// an entry, while LoadFileInfo sends its bytes through kvcUnpackStream and parses the text into
// doc_. GetValue then looks up a path in doc_ and GetXML returns the text itself, so a load has to
// come first. CCFGFile fills its own doc_ from a whole file and shares the path lookup.
constexpr uint32_t kMagic = 0xFF004342;
// Limits on what a document may ask the reader to take in: a preview
// picture or an information text larger than this is refused.
constexpr uint32_t kMaxUnpacked = 64u << 20;

uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool ReadAt(int fd, uint64_t offset, void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

// An open document and the first directory entry of a type.
struct Entry {
  int fd = -1;
  uint64_t fileSize = 0;
  uint16_t length = 0;
  uint32_t offset = 0;
  ~Entry() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens path into e and finds the first entry of the type; later ones of the same type are
// ignored. The descriptor stays in e, whose destructor closes it on success and failure alike, so
// e must be fresh. Only the offset is checked against the file size; the caller has to check that
// the length fits too.
bool ReadDirectory(const std::string& path, uint16_t type, Entry* e) {
  e->fd = kvos::OpenRegularFile(path, O_RDONLY);
  if (e->fd < 0) return false;
  struct stat st;
  if (::fstat(e->fd, &st) != 0) return false;
  e->fileSize = static_cast<uint64_t>(st.st_size);
  unsigned char head[24];
  if (!ReadAt(e->fd, 0, head, 24)) return false;
  if (U32(head) != kMagic || U16(head + 6) != 18 || U16(head + 10) < 8) return false;
  const uint32_t count = U16(head + 16);
  // Checked before the table is allocated: with 3 entries the file must hold at least 24 + 3 * 8 =
  // 48 bytes.
  if (24 + 8ull * count > e->fileSize) return false;
  std::vector<unsigned char> dir(8u * count);
  if (count && !ReadAt(e->fd, 24, dir.data(), dir.size())) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* d = dir.data() + 8u * i;
    if (U16(d) != type) continue;
    e->length = U16(d + 2);
    e->offset = U32(d + 4);
    return e->offset <= e->fileSize;
  }
  return false;
}

// Whether two paths name one file (the second need not exist).
bool SameFile(const std::string& a, const std::string& b) {
  // Comparing device and inode also catches a symbolic or hard link to the document, which
  // comparing the path text would miss.
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool WriteNewFile(const std::string& path, const void* data, size_t n) {
  const int fd = kvos::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  const bool ok = kvos::WriteAll(fd, data, n);
  return ::close(fd) == 0 && ok;
}

// Follows element names split by backslashes, taking the first match at each level. It doesn't
// turn back: if the first match lacks the next name, a second element of the same name isn't
// tried. An empty name, as from an empty path or a backslash at the end, matches no element and
// gives null.
TiXmlNode* Walk(TiXmlDocument* doc, const std::u16string& path) {
  if (!doc || path.size() > 510) return nullptr;
  TiXmlNode* at = doc;
  std::u16string part;
  auto step = [&]() {
    const std::string name = kvos::ToUtf8(part);
    part.clear();
    TiXmlNode* next = nullptr;
    for (TiXmlNode* n = at->FirstChild(); n; n = n->NextSibling())
      if (n->ToElement() && name == n->Value()) {
        next = n;
        break;
      }
    at = next;
    return at != nullptr;
  };
  for (char16_t c : path) {
    if (c == u'\\') {
      if (!step()) return nullptr;
    } else {
      part.push_back(c);
    }
  }
  return step() ? at : nullptr;
}

// Only text that is the element's first child counts; an empty element, or one that starts with a
// child element, gives def just like a path that isn't found.
BStr ValueAt(TiXmlDocument* doc, const std::u16string& path, const std::u16string& def) {
  TiXmlNode* n = Walk(doc, path);
  if (n && n->FirstChild() && n->FirstChild()->ToText()) return kvos::ToUtf16(n->FirstChild()->Value());
  return def;
}

}  // namespace

bool kvcUnpackStream(const std::string& block, std::string* out) {
  out->clear();
  const auto* b = reinterpret_cast<const unsigned char*>(block.data());
  if (block.size() < 20 || U32(b) != 0x38105247) return false;
  const uint32_t total = U32(b + 4), packed = U32(b + 8);
  if (packed != block.size() - 20 || total > kMaxUnpacked) return false;
  // The two extra zero bytes end the text in either form, as one 16-bit zero or as a zero byte;
  // LoadFileInfo subtracts them again.
  std::string text(total + 2u, '\0');
  size_t at = 20, filled = 0;
  while (block.size() - at >= 9) {
    const uint32_t unpacked = U32(b + at), length = U32(b + at + 4);
    at += 8;
    // Both sizes come from the block, so they are held against what is left: with total 100 and 60
    // bytes filled, a part that claims 41 is refused before anything is unpacked.
    if (length > block.size() - at || unpacked > total - filled) return false;
    uint32_t produced = unpacked;
    if (unpacked && !gxDeCompressMem(b + at, length, &text[filled], &produced)) return false;
    if (produced != unpacked) return false;
    filled += unpacked;
    at += length;
  }
  *out = std::move(text);
  return true;
}

CFileInfo::~CFileInfo() { delete doc_; }

int32_t CFileInfo::ExtractThumbnail(const std::u16string& file, const std::u16string& thumbFile) {
  const std::string path = kvos::ToUtf8(file), out = kvos::ToUtf8(thumbFile);
  // The picture never goes over the document it comes from.
  if (SameFile(path, out)) {
    std::fprintf(stderr, "thumbnail: %s is the document itself\n", out.c_str());
    return 0;
  }
  {
    // The inner scope closes this descriptor before the second search. If any step in it fails,
    // even the writing, the entry of type 25 is tried instead.
    Entry e;
    if (ReadDirectory(path, 32, &e) && e.length == 8) {
      unsigned char sizes[8];
      if (ReadAt(e.fd, e.offset, sizes, 8)) {
        // With 1,000 packed bytes the test below lets through at most 1,033,031 unpacked ones, so
        // a small file can't claim a huge buffer. Subtracting 8 doesn't wrap, because those 8
        // bytes were just read.
        const uint32_t unpacked = U32(sizes), packed = U32(sizes + 4);
        // Unpacking makes at most about 1,032 bytes of each packed byte.
        if (unpacked <= kMaxUnpacked && packed <= e.fileSize - e.offset - 8 && unpacked / 1032 <= packed) {
          std::string in(packed, '\0'), pic(unpacked, '\0');
          uint32_t produced = unpacked;
          if (ReadAt(e.fd, e.offset + 8ull, in.data(), packed) &&
              gxDeCompressMem(in.data(), packed, pic.data(), &produced) && produced == unpacked &&
              WriteNewFile(out, pic.data(), unpacked))
            return 1;
        }
      }
    }
  }
  Entry e;
  // The sum is made in 64 bits, since a 32-bit offset near its top plus the length would wrap and
  // pass the test.
  if (!ReadDirectory(path, 25, &e) || e.offset + uint64_t{e.length} > e.fileSize) return 0;
  std::string bytes(e.length, '\0');
  if (!ReadAt(e.fd, e.offset, bytes.data(), e.length)) return 0;
  return WriteNewFile(out, bytes.data(), bytes.size()) ? 1 : 0;
}

int32_t CFileInfo::LoadFileInfo(const std::u16string& file) {
  byteText_.clear();
  wideText_.clear();
  hasByte_ = hasWide_ = false;
  Entry e;
  if (!ReadDirectory(kvos::ToUtf8(file), 27, &e) || e.length == 0 || e.offset + uint64_t{e.length} > e.fileSize)
    return 0;
  std::string block(e.length, '\0'), text;
  if (!ReadAt(e.fd, e.offset, block.data(), e.length) || !kvcUnpackStream(block, &text)) return 0;
  if (!doc_) doc_ = new TiXmlDocument();
  doc_->Clear();
  // This TinyXML setting is global, not part of doc_, so it is set before each parse; it keeps
  // runs of blanks in values as they stand.
  TiXmlBase::SetCondenseWhiteSpace(false);
  std::string utf8;
  const size_t end = text.size() - 2;  // the two zero bytes the unpacking added
  if (end >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
    std::u16string w;
    for (size_t i = 2; i + 1 < end; i += 2) {
      const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(text[i]) | static_cast<unsigned char>(text[i + 1]) << 8);
      if (!c) break;
      w.push_back(c);
    }
    wideText_ = std::u16string(1, u'\xFEFF') + w;
    hasWide_ = true;
    utf8 = kvos::ToUtf8(w);
  } else {
    byteText_ = text.substr(0, std::strlen(text.c_str()));
    hasByte_ = true;
    utf8 = byteText_;
  }
  doc_->Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc_->Error()) {
    doc_->Clear();
    return 0;
  }
  return 1;
}

BStr CFileInfo::GetValue(const std::u16string& path, const std::u16string& def) { return ValueAt(doc_, path, def); }

BStr CFileInfo::GetXML() {
  if (level_ < 2 || !doc_) return std::nullopt;
  if (hasWide_) return wideText_.substr(1);
  if (hasByte_) return kvos::ToUtf16(byteText_);
  return std::nullopt;
}

CCFGFile::~CCFGFile() { delete doc_; }

int32_t CCFGFile::LoadFile(const std::u16string& file) {
  if (!doc_) doc_ = new TiXmlDocument();
  // Cleared before the read, so when the file can't be read GetValue gives its defaults and not
  // values from the file before.
  doc_->Clear();
  TiXmlBase::SetCondenseWhiteSpace(false);
  std::string bytes;
  // Configuration files are small: a larger one is not one.
  if (!kvos::ReadFileCapped(kvos::ToUtf8(file), 16u << 20, &bytes)) return 0;
  doc_->Parse(bytes.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return doc_->Error() ? 0 : 1;
}

BStr CCFGFile::GetValue(const std::u16string& path, const std::u16string& def) { return ValueAt(doc_, path, def); }
