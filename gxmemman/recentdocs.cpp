// The desktop's recent-documents list: recently-used.xbel in the user's data
// folder ($XDG_DATA_HOME, else ~/.local/share), a bookmark file other
// programs share. Our entry for a file replaces the one we wrote before;
// the bookmarks other programs wrote stay byte for byte. The new list is
// written to a temporary file in the same folder and renamed over the old
// one, so a reader never sees half a list; a list that cannot be read as a
// bookmark file is left as it is and the reason goes to standard error.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/path.h"
#include "kvos/utf.h"
#include "path_internal.h"

namespace {

const size_t kMaxListBytes = 16u << 20;  // a larger list is not read
const size_t kMaxBookmarks = 1000;       // the oldest go beyond this

void Complain(const std::string& why) { std::fprintf(stderr, "recent documents: %s\n", why.c_str()); }

// file:// URI of an absolute path: every byte that may not stand in a URI
// path segment as it is percent-encoded (the desktop's readers compare the
// URIs as texts, and encode the same way).
std::string FileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::strchr("-._~!$&'()*+,;=:@/", c)) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(hex[c >> 4]);
      uri.push_back(hex[c & 15]);
    }
  }
  return uri;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path a file:// URI names (other programs encode fewer characters
// than we do); empty for any other URI.
std::string UriPath(const std::string& uri) {
  if (uri.rfind("file://", 0) != 0) return "";
  std::string rest = uri.substr(7), out;
  if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
      i += 2;
    } else {
      out.push_back(rest[i]);
    }
  }
  return out;
}

std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string NowStamp() {
  struct timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t{};
  gmtime_r(&ts.tv_sec, &t);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ts.tv_nsec / 1000);
  return text;
}

std::string MimeOf(const std::string& path) {
  const size_t dot = path.rfind('.'), slash = path.rfind('/');
  std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == ".kvd") return "application/x-korvaline-project";
  if (ext == ".kvt") return "application/x-korvaline-template";
  return "application/octet-stream";
}

// The running program: its name and the command that opens a file with
// it, quoted for the desktop's shell-like parsing.
void ThisProgram(std::string* name, std::string* exec) {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "kvl";
  const size_t slash = exe.rfind('/');
  *name = slash == std::string::npos ? exe : exe.substr(slash + 1);
  std::string quoted = "'";
  for (char c : exe) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  *exec = quoted + " %u'";
}

// One element at the top level of the root: where its text lies.
struct Element {
  std::string name;
  size_t begin = 0, end = 0;  // from '<' to just past the closing '>'
  std::string startTag;
};

// Walks the list's markup: the root element's start tag, its closing tag
// and the elements directly inside it. False when the tags do not nest.
bool Scan(const std::string& text, Element* root, size_t* rootClose, std::vector<Element>* children) {
  std::vector<std::string> open;
  Element current;
  bool haveRoot = false;
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string::npos) {
    auto skipTo = [&](const char* mark) {
      const size_t e = text.find(mark, i);
      if (e == std::string::npos) return false;
      i = e + std::strlen(mark);
      return true;
    };
    if (text.compare(i, 4, "<!--") == 0) {
      if (!skipTo("-->")) return false;
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      if (!skipTo("]]>")) return false;
      continue;
    }
    if (text.compare(i, 2, "<?") == 0) {
      if (!skipTo("?>")) return false;
      continue;
    }
    if (text.compare(i, 2, "<!") == 0) {
      if (open.size() || !skipTo(">")) return false;
      continue;
    }
    // A tag: to its '>' outside quoted attribute values.
    size_t e = i + 1;
    char quote = 0;
    for (; e < text.size(); ++e) {
      if (quote) {
        if (text[e] == quote) quote = 0;
      } else if (text[e] == '"' || text[e] == '\'') {
        quote = text[e];
      } else if (text[e] == '>') {
        break;
      }
    }
    if (e >= text.size()) return false;
    const bool closing = text[i + 1] == '/';
    const bool empty = !closing && text[e - 1] == '/';
    size_t ns = i + (closing ? 2 : 1), ne = ns;
    while (ne < e && !std::strchr(" \t\r\n/>", text[ne])) ++ne;
    const std::string name = text.substr(ns, ne - ns);
    if (name.empty()) return false;
    if (closing) {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
      if (open.empty()) {
        *rootClose = i;
        return text.find('<', e + 1) == std::string::npos;
      }
      if (open.size() == 1) {
        current.end = e + 1;
        children->push_back(current);
      }
    } else {
      if (open.empty()) {
        if (haveRoot) return false;
        haveRoot = true;
        root->name = name;
        root->begin = i;
        root->startTag = text.substr(i, e + 1 - i);
        if (empty) return false;  // a root with nothing in it has no close to add to
      } else if (open.size() == 1) {
        current = Element{name, i, e + 1, text.substr(i, e + 1 - i)};
        if (empty) children->push_back(current);
      }
      if (!empty) open.push_back(name);
    }
    i = e + 1;
  }
  return false;
}

const char kEmptyList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "</xbel>\n";

bool ReadList(const std::string& file, std::string* text, bool* exists) {
  *exists = false;
  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    Complain(file + " cannot be read (" + std::strerror(errno) + "); it is left as it is");
    return false;
  }
  *exists = true;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Complain(file + " is not a regular file; it is left as it is");
    close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxListBytes) {
    Complain(file + " is larger than " + std::to_string(kMaxListBytes) + " bytes; it is left as it is");
    close(fd);
    return false;
  }
  text->clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Complain(file + " cannot be read (" + std::strerror(errno) + "); it is left as it is");
      close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buf, static_cast<size_t>(n));
    if (text->size() > kMaxListBytes) {
      Complain(file + " grew past " + std::to_string(kMaxListBytes) + " bytes while read; it is left as it is");
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

bool MakeFolders(const std::string& dir) {
  std::string so_far;
  size_t i = 0;
  while (i < dir.size()) {
    size_t e = dir.find('/', i + 1);
    if (e == std::string::npos) e = dir.size();
    so_far = dir.substr(0, e);
    i = e;
    if (so_far.empty()) continue;
    if (mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The bookmark of our own for the file, keeping the first time it was
// added and the application records of other programs from the bookmark
// it replaces.
std::string Bookmark(const std::string& uri, const std::string& mime, const std::string& stamp,
                     const std::string& slice) {
  std::string name, exec, added = stamp, others;
  ThisProgram(&name, &exec);
  long count = 1;
  if (!slice.empty()) {
    TiXmlDocument old;
    old.Parse(slice.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (const TiXmlElement* b = old.RootElement()) {
      if (const char* a = b->Attribute("added")) added = a;
      const TiXmlElement* info = b->FirstChildElement("info");
      for (const TiXmlElement* m = info ? info->FirstChildElement("metadata") : nullptr; m;
           m = m->NextSiblingElement("metadata")) {
        const TiXmlElement* apps = m->FirstChildElement("bookmark:applications");
        for (const TiXmlElement* app = apps ? apps->FirstChildElement("bookmark:application") : nullptr; app;
             app = app->NextSiblingElement("bookmark:application")) {
          const char* n = app->Attribute("name");
          if (n && name == n) {
            const char* c = app->Attribute("count");
            const long was = c ? std::strtol(c, nullptr, 10) : 0;
            if (was > 0 && was < 1000000000) count = was + 1;
            continue;
          }
          TiXmlPrinter p;
          p.SetIndent("");
          p.SetLineBreak("");
          app->Accept(&p);
          others += "          " + std::string(p.CStr()) + "\n";
        }
      }
    }
  }
  return "  <bookmark href=\"" + XmlEscape(uri) + "\" added=\"" + XmlEscape(added) + "\" modified=\"" + stamp +
         "\" visited=\"" + stamp +
         "\">\n"
         "    <info>\n"
         "      <metadata owner=\"http://freedesktop.org\">\n"
         "        <mime:mime-type type=\"" +
         XmlEscape(mime) +
         "\"/>\n"
         "        <bookmark:applications>\n" +
         others + "          <bookmark:application name=\"" + XmlEscape(name) + "\" exec=\"" + XmlEscape(exec) +
         "\" modified=\"" + stamp + "\" count=\"" + std::to_string(count) +
         "\"/>\n"
         "        </bookmark:applications>\n"
         "      </metadata>\n"
         "    </info>\n"
         "  </bookmark>\n";
}

std::string AttributeOf(const std::string& startTag, const char* name) {
  TiXmlDocument d;
  std::string closed = startTag;
  if (closed.size() >= 2 && closed[closed.size() - 2] != '/') closed.insert(closed.size() - 1, "/");
  d.Parse(closed.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* e = d.RootElement();
  const char* v = e ? e->Attribute(name) : nullptr;
  return v ? v : "";
}

}  // namespace

void gxAddToDocList(GXCSTR path) {
  if (!path || !path[0]) return;
  const std::string file = kvos::ToUtf8(gxpath::FullPath(gxpath::Str(path)));
  struct stat fst{};
  if (file.empty() || stat(file.c_str(), &fst) != 0 || !S_ISREG(fst.st_mode)) {
    Complain("\"" + kvos::ToUtf8(path) + "\" is not a file; it is not added");
    return;
  }
  std::string dir;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') {
    dir = data;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      Complain("neither XDG_DATA_HOME nor HOME names a folder; the list is not written");
      return;
    }
    dir = std::string(home) + "/.local/share";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!MakeFolders(dir)) {
    Complain(dir + " cannot be made (" + std::strerror(errno) + "); the list is not written");
    return;
  }
  const std::string list = dir + "/recently-used.xbel";
  std::string text;
  bool exists = false;
  if (!ReadList(list, &text, &exists)) return;
  if (!exists) text = kEmptyList;

  Element root;
  size_t rootClose = 0;
  std::vector<Element> children;
  TiXmlDocument check;
  check.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (check.Error() || !Scan(text, &root, &rootClose, &children) || root.name != "xbel") {
    Complain(list + " is not a bookmark list" +
             (check.Error() ? std::string(" (") + check.ErrorDesc() + ")" : std::string()) + "; it is left as it is");
    return;
  }

  // Our bookmark for the same file goes, as do the oldest beyond the bound.
  const std::string uri = FileUri(file);
  std::vector<const Element*> drop;
  std::string replaced;
  size_t kept = 0;
  for (const Element& c : children)
    if (c.name == "bookmark") {
      if (UriPath(AttributeOf(c.startTag, "href")) == file) {
        if (replaced.empty()) replaced = text.substr(c.begin, c.end - c.begin);
        drop.push_back(&c);
      } else {
        ++kept;
      }
    }
  size_t excess = kept + 1 > kMaxBookmarks ? kept + 1 - kMaxBookmarks : 0;
  for (const Element& c : children)
    if (excess && c.name == "bookmark" && UriPath(AttributeOf(c.startTag, "href")) != file) {
      drop.push_back(&c);
      --excess;
    }

  std::string out;
  std::string rootTag = root.startTag;
  for (const char* decl : {" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"",
                           " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\""}) {
    const std::string prefix = std::string(decl + 1, std::strchr(decl, '=') + 1);
    if (rootTag.find(prefix) == std::string::npos) rootTag.insert(rootTag.size() - 1, decl);
  }
  out = text.substr(0, root.begin) + rootTag;
  size_t at = root.begin + root.startTag.size();
  for (const Element& c : children) {
    bool gone = false;
    for (const Element* d : drop) gone = gone || d == &c;
    if (!gone) continue;
    out += text.substr(at, c.begin - at);
    at = c.end;
    // The line the dropped bookmark stood on goes with it.
    if (at < text.size() && text[at] == '\n') ++at;
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  }
  out += text.substr(at, rootClose - at);
  if (!out.empty() && out.back() != '\n') out += "\n";
  out += Bookmark(uri, MimeOf(file), NowStamp(), replaced);
  out += text.substr(rootClose);

  std::string temp = list + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    Complain("no temporary file can be made in " + dir + " (" + std::strerror(errno) + ")");
    return;
  }
  const bool written = gxpath::WriteAll(fd, out.data(), out.size()) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temp.c_str(), list.c_str()) != 0) {
    Complain(list + " cannot be written (" + std::strerror(errno) + "); it is left as it was");
    unlink(temp.c_str());
  }
}
