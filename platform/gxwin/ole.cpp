// OLE objects as bytes kept unchanged, their containers, and their
// pictures drawn (see gxwin/ole.h).
#include "gxwin/ole.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <algorithm>
#include <string>
#include <vector>

#include "desktopshare.h"
#include "gxwin/clipboard.h"
#include "gxwin/imagedecode.h"

// Keeps each OLE object as one block of bytes that is never rewritten, and works out class,
// picture and size from it by calling gxOleParse each time they are needed. The parser gives
// offsets into the block, so its results hold only while the object lives. A container links its
// objects into a list but does not own them: it lets go of them when destroyed, and the caller
// frees each one with gxOleObjDestroy. File drags reach a container through its window's entry in
// a shared list and end in its callback. The clipboard calls copy bytes both ways, while editing
// and inserting only report that no server exists.
struct GXOLECONTAINER {
  std::u16string name;
  GXOLEDOCPROC callback = nullptr;
  void* data = nullptr;
  // Head of a list linked through each object's next field. New objects go in at the head, so a
  // walk meets the newest first.
  GXOLEOBJECT* objects = nullptr;
  // The file of the drag in progress over one of its windows (format 15).
  std::u16string dropFile;
  // True only while gxOleDragFile runs the callback with a file name that is not empty.
  bool dragging = false;
};

namespace {

constexpr uint32_t kNoServerText = 60010;

// The windows that take dropped files, each with its container.
struct DropTarget {
  // A window has at most one entry, because gxOleDocAllowDragDrop removes the old one before it
  // adds another.
  HWND window;
  GXOLECONTAINER* container;
};
std::vector<DropTarget>& DropTargets() {
  // Made on first use and never deleted, so the list stays usable while other static objects are
  // torn down at exit.
  static auto* targets = new std::vector<DropTarget>;
  return *targets;
}
// Holds the last reported outcome until another call sets it. Only a choice made in the paste
// special dialog puts it back to 0.
int32_t g_lastError = 0;

// The object must be in no list yet, since its next pointer is overwritten. A null container
// leaves it unattached, which the other calls accept.
void Attach(GXOLECONTAINER* container, GXOLEOBJECT* object) {
  if (!container || !object) return;
  object->container = container;
  object->next = container->objects;
  container->objects = object;
}

void Detach(GXOLEOBJECT* object) {
  if (!object || !object->container) return;
  // Walks the links rather than the objects, so removing the head needs no case of its own.
  for (GXOLEOBJECT** at = &object->container->objects; *at; at = &(*at)->next) {
    if (*at == object) {
      *at = object->next;
      break;
    }
  }
  // With the container cleared, a second Detach does nothing.
  object->container = nullptr;
  object->next = nullptr;
}

// A reader over object data that fails for good at the first short read.
struct Reader {
  const uint8_t* p;
  // The offset never passes n, so n - at cannot wrap below zero.
  uint32_t n, at = 0;
  bool ok = true;
  uint32_t U32() {
    if (!ok || n - at < 4) {
      ok = false;
      return 0;
    }
    const uint32_t v = gxle::Get32(p + at);
    at += 4;
    return v;
  }
  // Skips `count` bytes and gives where they started.
  uint32_t Skip(uint32_t count) {
    // Compares with the bytes left instead of adding first, because the sum could wrap: at 12, a
    // count of 0xFFFFFFF8 would add up to 4 and look valid.
    if (!ok || count > n - at) {
      ok = false;
      return at;
    }
    const uint32_t from = at;
    at += count;
    return from;
  }
  // A length-prefixed name: its offset and length without the NUL.
  void Name(uint32_t* offset, uint32_t* length) {
    const uint32_t size = U32();
    const uint32_t from = Skip(size);
    if (offset) *offset = from;
    // The stored size counts the NUL, so a size of 4 for "DIB" gives length 3. A size of 0 means
    // no name and must not become -1.
    if (length) *length = size && ok ? size - 1 : 0;
  }
};

void NoServer(HWND owner, const GXOLEOBJECT* object) {
  g_lastError = GX_OLE_NO_SERVER;
  char16_t format[256] = {};
  gxLoadString(gxSysRes(), kNoServerText, format, 256);
  // This text stays when there is no object, as when gxOleDocEditLinks asks about the links as a
  // whole.
  char16_t name[64] = u"?";
  if (object) gxOleObjClassName(object, name, 64);
  std::u16string text;
  for (const char16_t* f = format; *f; ++f) {
    // Only %s is replaced, and any other percent sign is copied as it stands. At the last
    // character f[1] is the terminator, so the look ahead stays inside the buffer.
    if (f[0] == u'%' && f[1] == u's') {
      text += name;
      ++f;
    } else {
      text += *f;
    }
  }
  gxMessageBoxHelp(owner, text.c_str(), nullptr, MB_OK | 0x40, 0);
}

}  // namespace

// Returns 1 when the bytes read as a linked (1) or embedded (2) object, else 0. All offsets count
// from the start of data, and nothing is copied.
int32_t gxOleParse(const uint8_t* data, uint32_t length, GXOLEPARTS* parts) {
  GXOLEPARTS out{};
  // Cleared before any check, so a caller sees zeros and no half-filled offsets when parsing
  // fails.
  if (parts) *parts = out;
  if (!data) return 0;
  Reader r{data, length};
  r.U32();  // version
  out.formatId = static_cast<int32_t>(r.U32());
  if (!r.ok || (out.formatId != 1 && out.formatId != 2)) return 0;
  r.Name(&out.classOffset, &out.classLength);
  r.Name(nullptr, nullptr);  // topic
  r.Name(nullptr, nullptr);  // item
  if (out.formatId == 2) {
    // For class "DIB" with empty topic and item, the class size is at 8, its text at 12, the two
    // empty sizes at 16 and 20 and the native length at 24, so nativeOffset is 28.
    out.nativeLength = r.U32();
    out.nativeOffset = r.Skip(out.nativeLength);
  } else {
    r.Name(nullptr, nullptr);  // network name
    r.U32();                   // reserved
    r.U32();                   // link update option
  }
  // One test covers all the reads above, because the reader stays failed after the first short
  // one.
  if (!r.ok) return 0;
  // Bytes may end after the first part. The object is then valid and has no presentation.
  if (r.at < length) {
    r.U32();  // version
    const uint32_t format = r.U32();
    if (r.ok && format == 5) {
      r.Name(&out.presClassOffset, &out.presClassLength);
      out.width = static_cast<int32_t>(r.U32());
      const int32_t height = static_cast<int32_t>(r.U32());
      // The height may be stored negative, so -300 becomes 300. INT32_MIN has no positive
      // counterpart in 32 bits and becomes 0, which gxOleObjGetExtent refuses.
      out.height = height == INT32_MIN ? 0 : (height < 0 ? -height : height);
      out.presLength = r.U32();
      out.presOffset = r.Skip(out.presLength);
      if (!r.ok) return 0;
      out.presentation = 1;
    } else if (!r.ok || format != 0) {
      // A cut-off second header or an unknown format fails the whole object, while format 0 passes
      // as having no picture.
      return 0;
    }
  }
  if (parts) *parts = out;
  return 1;
}

// Writes the length and then the bytes, the layout gxOleObjLoad reads. An extent set with
// gxOleObjSetExtent is not part of it.
int32_t gxOleObjSave(GXOLECONTAINER*, const GXOLEOBJECT* object, GXFILE stream) {
  if (!object || !stream) return 0;
  uint8_t length[4];
  gxle::Put32(length, object->length);
  if (gxWrite(length, 1, 4, stream) != 4) return 0;
  return object->length == 0 ||
         gxWrite(object->data, 1, object->length, stream) == static_cast<int32_t>(object->length);
}

// Returns an unattached object that holds its own copy of the bytes. Null data with a length gives
// a block that is not filled.
GXOLEOBJECT* gxOleObjCreate(const void* data, uint32_t length) {
  // Zeroed memory leaves the owner, container, next and extent fields unset, which Detach and
  // gxOleObjGetExtent rely on.
  auto* object = static_cast<GXOLEOBJECT*>(std::calloc(1, sizeof(GXOLEOBJECT)));
  if (!object) return nullptr;
  if (length) {
    object->data = static_cast<uint8_t*>(std::malloc(length));
    if (!object->data) {
      std::free(object);
      return nullptr;
    }
    if (data) std::memcpy(object->data, data, length);
  }
  object->length = length;
  return object;
}

GXOLEOBJECT* gxOleObjLoad(GXOLECONTAINER* container, GXFILE stream) {
  uint8_t head[4];
  if (!stream || gxRead(head, 1, 4, stream) != 4) return nullptr;
  const uint32_t length = gxle::Get32(head);
  if (length > GX_OLE_MAX_BYTES) return nullptr;
  GXOLEOBJECT* object = gxOleObjCreate(nullptr, 0);
  if (!object) return nullptr;
  // Read in steps so that a damaged length claims no more memory than the
  // stream holds.
  while (object->length < length) {
    // A length of 150000 is read as 65536, 65536 and 18928 bytes.
    const uint32_t step = length - object->length < 65536 ? length - object->length : 65536;
    // The result is held apart from object->data, because a failed realloc leaves the old block
    // alive and it must still be freed.
    auto* grown = static_cast<uint8_t*>(std::realloc(object->data, object->length + step));
    if (!grown) break;
    object->data = grown;
    if (gxRead(object->data + object->length, 1, step, stream) != static_cast<int32_t>(step)) break;
    // Grows only after a full read, so the length counts bytes that really arrived. The check
    // below uses this to tell a broken read from a whole one.
    object->length += step;
  }
  if (object->length != length) {
    gxOleObjDestroy(object);
    return nullptr;
  }
  // Attached last, so a failed load never shows in the container.
  Attach(container, object);
  return object;
}

// The pointer is the caller's own. It is not freed with the object and not carried over to a
// clone.
void gxOleObjSetData(GXOLEOBJECT* object, void* owner) {
  if (object) object->owner = owner;
}

void* gxOleObjGetData(const GXOLEOBJECT* object) { return object ? object->owner : nullptr; }

void gxOleObjDestroy(GXOLEOBJECT* object) {
  if (!object) return;
  // Must come before the frees, or the container's list would keep pointing at released memory.
  Detach(object);
  std::free(object->data);
  std::free(object);
}

GXOLECONTAINER* gxOleDocCreate(GXFILE, const char16_t* name, GXOLEDOCPROC callback) {
  auto* c = new (std::nothrow) GXOLECONTAINER;
  if (!c) return nullptr;
  if (name) c->name = name;
  c->callback = callback;
  return c;
}

// Detaches the objects without freeing them, so pointers the caller holds stay valid and still
// need gxOleObjDestroy.
void gxOleDocDestroy(GXOLECONTAINER* container) {
  if (!container) return;
  // The drop entries go first, since a later drag over one of those windows would otherwise reach
  // the deleted container.
  auto& targets = DropTargets();
  targets.erase(std::remove_if(targets.begin(), targets.end(),
                               [container](const DropTarget& t) { return t.container == container; }),
                targets.end());
  while (container->objects) Detach(container->objects);
  delete container;
}

void gxOleDocSetData(GXOLECONTAINER* container, void* data) {
  if (container) container->data = data;
}
void* gxOleDocGetData(const GXOLECONTAINER* container) { return container ? container->data : nullptr; }
const char16_t* gxOleDocName(const GXOLECONTAINER* container) { return container ? container->name.c_str() : nullptr; }

int32_t gxOleDocAllowDragDrop(HWND window, GXOLECONTAINER* container, int32_t allow) {
  if (!window || !container) return 0;
  auto& targets = DropTargets();
  // Any old entry is removed whether drops are allowed or refused. Allowing again with another
  // container therefore replaces the first, and refusing needs no further step.
  targets.erase(std::remove_if(targets.begin(), targets.end(),
                               [window](const DropTarget& t) { return t.window == window; }),
                targets.end());
  if (allow) {
    try {
      targets.push_back(DropTarget{window, container});
    } catch (...) {
      return 0;
    }
  }
  return 1;
}

bool gxw::TakesDroppedFiles(HWND window) {
  if (!window) return false;
  for (const DropTarget& t : DropTargets())
    if (t.window == window) return true;
  return false;
}

// Passes only events 1, 2 and 8 to the container's callback and returns its answer. It returns 0
// when the window has no entry or the container no callback.
int32_t gxOleDragFile(HWND window, int32_t event, int32_t x, int32_t y, const char16_t* file) {
  GXOLECONTAINER* container = nullptr;
  for (const DropTarget& t : DropTargets())
    if (t.window == window) container = t.container;
  if (!container || !container->callback || (event != 1 && event != 2 && event != 8)) return 0;
  try {
    container->dropFile = file ? file : u"";
  } catch (...) {
    return 0;
  }
  // Without a file name the callback still runs, but gxOleDocGetDropData gives it null.
  container->dragging = file && file[0];
  // Packs y into the high and x into the low 16 bits. The casts to 16 bits keep the sign of a
  // negative x out of y: x -1 and y 2 give 0x0002FFFF.
  const intptr_t point = static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 |
                                               static_cast<uint16_t>(x));
  // The callback must leave the container alive, since the drag state is reset in it right after.
  const int32_t answer = container->callback(container, nullptr, event, point, nullptr);
  container->dragging = false;
  container->dropFile.clear();
  return answer;
}

// Parses every object anew on each call. Bytes that do not parse are passed over, not counted as
// links.
int32_t gxOleDocGetLinkCount(GXOLECONTAINER* container) {
  int32_t n = 0;
  for (GXOLEOBJECT* o = container ? container->objects : nullptr; o; o = o->next) {
    GXOLEPARTS parts;
    if (gxOleParse(o->data, o->length, &parts) && parts.formatId == 1) ++n;
  }
  return n;
}

// The pointer is good only inside the drag callback, because the name is cleared as soon as that
// returns.
const char16_t* gxOleDocGetDropData(GXOLECONTAINER* container, uint32_t format) {
  if (!container || !container->dragging || format != 15) return nullptr;
  return container->dropFile.c_str();
}

// An extent set by the caller wins over the one in the bytes. On failure the output is left
// untouched, so callers must not read it then.
int32_t gxOleObjGetExtent(const GXOLEOBJECT* object, SIZE* extent) {
  if (!object || !extent) return 0;
  if (object->extentSet) {
    *extent = object->extent;
    return 1;
  }
  GXOLEPARTS parts;
  if (!gxOleParse(object->data, object->length, &parts) || !parts.presentation || parts.width <= 0 ||
      parts.height <= 0)
    return 0;
  extent->cx = parts.width;
  extent->cy = parts.height;
  return 1;
}

int32_t gxOleObjSetExtent(GXOLEOBJECT* object, const SIZE* extent) {
  if (!object || !extent || extent->cx <= 0 || extent->cy <= 0) return 0;
  // Stored beside the bytes, which stay as they were loaded.
  object->extent = *extent;
  object->extentSet = 1;
  return 1;
}

int32_t gxOleObjDraw(GXOLECONTAINER*, const GXOLEOBJECT* object, HDC dc, const RECT* rect) {
  if (!object || !dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  GXOLEPARTS parts;
  // The length test comes before the comparison, so the three bytes compared lie inside the range
  // the parser has checked. Other picture classes are not drawn.
  if (!gxOleParse(object->data, object->length, &parts) || !parts.presentation || parts.presClassLength != 3 ||
      std::memcmp(object->data + parts.presClassOffset, "DIB", 3) != 0)
    return 0;
  int32_t w = 0, h = 0;
  uint32_t* pixels = gxDecodeImagePixels(object->data + parts.presOffset, parts.presLength, GX_IMGFMT_DIB, 1,
                                         nullptr, &w, &h);
  if (!pixels) return 0;
  // The decoded pixels take four bytes each, hence the row size of w * 4.
  const BOOL drawn = gxDrawImage(dc, reinterpret_cast<const uint8_t*>(pixels), w, h, w * 4, rect, 0);
  std::free(pixels);
  return drawn ? 1 : 0;
}

// The copy has its own bytes and can outlive the source. It joins the list of the target
// container, or none when that is null.
GXOLEOBJECT* gxOleObjClone(GXOLECONTAINER*, const GXOLEOBJECT* object, GXOLECONTAINER* to) {
  if (!object || (object->length && !object->data)) return nullptr;
  GXOLEOBJECT* copy = gxOleObjCreate(object->data, object->length);
  if (!copy) return nullptr;
  // The extent lives outside the bytes, so it has to be copied separately.
  copy->extentSet = object->extentSet;
  copy->extent = object->extent;
  Attach(to, copy);
  return copy;
}

// Always ends the buffer with a NUL when it has room for one, and returns 1 only if at least one
// character was written.
int32_t gxOleObjClassName(const GXOLEOBJECT* object, char16_t* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = 0;
  GXOLEPARTS parts;
  if (!object || !gxOleParse(object->data, object->length, &parts) || parts.classLength == 0) return 0;
  int32_t n = 0;
  // Stops one short of the size to leave room for the NUL: "Package" in a buffer of 4 becomes
  // "Pac".
  for (uint32_t i = 0; i < parts.classLength && n < size - 1; ++i) {
    const uint8_t c = object->data[parts.classOffset + i];
    if (c == 0) break;
    // Anything outside printable ASCII becomes a question mark, so the result can go straight into
    // a message or list.
    buffer[n++] = c < 0x20 || c > 0x7E ? u'?' : static_cast<char16_t>(c);
  }
  buffer[n] = 0;
  return n > 0;
}

int32_t gxOleObjEdit(HWND owner, GXOLECONTAINER*, GXOLEOBJECT* object, int32_t) {
  NoServer(owner, object);
  return 0;
}

// The Insert Object dialog lists the servers installed: none here, so no
// object is chosen; the caller says that none could be made.
GXOLEOBJECT* gxOleObjCreate(GXOLECONTAINER*) {
  g_lastError = GX_OLE_NO_SERVER;
  return nullptr;
}

int32_t gxOleGetLastError() { return g_lastError; }

// ---------------------------------------------------------------------------
// The clipboard

uint32_t gxOleEmbeddedObjectFormat() { return gxRegisterClipboardFormat(u"Embedded Object"); }
uint32_t gxOleObjectDescriptorFormat() { return gxRegisterClipboardFormat(u"Object Descriptor"); }

namespace {

// Opens the clipboard for a window for the life of the value.
struct OpenedClipboard {
  bool open;
  explicit OpenedClipboard(HWND window) : open(gxOpenClipboard(window) != 0) {}
  ~OpenedClipboard() {
    // Closes only what this value opened, so a failed open does not close the clipboard on someone
    // else.
    if (open) gxCloseClipboard();
  }
  // A copy would close the clipboard a second time.
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

// The object on the open clipboard as a new object of the container.
GXOLEOBJECT* TakeClipboardObject(GXOLECONTAINER* container) {
  uint32_t n = 0;
  const uint8_t* bytes = gxGetClipboardData(gxOleEmbeddedObjectFormat(), &n);
  if (!bytes || n == 0 || n > GX_OLE_MAX_BYTES) return nullptr;
  GXOLEOBJECT* object = gxOleObjCreate(bytes, n);
  if (!object) return nullptr;
  Attach(container, object);
  return object;
}

// The class name the clipboard's descriptor gives (empty when it has none
// that reads).
std::u16string DescribedClass() {
  uint32_t n = 0;
  const uint8_t* d = gxGetClipboardData(gxOleObjectDescriptorFormat(), &n);
  if (!d || n < 16) return {};
  const uint32_t size = gxle::Get32(d);
  const uint32_t units = gxle::Get32(d + 12);
  // The stated size must match the data exactly. Dividing the room left avoids overflow in 2 *
  // units: 22 bytes leave room for 3 units.
  if (size != n || units > (n - 16) / 2) return {};
  std::u16string name;
  for (uint32_t i = 0; i < units; ++i) {
    // Built from single bytes, low byte first, so the data needs no alignment.
    const char16_t c = static_cast<char16_t>(d[16 + 2 * i] | d[17 + 2 * i] << 8);
    if (c == 0) break;
    name += c < 0x20 ? u'?' : c;
  }
  return name;
}

}  // namespace

int32_t gxOleIsClipboardFormatAvailable(const GXOLECLIPFORMAT*) {
  return gxIsClipboardFormatAvailable(gxOleEmbeddedObjectFormat()) ? 1 : 0;
}

GXOLEOBJECT* gxOleObjCreateFromClipboard(GXOLECONTAINER* container) {
  if (!gxIsClipboardFormatAvailable(gxOleEmbeddedObjectFormat())) return nullptr;
  OpenedClipboard open{HWND()};
  // The object is taken before the clipboard closes, because the local value is destroyed only
  // after the result is computed.
  return open.open ? TakeClipboardObject(container) : nullptr;
}

// Has three outcomes: a new object, null with a format in chosen for the caller to fetch itself,
// or null with chosen 0 when nothing was picked.
GXOLEOBJECT* gxOleObjCreateFromClipboardSpecial(HWND owner, GXOLECONTAINER* container, const GXOLECLIPFORMAT* formats,
                                                int32_t count, uint32_t* chosen) {
  if (chosen) *chosen = 0;
  // Set at the start so that each early return below reports a cancel.
  g_lastError = GX_OLE_CANCELLED;
  OpenedClipboard open{owner};
  if (!open.open) return nullptr;
  // The list's entries: 0 the object, else the table's format.
  std::vector<uint32_t> choice;
  // Runs in step with choice: entry i of both describes the same line of the list.
  std::vector<std::u16string> names;
  try {
    if (gxIsClipboardFormatAvailable(gxOleEmbeddedObjectFormat())) {
      std::u16string name = DescribedClass();
      if (name.empty()) {
        uint32_t n = 0;
        const uint8_t* bytes = gxGetClipboardData(gxOleEmbeddedObjectFormat(), &n);
        // A borrowed view over the clipboard's bytes, used only to read the class name. It must
        // never go to gxOleObjDestroy, which would free memory it does not own.
        GXOLEOBJECT view{};
        view.length = n;
        view.data = const_cast<uint8_t*>(bytes);
        char16_t cls[64];
        if (bytes && gxOleObjClassName(&view, cls, 64)) name = cls;
      }
      char16_t format[128] = {};
      gxLoadString(gxSysRes(), GX_OLE_OBJECT_ENTRY_TEXT, format, 128);
      std::u16string text;
      for (const char16_t* f = format; *f; ++f) {
        if (f[0] == u'%' && f[1] == u's') {
          text += name.empty() ? u"?" : name;
          ++f;
        } else {
          text += *f;
        }
      }
      choice.push_back(0);
      names.push_back(text);
    }
    // The table ends at count or at the first entry with format 0, whichever comes first.
    for (int32_t i = 0; formats && i < count && formats[i].format; ++i) {
      if (!gxIsClipboardFormatAvailable(formats[i].format)) continue;
      choice.push_back(formats[i].format);
      names.emplace_back(formats[i].name ? formats[i].name : u"");
    }
  } catch (...) {
    return nullptr;
  }
  if (choice.empty()) return nullptr;
  int32_t itemCount = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxSysRes(), GX_OLE_PASTE_SPECIAL_DIALOG, &itemCount);
  if (!items || itemCount < 1) {
    gxFreeDialogData(items, itemCount);
    return nullptr;
  }
  std::vector<const char16_t*> entries;
  try {
    // These pointers refer into names, which must not change until the dialog has closed.
    for (const std::u16string& n : names) entries.push_back(n.c_str());
  } catch (...) {
    gxFreeDialogData(items, itemCount);
    return nullptr;
  }
  items[0].entries = entries.data();
  items[0].entryCount = static_cast<int32_t>(entries.size());
  items[0].value = 0;
  const int32_t ok = gxGenDialogBox(gxSysRes(), GX_OLE_PASTE_SPECIAL_DIALOG, owner, nullptr, items, itemCount, 0);
  // Read before the items are freed on the next line.
  const int64_t picked = items[0].value;
  gxFreeDialogData(items, itemCount);
  if (!ok || picked < 0 || picked >= static_cast<int64_t>(choice.size())) return nullptr;
  g_lastError = 0;
  // With the object and one table format 13 on offer, choice is {0, 13}, so picking the second
  // line gives 13 and picking the first gives 0, the object.
  const uint32_t format = choice[static_cast<size_t>(picked)];
  if (format) {
    if (chosen) *chosen = format;
    return nullptr;
  }
  return TakeClipboardObject(container);
}

int32_t gxOleObjCopyToClipboard(GXOLECONTAINER*, const GXOLEOBJECT* object) {
  if (!object || (object->length && !object->data)) return 0;
  OpenedClipboard open{gxGetClipboardOwner()};
  if (!open.open) return 0;
  // The descriptor: the object's class and extent.
  char16_t cls[64] = {};
  const int32_t units = gxOleObjClassName(object, cls, 64) ? static_cast<int32_t>(std::char_traits<char16_t>::length(cls)) : 0;
  SIZE extent{0, 0};
  // An object of unknown size is described as 0 by 0, and the copy still goes ahead.
  if (!gxOleObjGetExtent(object, &extent)) extent = SIZE{0, 0};
  std::vector<uint8_t> descriptor;
  try {
    // Four 32-bit fields, then two bytes for each character without a NUL: "Package" takes 16 + 14
    // = 30 bytes. DescribedClass reads this same layout.
    descriptor.resize(16 + 2 * static_cast<size_t>(units));
  } catch (...) {
    return 0;
  }
  gxle::Put32(descriptor.data(), static_cast<uint32_t>(descriptor.size()));
  gxle::Put32(descriptor.data() + 4, static_cast<uint32_t>(extent.cx));
  gxle::Put32(descriptor.data() + 8, static_cast<uint32_t>(extent.cy));
  gxle::Put32(descriptor.data() + 12, static_cast<uint32_t>(units));
  for (int32_t i = 0; i < units; ++i) {
    descriptor[16 + 2 * i] = static_cast<uint8_t>(cls[i] & 0xFF);
    descriptor[17 + 2 * i] = static_cast<uint8_t>(cls[i] >> 8);
  }
  return gxSetClipboardData(gxOleEmbeddedObjectFormat(), object->data, object->length) &&
                 gxSetClipboardData(gxOleObjectDescriptorFormat(), descriptor.data(),
                                    static_cast<uint32_t>(descriptor.size()))
             ? 1
             : 0;
}
