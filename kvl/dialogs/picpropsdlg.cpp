// The picture properties dialog, the picture change and the missing-picture
// prompt (see picpropsdlg.h).
#include "dialogs/picpropsdlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "dialogs/colortable.h"
#include "dialogs/refusedok.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"

namespace {

// Runs three modal prompts around the picture of a picture object: its properties, choosing
// another file, and a file that cannot be found. The properties dialog works on a private copy of
// the picture record plus dialog items. Fill loads them, the dialog procedure keeps scale, size,
// crop and rotation consistent while the user edits, and Apply writes them back only after OK has
// passed the checks. The procedure finds its state through one global pointer, so only one
// properties dialog can run at a time. The direct change and the properties dialog share TakeName,
// which switches a picture between a file name and a merge reference.
constexpr int32_t kPathUnits = 261;
// Crops are counted in hundredths of a percent, so 2500 takes a quarter off one side. The limit of
// 9900 applies to a single side and, in the OK checks, to the sum of two opposite sides, which
// leaves at least 1 percent of the picture visible.
constexpr int32_t kMaxCrop = 9900;
constexpr uint32_t kProductTitle = 900;
constexpr uint32_t kErrorTitle = 2257;
constexpr uint32_t kStopBox = 0x10;

// Picture record flags the dialog reads or changes.
constexpr uint16_t kRecolour = GXPIC_TRANSPARENT;
// This bit belongs to the record's flags word. kMirrorY has the same value but lives in
// displayFlags, so the two must not be tested against the wrong word.
constexpr uint16_t kChooseAgain = 0x0020;
constexpr uint16_t kNewPicture = GXPIC_TEMPORARY;  // 0x80: item 7 fixed on, Change… counts as new
constexpr uint16_t kPlaceholder = 0x0200;
constexpr uint16_t kMirrorX = 0x0010, kMirrorY = 0x0020, kNoMirror = 0x0040;
// Object flags.
constexpr uint32_t kFileChanged = 0x0800;
constexpr uint32_t kEmbedded = OF_TYPE_2000;
constexpr uint32_t kKeepProportions = OF_TYPE_8000;
// The design-field word: the merge option, and the mark every confirmed
// edit clears.
constexpr uint32_t kMergeOption = 0x4000;
constexpr uint32_t kFieldMark = 0x2000;

// A value shown in items 48 of every run of the dialog.
int64_t g_rememberedChoice = 0;

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Counts the units before the terminator but looks at no more than max of them; a null pointer
// counts as empty. A result equal to max means no terminator was met, so callers that copy into a
// buffer pass its size less one.
size_t Units(const char16_t* s, size_t max) {
  size_t n = 0;
  while (s && n < max && s[n]) ++n;
  return n;
}
// This is how a merge reference is told from a file name throughout: only the last unit is
// examined, and an empty name is not a reference.
bool EndsWithBrace(const char16_t* s) {
  const size_t n = Units(s, kPathUnits);
  return n > 0 && s[n - 1] == u'}';
}

void Enable(GXGENDIALOGSTR& it, bool on) {
  if (on) it.flags &= ~GXDLG_DISABLED;
  else it.flags |= GXDLG_DISABLED;
}
bool Enabled(const GXGENDIALOGSTR& it) { return !(it.flags & GXDLG_DISABLED); }
// Marks the item changed only when the value really differs, and leaves a mark that is already set
// alone. Fill bypasses this and writes values directly.
void SetValue(GXGENDIALOGSTR& it, int64_t v) {
  if (it.value != v) it.flags |= GXDLG_CHANGED;
  it.value = v;
}
// A field the user left without a number is not used.
constexpr uint32_t kInvalid = 0x2000000u;
bool Valid(const GXGENDIALOGSTR& it) { return !(it.flags & kInvalid); }

// A script or an unchecked field may hold something outside the range, so each reader of a crop
// goes through this clamp before calculating or storing.
int32_t dlgCropItemValue(const GXGENDIALOGSTR* items, int32_t i) {
  return static_cast<int32_t>(std::clamp<int64_t>(items[i].value, 0, kMaxCrop));
}

struct PICPROPDLGSTR {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  PICTURESTR* object;
  GXGENDIALOGSTR* items;
  // Changing the file alters only this copy. The object's own record is untouched until Apply, so
  // cancelling the properties dialog leaves the old picture in place.
  GXPICSTR copy;        // the file dialog and the options work on it
  int32_t format;       // the copy's picture format (1 PNG)
  uint8_t options[2];   // the two option bytes
  int16_t range[4];     // lowest x, lowest y, highest x, highest y (design origin)
  // The items show positions relative to this point: Fill subtracts it, and both the OK checks and
  // Apply add it back.
  POINT origin;
  int32_t fieldBox[2];  // the design field's width and height; 0 none
  CELLBORDERSTR border;
  int32_t mergeOffered;
  int32_t mergeOption;
  int32_t oldRotation;  // hundredths
  // Tells the OK path that a disabled save-with-document item was set by ChangeFile and must not
  // be put back to what Fill showed.
  bool embedOffered;    // Change… gave the save-with-document item back
};

// Set just before the dialog runs and cleared straight after. It doubles as the guard against a
// second properties dialog, and the procedure does nothing while it is null.
PICPROPDLGSTR* g_state = nullptr;

// Crops of the copy's axis from the items: left and right for x, top and
// bottom for y.
void AxisCrops(const GXGENDIALOGSTR* it, bool vertical, int32_t* a, int32_t* b) {
  *a = dlgCropItemValue(it, vertical ? PPI_CROP_TOP : PPI_CROP_LEFT);
  *b = dlgCropItemValue(it, vertical ? PPI_CROP_BOTTOM : PPI_CROP_RIGHT);
}
int32_t Pixels(const PICPROPDLGSTR& s, bool vertical) {
  return vertical ? s.copy.naturalHeight : s.copy.naturalWidth;
}
int32_t Resolution(const PICPROPDLGSTR& s, bool vertical) {
  const int32_t r = vertical ? s.copy.resolutionY : s.copy.resolutionX;
  // A record without a usable resolution counts as 300, which also keeps the divisions by it away
  // from zero.
  return r > 0 ? r : 300;
}

// The size of an axis from its scale.
void SizeFromScale(PICPROPDLGSTR& s, bool vertical) {
  GXGENDIALOGSTR* it = s.items;
  int32_t a = 0, b = 0;
  AxisCrops(it, vertical, &a, &b);
  const int32_t size = dlgSizeFromScale(Pixels(s, vertical), Resolution(s, vertical), a, b,
                                        Clamp32(it[vertical ? PPI_SCALE_Y : PPI_SCALE_X].value));
  // The floor of 1 covers a picture without pixels or one cropped to nothing, where the
  // calculation gives 0; the ceiling is the upper limit Fill gives the size items.
  SetValue(it[vertical ? PPI_HEIGHT : PPI_WIDTH], std::clamp(size, 1, 0x7FFF));
}
// The scale of an axis from its size.
void ScaleFromSize(PICPROPDLGSTR& s, bool vertical) {
  GXGENDIALOGSTR* it = s.items;
  int32_t a = 0, b = 0;
  AxisCrops(it, vertical, &a, &b);
  const int32_t percent = dlgScaleFromSize(Pixels(s, vertical), Resolution(s, vertical), a, b,
                                           Clamp32(it[vertical ? PPI_HEIGHT : PPI_WIDTH].value));
  SetValue(it[vertical ? PPI_SCALE_Y : PPI_SCALE_X], percent);
}
// Keep proportions: the other axis takes this axis's percentage.
void dlgEqualScales(PICPROPDLGSTR& s, bool fromVertical) {
  GXGENDIALOGSTR* it = s.items;
  // The percentage has to be copied first, because the size of the other axis is then worked out
  // from that item.
  SetValue(it[fromVertical ? PPI_SCALE_X : PPI_SCALE_Y], it[fromVertical ? PPI_SCALE_Y : PPI_SCALE_X].value);
  SizeFromScale(s, !fromVertical);
}

// A scale or size field changed (its control id).
void dlgPictureRecompute(PICPROPDLGSTR& s, int32_t control) {
  GXGENDIALOGSTR* it = s.items;
  // Relies on the control ids of these four fields being their item index plus 10, and on the two
  // scale items coming before the two size items.
  const int32_t item = control - 10;
  if (item < PPI_SCALE_X || item > PPI_HEIGHT || !Valid(it[item])) return;
  const bool vertical = item == PPI_SCALE_Y || item == PPI_HEIGHT;
  if (item <= PPI_SCALE_Y) SizeFromScale(s, vertical);
  else ScaleFromSize(s, vertical);
  // Runs after the edited axis is settled, because either branch above leaves a current percentage
  // in its scale item for the other axis to take.
  if (it[PPI_KEEP_PROPORTIONS].value) dlgEqualScales(s, vertical);
}

// After a new file: both scales fit the design field box when keep
// proportions is on and there is one; otherwise the scales follow the sizes.
void dlgPictureFitSize(PICPROPDLGSTR& s) {
  GXGENDIALOGSTR* it = s.items;
  const bool keep = it[PPI_KEEP_PROPORTIONS].value != 0;
  if (keep && s.fieldBox[0] > 0 && s.fieldBox[1] > 0 && s.copy.naturalWidth && s.copy.naturalHeight) {
    // Turns the box into pixels at the picture's resolution, then into thousandths of its natural
    // size. A box of 2400 by 1200 and a picture of 1200 by 1200 pixels at 300 give 600 and 300
    // pixels, so px is 500 and py is 250.
    const int32_t px = gxSMulDiv(gxSMulDiv(s.fieldBox[0], Resolution(s, false), 1200), 1000, s.copy.naturalWidth);
    const int32_t py = gxSMulDiv(gxSMulDiv(s.fieldBox[1], Resolution(s, true), 1200), 1000, s.copy.naturalHeight);
    // The smaller ratio makes both axes fit. With 500 and 250 the picture is shown at 25 percent,
    // which makes it 1200 by 1200 in the 2400 by 1200 box. The division by 10 drops the odd
    // thousandths, so rounding to a whole percent does not push the picture past the box.
    const int32_t perMille = std::min(px, py);
    SetValue(it[PPI_SCALE_X], perMille / 10);
    SetValue(it[PPI_SCALE_Y], perMille / 10);
    SizeFromScale(s, false);
    SizeFromScale(s, true);
    return;
  }
  // Without a usable box the current width stays and gives the new horizontal percentage. With
  // proportions kept, the height is then recalculated from that percentage; otherwise the height
  // stays too and gets a percentage of its own.
  ScaleFromSize(s, false);
  if (keep) dlgEqualScales(s, false);
  else ScaleFromSize(s, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Arithmetic.

int32_t dlgCroppedPixelsOf(int32_t pixels, int32_t cropA, int32_t cropB) {
  // Each side is clamped by itself, but two large crops may still add up to more than the whole,
  // and the max below turns that into 0 pixels. For 1000 pixels with crops of 2500 and 1000, 6500
  // of 10000 remain, which is 650.
  const int32_t a = std::clamp(cropA, 0, kMaxCrop), b = std::clamp(cropB, 0, kMaxCrop);
  return gxSMulDiv(pixels, std::max(0, 10000 - a - b), 10000);
}

int32_t dlgSizeFromScale(int32_t pixels, int32_t resolution, int32_t cropA, int32_t cropB, int32_t percent) {
  // A picture without pixels or resolution has no size; SizeFromScale later raises the 0 to 1.
  if (pixels <= 0 || resolution <= 0) return 0;
  const int32_t shown = gxSMulDiv(dlgCroppedPixelsOf(pixels, cropA, cropB), percent, 100);
  // A size unit is 1/1200 of the length that the resolution counts its pixels over. 600 uncropped
  // pixels at 50 percent show 300, and at a resolution of 300 that is a size of 1200.
  return gxSMulDiv(shown, 1200, resolution);
}

int32_t dlgScaleFromSize(int32_t pixels, int32_t resolution, int32_t cropA, int32_t cropB, int32_t size) {
  const int32_t cropped = dlgCroppedPixelsOf(pixels, cropA, cropB);
  // A picture cropped to nothing has no percentage, and returning here avoids dividing by zero
  // pixels.
  if (cropped <= 0 || resolution <= 0) return 0;
  // The reverse of dlgSizeFromScale: a size of 1200 at resolution 300 is 300 pixels, which is 50
  // percent of 600. The result is a whole percent, so going there and back can shift a size
  // slightly.
  return gxSMulDiv(gxSMulDiv(size, resolution, 1200), 100, cropped);
}

// Adds the half diagonal turned by the old angle to reach the centre, then subtracts the same half
// diagonal turned by the new angle. For a 400 by 200 picture at (0, 0) turned from 0 to 9000, the
// centre is (200, 100) and the new corner is (300, -100). Angles are in hundredths of a degree.
POINT dlgRotatedCorner(POINT p, int32_t width, int32_t height, int32_t oldAngle, int32_t newAngle) {
  const int32_t a = width >> 1, b = height >> 1;
  const auto m = [](int32_t v, int32_t t) { return gxSMulDiv(v, t, 16384); };
  // Brings negative angles and those beyond a full turn into 0 to 35999 before the unsigned
  // conversion; -9000 becomes 27000.
  const auto angle = [](int32_t v) { return static_cast<uint32_t>(((v % 36000) + 36000) % 36000); };
  const int32_t co = gxCos(angle(oldAngle)), so = gxSin(angle(oldAngle));
  const int32_t cn = gxCos(angle(newAngle)), sn = gxSin(angle(newAngle));
  return POINT{p.x + m(a, co) - m(b, so) - m(a, cn) + m(b, sn), p.y + m(a, so) + m(b, co) - m(a, sn) - m(b, cn)};
}

// Rounds to the nearest quarter turn in hundredths of a degree: 4400 gives 0, while 5000 gives
// 9500 / 9000 = 1 and so 9000.
int32_t dlgQuarterTurn(int32_t rotation) { return (rotation + 4500) / 9000 * 9000; }

// Judges a file by its first bytes and not by its extension. Anything that cannot be opened, is
// not a regular file or has another signature gives -1.
int32_t dlgPictureFormatOf(const char16_t* path) {
  if (!path || !path[0]) return -1;
  const std::string name = kvos::ToUtf8(std::u16string(path, Units(path, kPathUnits)));
  // The path may name a pipe or a device. Opening without blocking keeps the dialog from hanging
  // on one, and the regular-file test below then rejects it before any read.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  unsigned char head[8] = {};
  ssize_t got = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = read(fd, head, sizeof head);
  close(fd);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // PNG needs its whole eight-byte signature, while three bytes are enough for JPEG, so a very
  // short read can still match JPEG.
  if (got == 8 && std::memcmp(head, kPng, 8) == 0) return GXPIC_PNG;
  if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return GXPIC_JPEG;
  return -1;
}

namespace {

// The format of a picture record: what its saved data says, else its file.
int32_t FormatOf(const GXPICSTR& pic) {
  // Saved values come first because a picture kept in the document need not have a readable file
  // behind its name.
  if (pic.saveValues[0] > 0) return pic.saveValues[0];
  return dlgPictureFormatOf(pic.fileName);
}

}  // namespace

// Starts by switching the whole colour group off and then turns on only what the format and the
// two switches allow, so the result does not depend on the previous state. It must run again
// whenever the format, the recolour switch or the transparency switch changes.
void dlgPicturePropsEnable(GXGENDIALOGSTR* it, int32_t format) {
  if (!it) return;
  for (int32_t i : {PPI_TRANSPARENT, PPI_RED, PPI_GREEN, PPI_BLUE, PPI_RGB_LABEL_A, PPI_RGB_LABEL_B,
                    PPI_RGB_LABEL_C, PPI_COLOUR1, PPI_COLOUR2, PPI_COLOUR1_LABEL, PPI_COLOUR2_LABEL, PPI_TENTHS,
                    PPI_TENTHS_LABEL}) {
    Enable(it[i], false);
    // Enable alters only the disabled bit, so the changed mark is set separately even though no
    // value moved.
    it[i].flags |= GXDLG_CHANGED;
  }
  it[PPI_MIRROR_X].flags |= GXDLG_CHANGED;
  it[PPI_MIRROR_Y].flags |= GXDLG_CHANGED;
  // For a PNG the tenths value is forced to 0 and the red, green and blue items stay off even when
  // transparency is on. The first colour is open only without recolouring, the second only without
  // transparency.
  if (format == GXPIC_PNG) {
    SetValue(it[PPI_TENTHS], 0);
    Enable(it[PPI_TRANSPARENT], true);
    if (!it[PPI_RECOLOUR].value) {
      Enable(it[PPI_COLOUR1], true);
      Enable(it[PPI_COLOUR1_LABEL], true);
    }
    if (!it[PPI_TRANSPARENT].value) {
      Enable(it[PPI_COLOUR2], true);
      Enable(it[PPI_COLOUR2_LABEL], true);
    }
    return;
  }
  for (int32_t i : {PPI_RECOLOUR, PPI_TENTHS, PPI_TENTHS_LABEL}) Enable(it[i], true);
  // For other formats transparency depends on recolouring. Turning recolouring off therefore also
  // clears the transparency value, and with it the red, green and blue items stay disabled.
  if (it[PPI_RECOLOUR].value) {
    Enable(it[PPI_TRANSPARENT], true);
  } else {
    SetValue(it[PPI_TRANSPARENT], 0);
    for (int32_t i : {PPI_COLOUR1, PPI_COLOUR2, PPI_COLOUR1_LABEL, PPI_COLOUR2_LABEL}) Enable(it[i], true);
  }
  // Relies on the red, green and blue items and their three labels having consecutive indexes.
  if (it[PPI_TRANSPARENT].value)
    for (int32_t i = PPI_RED; i <= PPI_RGB_LABEL_C; ++i) Enable(it[i], true);
}

namespace {

void EnableItems(PICPROPDLGSTR& s) { dlgPicturePropsEnable(s.items, s.format); }

// The rotation changed: the reference point moves so that the centre stays.
void Rotated(PICPROPDLGSTR& s) {
  GXGENDIALOGSTR* it = s.items;
  // An invalid number leaves oldRotation alone, so the next valid angle is still turned from the
  // one the shown position belongs to.
  if (!Valid(it[PPI_ROTATION])) return;
  // The item holds tenths of a degree and the object hundredths: 450 in the field is 4500 here, or
  // 45 degrees.
  const int32_t angle = Clamp32(it[PPI_ROTATION].value * 10);
  const POINT p = dlgRotatedCorner(POINT{Clamp32(it[PPI_X].value), Clamp32(it[PPI_Y].value)},
                                   Clamp32(it[PPI_WIDTH].value), Clamp32(it[PPI_HEIGHT].value), s.oldRotation, angle);
  SetValue(it[PPI_X], p.x);
  SetValue(it[PPI_Y], p.y);
  // Must follow each accepted change. Otherwise the next edit would undo the wrong angle and the
  // centre would drift.
  s.oldRotation = angle;
}

// The frame's lines: the room kept for each side follows its new width.
void EditBorder(PICPROPDLGSTR& s) {
  // The old line widths have to be read before the border dialog's result replaces s.border,
  // because the allowances move by the difference.
  int32_t before[4];
  for (int32_t i = 0; i < 4; ++i) before[i] = objBorderWidth(&s.border.sides[i]);
  // The border dialog edits a separate copy, so cancelling it leaves the border and the allowances
  // as they were.
  CELLBORDERSTR box = s.border;
  if (!dlgCellBorders(s.view ? s.view->window : nullptr, s.document, &box)) return;
  s.border = box;
  // Sides: top, bottom, left, right; items left, right, top, bottom.
  constexpr int32_t kSideOf[4] = {2, 3, 0, 1};
  for (int32_t k = 0; k < 4; ++k) {
    GXGENDIALOGSTR& item = s.items[PPI_ALLOW_LEFT + k];
    const int32_t side = kSideOf[k];
    // Keeps the user's extra room beyond the line: an allowance of 50 with a line growing from 10
    // to 25 becomes 65. A shrinking line cannot take it below 0.
    const int64_t v = item.value + objBorderWidth(&s.border.sides[side]) - before[side];
    SetValue(item, std::max<int64_t>(v, 0));
  }
}

void dlgPictureOptions(PICPROPDLGSTR& s) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_PICTURE_OPTIONS, &count);
  if (!items) return;
  if (count >= POI_COUNT) {
    items[POI_FIRST].value = s.options[0];
    items[POI_SECOND].value = s.options[1];
    if (gxGenDialogBox(gxGetAppRes(), DLG_PICTURE_OPTIONS, s.view ? s.view->window : nullptr, nullptr, items, count,
                       0)) {
      // The bytes go only into the dialog's state. Apply writes them to the object, so cancelling
      // the properties dialog drops them as well.
      s.options[0] = static_cast<uint8_t>(std::clamp<int64_t>(items[POI_FIRST].value, 0, 255));
      s.options[1] = static_cast<uint8_t>(std::clamp<int64_t>(items[POI_SECOND].value, 0, 255));
    }
  }
  gxFreeDialogData(items, count);
}

// Change…: another file or a merge field for the copy.
void ChangeFile(PICPROPDLGSTR& s) {
  GXGENDIALOGSTR* it = s.items;
  // A picture whose data is kept in the document is offered with an empty path instead of its
  // recorded name.
  const bool stored = s.copy.dataPosition != 0;
  char16_t path[kPathUnits] = {};
  if (!stored) std::memcpy(path, s.copy.fileName, sizeof path);
  path[kPathUnits - 1] = 0;
  int32_t embed = it[PPI_EMBED].value ? 1 : 0;
  Enable(it[PPI_EMBED], true);
  s.embedOffered = true;
  const int32_t asNew = (s.copy.flags & kNewPicture) || (stored && embed) ? 1 : 0;
  int32_t format = -1;
  // The file dialog works on local values, so cancelling it leaves the copy, its format and the
  // merge option unchanged.
  int32_t merge = s.mergeOption;
  if (!dlgOpenPicture(s.view ? s.view->window : nullptr, s.document, s.view, path, &embed, &format, asNew, 0, 0,
                      s.mergeOffered ? &merge : nullptr))
    return;
  SetValue(it[PPI_EMBED], embed);
  if (s.mergeOffered) s.mergeOption = merge;
  // Choosing the same name again keeps the crop, the saved data and the loaded state; the steps
  // below are only for a different picture.
  if (std::u16string_view(path) != std::u16string_view(s.copy.fileName)) {
    gxSetPictureName(&s.copy, path, 0, 0, 0);
    // The crops belonged to the old picture. They are cleared in the copy and in the items before
    // dlgPictureFitSize, because the size calculation there reads the items.
    std::fill(std::begin(s.copy.crop), std::end(s.copy.crop), 0);
    for (int32_t i = PPI_CROP_LEFT; i <= PPI_CROP_BOTTOM; ++i) SetValue(it[i], 0);
    s.copy.dataLength = 0;
    s.copy.saveValues[0] = s.copy.saveValues[1] = 0;
    s.copy.flags &= static_cast<uint16_t>(~(kNewPicture | GXPIC_COMPRESSED));
    s.copy.loaded = 0;
    s.format = format;
    // A merge reference is not a file and is not loaded here; TakeName resolves it once the dialog
    // is confirmed.
    if (!EndsWithBrace(path) && gxLoadPicture(nullptr, &s.copy) == 0) {
      // The format the file dialog reported is preferred, and the file's signature is read only
      // when it gave none.
      if (s.format <= 0) s.format = dlgPictureFormatOf(path);
      dlgPictureFitSize(s);
      const bool noMirror = (s.copy.displayFlags & kNoMirror) != 0;
      if (noMirror) {
        SetValue(it[PPI_MIRROR_X], 0);
        SetValue(it[PPI_MIRROR_Y], 0);
      }
      Enable(it[PPI_MIRROR_X], !noMirror);
      Enable(it[PPI_MIRROR_Y], !noMirror);
    }
    // Pictures that are not PNG are held to quarter turns here, and so is a merge reference that
    // came back without a format. A field showing 500 (50 degrees) becomes 900. oldRotation is set
    // along with it so that the next rotation edit starts from the angle shown.
    if (s.format != GXPIC_PNG) {
      const int32_t r = dlgQuarterTurn(Clamp32(it[PPI_ROTATION].value * 10));
      SetValue(it[PPI_ROTATION], r / 10);
      s.oldRotation = r;
    }
  }
  if (!s.copy.dataPosition) {
    // A merge field has no fixed file to save with the document, so the item is switched off and
    // cleared.
    if (EndsWithBrace(s.copy.fileName)) {
      Enable(it[PPI_EMBED], false);
      SetValue(it[PPI_EMBED], 0);
    } else {
      Enable(it[PPI_EMBED], true);
    }
  }
  EnableItems(s);
}

// A crop field changed: the displayed size stays and the scale follows the
// new crop.
void Cropped(PICPROPDLGSTR& s, int32_t control) {
  // Left and right (40, 41) crop the width, top and bottom the height.
  ScaleFromSize(s, control >= PPC_CROP_LEFT + 2);
}

// Item changes are passed on by control id and lead to recalculation, while button commands open
// the nested dialogs. An index outside the items maps to control 0, which matches no branch.
LRESULT dlgPicturePropsProc(HWND, uint32_t message, WPARAM wParam, LPARAM) {
  if (!g_state) return 0;
  PICPROPDLGSTR& s = *g_state;
  if (message == GXDLG_ITEMCHANGED) {
    const int32_t item = static_cast<int32_t>(wParam);
    const int32_t control = item >= 0 && item < PPI_COUNT ? s.items[item].control : 0;
    if (control >= PPC_SCALE_X && control <= PPC_HEIGHT) dlgPictureRecompute(s, control);
    else if (control == PPC_KEEP_PROPORTIONS && s.items[PPI_KEEP_PROPORTIONS].value) dlgEqualScales(s, false);
    else if (control == PPC_ROTATION) Rotated(s);
    else if (control >= PPC_CROP_LEFT && control <= PPC_CROP_BOTTOM) Cropped(s, control);
    else if (control == PPC_TRANSPARENT || control == PPC_RECOLOUR) EnableItems(s);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int32_t command = static_cast<int32_t>(wParam & 0xFFFF);
  if (command == PPC_BORDER) EditBorder(s);
  else if (command == PPC_OPTIONS) dlgPictureOptions(s);
  else if (command == PPC_CHANGE) ChangeFile(s);
  return 1;
}

// The OK checks, in order; a refusal shows why.
bool dlgCheckPictureValues(PICPROPDLGSTR& s, HWND owner) {
  const GXGENDIALOGSTR* it = s.items;
  RECT bound{};
  // The test uses the upright box around the rotated picture. The origin is added because the
  // items hold relative positions while the range does not.
  gxComputeRotRect(Clamp32(it[PPI_X].value + s.origin.x), Clamp32(it[PPI_Y].value + s.origin.y),
                   Clamp32(it[PPI_WIDTH].value), Clamp32(it[PPI_HEIGHT].value),
                   static_cast<uint32_t>(std::max<int64_t>(it[PPI_ROTATION].value * 10, 0)), &bound);
  // Refuses only a picture that lies wholly outside the range; one that overlaps it or just
  // touches its edge passes.
  if (bound.right < s.range[0] || bound.left > s.range[2] || bound.bottom < s.range[1] || bound.top > s.range[3]) {
    gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(DLG_STR_OFF_DESIGN), GXMAKEINTRESOURCE(kProductTitle), 0, 0);
    return false;
  }
  uint32_t error = 0;
  // Opposite allowances may use up the whole picture but not more. Only the first failing check is
  // reported, since the rest of the chain is skipped.
  if (it[PPI_ALLOW_LEFT].value + it[PPI_ALLOW_RIGHT].value > it[PPI_WIDTH].value ||
      it[PPI_ALLOW_TOP].value + it[PPI_ALLOW_BOTTOM].value > it[PPI_HEIGHT].value)
    error = DLG_STR_PICTURE_MARGINS;
  else if (it[PPI_CROP_LEFT].value + it[PPI_CROP_RIGHT].value > kMaxCrop)
    error = DLG_STR_CROP_WIDTH;
  else if (it[PPI_CROP_TOP].value + it[PPI_CROP_BOTTOM].value > kMaxCrop)
    error = DLG_STR_CROP_HEIGHT;
  if (!error) return true;
  gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(error), GXMAKEINTRESOURCE(kErrorTitle), kStopBox, 0);
  return false;
}

// Values a script put past either end of a number take that end.
void KeepToRanges(GXGENDIALOGSTR* items, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    GXGENDIALOGSTR& it = items[i];
    // A number item whose limits are reversed counts as having no range, which also keeps
    // std::clamp from being called with its bounds the wrong way round.
    if (it.kind != GXDLG_KIND_NUMBER || it.lower > it.upper) continue;
    it.value = std::clamp<int64_t>(it.value, it.lower, it.upper);
  }
}

// Items that cannot change for this picture give back what they showed.
void KeepFixed(GXGENDIALOGSTR* items, const int64_t* filled, const bool* fixed) {
  for (int32_t i = 0; i < PPI_COUNT; ++i)
    if (fixed[i]) items[i].value = filled[i];
}

// Writes values without marking them changed, and needs the copy, format, origin and scaled units
// to be ready. The record stores crops and insets as left, top, right, bottom while the items run
// left, right, top, bottom, so each is assigned by name.
void Fill(PICPROPDLGSTR& s) {
  GXGENDIALOGSTR* it = s.items;
  PICTURESTR* p = s.object;
  const GXPICSTR& pic = s.copy;
  const auto set = [&](int32_t i, int64_t v) { it[i].value = v; };
  set(PPI_X, int64_t{p->x} + p->pictureX - s.origin.x);
  set(PPI_Y, int64_t{p->y} + p->pictureY - s.origin.y);
  // These limits are also what KeepToRanges holds the values to after OK.
  it[PPI_X].lower = it[PPI_Y].lower = -0x8000;
  it[PPI_X].upper = it[PPI_Y].upper = 0x7FFF;
  set(PPI_WIDTH, p->pictureWidth);
  set(PPI_HEIGHT, p->pictureHeight);
  it[PPI_WIDTH].upper = it[PPI_HEIGHT].upper = 0x7FFF;
  for (int32_t i = 0; i < 4; ++i) set(PPI_CROP_LEFT + i, 0);
  set(PPI_CROP_LEFT, pic.crop[0]);
  set(PPI_CROP_TOP, pic.crop[1]);
  set(PPI_CROP_RIGHT, pic.crop[2]);
  set(PPI_CROP_BOTTOM, pic.crop[3]);
  // The percentages are not stored in the object. They are worked out here, after the sizes and
  // crops they depend on are in the items.
  ScaleFromSize(s, false);
  ScaleFromSize(s, true);
  set(PPI_KEEP_PROPORTIONS, (p->flags & kKeepProportions) ? 1 : 0);
  set(PPI_EMBED, (p->flags & kEmbedded) ? 1 : 0);
  // A merge picture shows the save item as off and a new picture shows it as on; in both cases the
  // user cannot change it until ChangeFile enables it.
  if ((pic.flags & kNewPicture) || p->mergeName) {
    Enable(it[PPI_EMBED], false);
    set(PPI_EMBED, p->mergeName ? 0 : 1);
  }
  set(PPI_MARGIN_LEFT, p->marginLeft);
  set(PPI_MARGIN_RIGHT, p->marginRight);
  set(PPI_MARGIN_TOP, p->marginTop);
  set(PPI_MARGIN_BOTTOM, p->marginBottom);
  for (int32_t i = PPI_MARGIN_LEFT; i <= PPI_MARGIN_BOTTOM; ++i) it[i].upper = 0x7FFF;
  set(PPI_COLOUR1, p->colour1);
  set(PPI_COLOUR2, p->colour2);
  dlgFillColorList(s.document, &it[PPI_COLOUR1]);
  dlgFillColorList(s.document, &it[PPI_COLOUR2]);
  set(PPI_WRAP, p->flags & OF_WRAP_MASK);
  set(PPI_ROTATION, p->rotation / 10);
  set(PPI_OPTION, p->values[0]);
  set(PPI_ALLOW_LEFT, p->insets[0]);
  set(PPI_ALLOW_TOP, p->insets[1]);
  set(PPI_ALLOW_RIGHT, p->insets[2]);
  set(PPI_ALLOW_BOTTOM, p->insets[3]);
  for (int32_t i = PPI_ALLOW_LEFT; i <= PPI_ALLOW_BOTTOM; ++i) it[i].upper = 0x7FFF;
  // Bit 31 says a transparent colour is set; 0x80000000 is black.
  const bool transparent = (pic.colour2 & GXPIC_COLOUR_SET) != 0;
  set(PPI_TRANSPARENT, transparent ? 1 : 0);
  set(PPI_RED, transparent ? (pic.colour2 & 0xFF) : 0);
  set(PPI_GREEN, transparent ? ((pic.colour2 >> 8) & 0xFF) : 0);
  set(PPI_BLUE, transparent ? ((pic.colour2 >> 16) & 0xFF) : 0);
  set(PPI_RECOLOUR, (pic.flags & kRecolour) ? 1 : 0);
  if (pic.displayFlags & kNoMirror) {
    Enable(it[PPI_MIRROR_X], false);
    Enable(it[PPI_MIRROR_Y], false);
    set(PPI_MIRROR_X, 0);
    set(PPI_MIRROR_Y, 0);
  } else {
    set(PPI_MIRROR_X, (pic.displayFlags & kMirrorX) ? 1 : 0);
    set(PPI_MIRROR_Y, (pic.displayFlags & kMirrorY) ? 1 : 0);
  }
  // Data kept in the document: whether it stays there is not asked.
  if (pic.dataPosition) Enable(it[PPI_EMBED], false);
  set(PPI_TENTHS, p->wordB / 10);
  // Inline objects and group members do not have their position or wrapping set from this dialog.
  if ((p->flags & (OF_INLINE | OF_GROUP_MEMBER)) != 0)
    for (int32_t i : {PPI_X, PPI_Y, PPI_WRAP, PPI_WRAP_LABEL_A, PPI_WRAP_LABEL_B, PPI_WRAP_LABEL_C})
      Enable(it[i], false);
  set(PPI_CHOICE, g_rememberedChoice);
  // Clears the marks left by filling first, so that those set by EnableItems on the next line
  // survive.
  for (int32_t i = 0; i < PPI_COUNT; ++i) it[i].flags &= ~GXDLG_CHANGED;
  // Comes last because it reads the recolour and transparency values filled above.
  EnableItems(s);
}

// The measurement scale's display unit of the sized items.
void ScaleUnits(const DOCUMENTSTR* d, GXGENDIALOGSTR* items) {
  // Equal parts mean no conversion, and a zero or negative part is ignored, so the division below
  // has a positive divisor. A ratio of 2 to 1 doubles each unitFormat.
  if (!d || d->unitRatioDen == d->unitRatioNum || d->unitRatioDen <= 0 || d->unitRatioNum <= 0) return;
  for (int32_t i : {PPI_X, PPI_Y, PPI_WIDTH, PPI_HEIGHT, PPI_MARGIN_LEFT, PPI_MARGIN_RIGHT, PPI_MARGIN_TOP,
                    PPI_MARGIN_BOTTOM, PPI_ALLOW_LEFT, PPI_ALLOW_RIGHT, PPI_ALLOW_TOP, PPI_ALLOW_BOTTOM}) {
    const uint32_t scaled = gxUMulDiv(static_cast<uint32_t>(items[i].unitFormat), static_cast<uint32_t>(d->unitRatioNum),
                                      static_cast<uint32_t>(d->unitRatioDen));
    // The field is signed, so a result beyond its range is held at the largest positive value.
    items[i].unitFormat = static_cast<int32_t>(std::min<uint32_t>(scaled, 0x7FFFFFFF));
  }
}

// A new name for the object's picture: a merge reference, or a file with
// the copy's format and size. 0 when the merge reference cannot be kept.
int32_t TakeName(DOCUMENTSTR* d, PICTURESTR* p, const GXPICSTR& copy) {
  // The copy must be a separate record: the object's own one is renamed or freed below while the
  // copy's name and sizes are still being read.
  GXPICSTR* pic = p->picture;
  const char16_t* name = copy.fileName;
  if (p->mergeName) {
    // The old reference goes first in either case, since a picture has a merge name or a file name
    // in use, not both.
    vmFree(p->mergeName);
    p->mergeName = nullptr;
  }
  if (EndsWithBrace(name)) {
    const size_t n = Units(name, kPathUnits);
    // The reference is allocated from the document's pool, belongs to the object from then on, and
    // is given back with vmFree when the next name replaces it.
    auto* merge = static_cast<char16_t*>(vpAlloc(d->pools[0], static_cast<uint32_t>((n + 1) * sizeof(char16_t))));
    if (!merge) return 0;
    std::memcpy(merge, name, n * sizeof(char16_t));
    merge[n] = 0;
    p->mergeName = merge;
    p->flags &= ~kEmbedded;
    gxFreePicture(pic);
    objLoadMergePicture(d, pic, merge);
    return 1;
  }
  // The new name makes the saved data lengths, the compression mark and the missing-file state of
  // the old picture meaningless, so they are reset here.
  gxSetPictureName(pic, name, 0, 0, 0);
  pic->dataLength = 0;
  pic->saveValues[0] = pic->saveValues[1] = 0;
  pic->flags &= static_cast<uint16_t>(~(kNewPicture | GXPIC_COMPRESSED));
  // The copy was already measured when the file was chosen, so its size, resolution and loaded
  // state are taken over instead of loading the file again.
  pic->naturalWidth = copy.naturalWidth;
  pic->naturalHeight = copy.naturalHeight;
  pic->resolutionX = copy.resolutionX;
  pic->resolutionY = copy.resolutionY;
  pic->loaded = copy.loaded;
  p->flags &= ~kFileChanged;
  p->missingFile = 0;
  p->embeddedLength = 0;
  return 1;
}

// The confirmed items into the object.
int32_t Apply(PICPROPDLGSTR& s) {
  DOCUMENTSTR* d = s.document;
  PICTURESTR* p = s.object;
  GXPICSTR* pic = p->picture;
  const GXGENDIALOGSTR* it = s.items;
  // Reflow and repaint are asked for while the object still has its old place and size, so that
  // the area it is leaving is covered; the relayout at the end deals with the new one.
  objReflowAround(d, p);
  if (s.view) viewInvalidateObject(s.view, p);
  d->modified = 1;
  p->border = s.border;
  if (s.mergeOffered)
    p->designFlags = s.mergeOption ? (p->designFlags | kMergeOption) : (p->designFlags & ~kMergeOption);
  p->designFlags &= ~kFieldMark;
  p->marginLeft = Clamp16(it[PPI_MARGIN_LEFT].value);
  p->marginRight = Clamp16(it[PPI_MARGIN_RIGHT].value);
  p->marginTop = Clamp16(it[PPI_MARGIN_TOP].value);
  p->marginBottom = Clamp16(it[PPI_MARGIN_BOTTOM].value);
  p->rotation = Clamp16(it[PPI_ROTATION].value * 10);
  // Clears the three groups of bits this dialog owns before setting them, which leaves the other
  // object flags alone. For a merge reference TakeName clears the embedded bit again afterwards.
  p->flags = (p->flags & ~uint32_t{OF_WRAP_MASK | kKeepProportions | kEmbedded}) |
             static_cast<uint32_t>(it[PPI_WRAP].value & OF_WRAP_MASK) |
             (it[PPI_KEEP_PROPORTIONS].value ? kKeepProportions : 0) | (it[PPI_EMBED].value ? kEmbedded : 0);
  p->values[0] = Clamp32(it[PPI_OPTION].value);
  pic->flags = static_cast<uint16_t>(it[PPI_RECOLOUR].value ? (pic->flags | kRecolour) : (pic->flags & ~kRecolour));
  p->colour1 = static_cast<uint8_t>(std::clamp<int64_t>(it[PPI_COLOUR1].value, 0, 255));
  p->colour2 = static_cast<uint8_t>(std::clamp<int64_t>(it[PPI_COLOUR2].value, 0, 255));
  // The record keeps resolved colour values next to the object's colour numbers, so both have to
  // be updated together.
  pic->colour1 = objGetColorValue(d, p->colour1, 1);
  pic->colour2 = objGetColorValue(d, p->colour2, 1);
  p->wordB = static_cast<uint16_t>(std::clamp<int64_t>(it[PPI_TENTHS].value * 10, 0, 0xFFFF));
  p->byteA = s.options[0];
  p->byteB = s.options[1];
  // Rebuilds the three mirror bits from nothing, so a mirror switched off really goes away.
  // Whether mirroring is allowed comes from the copy, because a new file may differ from the old
  // one.
  uint16_t display = static_cast<uint16_t>(pic->displayFlags & ~(kMirrorX | kMirrorY | kNoMirror));
  if (it[PPI_MIRROR_X].value) display |= kMirrorX;
  if (it[PPI_MIRROR_Y].value) display |= kMirrorY;
  display |= s.copy.displayFlags & kNoMirror;
  pic->displayFlags = display;
  // Must follow the colour lookup above, because it replaces colour2. Red 255, green 128 and blue
  // 0 give 0x80FF, and the mark in bit 31 makes it 0x800080FF, which is how black differs from no
  // colour.
  if (it[PPI_TRANSPARENT].value)
    pic->colour2 = static_cast<uint32_t>(it[PPI_RED].value & 0xFF) | static_cast<uint32_t>(it[PPI_GREEN].value & 0xFF) << 8 |
                   static_cast<uint32_t>(it[PPI_BLUE].value & 0xFF) << 16 | GXPIC_COLOUR_SET;
  pic->crop[0] = dlgCropItemValue(it, PPI_CROP_LEFT);
  pic->crop[1] = dlgCropItemValue(it, PPI_CROP_TOP);
  pic->crop[2] = dlgCropItemValue(it, PPI_CROP_RIGHT);
  pic->crop[3] = dlgCropItemValue(it, PPI_CROP_BOTTOM);
  p->insets[0] = Clamp16(it[PPI_ALLOW_LEFT].value);
  p->insets[1] = Clamp16(it[PPI_ALLOW_TOP].value);
  p->insets[2] = Clamp16(it[PPI_ALLOW_RIGHT].value);
  p->insets[3] = Clamp16(it[PPI_ALLOW_BOTTOM].value);
  // Compared with the name in use now, so an unchanged picture keeps its saved data and is not
  // reset.
  const char16_t* now = p->mergeName ? p->mergeName : pic->fileName;
  if (std::u16string_view(s.copy.fileName) != std::u16string_view(now) && !TakeName(d, p, s.copy)) return 0;
  const int32_t x = Clamp32(it[PPI_X].value + s.origin.x), y = Clamp32(it[PPI_Y].value + s.origin.y);
  const int32_t w = Clamp32(std::max<int64_t>(it[PPI_WIDTH].value, 1));
  const int32_t h = Clamp32(std::max<int64_t>(it[PPI_HEIGHT].value, 1));
  const RECT content{x, y, x + w, y + h};
  // The position items are relative, so x and y above had the origin added back. The rectangle is
  // the unrotated picture, turned about its own centre; an inline object is not placed this way.
  if (!(p->flags & OF_INLINE)) objSetRotatedRect(p, &content, POINT{x + w / 2, y + h / 2});
  if (p->page >= 0) objRelayout(d, p, p->page, 1, 1, 1, 1);
  return 1;
}

}  // namespace

int32_t dlgPicturePropertiesDialog(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object) {
  if (!d || !object || object->type != OBJ_PICTURE) return 0;
  auto* p = static_cast<PICTURESTR*>(object);
  if (!p->picture) return 0;
  // A picture to be chosen again offers the file dialog at once. The
  // placeholder a merge picture shows while its record gives no file
  // (display flag 0x200) is no missing picture: its properties open.
  if (p->picture->flags & (kChooseAgain | kPlaceholder)) return dlgChangePicture(view, object, p->picture);
  if (g_state) return 0;  // modal: one at a time
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_PICTURE_PROPERTIES, &count);
  if (!items) return 0;
  // The code indexes items up to PPI_COUNT without further checks, so a shorter template is
  // refused here.
  if (count < PPI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // Done once, before the items are filled, because each call multiplies the units that are
  // already there.
  ScaleUnits(d, items);
  PICPROPDLGSTR s{};
  s.document = d;
  s.view = view;
  s.object = p;
  s.items = items;
  s.copy = *p->picture;
  // For a merge picture the copy carries the reference in place of the file name. ChangeFile then
  // offers it for editing, and Apply sees no change if it stays the same.
  if (p->mergeName) {
    const size_t n = Units(p->mergeName, kPathUnits - 1);
    std::fill(std::begin(s.copy.fileName), std::end(s.copy.fileName), u'\0');
    std::copy(p->mergeName, p->mergeName + n, s.copy.fileName);
  }
  s.format = FormatOf(s.copy);
  s.options[0] = p->byteA;
  s.options[1] = p->byteB;
  s.border = p->border;
  s.range[0] = s.range[1] = -0x8000;
  s.range[2] = s.range[3] = 0x7FFF;
  int16_t limits[4] = {};
  int32_t origin[2] = {};
  // An inline picture may not lie wholly before position 0. Others take the limits and origin of
  // their page, and if none are available the full 16-bit range stays.
  if (p->flags & OF_INLINE) {
    s.range[0] = s.range[1] = 0;
  } else if (view && objGetPositionLimits(view, p, limits, origin, p->page, 0)) {
    std::copy(limits, limits + 4, s.range);
    s.origin = POINT{origin[0], origin[1]};
  }
  s.oldRotation = p->rotation;
  // The box of the adaptive-design field the picture is bound to: a new
  // file is fitted into it.
  if (dlgFieldHooks.objectFieldState) dlgFieldHooks.objectFieldState(d, p, &s.fieldBox[0], &s.fieldBox[1]);
  s.mergeOffered = 1;
  s.mergeOption = (p->designFlags & kMergeOption) ? 1 : 0;
  Fill(s);
  int64_t filled[PPI_COUNT];
  bool fixed[PPI_COUNT];
  for (int32_t i = 0; i < PPI_COUNT; ++i) {
    filled[i] = items[i].value;
    // The save item is left out because ChangeFile may enable or disable it during the run; it is
    // handled separately after OK.
    fixed[i] = !Enabled(items[i]) && i != PPI_EMBED;
  }
  HWND owner = view ? view->window : nullptr;
  int32_t changed = 0;
  g_state = &s;
  DLGVALUESSTR refused;
  bool wasRefused = false;
  for (;;) {
    const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_PICTURE_PROPERTIES, owner, dlgPicturePropsProc, items, count,
                                      reinterpret_cast<intptr_t>(&s));
    if (!ok) break;
    // Ranges and fixed items are settled before the values are compared or checked, so both see
    // what Apply would store.
    KeepToRanges(items, count);
    KeepFixed(items, filled, fixed);
    // Without a file change a disabled save item goes back to what was shown. After one, its value
    // is what ChangeFile decided, for example 0 for a merge field, and has to stay.
    if (!Enabled(items[PPI_EMBED]) && !s.embedOffered) items[PPI_EMBED].value = filled[PPI_EMBED];
    const DLGVALUESSTR now = dlgItemValues(items, count);
    // If the same refused values come back, asking again would only refuse them again, so a
    // scripted answer cannot keep this loop running forever.
    if (wasRefused && now == refused) break;  // nobody changed anything: as cancelled
    if (dlgCheckPictureValues(s, owner)) {
      changed = Apply(s);
      break;
    }
    refused = now;
    wasRefused = true;
    // A default answer would return the same refused values each time, so the dialog ends here as
    // cancelled.
    if (gxDialogAnsweredByDefault(DLG_PICTURE_PROPERTIES)) break;
  }
  g_state = nullptr;
  // Kept after a cancel as well, so the next run shows the last choice whatever became of this
  // one.
  g_rememberedChoice = items[PPI_CHOICE].value;
  gxFreeDialogData(items, count);
  return changed;
}

// Changes the object at once, with no properties dialog around it. The record should be the
// object's own picture, as the properties dialog passes it, because TakeName writes through the
// object while the loading and refitting here read the record.
int32_t dlgChangePicture(VIEWSTR* view, OBJECTSTR* object, GXPICSTR* record) {
  if (!object || object->type != OBJ_PICTURE || !record) return 0;
  auto* p = static_cast<PICTURESTR*>(object);
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return 0;
  char16_t path[kPathUnits] = {};
  const bool stored = record->dataPosition != 0;
  if (p->mergeName) std::copy(p->mergeName, p->mergeName + Units(p->mergeName, kPathUnits - 1), path);
  else if (!stored) std::copy(record->fileName, record->fileName + Units(record->fileName, kPathUnits - 1), path);
  // Remembered so that confirming the same name only updates the options and does not reset or
  // reload the picture.
  const std::u16string before(path);
  int32_t embed = (p->flags & kEmbedded) ? 1 : 0;
  int32_t merge = (p->designFlags & kMergeOption) ? 1 : 0;
  int32_t format = -1;
  if (!dlgOpenPicture(view->window, d, view, path, &embed, &format, embed && stored ? 1 : 0, 0, 0, &merge)) return 0;
  p->flags = embed ? (p->flags | kEmbedded) : (p->flags & ~kEmbedded);
  p->designFlags = merge ? (p->designFlags | kMergeOption) : (p->designFlags & ~kMergeOption);
  record->flags &= static_cast<uint16_t>(~GXPIC_COMPRESSED);
  bool loaded = record->loaded != 0;
  if (before != path) {
    GXPICSTR copy = *record;
    std::fill(std::begin(copy.fileName), std::end(copy.fileName), u'\0');
    std::copy(path, path + Units(path, kPathUnits - 1), copy.fileName);
    // A new name settles the request to choose again. The placeholder bit is cleared in both the
    // flags and the display flags.
    record->flags &= static_cast<uint16_t>(~(kChooseAgain | kPlaceholder));
    record->displayFlags &= static_cast<uint16_t>(~kPlaceholder);
    if (!TakeName(d, p, copy)) return 0;
    // For a merge reference TakeName has already tried to load the picture, so only its result is
    // read; a plain file is loaded here.
    loaded = p->mergeName ? record->loaded != 0 : gxLoadPicture(nullptr, record) == 0;
  }
  bool refitted = false;
  int32_t box[2] = {};
  if (dlgFieldHooks.objectFieldState) dlgFieldHooks.objectFieldState(d, p, &box[0], &box[1]);
  if (loaded && (p->flags & kKeepProportions) && box[0] > 0 && box[1] > 0 && record->naturalWidth &&
      record->naturalHeight) {
    // A record without a resolution counts as 300, as in the properties dialog.
    const int32_t rx = record->resolutionX ? record->resolutionX : 300;
    const int32_t ry = record->resolutionY ? record->resolutionY : 300;
    const int32_t px = gxSMulDiv(gxSMulDiv(box[0], rx, 1200), 1000, record->naturalWidth);
    const int32_t py = gxSMulDiv(gxSMulDiv(box[1], ry, 1200), 1000, record->naturalHeight);
    // The same fit as dlgPictureFitSize, but it keeps thousandths instead of whole percents. A
    // 1200 by 1200 pixel picture at 300 in a 2400 by 1200 box gets 250, so 300 pixels are shown
    // and each side becomes 1200.
    const int32_t m = std::min(px, py);
    p->pictureWidth = gxSMulDiv(gxSMulDiv(record->naturalWidth, m, 1000), 1200, rx);
    p->pictureHeight = gxSMulDiv(gxSMulDiv(record->naturalHeight, m, 1000), 1200, ry);
    // The object's outer size includes the margins, so it has to follow the new picture size
    // before the relayout.
    p->width = p->marginLeft + p->pictureWidth + p->marginRight;
    p->height = p->marginTop + p->pictureHeight + p->marginBottom;
    refitted = true;
  }
  viewInvalidateObject(view, p);
  // Without a refit the size is unchanged and a repaint is enough.
  if (refitted && p->page >= 0) objRelayout(d, p, p->page, 1, 1, 1, 1);
  d->modified = 1;
  return 1;
}

namespace {

struct MissingState {
  int32_t pressed;  // the button that ended the prompt, 0 none yet
};

LRESULT dlgMissingPictureProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  auto* s = reinterpret_cast<MissingState*>(lParam);
  const int32_t command = static_cast<int32_t>(wParam & 0xFFFF);
  // Only the first of the prompt's buttons counts. The test treats the ids from MPC_SKIP to
  // MPC_CANCEL as one unbroken range.
  if (s && !s->pressed && command >= MPC_SKIP && command <= MPC_CANCEL) s->pressed = command;
  return 1;
}

}  // namespace

// Answers 1 to skip this picture, 2 to skip all, 3 when another file was chosen and its name is
// already in the record, and 0 when cancelled or when the prompt could not be shown.
int32_t dlgMissingPictureDialog(HWND owner, DOCUMENTSTR* d, GXPICSTR* picture) {
  if (!picture) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_MISSING_PICTURE, &count);
  if (!items) return 0;
  if (count < MPI_COUNT || !items[MPI_TEXT].text || items[MPI_TEXT].textSize <= 0) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The file's name without its folder.
  const size_t n = Units(picture->fileName, kPathUnits);
  // Walks back to the last separator of either kind, so "/a/b.png" gives "b.png"; a name without a
  // separator is used whole.
  size_t start = n;
  while (start > 0 && picture->fileName[start - 1] != u'/' && picture->fileName[start - 1] != u'\\') --start;
  const std::u16string name(picture->fileName + start, picture->fileName + n);
  char16_t pattern[128] = {};
  gxLoadString(gxGetAppRes(), DLG_STR_MISSING_PICTURE, pattern, 128);
  std::u16string text(pattern);
  // The name is put in by search and replace, not by a formatting call, so a percent sign in a
  // file name stays ordinary text. A pattern without the mark is shown as it is.
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, name);
  // Cuts the message to the item's buffer and keeps one unit for the terminator, which is why a
  // text size of 0 was refused earlier.
  const size_t units = std::min<size_t>(text.size(), static_cast<size_t>(items[MPI_TEXT].textSize) - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(units), items[MPI_TEXT].text);
  items[MPI_TEXT].text[units] = 0;
  // The document counts as busy while the prompt is open; a reader's own
  // busy mark stays.
  const uint16_t busyBefore = d ? static_cast<uint16_t>(d->state & DOCS_BUSY) : 0;
  if (d) d->state |= DOCS_BUSY;
  int32_t answer = 0;
  for (;;) {
    // Must be fresh for each round: the procedure ignores further buttons once one is recorded, so
    // an old press would decide the next prompt.
    MissingState s{};
    const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_MISSING_PICTURE, owner, dlgMissingPictureProc, items, count,
                                      reinterpret_cast<intptr_t>(&s));
    // Closing is cancel; OK is the first button.
    const int32_t pressed = s.pressed ? s.pressed : ok ? MPC_SKIP : MPC_CANCEL;
    if (pressed == MPC_SKIP) answer = 1;
    else if (pressed == MPC_SKIP_ALL) answer = 2;
    else if (pressed == MPC_CANCEL) answer = 0;
    else {
      char16_t path[kPathUnits] = {};
      // The file dialog gets its own buffer, so backing out of it leaves the record's name
      // untouched for the next prompt.
      std::copy(picture->fileName, picture->fileName + Units(picture->fileName, kPathUnits - 1), path);
      int32_t format = -1;
      if (!dlgOpenPicture(owner, d, nullptr, path, nullptr, &format, 0, 0, 0, nullptr)) {
        // With default answers the prompt would come back forever, so it ends with the answer
        // still 0, as cancelled.
        if (gxDialogAnsweredByDefault(DLG_MISSING_PICTURE)) break;
        continue;  // the prompt again
      }
      gxSetPictureName(picture, path, 0, 0, 0);
      answer = 3;
    }
    break;
  }
  // Takes the busy bit off and puts back only what was there before, leaving any other state bits
  // changed in the meantime alone.
  if (d) d->state = static_cast<uint16_t>((d->state & ~DOCS_BUSY) | busyBefore);
  gxFreeDialogData(items, count);
  return answer;
}
