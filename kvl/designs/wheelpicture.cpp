// The design picture dialog (1218) over the picture bound to the design's
// "WheelPicture" field.
#include "designs/wheelpicture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "stocks/layoutgeom.h"

namespace {

// Lets the user swap, move, zoom, fade or reset one picture of the current design, working
// straight on the live picture object so that the canvas can show each step. mfDesignPictureDialog
// finds the picture, keeps a copy of its state, puts a reduced preview into the shared tracking
// state and opens the dialog, whose messages mfWheelPictureProc turns into changes. Moving and
// zooming share the four crop margins: a move keeps the sum along an axis, a zoom sets it. Once
// the dialog closes, the preview is freed, and Cancel copies the kept state back.
constexpr uint32_t kDialog = 1218;
constexpr int32_t kFull = 10000;  // crop margins are ten-thousandths
// The highest zoom leaves a tenth of the longer side in view: at 9000 a picture 4000 pixels wide
// still shows 400 of them.
constexpr int32_t kZoomTop = 9000;
constexpr uint16_t kDefaultShown = 0x0200;  // display flag: the program's default picture
constexpr uint32_t kStrNewPicture = 2457, kStrPictureFile = 2125;

enum { kLeft, kTop, kRight, kBottom };

bool SameName(const char16_t* a, const char16_t* b) { return a && b && gxCompareStrings(a, b, TRUE) == 0; }

// The picture is shown from a file of its own that is not there.
bool Missing(const PICTURESTR* p) {
  const GXPICSTR* r = p->picture;
  // With a nonzero dataPosition the file name is not looked at, so such a picture counts as
  // missing only through missingFile.
  return !r || p->missingFile || (!r->dataPosition && (!r->fileName[0] || !gxFileExists(r->fileName)));
}

bool DefaultShown(const PICTURESTR* p) { return p->picture && (p->picture->displayFlags & kDefaultShown); }

// The program's default picture, beside the program.
std::u16string DefaultPicturePath() {
  char16_t path[261] = {};
  gxAppendToPath(gxProgPath() ? gxProgPath() : u"", path, u"wheel.png");
  return path;
}

void Repaint(MFWHEELDLGSTR* r) {
  if (r->view && r->picture) viewInvalidateObject(r->view, r->picture);
}

// A zero divisor gives 0. The dividend is 64 bits wide because a pixel count times 10000 no longer
// fits in 32 bits from 214,749 pixels on.
int32_t Div(int64_t a, int64_t b) { return b ? static_cast<int32_t>(a / b) : 0; }

// While the dialog is open the design paints the picture from a reduced
// copy of its whole file (at most 800 pixels): the canvas paints a picture
// marked 0x46 from the preview slot of the tracking state when that slot
// belongs to it, with the picture's own crop.
constexpr int32_t kPreviewPixels = 800;
constexpr int32_t kPreviewMarks = 0x46;

void FreePreview() {
  TRACKSTR* track = viewTrackState();
  gxPicFree(track->preview);
  track->preview = nullptr;
}

// Made again from the picture as it is now (another file, the default).
void MakePreview(PICTURESTR* picture) {
  FreePreview();
  // The margins are cleared in a copy, so the picture keeps its own crop. As the preview holds the
  // whole image, moving and zooming need no new one; once the dialog is open, just a change of
  // file does.
  GXPICSTR whole = *picture->picture;
  whole.crop[0] = whole.crop[1] = whole.crop[2] = whole.crop[3] = 0;
  TRACKSTR* track = viewTrackState();
  track->preview = gxPicLoad(&whole, kPreviewPixels);
  track->object = picture;
}

// One of the mark bits is enough. The paths that change the file ask this before MakePreview,
// which would otherwise take over a tracking slot held for another object.
bool PreviewShown(const PICTURESTR* picture) {
  return viewTrackState()->object == picture && (picture->trackingDisplay & kPreviewMarks);
}

// One axis takes a new total margin: the change is shared between its two
// margins, the first taking half (towards zero); a margin lowered below 0
// stops there, what the second cannot give coming from the first.
void SetAxisTotal(int32_t* first, int32_t* second, int32_t total) {
  // With margins 1000 and 100 and a new total of 500 the change is -600, 300 from each. The second
  // has only 100 to give, stops at 0 and passes the other 200 on, so the first ends at 1000 - 500
  // = 500.
  const int32_t change = total - (*first + *second);
  // The second share is found by subtraction, so an odd change loses nothing: 5 splits into 2 and
  // 3, -5 into -2 and -3.
  const int32_t half = change / 2, rest = change - half;
  if (change >= 0) {
    *first += half;
    *second += rest;
    return;
  }
  int32_t fromFirst = half;
  *second += rest;
  if (*second < 0) {
    fromFirst += *second;
    *second = 0;
  }
  *first = std::max(0, *first + fromFirst);
}

}  // namespace

// Field numbers count from 1, which leaves 0 for "not found". The sides of the design are searched
// in order and the first match is returned. A match must hold a picture record, so the dialog can
// use picture->picture without testing it.
PICTURESTR* mfFindWheelPicture(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  if (!set || !document || !view || view->layout < 0 || view->layout >= set->layoutCount) return nullptr;
  MFDESIGNSTR* design = mfBlockDesign(set, view->layout, view->block);
  if (!design || !design->fields) return nullptr;
  int32_t field = 0;
  for (int32_t i = 0; i < design->fieldCount && !field; ++i)
    if (SameName(design->fields[i].name, u"WheelPicture")) field = i + 1;
  if (!field) return nullptr;
  const int32_t sides = std::clamp(stkLayoutSides(set, view->layout), 1, 2);
  for (int32_t d = 0; d < sides; ++d) {
    const int32_t page = stkDesignPageIndex(set, view->block, view->design, d, view->layout);
    if (page < 0 || page >= document->pageCount || !document->pages) continue;
    int32_t guard = 0;
    // The guard ends the walk after a million objects, so a list linked into a ring cannot hang
    // the program.
    for (OBJECTSTR* o = document->pages[page].firstObject; o && guard < 1000000; o = o->next, ++guard)
      if (o->type == OBJ_PICTURE && o->fieldNumber == field && o->layout == view->layout &&
          o->block == view->block && o->design == view->design && static_cast<PICTURESTR*>(o)->picture)
        return static_cast<PICTURESTR*>(o);
  }
  return nullptr;
}

// The step shrinks with the visible extent, so moves stay in proportion when zoomed in. A sum of
// 4000 leaves 6000 visible and gives 400 for the coarse step or 100 for the fine one.
int32_t mfWheelNudgeStep(int32_t ctrl, int32_t stepDirection, int32_t sum) {
  const bool coarse = (ctrl && stepDirection == 1) || (!ctrl && stepDirection != 1);
  return std::max(0, (kFull - sum) / (coarse ? 15 : 60));
}

// What one margin loses the opposite one gains, so the size of the visible part stays the same.
// Moving down takes from the bottom margin and adds to the top one. Any other button number
// changes nothing.
void mfWheelNudge(int32_t crop[4], int32_t button, int32_t step) {
  int32_t ahead = 0, opposite = 0;
  switch (button) {
    case 104: ahead = kBottom, opposite = kTop; break;
    case 105: ahead = kRight, opposite = kLeft; break;
    case 106: ahead = kTop, opposite = kBottom; break;
    case 107: ahead = kLeft, opposite = kRight; break;
    default: return;
  }
  if (step < crop[ahead]) {
    crop[ahead] -= step;
    crop[opposite] += step;
  } else {
    // No more than a step is left, so the move ends at the picture's edge: with 300 at the bottom
    // and a step of 500, the top gains 300 and the bottom becomes 0.
    crop[opposite] += crop[ahead];
    crop[ahead] = 0;
  }
}

// The minimum is the total margin along the longer side at which the visible square is as large as
// the shorter side: 4000 by 3000 gives 1000 * 10000 / 4000 = 2500. A square picture gets 0.
// SetTrackbars reads these results, so it comes after this call.
void mfWheelZoomRange(MFWHEELDLGSTR* r) {
  if (!r || !r->picture || !r->picture->picture) return;
  const GXPICSTR& p = *r->picture->picture;
  const int32_t w = p.naturalWidth, h = p.naturalHeight;
  r->landscape = h < w ? 1 : 0;
  if (r->landscape) {
    r->zoomMinimum = w > 0 ? gxSMulDiv(w - h, kFull, w) : 0;
    r->zoomPosition = p.crop[kLeft] + p.crop[kRight];
  } else {
    r->zoomMinimum = h > 0 ? gxSMulDiv(h - w, kFull, h) : 0;
    r->zoomPosition = p.crop[kTop] + p.crop[kBottom];
  }
}

// Expects a position of at least zoomMinimum, to which the dialog procedure clamps; below that the
// shorter side would have to show more than it has. Sharing each change between two margins keeps
// the middle of the visible part in place as far as the edges allow.
void mfWheelApplyZoom(MFWHEELDLGSTR* r, int32_t position) {
  if (!r || !r->picture || !r->picture->picture) return;
  GXPICSTR& p = *r->picture->picture;
  const int32_t w = p.naturalWidth, h = p.naturalHeight;
  if (w <= 0 || h <= 0) return;
  const int32_t longSide = std::max(w, h), shortSide = std::min(w, h);
  // Turns the visible share of the longer side into the share of the shorter side with equal pixel
  // length. For 4000 by 3000 at position 5500, 4500 * 4000 / 3000 = 6000 stays visible, so the
  // other margins total 4000 and both sides show 1800 pixels.
  const int32_t other = kFull - gxSMulDiv(kFull - position, longSide, shortSide);
  const int32_t horizontal = h < w ? position : other, vertical = h < w ? other : position;
  SetAxisTotal(&p.crop[kLeft], &p.crop[kRight], horizontal);
  SetAxisTotal(&p.crop[kTop], &p.crop[kBottom], vertical);
  r->zoomPosition = position;
}

// A picture of 4000 by 3000 gets a right margin of 2500, which leaves 3000 by 3000 pixels. Equal
// sides give no margins at all.
void mfWheelSquareCrop(int32_t w, int32_t h, int32_t crop[4]) {
  crop[kLeft] = crop[kTop] = 0;
  if (h < w) {
    crop[kRight] = w > 0 ? Div(int64_t{w - h} * kFull, w) : 0;
    crop[kBottom] = 0;
  } else {
    crop[kRight] = 0;
    crop[kBottom] = h > 0 ? Div(int64_t{h - w} * kFull, h) : 0;
  }
}

// An arrow is enabled while the margin it takes from is above 0, so a press has room to move. The
// default picture disables all but the layer box and browsing. With null items just the repaint
// happens.
int32_t mfWheelUpdateControls(HWND, GXGENDIALOGSTR* items, MFWHEELDLGSTR* r) {
  if (!r || !r->picture || !r->picture->picture) return 0;
  const GXPICSTR& p = *r->picture->picture;
  const bool preset = DefaultShown(r->picture);
  bool enabled[MF_WHEEL_ITEMS] = {};
  enabled[MF_WHEEL_TRANSPARENCY] = enabled[MF_WHEEL_ZOOM] = enabled[MF_WHEEL_DEFAULT] = !preset;
  enabled[MF_WHEEL_LEFT] = !preset && p.crop[kLeft] > 0;
  enabled[MF_WHEEL_RIGHT] = !preset && p.crop[kRight] > 0;
  enabled[MF_WHEEL_UP] = !preset && p.crop[kTop] > 0;
  enabled[MF_WHEEL_DOWN] = !preset && p.crop[kBottom] > 0;
  enabled[MF_WHEEL_LAYER] = enabled[MF_WHEEL_BROWSE] = true;
  int32_t changed = 0;
  for (int32_t i = 0; items && i < MF_WHEEL_ITEMS; ++i) {
    // The old flags are compared so that GXDLG_CHANGED is raised just for items whose disabled bit
    // flips.
    const uint32_t was = items[i].flags;
    items[i].flags = enabled[i] ? (was & ~MF_WHEEL_DISABLED) : (was | MF_WHEEL_DISABLED);
    if (items[i].flags != was) {
      items[i].flags |= GXDLG_CHANGED;
      changed = 1;
    }
  }
  Repaint(r);
  return changed;
}

namespace {

// The trackbars show the picture's transparency and zoom.
void SetTrackbars(GXGENDIALOGSTR* items, MFWHEELDLGSTR* r) {
  if (!items) return;
  items[MF_WHEEL_TRANSPARENCY].value = static_cast<int16_t>(r->picture->wordA);
  items[MF_WHEEL_ZOOM].lower = r->zoomMinimum;
  items[MF_WHEEL_ZOOM].upper = kZoomTop;
  items[MF_WHEEL_ZOOM].value = r->zoomPosition;
  items[MF_WHEEL_TRANSPARENCY].flags |= GXDLG_CHANGED;
  items[MF_WHEEL_ZOOM].flags |= GXDLG_CHANGED;
}

// The procedure asks this itself before it acts on a trackbar, an arrow or the default button, so
// a message for a disabled item has no effect. Null items count as enabled.
bool Enabled(const GXGENDIALOGSTR* items, int32_t item) { return !items || !(items[item].flags & MF_WHEEL_DISABLED); }

// A file that names the current picture, or nothing chosen: no change.
bool ChooseFile(MFWHEELDLGSTR* r, HWND owner, char16_t* path) {
  GXPICSTR& p = *r->picture->picture;
  // A picture with a data position has no file to offer, so the file dialog starts with an empty
  // name.
  const bool notFile = p.dataPosition != 0;
  gxCopyString(path, notFile ? u"" : p.fileName, 261);
  int32_t embed = 0, format = -1;
  const uint32_t title = (p.flags & GXPIC_TEMPORARY) || notFile ? kStrNewPicture : kStrPictureFile;
  if (!dlgOpenPicture(owner, r->document, r->view, path, &embed, &format, notFile ? 1 : 0, -1,
                      static_cast<int32_t>(title), nullptr))
    return false;
  return path[0] && !SameName(path, p.fileName);
}

}  // namespace

int32_t mfWheelBrowsePicture(GXGENDIALOGSTR* items, HWND dialog, PICTURESTR* picture, MFWHEELDLGSTR* r) {
  if (!picture || !picture->picture || !r) return 0;
  char16_t path[261] = {};
  if (!ChooseFile(r, dialog ? dialog : r->owner, path)) return 0;
  GXPICSTR& p = *picture->picture;
  // The load below works on the live record, whose name and crop are overwritten first, so the
  // whole record is copied to have something to return to.
  const GXPICSTR before = p;
  // The new file replaces the old one whole: no crop, not kept in the
  // document, no temporary copy, no default or missing state.
  for (size_t i = 0; i < 261; ++i) p.fileName[i] = path[i];
  p.crop[0] = p.crop[1] = p.crop[2] = p.crop[3] = 0;
  p.dataPosition = p.dataLength = 0;
  p.flags = static_cast<uint16_t>(p.flags & ~(GXPIC_TEMPORARY | GXPIC_COMPRESSED));
  p.displayFlags = static_cast<uint16_t>(p.displayFlags & ~kDefaultShown);
  p.loaded = 0;
  picture->missingFile = 0;
  picture->wordA = 0;
  int32_t loaded = 0;
  if (gxLoadPicture(nullptr, &p) != 0) {
    p = before;  // the picture keeps its old file
  } else {
    // The natural size belongs to the new file once the load has succeeded, so the square can be
    // worked out no earlier.
    mfWheelSquareCrop(p.naturalWidth, p.naturalHeight, p.crop);
    loaded = 1;
    if (PreviewShown(picture)) MakePreview(picture);
  }
  // The range is worked out after a failed load as well, from the restored record. Before the
  // dialog opens items is null, and the two calls that follow then set no controls.
  mfWheelZoomRange(r);
  SetTrackbars(items, r);
  mfWheelUpdateControls(dialog, items, r);
  return loaded;
}

// An item change carries the state pair inside its notification, while a button press, marked by 5
// in the high word, has it directly in lParam. The message must therefore be told apart before
// lParam is cast.
LRESULT mfWheelPictureProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* state = reinterpret_cast<std::pair<MFWHEELDLGSTR*, GXGENDIALOGSTR*>*>(n->state);
    MFWHEELDLGSTR* r = state ? state->first : nullptr;
    GXGENDIALOGSTR* items = n->items;
    if (!r || !items) return 0;
    if (n->item == MF_WHEEL_TRANSPARENCY && Enabled(items, n->item)) {
      const int32_t t = static_cast<int32_t>(std::clamp<int64_t>(items[n->item].value, 0, 255));
      if (t != static_cast<int16_t>(r->picture->wordA)) {
        r->picture->wordA = static_cast<uint16_t>(t);
        mfWheelUpdateControls(dialog, items, r);
      }
    } else if (n->item == MF_WHEEL_ZOOM && Enabled(items, n->item)) {
      const int32_t d = static_cast<int32_t>(std::clamp<int64_t>(items[n->item].value, r->zoomMinimum, kZoomTop));
      // The clamped value goes back into the item, so that the trackbar and the crop margins
      // agree.
      items[n->item].value = d;
      mfWheelApplyZoom(r, d);
      mfWheelUpdateControls(dialog, items, r);
    } else if (n->item == MF_WHEEL_LAYER) {
      r->picture->options = items[n->item].value ? (r->picture->options | OPT_UPPER_LAYER)
                                                 : (r->picture->options & ~OPT_UPPER_LAYER);
      mfWheelUpdateControls(dialog, items, r);
    }
    return 0;
  }
  if (message != WM_COMMAND || ((wParam >> 16) & 0xFFFF) != 5) return 0;
  auto* state = reinterpret_cast<std::pair<MFWHEELDLGSTR*, GXGENDIALOGSTR*>*>(lParam);
  if (!state || !state->first) return 0;
  MFWHEELDLGSTR* r = state->first;
  GXGENDIALOGSTR* items = state->second;
  GXPICSTR& p = *r->picture->picture;
  const int32_t control = static_cast<int32_t>(wParam & 0xFFFF);
  switch (control) {
    case 104:
    case 105:
    case 106:
    case 107: {
      const int32_t item = control == 104 ? MF_WHEEL_DOWN : control == 105 ? MF_WHEEL_RIGHT
                           : control == 106 ? MF_WHEEL_UP : MF_WHEEL_LEFT;
      if (!Enabled(items, item)) break;
      const bool vertical = control == 104 || control == 106;
      const int32_t sum = vertical ? p.crop[kTop] + p.crop[kBottom] : p.crop[kLeft] + p.crop[kRight];
      // The dialog sets stepDirection to 1, so Ctrl gives the coarse step and a plain press the
      // fine one: margins totalling 2500 leave 7500 visible, for steps of 500 and 125.
      const int32_t ctrl = (gxGetKeyState(GX_VK_CONTROL) & 0x8000) ? 1 : 0;
      mfWheelNudge(p.crop, control, mfWheelNudgeStep(ctrl, r->stepDirection, sum));
      mfWheelUpdateControls(dialog, items, r);
      break;
    }
    case 110:
      mfWheelBrowsePicture(items, dialog, r->picture, r);
      break;
    case 111:
      if (!Enabled(items, MF_WHEEL_DEFAULT) || DefaultShown(r->picture)) break;
      {
        const std::u16string preset = DefaultPicturePath();
        // The default picture is loaded into a copy, so a failed load leaves the live record and
        // its crop untouched.
        GXPICSTR shown = p;
        for (size_t i = 0; i < 261; ++i) shown.fileName[i] = i < preset.size() ? preset[i] : 0;
        shown.dataPosition = shown.dataLength = 0;
        shown.crop[0] = shown.crop[1] = shown.crop[2] = shown.crop[3] = 0;
        shown.flags = static_cast<uint16_t>(shown.flags & ~(GXPIC_TEMPORARY | GXPIC_COMPRESSED));
        shown.loaded = 0;
        if (preset.size() < 261 && gxLoadPicture(nullptr, &shown) == 0) {
          shown.displayFlags |= kDefaultShown;
          p = shown;
          r->picture->missingFile = 0;
          // The design shows the default picture, not a preview of the last.
          if (PreviewShown(r->picture)) MakePreview(r->picture);
        }
      }
      mfWheelUpdateControls(dialog, items, r);
      break;
    default:
      break;
  }
  return 0;
}

int32_t mfDesignPictureDialog(HWND owner, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  PICTURESTR* picture = mfFindWheelPicture(set, document, view);
  if (picture) {
    gxClearUndo(nullptr);
    MFWHEELDLGSTR r;
    r.owner = owner;
    r.picture = picture;
    r.view = view;
    r.document = document;
    r.set = set;
    r.transparency = static_cast<int16_t>(picture->wordA);
    // Taken before a file can be chosen, so that both Cancel and a first choice that comes to
    // nothing can return to it.
    r.kept = *picture->picture;
    const int32_t keptMissing = picture->missingFile;
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kDialog, &count);
    // Items are indexed by the MF_WHEEL values, so a resource with fewer entries would be read
    // past its end.
    if (items && count >= MF_WHEEL_ITEMS) {
      r.stepDirection = 1;
      bool ready = true;
      if (!Missing(picture) && !DefaultShown(picture)) {
        gxLoadPicture(nullptr, picture->picture);
      } else {
        // A picture that is not there, or the default one: a file first.
        ready = mfWheelBrowsePicture(nullptr, nullptr, picture, &r) != 0;
      }
      if (ready) {
        mfWheelZoomRange(&r);
        const uint32_t keptLayer = picture->options & OPT_UPPER_LAYER;
        const int32_t keptTracking = picture->trackingDisplay;
        TRACKSTR* track = viewTrackState();
        // The tracking state is shared with the rest of the program, so its object is remembered
        // here and put back after the dialog.
        OBJECTSTR* keptTrackObject = track->object;
        MakePreview(picture);
        picture->trackingDisplay |= kPreviewMarks;
        items[MF_WHEEL_LAYER].value = keptLayer ? 1 : 0;
        SetTrackbars(items, &r);
        mfWheelUpdateControls(nullptr, items, &r);
        // The dialog procedure receives the address of this local pair, so the pair has to outlast
        // the gxGenDialogBox call.
        std::pair<MFWHEELDLGSTR*, GXGENDIALOGSTR*> state{&r, items};
        const int32_t ok = gxGenDialogBox(nullptr, kDialog, owner, mfWheelPictureProc, items, count,
                                          reinterpret_cast<intptr_t>(&state));
        if (ok) {
          document->modified = 1;
        } else {
          *picture->picture = r.kept;
          picture->wordA = static_cast<uint16_t>(r.transparency);
          picture->missingFile = keptMissing;
          // Just the layer bit is put back; the other option bits keep their present values.
          picture->options = (picture->options & ~OPT_UPPER_LAYER) | keptLayer;
        }
        FreePreview();
        track->object = keptTrackObject;
        picture->trackingDisplay = keptTracking;
        // The preview is freed and the marks are back to their old value by now, so this repaint
        // no longer relies on the preview slot. Null items limit the call to the repaint.
        mfWheelUpdateControls(nullptr, nullptr, &r);
      } else {
        // Nothing chosen: the picture stays as it was.
        *picture->picture = r.kept;
        picture->missingFile = keptMissing;
      }
    }
    if (items) gxFreeDialogData(items, count);
  }
  if (view) viewSelectObject(view, nullptr, 0);
  return 0;
}
