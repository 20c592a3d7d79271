// The slide show: a pop-up window over a display showing a list of
// pictures one at a time, fitted to the window, with the caption in a
// bottom bar, play, previous, next and (full screen) close buttons, a timer
// that moves the show on and a transition painted when the picture
// changes. The owner hears of the closing and of every step.
#include <list>
#include <string>
#include <vector>

#include "bcbcc/kitbind.h"
#include "bcbcc/lists.h"
#include "bcbcc/picture.h"
#include "editor.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/progress.h"
#include "gxwin/windialog.h"

namespace pictool {

namespace {

// Runs each show from one heap-allocated state that hangs in a slot of its window, made in
// WM_CREATE and freed in WM_DESTROY. Arrow keys, buttons and the timer lead to Step, which moves
// the index, tells the owner and invalidates the window; the paint that follows loads and fits the
// picture, runs the transition and records what is now on screen. gxSlideShowInit has to register
// the class before gxCreateSlideShow can make a window. That function then sets the show up by
// messages, with pictures before the start index and settings before play.
constexpr const char16_t* kShowClass = u"BCSlideShowClass0";
// A bit of the window style, not a field: it decides on the close button, the margins and the
// button positions.
constexpr uint32_t kFullScreen = 0x1;
constexpr UINT_PTR kTimer = 20000;
// Leaves room for the 26 pixel buttons, which start 27 pixels above the client's bottom: 3 pixels
// above them and 1 below.
constexpr int32_t kBar = 30;
constexpr uint32_t kMsgNotify = 1143;
constexpr uint32_t kMsgCtlColorStatic = 0x0138;
constexpr uint32_t kMsgSetFont = 0x0030;
constexpr WPARAM kSizeMaximized = 2;
constexpr uint32_t kButtonTheme = 1458, kButtonSetCheck = 1243;
// Window slots: the state, then the window told of the show's events.
enum : int32_t { kSlotState, kSlotOwner, kSlotCount };

enum : uint32_t {
  kMsgSetPictures = 1024,
  kMsgSetSettings = 1025,
  kMsgGetSettings = 1026,
  kMsgSelect = 1027,
  kMsgPlay = 1028,
  kMsgStop = 1029,
  kMsgUserValue = 1030,
};

// Set by gxSlideShowInit and used for the show's window and all its controls.
HINSTANCE g_showInstance{};

// The state of one show. It owns its font, its picture list and the bitmaps in own, while the
// child windows go with the parent window.
struct BCSlideShow {
  HWND window{};
  HWND caption{};
  HFONT font{};
  bool playing = false;
  int32_t index = 0;
  int32_t count = 0;
  // Where the picture was last fitted. While the window is being sized, Paint keeps using this
  // rectangle instead of fitting again.
  RECT frozen{};
  // The three transition values for the next change of picture, copied by Step from forward or
  // backward and handed to L_EfxPaintBitmap in this order.
  int32_t current[3]{};
  int32_t forward[3]{2001, 14, 8};
  int32_t backward[3]{2000, 14, 8};
  int32_t interval = 4000;
  // Borrowed from pictures, so it must be cleared before that list is emptied. It names the
  // picture on screen, which differs from index between a step and the next paint.
  bcPicture* lastShown = nullptr;
  bcLinkedList pictures;
  // The captions' own copies: a picture keeps a pointer to its text, and
  // the caller's records need not outlive the call that hands them over.
  std::list<std::u16string> captions;
  HWND buttons[4]{};  // play (1), next (2), previous (3), close (4)
  bcCache cache;
  bool sizeMove = false;
  int32_t userValue = 0;
  bool closeTold = false;
  std::vector<bcBitmap*> own;  // bitmaps the cache cannot tell apart

  // The list is given the function that frees its pictures, so SetPictures and the destructor need
  // no loop for them.
  BCSlideShow() { pictures.SetDeleteFunc(bcPicture::DeleteFunc); }
  ~BCSlideShow() { FreeOwn(); }
  void FreeOwn() {
    for (bcBitmap* b : own) delete b;
    // Emptied as well as freed, because SetPictures calls this in mid-life and the destructor
    // calls it again.
    own.clear();
  }
};

BCSlideShow* StateOf(HWND window) { return reinterpret_cast<BCSlideShow*>(gxGetWindowData(window, kSlotState)); }

void Notify(BCSlideShow* s, int32_t code, int32_t value) {
  // The owner is kept in the slot as a bare window number, so it is checked on each use; an owner
  // that has gone is simply not told.
  HWND target{static_cast<uint32_t>(gxGetWindowData(s->window, kSlotOwner))};
  if (!IsWindow(target)) return;
  // The record lives on the stack and SendMessage returns only after the owner has handled it, so
  // the owner has to copy what it wants to keep. Code 1 is the closing, code 2 a step with the new
  // index as value.
  GXSLIDESHOWNOTIFY n{s->window, code, value};
  SendMessage(target, kMsgNotify, static_cast<WPARAM>(s->userValue), reinterpret_cast<LPARAM>(&n));
}

// The show ends: its owner is told once, then the window goes.
void Close(BCSlideShow* s) {
  // The handle is copied out because the owner may destroy the window while it is being told,
  // which frees s; the lines after Notify use only the copy.
  HWND window = s->window;
  if (!s->closeTold) {
    // Set before the owner is told, so that a close arriving from within its handler does not tell
    // it twice.
    s->closeTold = true;
    Notify(s, 1, 0);
  }
  if (IsWindow(window)) DestroyWindow(window);
}

void LightPlay(BCSlideShow* s) {
  if (s->buttons[0]) {
    SendMessage(s->buttons[0], kButtonSetCheck, s->playing ? 1 : 0, 0);
    InvalidateRect(s->buttons[0], nullptr, 0);
  }
}

void Play(BCSlideShow* s) {
  if (s->playing) return;
  // An interval of zero or less becomes 1 millisecond here; the stored setting stays as given.
  SetTimer(s->window, kTimer, static_cast<uint32_t>(s->interval > 0 ? s->interval : 1), nullptr);
  s->playing = true;
  LightPlay(s);
}

void Stop(BCSlideShow* s) {
  if (!s->playing) return;
  KillTimer(s->window, kTimer);
  s->playing = false;
  LightPlay(s);
}

void RefreshCaption(BCSlideShow* s) {
  if (!s->caption) return;
  // Follows lastShown and not index, so the caption changes with the painted picture and not
  // already at the step.
  const GXCSTR text = s->lastShown ? s->lastShown->GetCaption() : nullptr;
  SetWindowText(s->caption, text ? text : u"");
}

void Step(BCSlideShow* s, bool forward) {
  // The direction picks the transition, which Paint uses when it finds a new picture.
  for (int32_t i = 0; i < 3; ++i) s->current[i] = forward ? s->forward[i] : s->backward[i];
  if (s->count <= 0) {
    s->index = 0;
  } else if (forward) {
    // Wraps round at both ends: with 5 pictures, forward from 4 gives 0 and back from 0 gives 4.
    // An empty show stays at 0 but still reports the step.
    s->index = s->index + 1 >= s->count ? 0 : s->index + 1;
  } else {
    s->index = s->index - 1 < 0 ? s->count - 1 : s->index - 1;
  }
  Notify(s, 2, s->index);
  InvalidateRect(s->window, nullptr, 0);
}

void Toggle(BCSlideShow* s) {
  if (s->playing) {
    Stop(s);
  } else {
    // Starting from the button or the space bar moves on at once. The play message calls Play
    // alone, so there the current picture stays for a full interval first.
    Step(s, true);
    Play(s);
  }
}

void PlaceButtons(BCSlideShow* s) {
  // Ends the frozen state, so the next paint fits the picture to the new size.
  s->sizeMove = false;
  RECT client{};
  GetClientRect(s->window, &client);
  const int32_t d = (gxGetWindowStyle(s->window) & kFullScreen) ? -36 : 0;
  const int32_t y = client.bottom - 27;
  // In slot order: play, next, previous, close. With a client 1000 wide, the full screen form puts
  // play at 856, previous at 892, next at 928 and close at 964; without close, the other three
  // move 36 to the right.
  const int32_t xs[4] = {client.right - 108 + d, client.right - 36 + d, client.right - 72 + d, client.right - 36};
  for (int32_t i = 0; i < 4; ++i)
    if (s->buttons[i]) MoveWindow(s->buttons[i], xs[i], y, 26, 26, 1);
  InvalidateRect(s->window, nullptr, 0);
}

void CreateControls(BCSlideShow* s) {
  RECT client{};
  GetClientRect(s->window, &client);
  const bool full = (gxGetWindowStyle(s->window) & kFullScreen) != 0;
  // Room for four buttons at 30 pixels each, or three in the windowed form. The caption ends where
  // they begin.
  const int32_t x0 = client.right - (full ? 120 : 90);
  const int32_t y = client.bottom - 27;

  int32_t dpi = 96;
  if (HDC screen = gxGetScreenDC()) {
    dpi = gxGetDeviceCaps(screen, GX_LOGPIXELSY);
    gxReleaseDC(HWND(), screen);
  }
  GXFONTSPEC spec{};
  // Turns 14 points into pixels, the 36 rounding to the nearest: at 96 dpi, 1380 / 72 gives 19.
  spec.height = static_cast<uint16_t>((14 * dpi + 36) / 72);
  spec.style = 7;  // bold
  spec.kind = 1;
  const char16_t face[] = u"Arial";
  // The count includes the closing zero, so the copied name is terminated.
  for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) spec.face[i] = face[i];
  s->font = gxCreateFont(nullptr, &spec);

  const RECT text{10, client.bottom - 21, x0, client.bottom};
  s->caption = gxCreateWindow(u"STATIC", u"", 0x50004000, &text, s->window, 0, g_showInstance, nullptr);
  if (s->caption && s->font) SendMessage(s->caption, kMsgSetFont, reinterpret_cast<WPARAM>(s->font), 0);

  // Play, previous, next, close: ids 1, 3, 2, 4 from x0, 30 pixels apart.
  struct Button {
    int32_t id, slot, offset, theme;
  };
  const Button buttons[] = {{1, 0, 0, 13}, {3, 2, 30, 15}, {2, 1, 60, 14}, {4, 3, 90, 12}};
  for (const Button& b : buttons) {
    // The windowed form gets no close button; its slot stays null, which PlaceButtons checks for.
    if (b.id == 4 && !full) continue;
    const RECT r{x0 + b.offset, y, x0 + b.offset + 26, y + 26};
    HWND w = gxCreateWindow(u"BCBUTTON", u"", 0x50000806, &r, s->window, b.id, g_showInstance, nullptr);
    if (w) SendMessage(w, kButtonTheme, static_cast<WPARAM>(ThemeControl(b.theme)), 0);
    s->buttons[b.slot] = w;
  }
}

// The picture area: the client less the bottom bar, and in the windowed
// form a margin of 5 pixels on the left, right and bottom.
RECT PictureArea(BCSlideShow* s) {
  RECT r{};
  GetClientRect(s->window, &r);
  r.bottom -= kBar;
  if (!(gxGetWindowStyle(s->window) & kFullScreen)) {
    r.left += 5;
    r.right -= 5;
    r.bottom -= 5;
  }
  // A window smaller than the bar and margins gives an empty area instead of an inverted one, and
  // BitmapOf turns that down.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The picture's bitmap at the target size, from the show's cache (loaded
// when absent); null when it cannot be loaded.
pBITMAPHANDLE BitmapOf(BCSlideShow* s, bcPicture* picture, const RECT& target) {
  // No picture, as in an empty show, or an empty target gives null before anything is loaded.
  if (!picture || target.right <= target.left || target.bottom <= target.top) return nullptr;
  // Describes the wanted bitmap by path, angle, crop and size. It serves to ask the cache, to
  // search own and, if both fail, as the pattern for a new bitmap.
  bcBitmap key;
  key.SetPath(picture->GetPath());
  key.SetAngle(picture->GetAngle());
  RECT crop{};
  picture->GetCrop(&crop);
  key.SetCrop(&crop);
  key.SetStyle(BCBITMAP_STYLE_FIT);
  key.SetWidth(static_cast<uint32_t>(target.right - target.left));
  key.SetHeight(static_cast<uint32_t>(target.bottom - target.top));
  auto* bitmap = static_cast<bcBitmap*>(s->cache.Get(&key));
  // The cache tells bitmaps apart by file and size only: the same file
  // turned or cropped otherwise is loaded on its own and kept by the show.
  RECT cached{};
  if (bitmap) bitmap->GetCrop(&cached);
  // A hit in the cache may belong to another list entry showing the same file, so its angle and
  // crop are checked before it is used.
  if (bitmap && (bitmap->GetAngle() != picture->GetAngle() || cached.left != crop.left || cached.top != crop.top ||
                 cached.right != crop.right || cached.bottom != crop.bottom)) {
    bitmap = nullptr;
    for (bcBitmap* own : s->own) {
      RECT c{};
      own->GetCrop(&c);
      // Compare covers what the cache compares, and the angle and the four crop edges settle the
      // rest.
      if (own->Compare(&key) == 0 && own->GetAngle() == key.GetAngle() && c.left == crop.left && c.top == crop.top &&
          c.right == crop.right && c.bottom == crop.bottom)
        bitmap = own;
    }
    if (!bitmap) {
      auto* own = static_cast<bcBitmap*>(key.Copy());
      if (!own) return nullptr;
      own->Load();
      // From here the show owns the copy, until SetPictures or the destructor frees it.
      s->own.push_back(own);
      bitmap = own;
    }
  }
  // The handle still belongs to the cache or to own, so callers must not free it. One without a
  // size counts as not loaded.
  pBITMAPHANDLE handle = bitmap ? bitmap->GetHandle() : nullptr;
  if (!handle || handle->Width <= 0 || handle->Height <= 0) return nullptr;
  return handle;
}

void Paint(BCSlideShow* s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(s->window, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(s->window, &client);
  HBRUSH dark = gxGetStockBrush(5);
  const RECT bar{client.left, client.bottom - kBar, client.right, client.bottom};
  gxFillRect(dc, &bar, dark);

  bool painted = false;
  auto* current = static_cast<bcPicture*>(s->index < s->count ? s->pictures.Get(s->index) : nullptr);
  const RECT area = PictureArea(s);
  // While the window is being sized the bitmap is asked for at the frozen size, so the same one
  // can be used again instead of one being loaded for each new window size.
  const RECT target = s->sizeMove ? s->frozen : area;
  // Needed only for the bitmap's size; the handles that are painted are fetched again below.
  if (pBITMAPHANDLE handle = BitmapOf(s, current, target)) {
    RECT dest = s->frozen;
    if (!s->sizeMove) {
      const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
      const int32_t bw = handle->Width, bh = handle->Height;
      const double sx = double(aw) / bw, sy = double(ah) / bh;
      int32_t w = bw, h = bh;
      // Only shrinks, by the smaller ratio: a 1580 x 565 bitmap in a 790 x 565 area has ratios 0.5
      // and 1, so it becomes 790 x 282 and starts 141 pixels down. A bitmap that fits keeps its
      // size and is centred.
      if (sx < 1 || sy < 1) {
        if (sx > sy) {
          w = static_cast<int32_t>(bw * sy);
          h = ah;
        } else {
          w = aw;
          h = static_cast<int32_t>(bh * sx);
        }
      }
      dest.left = area.left + (aw - w) / 2;
      dest.top = area.top + (ah - h) / 2;
      dest.right = dest.left + w;
      dest.bottom = dest.top + h;
      // Kept for the paints that come while the window is being sized.
      s->frozen = dest;
    }
    // The bands around the picture, down to the bar.
    const RECT bands[4] = {{client.left, client.top, client.right, dest.top},
                           {client.left, dest.top, dest.left, dest.bottom},
                           {dest.right, dest.top, client.right, dest.bottom},
                           {client.left, dest.bottom, client.right, bar.top}};
    for (const RECT& b : bands)
      if (b.right > b.left && b.bottom > b.top) gxFillRect(dc, &b, dark);
    // The picture shown last first, then the new one over it with the
    // transition. Each bitmap is fetched just before it is painted: a later
    // fetch may put an earlier one out of the cache.
    if (s->lastShown) {
      if (pBITMAPHANDLE last = BitmapOf(s, s->lastShown, target))
        bckit::L_PaintDC(dc, last, nullptr, nullptr, &dest, &ps.rcPaint, SRCCOPY_KIT);
    }
    // True after a step or a new list. An ordinary repaint finds the two equal and shows the
    // picture without playing the transition again.
    if (current != s->lastShown && !s->sizeMove) {
      if (pBITMAPHANDLE now = BitmapOf(s, current, target))
        bckit::L_EfxPaintBitmap(dc, now, nullptr, nullptr, &dest, &ps.rcPaint, static_cast<uint32_t>(s->current[0]),
                                static_cast<uint32_t>(s->current[1]), static_cast<uint32_t>(s->current[2]), 1, 1, 1,
                                1, 0, 0, 1, 0, SRCCOPY_KIT);
    }
    s->lastShown = current;
    RefreshCaption(s);
    painted = true;
  }
  if (!painted) {
    const RECT rest{client.left, 30, client.right, client.bottom};
    gxFillRect(dc, &rest, gxGetStockBrush(4));
  }
  EndPaint(s->window, &ps);
}

int32_t SetPictures(BCSlideShow* s, int32_t count, const GXPICBROWSEPIC* records) {
  // The order matters: lastShown points into the list, and the pictures point to the caption
  // texts, so the pointer goes first, then the pictures, then the texts.
  s->lastShown = nullptr;
  s->pictures.EmptyOut();
  s->captions.clear();
  s->FreeOwn();
  int32_t added = 0;
  for (int32_t i = 0; records && i < count; ++i) {
    const GXPICBROWSEPIC& r = records[i];
    auto* picture = new (std::nothrow) bcPicture(r.path ? r.path : u"");
    if (!picture) break;
    picture->SetCrop(&r.crop);
    // Brings the rotation into 0 to 35999. In C++ the remainder keeps the sign, so -9000 stays
    // -9000 and becomes 27000 by the addition.
    int32_t angle = r.rotation % 36000;
    if (angle < 0) angle += 36000;
    picture->SetAngle(static_cast<uint32_t>(angle));
    if (r.name) {
      s->captions.emplace_back(r.name);
      // The pointer stays good as the list grows, because std::list does not move its elements; a
      // vector could move short strings along with their characters.
      picture->SetCaption(s->captions.back().c_str());
    }
    // A picture the list did not take still belongs to this function and is deleted here; those
    // added before it remain.
    if (!s->pictures.Add(picture)) {
      delete picture;
      break;
    }
    ++added;
  }
  // Counts what was really added, not what was asked for, so an index below count has a picture in
  // the list.
  s->count = added;
  s->index = 0;
  InvalidateRect(s->window, nullptr, 0);
  return 1;
}

LRESULT ShowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* s = new (std::nothrow) BCSlideShow;
    // Answering WM_CREATE with -1 makes the window's creation fail.
    if (!s) return -1;
    s->window = window;
    // Stored before the controls are made, so that messages they send to this window already find
    // the state.
    gxSetWindowData(window, kSlotState, reinterpret_cast<intptr_t>(s));
    CreateControls(s);
    return DefWindowProc(window, message, wParam, lParam);
  }
  BCSlideShow* s = StateOf(window);
  // Messages that come before WM_CREATE or after WM_DESTROY has cleared the slot get the default
  // handling.
  if (!s) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      // Cleared before the state is deleted, so that a later message cannot reach freed memory.
      gxSetWindowData(window, kSlotState, 0);
      KillTimer(window, kTimer);
      if (s->font) gxDeleteFont(s->font);
      delete s;
      return 0;
    case WM_SIZE:
      // Other size changes do not move the buttons here; after dragging, WM_EXITSIZEMOVE does.
      if (wParam == kSizeMaximized) {
        PlaceButtons(s);
        return 0;
      }
      return DefWindowProc(window, message, wParam, lParam);
    case WM_PAINT:
      Paint(s);
      return 0;
    case WM_CLOSE:
    case WM_LBUTTONDOWN:
      Close(s);
      return 0;
    case WM_ERASEBKGND:
      // Says that the background is done, since Paint fills the bar and the bands itself; erasing
      // first would flicker.
      return 1;
    case WM_KEYDOWN: {
      const uint32_t repeat = static_cast<uint32_t>(lParam & 0xFFFF);
      switch (wParam) {
        case 27:
          Close(s);
          return 0;
        case 32:
          Toggle(s);
          break;
        case 37:
        case 39:
          // A message that stands for several key presses at once is dropped.
          if (repeat != 1) return 0;
          // Stepping by hand ends automatic play, here and for the buttons.
          Stop(s);
          Step(s, wParam == 39);
          break;
        default:
          return 0;
      }
      LightPlay(s);
      return 0;
    }
    case WM_COMMAND: {
      const uint32_t code = static_cast<uint32_t>((wParam >> 16) & 0xFFFF);
      const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
      // 0 and 5 are the standard button codes for a click and a double click, so the second of two
      // quick clicks counts as well.
      if (code != 0 && code != 5) return 0;
      switch (id) {
        case 1:
          Toggle(s);
          break;
        case 2:
        case 3:
          Stop(s);
          Step(s, id == 2);
          LightPlay(s);
          break;
        case 4:
          // Posted and not carried out at once: the close button is still sending its
          // notification, and it would be destroyed along with the window in the middle of that.
          PostMessage(window, WM_CLOSE, 0, 0);
          return 0;
        default:
          break;
      }
      // A click leaves the focus on the button; taking it back keeps the arrow keys, space and
      // Escape coming to this procedure.
      SetFocus(window);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // The window library's default answer to a close from the system
        // menu does not close a pop-up; the show closes itself.
        Close(s);
        return 0;
      }
      return DefWindowProc(window, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kTimer) Step(s, true);
      return 0;
    case kMsgCtlColorStatic: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      gxSetTextColor(dc, 0xFFFFFF);
      // The brush returned here fills the caption's background behind the white text.
      return reinterpret_cast<LRESULT>(gxGetStockBrush(16));
    }
    case WM_ENTERSIZEMOVE:
      s->sizeMove = true;
      return 0;
    case WM_EXITSIZEMOVE:
      PlaceButtons(s);
      return 0;
    case kMsgSetPictures:
      return SetPictures(s, static_cast<int32_t>(wParam), reinterpret_cast<const GXPICBROWSEPIC*>(lParam));
    case kMsgSetSettings: {
      const auto* settings = reinterpret_cast<const GXSLIDESHOWSETTINGS*>(lParam);
      if (!settings) return 0;
      s->interval = settings->interval;
      for (int32_t i = 0; i < 3; ++i) {
        s->forward[i] = settings->forward[i];
        s->backward[i] = settings->backward[i];
      }
      // Setting the timer again under the same id replaces the running one, so a new interval
      // holds at once; a stopped show uses it at the next Play.
      if (s->playing) SetTimer(window, kTimer, static_cast<uint32_t>(s->interval > 0 ? s->interval : 1), nullptr);
      return 1;
    }
    case kMsgGetSettings: {
      auto* settings = reinterpret_cast<GXSLIDESHOWSETTINGS*>(lParam);
      if (!settings) return 0;
      settings->interval = s->interval;
      for (int32_t i = 0; i < 3; ++i) {
        settings->forward[i] = s->forward[i];
        settings->backward[i] = s->backward[i];
      }
      return 1;
    }
    case kMsgSelect: {
      // Checked at full width before it is narrowed, so a negative or very large index is refused
      // instead of being cut down to a valid one.
      const auto index = static_cast<int64_t>(static_cast<intptr_t>(wParam));
      if (index < 0 || index >= s->count) return 0;
      s->index = static_cast<int32_t>(index);
      // Marking the picture as already shown makes the next paint draw it without a transition.
      // The owner is not told of a selection.
      s->lastShown = static_cast<bcPicture*>(s->pictures.Get(s->index));
      RefreshCaption(s);
      InvalidateRect(window, nullptr, 0);
      return 1;
    }
    case kMsgPlay:
      Play(s);
      return 1;
    case kMsgStop:
      Stop(s);
      return 1;
    case kMsgUserValue:
      s->userValue = static_cast<int32_t>(lParam);
      return 0;
    case 1141:
    case 1289:
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

}  // namespace pictool

using namespace pictool;

BOOL gxSlideShowInit(HINSTANCE instance) {
  g_showInstance = instance;
  if (!gxRegisterButtonClass() || !gxRegisterProgressClasses()) return 0;
  // A repeated call finds the class registered and succeeds, so initialising twice does no harm.
  if (!gxClassExists(kShowClass)) {
    GXWNDCLASS c{};
    c.style = 0x0008;
    c.proc = ShowProc;
    c.windowSlots = kSlotCount;
    c.instance = instance;
    c.className = kShowClass;
    if (!gxRegisterClass(&c)) return 0;
  }
  return 1;
}

void gxSlideShowCleanup() {}

HWND gxCreateSlideShow(HWND owner, int32_t userValue, const GXPICBROWSEPIC* pictures, int32_t count,
                       int32_t start, BOOL play, const GXSLIDESHOWSETTINGS* settings) {
  RECT display{};
  if (!gxGetDisplayRect(owner, nullptr, &display)) return HWND();
  // The lowest style bit is kFullScreen, so this show has the close button and no margins. The
  // controls are made during this call, in WM_CREATE.
  HWND window = gxCreateWindow(kShowClass, u"Slide Show", 0x92000001u, &display, owner, 0, g_showInstance, nullptr);
  if (!window) return HWND();
  SendMessage(window, kMsgUserValue, 0, userValue);
  gxSetWindowData(window, kSlotOwner, static_cast<intptr_t>(owner.id));
  SendMessage(window, kMsgSetPictures, static_cast<WPARAM>(count > 0 ? count : 0), reinterpret_cast<LPARAM>(pictures));
  // Comes after the pictures because the index is checked against their count. A start beyond the
  // list is refused and the show stays on the first picture.
  if (start > 0) SendMessage(window, kMsgSelect, static_cast<WPARAM>(start), 0);
  static const GXSLIDESHOWSETTINGS kDefaults{3700, {2001, 40, 10}, {2000, 40, 10}};
  SendMessage(window, kMsgSetSettings, 0, reinterpret_cast<LPARAM>(settings ? settings : &kDefaults));
  // Sent last, so that the timer starts with the interval just set.
  if (play) SendMessage(window, kMsgPlay, 0, 0);
  return window;
}
