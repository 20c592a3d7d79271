// What the designer shares with the other programs of the desktop through
// GTK 3: the clipboard (the library's formats as the desktop's types:
// text as UTF-8, pictures as PNG, private formats as types of our own,
// each rendered only when another program pastes it) and files dropped
// on its windows from a file manager (text/uri-list).
#include "gtkshare.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../desktopshare.h"
#include "../driver.h"
#include "gxwin/clipboard.h"
#include "gxwin/ole.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace gxw {
namespace {

// The desktop's types of the private formats: this prefix and the
// format's registered name, letters and digits as they are and every
// other byte of its UTF-8 as %XX.
constexpr char kPrivatePrefix[] = "application/x-korvaline-format-";
constexpr char kPng[] = "image/png";
constexpr guint kInfoText = 1, kInfoPng = 2;  // private formats: their number
// The longest another program is waited for when the designer pastes
// what it put.
constexpr gint64 kFetchMicroseconds = 5 * G_USEC_PER_SEC;
// The most the designer takes in from another program's clipboard.
constexpr gint kMostBytes = 256 * 1024 * 1024;

std::string PrivateType(uint32_t format) {
  const std::u16string name = RegisteredClipboardFormatName(format);
  if (name.empty()) return {};
  std::string type = kPrivatePrefix;
  for (unsigned char c : kvos::ToUtf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      type += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      type += hex;
    }
  }
  return type;
}

// The private format a type of ours stands for; 0 for any other type.
uint32_t PrivateFormat(const std::string& type) {
  const size_t n = sizeof kPrivatePrefix - 1;
  if (type.compare(0, n, kPrivatePrefix) != 0 || type.size() == n || type.size() > n + 3 * 256) return 0;
  std::string name;
  for (size_t i = n; i < type.size(); ++i) {
    const char c = type[i];
    if (c == '%') {
      if (i + 2 >= type.size() || !g_ascii_isxdigit(type[i + 1]) || !g_ascii_isxdigit(type[i + 2])) return 0;
      name += static_cast<char>(g_ascii_xdigit_value(type[i + 1]) * 16 + g_ascii_xdigit_value(type[i + 2]));
      i += 2;
    } else if (g_ascii_isalnum(c)) {
      name += c;
    } else {
      return 0;
    }
  }
  // Only a format this program knows matters to it: another program's
  // types fill no table here.
  const std::u16string wide = kvos::ToUtf16(name);
  return wide.empty() ? 0 : FindClipboardFormat(wide.c_str());
}

bool IsPng(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

// A picture's image file bytes as PNG (as they are when they are PNG);
// false when they are no picture the toolkit reads.
bool AsPng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* png) {
  if (IsPng(bytes)) {
    *png = bytes;
    return true;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool read = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  gchar* out = nullptr;
  gsize size = 0;
  const bool saved = pixbuf && gdk_pixbuf_save_to_buffer(pixbuf, &out, &size, "png", nullptr, nullptr);
  if (!read) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  if (!saved) return false;
  png->assign(reinterpret_cast<uint8_t*>(out), reinterpret_cast<uint8_t*>(out) + size);
  g_free(out);
  return true;
}

class GtkClipboardShare final : public DesktopClipboard {
 public:
  GtkClipboardShare() {
    clipboard_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    owner_ = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    ui_ = std::this_thread::get_id();
    changed_ = g_signal_connect(clipboard_, "owner-change", G_CALLBACK(OnOwnerChange), this);
  }
  ~GtkClipboardShare() override {
    g_signal_handler_disconnect(clipboard_, changed_);
    // What the program put stays on the desktop when it ends: a clipboard
    // manager takes a copy of every format (its owner rendered them all
    // when it closed).
    if (gtk_clipboard_get_owner(clipboard_) == owner_) {
      gtk_clipboard_store(clipboard_);
      gtk_clipboard_clear(clipboard_);
    }
    g_object_unref(owner_);
  }

  void Claim(const std::vector<uint32_t>& formats) override {
    // The toolkit is the driver's thread's: content another thread puts
    // stays the program's own.
    if (std::this_thread::get_id() != ui_) {
      kvos::Trace("desktop: clipboard content of another thread is not offered to the desktop");
      return;
    }
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    bool text = false, picture = false;
    for (uint32_t format : formats) {
      if ((format == GXCF_TEXT || format == GXCF_UNICODETEXT) && !text) {
        gtk_target_list_add_text_targets(list, kInfoText);
        text = true;
      } else if ((format == GXCF_DIB || format == GXCF_BITMAP) && !picture) {
        gtk_target_list_add(list, gdk_atom_intern_static_string(kPng), 0, kInfoPng);
        picture = true;
      } else if (format >= 0xC000) {
        const std::string type = PrivateType(format);
        if (!type.empty()) gtk_target_list_add(list, gdk_atom_intern(type.c_str(), FALSE), 0, format);
      }
    }
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    if (count > 0) {
      claiming_ = true;
      if (gtk_clipboard_set_with_owner(clipboard_, targets, static_cast<guint>(count), OnGet, OnClear, owner_))
        gtk_clipboard_set_can_store(clipboard_, nullptr, 0);
      claiming_ = false;
    } else if (gtk_clipboard_get_owner(clipboard_) == owner_) {
      gtk_clipboard_clear(clipboard_);
    }
    gtk_target_table_free(targets, count);
    if (kvos::TraceOn()) kvos::Trace("desktop: clipboard claimed, " + std::to_string(count) + " type(s)");
  }

  bool Fetch(uint32_t format, std::vector<uint8_t>* bytes) override {
    if (std::this_thread::get_id() != ui_) return false;
    GdkAtom target = GDK_NONE;
    if (format == GXCF_TEXT) {
      target = offeredText_;
    } else if (format == GXCF_DIB) {
      target = gdk_atom_intern_static_string(kPng);
    } else if (format >= 0xC000) {
      const std::string type = PrivateType(format);
      if (!type.empty()) target = gdk_atom_intern(type.c_str(), FALSE);
    }
    if (target == GDK_NONE) return false;
    // The answer may come after the wait has given up: what it is given to
    // lives until both are done with it.
    struct Wait {
      bool done = false, got = false;
      std::vector<uint8_t> bytes;
      uint32_t format = 0;
    };
    auto* wait = new Wait;
    wait->format = format;
    auto* shared = new std::shared_ptr<Wait>(wait);
    auto* held = new std::shared_ptr<Wait>(*shared);
    gtk_clipboard_request_contents(
        clipboard_, target,
        [](GtkClipboard*, GtkSelectionData* data, gpointer p) {
          auto* w = static_cast<std::shared_ptr<Wait>*>(p);
          Wait& s = **w;
          if (data && gtk_selection_data_get_length(data) > kMostBytes) {
            std::fprintf(stderr, "%s: the clipboard holds more than 256 MB: not taken\n",
                         kvos::ToUtf8(gxProgName()).c_str());
          } else if (data && gtk_selection_data_get_length(data) >= 0) {
            if (s.format == GXCF_TEXT) {
              guchar* text = gtk_selection_data_get_text(data);
              if (text) {
                const size_t n = std::strlen(reinterpret_cast<char*>(text));
                s.bytes.assign(text, text + n);
                s.bytes.push_back(0);
                s.got = true;
                g_free(text);
              }
            } else {
              const guchar* b = gtk_selection_data_get_data(data);
              const gint n = gtk_selection_data_get_length(data);
              if (b || n == 0) s.bytes.assign(b, b + n);
              s.got = true;
            }
          }
          s.done = true;
          delete w;
        },
        held);
    const gint64 deadline = g_get_monotonic_time() + kFetchMicroseconds;
    GMainContext* context = g_main_context_default();
    while (!wait->done && g_get_monotonic_time() < deadline) {
      GSource* tick = g_timeout_source_new(50);
      g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
      g_source_attach(tick, context);
      g_main_context_iteration(context, TRUE);
      g_source_destroy(tick);
      g_source_unref(tick);
    }
    const bool got = wait->done && wait->got;
    if (!wait->done)
      std::fprintf(stderr, "%s: the program that holds the clipboard did not answer within 5 seconds\n",
                   kvos::ToUtf8(gxProgName()).c_str());
    if (kvos::TraceOn()) {
      gchar* name = gdk_atom_name(target);
      kvos::Trace(std::string("desktop: clipboard asked for ") + (name ? name : "?") + ": " +
                  (got ? std::to_string(wait->bytes.size()) + " byte(s)" : std::string("nothing")));
      g_free(name);
    }
    if (got) *bytes = std::move(wait->bytes);
    delete shared;
    return got;
  }

 private:
  static void OnGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
    std::vector<uint8_t> bytes;
    if (info == kInfoText) {
      if (ClipboardBytesForDesktop(GXCF_UNICODETEXT, &bytes)) {
        const std::string text(bytes.begin(), bytes.end());
        gtk_selection_data_set_text(data, text.c_str(), static_cast<gint>(text.size()));
      }
      return;
    }
    const uint32_t format = info == kInfoPng ? uint32_t{GXCF_DIB} : info;
    if (!ClipboardBytesForDesktop(format, &bytes)) return;
    if (info == kInfoPng) {
      std::vector<uint8_t> png;
      if (!AsPng(bytes, &png)) return;
      bytes.swap(png);
    }
    static const guchar kNone = 0;
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, bytes.empty() ? &kNone : bytes.data(),
                           static_cast<gint>(bytes.size()));
  }
  static void OnClear(GtkClipboard*, gpointer) {}

  // Another program (or none) holds the desktop's clipboard now: the
  // library's clipboard takes what it offers.
  static void OnOwnerChange(GtkClipboard* clipboard, GdkEvent*, gpointer self) {
    auto* s = static_cast<GtkClipboardShare*>(self);
    if (s->claiming_ || gtk_clipboard_get_owner(clipboard) == s->owner_) return;
    s->AskOffer();
  }

 public:
  // What the desktop's clipboard offers now (also at the start: another
  // program may hold it already).
  void AskOffer() {
    gtk_clipboard_request_targets(
        clipboard_,
        [](GtkClipboard* c, GdkAtom* atoms, gint count, gpointer p) {
          auto* me = static_cast<GtkClipboardShare*>(p);
          if (me != g_share || gtk_clipboard_get_owner(c) == me->owner_) return;
          std::vector<uint32_t> formats;
          me->offeredText_ = GDK_NONE;
          // The text types in the order they are best taken.
          static const char* const kText[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"};
          for (const char* name : kText)
            for (gint i = 0; i < count && me->offeredText_ == GDK_NONE; ++i)
              if (atoms[i] == gdk_atom_intern_static_string(name)) me->offeredText_ = atoms[i];
          if (me->offeredText_ != GDK_NONE) formats.push_back(GXCF_TEXT);
          bool png = false;
          for (gint i = 0; i < count; ++i) {
            gchar* name = gdk_atom_name(atoms[i]);
            const std::string type = name ? name : "";
            g_free(name);
            if (type == kPng && !png) {
              formats.push_back(GXCF_DIB);
              png = true;
            } else if (const uint32_t format = PrivateFormat(type)) {
              formats.push_back(format);
            }
          }
          if (kvos::TraceOn())
            kvos::Trace("desktop: clipboard offered by another program, " + std::to_string(formats.size()) +
                        " format(s)");
          ClipboardOfferedByDesktop(formats);
        },
        this);
  }

 public:
  static GtkClipboardShare* g_share;

 private:
  GtkClipboard* clipboard_ = nullptr;
  GObject* owner_ = nullptr;
  std::thread::id ui_;
  gulong changed_ = 0;
  bool claiming_ = false;
  GdkAtom offeredText_ = GDK_NONE;
};
GtkClipboardShare* GtkClipboardShare::g_share = nullptr;

// ---------------------------------------------------------------------------
// Drops.

const char* ProgramName() {
  static const std::string name = [] {
    const std::string n = kvos::ToUtf8(gxProgName());
    return n.empty() ? std::string("gxwin") : n;
  }();
  return name.c_str();
}

// A dropped item is outside input: only a file:// address of this
// computer, decoded, naming a regular file that opens for reading (without
// waiting, so a FIFO cannot hold the program) is taken. The path, or
// empty with *why said.
std::string DroppedPath(const char* uri, std::string* why) {
  if (g_ascii_strncasecmp(uri, "file:", 5) != 0) {
    *why = "not a local file";
    return {};
  }
  gchar* host = nullptr;
  GError* error = nullptr;
  gchar* path = g_filename_from_uri(uri, &host, &error);
  if (!path) {
    *why = error && error->message ? error->message : "not a file address";
    if (error) g_error_free(error);
    g_free(host);
    return {};
  }
  const bool here = !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0;
  g_free(host);
  std::string result = path;
  g_free(path);
  if (!here) {
    *why = "a file of another computer";
    return {};
  }
  const int fd = kvos::OpenRegularFile(result, O_RDONLY);
  if (fd < 0) {
    *why = errno == EISDIR ? "a folder" : errno == EINVAL ? "not a regular file" : std::strerror(errno);
    return {};
  }
  close(fd);
  return result;
}

// The drag over the windows: one at a time.
struct Drag {
  GdkDragContext* context = nullptr;
  bool asked = false;     // its items were asked for
  bool have = false;      // and came
  bool dropping = false;  // it was dropped
  std::vector<std::string> paths;
  uint32_t top = 0;   // the top-level it is over
  gint x = 0, y = 0;  // in the top-level's client area
  guint time = 0;
  uint32_t over = 0;  // the window that was told it is over it
};
Drag g_drag;

void Forget() {
  if (g_drag.context) g_object_unref(g_drag.context);
  g_drag = Drag{};
}

// The window under the point that takes dropped files, and the point in
// its client area; null when none does.
HWND DropWindow(HWND top, gint x, gint y, POINT* local) {
  POINT in{};
  HWND w = WindowAt(top, POINT{x, y}, &in);
  while (w && !TakesDroppedFiles(w)) w = GetParent(w);
  if (!w) return HWND();
  POINT offset{};
  TopLevelOf(w, &offset);
  *local = POINT{x - offset.x, y - offset.y};
  return w;
}

void TellLeft() {
  if (g_drag.over && !g_drag.paths.empty())
    gxOleDragFile(HWND(g_drag.over), 8, 0, 0, kvos::ToUtf16(g_drag.paths.front()).c_str());
  g_drag.over = 0;
}

// Runs in the loop (not inside the toolkit's dispatch): the pointer moved
// over a window or the items were dropped.
void Answer() {
  if (!g_drag.context || !g_drag.have) return;
  const HWND top(g_drag.top);
  const bool frame = top && top == mnhWndFrame;
  POINT local{};
  const HWND target = IsWindow(top) ? DropWindow(top, g_drag.x, g_drag.y, &local) : HWND();
  const std::u16string first = g_drag.paths.empty() ? std::u16string() : kvos::ToUtf16(g_drag.paths.front());
  if (g_drag.over && g_drag.over != target.id) TellLeft();
  if (!g_drag.dropping) {
    int32_t taken = 0;
    if (target && !first.empty()) {
      g_drag.over = target.id;
      taken = gxOleDragFile(target, 1, local.x, local.y, first.c_str());
    }
    // Where no view takes it, the frame opens what is dropped on it.
    if (!taken && frame && !g_drag.paths.empty()) taken = 1;
    gdk_drag_status(g_drag.context, taken ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), g_drag.time);
    return;
  }
  int32_t done = 0;
  if (target && !first.empty()) {
    done = gxOleDragFile(target, 2, local.x, local.y, first.c_str());
    // A view takes one picture at a time: the others are named, not lost
    // without a word.
    if (done && g_drag.paths.size() > 1)
      for (size_t i = 1; i < g_drag.paths.size(); ++i)
        std::fprintf(stderr, "%s: one picture is placed at a time; not placed: %s\n", ProgramName(),
                     g_drag.paths[i].c_str());
    if (kvos::TraceOn())
      kvos::Trace(std::string("desktop: dropped on a view: ") + (done ? "taken" : "refused") + ", " +
                  g_drag.paths.front());
  }
  g_drag.over = 0;
  if (!done && frame) {
    for (const std::string& path : g_drag.paths) {
      if (kvos::TraceOn()) kvos::Trace("desktop: dropped on the frame: " + path);
      if (OpenDroppedFile(kvos::ToUtf16(path).c_str())) done = 1;
    }
  }
  gtk_drag_finish(g_drag.context, done ? TRUE : FALSE, FALSE, g_drag.time);
  Forget();
}

uint32_t TopOfWidget(GtkWidget* widget) {
  return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), "gx-window"));
}

void Track(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time) {
  if (g_drag.context != context) {
    Forget();
    g_drag.context = GDK_DRAG_CONTEXT(g_object_ref(context));
  }
  g_drag.top = TopOfWidget(widget);
  g_drag.x = x;
  g_drag.y = y;
  g_drag.time = time;
  if (!g_drag.asked) {
    g_drag.asked = true;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  }
}

gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  Track(widget, context, x, y, time);
  if (g_drag.have) AfterDispatch(Answer);
  return TRUE;
}

gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  Track(widget, context, x, y, time);
  g_drag.dropping = true;
  if (g_drag.have) AfterDispatch(Answer);
  return TRUE;
}

void OnDragLeave(GtkWidget*, GdkDragContext* context, guint, gpointer) {
  // The toolkit says the pointer left also just before a drop.
  AfterDispatch([context] {
    if (g_drag.context != context || g_drag.dropping) return;
    TellLeft();
    Forget();
  });
}

void OnDragData(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                gpointer) {
  if (g_drag.context != context || g_drag.have) return;
  g_drag.have = true;
  gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
  for (gchar** u = uris; u && *u; ++u) {
    std::string why;
    std::string path = DroppedPath(*u, &why);
    if (path.empty()) {
      std::fprintf(stderr, "%s: a dropped item is refused: %s: %s\n", ProgramName(), *u, why.c_str());
      continue;
    }
    g_drag.paths.push_back(std::move(path));
  }
  if (!uris) std::fprintf(stderr, "%s: a drop without a list of files is refused\n", ProgramName());
  g_strfreev(uris);
  AfterDispatch(Answer);
}

std::unique_ptr<GtkClipboardShare> g_clipboard;

}  // namespace

void StartSharing() {
  g_clipboard = std::make_unique<GtkClipboardShare>();
  GtkClipboardShare::g_share = g_clipboard.get();
  SetDesktopClipboard(g_clipboard.get());
  g_clipboard->AskOffer();
}

void StopSharing() {
  SetDesktopClipboard(nullptr);
  GtkClipboardShare::g_share = nullptr;
  g_clipboard.reset();
  Forget();
}

void AcceptDrops(GtkWidget* area, HWND top) {
  static const GtkTargetEntry kUris[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  g_object_set_data(G_OBJECT(area), "gx-window", GUINT_TO_POINTER(top.id));
  gtk_drag_dest_set(area, static_cast<GtkDestDefaults>(0), kUris, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-motion", G_CALLBACK(OnDragMotion), nullptr);
  g_signal_connect(area, "drag-drop", G_CALLBACK(OnDragDrop), nullptr);
  g_signal_connect(area, "drag-leave", G_CALLBACK(OnDragLeave), nullptr);
  g_signal_connect(area, "drag-data-received", G_CALLBACK(OnDragData), nullptr);
}

}  // namespace gxw
