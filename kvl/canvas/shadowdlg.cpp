// The drop-shadow dialog: five values taken from the selection's text
// appearance, each change applied to the selection at once.
#include "canvas/shadowdlg.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "canvas/objservices.h"
#include "canvas/textfx.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"

namespace {

// Undo kind of an object edit ("Edit Object").
constexpr int32_t kUndoEditObject = 31;
// Sent to the procedure once its controls exist.
constexpr uint32_t kControlsShown = 1140;
// Slider messages: position, range (maximum in the high word), and the
// position asked back.
constexpr uint32_t kSliderSetPos = 1029, kSliderSetRange = 1030, kSliderGetPos = 0x584;
// Notifications of the controls: a field's text changed, a list's choice,
// a button pressed.
constexpr uint32_t kFieldChanged = 9, kListChosen = 30, kPressed = 5;
// Controls 101 to 114 go off while the no shadow box is checked.
constexpr int32_t kFirstShadowControl = 101, kLastShadowControl = 114;
// What applying fills in when only one of distance and angle is known.
constexpr int32_t kDefaultAngle = 45, kDefaultDistance = 30;

// The dialog is modal: one runs at a time.
SHADOWDLGSTR* g_active = nullptr;

int32_t RoundHalfUp(double v) {
  const double r = std::floor(v + 0.5);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN + 1;
  return static_cast<int32_t>(r);
}

void SetFieldText(GXGENDIALOGSTR* it, int32_t value) {
  if (!it->text || it->textSize <= 0) return;
  const std::string digits = value < 0 ? std::string() : std::to_string(value);
  const size_t n = std::min<size_t>(digits.size(), static_cast<size_t>(it->textSize - 1));
  for (size_t i = 0; i < n; ++i) it->text[i] = static_cast<char16_t>(digits[i]);
  it->text[n] = 0;
}

// A field's text as a decimal number (spaces around it allowed); false
// when it is not one.
bool ReadField(const GXGENDIALOGSTR& it, int64_t* out) {
  if (!it.text) return false;
  const char16_t* p = it.text;
  while (*p == u' ') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return false;
  int64_t v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) v = std::min<int64_t>(v * 10 + (*p - u'0'), INT32_MAX);
  while (*p == u' ') ++p;
  if (*p) return false;
  *out = negative ? -v : v;
  return true;
}

// Shows a slider: its range, its position (0 for an unset value) and its
// number field ("%d", empty when unset).
void shadowSliderShow(SHADOWDLGSTR* s, SHADOWSLIDERSTR* slider) {
  GXGENDIALOGSTR* items = s->items;
  const int32_t position = std::clamp(std::max(slider->value, 0), slider->minimum, slider->maximum);
  if (slider->window) {
    SendMessage(slider->window, kSliderSetRange, 0,
                MAKELPARAM(static_cast<uint16_t>(slider->minimum), static_cast<uint16_t>(slider->maximum)));
    SendMessage(slider->window, kSliderSetPos, 1, position);
  }
  GXGENDIALOGSTR& bar = items[slider->sliderItem];
  bar.lower = slider->minimum;
  bar.upper = slider->maximum;
  bar.value = position;
  SetFieldText(&items[slider->fieldItem], slider->value);
}

// The slider's position, within its range.
int32_t shadowSliderRead(SHADOWDLGSTR* s, SHADOWSLIDERSTR* slider) {
  int64_t position = s->items[slider->sliderItem].value;
  if (slider->window) position = SendMessage(slider->window, kSliderGetPos, 0, 0);
  return static_cast<int32_t>(std::clamp<int64_t>(position, slider->minimum, slider->maximum));
}

void shadowSliderSet(SHADOWDLGSTR* s, SHADOWSLIDERSTR* slider, int32_t position) {
  if (slider->window) SendMessage(slider->window, kSliderSetPos, 1, position);
  s->items[slider->sliderItem].value = position;
}

SHADOWSLIDERSTR* SliderOfItem(SHADOWDLGSTR* s, int32_t item, bool field) {
  for (SHADOWSLIDERSTR& slider : s->sliders)
    if ((field ? slider.fieldItem : slider.sliderItem) == item) return &slider;
  return nullptr;
}
SHADOWSLIDERSTR* SliderOfControl(SHADOWDLGSTR* s, int32_t control, bool field) {
  for (SHADOWSLIDERSTR& slider : s->sliders)
    if ((field ? slider.fieldId : slider.sliderId) == control) return &slider;
  return nullptr;
}
SHADOWSLIDERSTR* SliderOfWindow(SHADOWDLGSTR* s, HWND window) {
  for (SHADOWSLIDERSTR& slider : s->sliders)
    if (window && slider.window == window) return &slider;
  return nullptr;
}

// The slider was moved: its position becomes the value.
void SliderMoved(HWND dialog, SHADOWDLGSTR* s, SHADOWSLIDERSTR* slider) {
  const int32_t position = shadowSliderRead(s, slider);
  shadowSliderSet(s, slider, position);
  slider->value = position;
  SetFieldText(&s->items[slider->fieldItem], position);
  objShadowApply(dialog, s);
}

// The number field was edited: its value, held to the slider's range,
// moves the slider; a value that had to be held is written back. A text
// that is no number changes nothing.
void FieldChanged(HWND dialog, SHADOWDLGSTR* s, SHADOWSLIDERSTR* slider) {
  int64_t typed = 0;
  if (!ReadField(s->items[slider->fieldItem], &typed)) return;
  const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(typed, slider->minimum, slider->maximum));
  shadowSliderSet(s, slider, value);
  slider->value = value;
  if (value != typed) SetFieldText(&s->items[slider->fieldItem], value);
  objShadowApply(dialog, s);
}

void ColourChosen(HWND dialog, SHADOWDLGSTR* s) {
  GXGENDIALOGSTR& list = s->items[SDI_COLOUR];
  if (list.value < 0 || list.value > list.upper) {
    // Not an entry of the list: the choice stays.
    list.value = s->colour;
    return;
  }
  s->colour = static_cast<int32_t>(list.value);
  objShadowApply(dialog, s);
}

// The no shadow box changed: the shadow's controls are on while it is
// clear.
void NoShadowChanged(HWND dialog, SHADOWDLGSTR* s, int32_t checked) {
  const bool enable = s->noShadow != 0;
  for (int32_t i = 0; i < s->count; ++i) {
    GXGENDIALOGSTR& it = s->items[i];
    if (it.control < kFirstShadowControl || it.control > kLastShadowControl) continue;
    if (enable) it.flags &= ~GXDLG_DISABLED;
    else it.flags |= GXDLG_DISABLED;
  }
  s->noShadow = checked ? 1 : 0;
  objShadowApply(dialog, s);
}

void Command(HWND dialog, SHADOWDLGSTR* s, int32_t control, uint32_t code) {
  if (SHADOWSLIDERSTR* slider = SliderOfControl(s, control, true)) {
    if (code == kFieldChanged) FieldChanged(dialog, s, slider);
  } else if (control == SDC_COLOUR) {
    if (code == kListChosen) ColourChosen(dialog, s);
  } else if (control == SDC_NO_SHADOW && code == kPressed) {
    // A click turns the box over.
    GXGENDIALOGSTR& box = s->items[SDI_NO_SHADOW];
    box.value = box.value ? 0 : 1;
    NoShadowChanged(dialog, s, static_cast<int32_t>(box.value));
  }
  // OK (1) and Cancel (2) end the dialog; nothing else is answered.
}

void ItemChanged(HWND dialog, SHADOWDLGSTR* s, int32_t item) {
  if (item < 0 || item >= s->count) return;
  if (SHADOWSLIDERSTR* slider = SliderOfItem(s, item, false)) SliderMoved(dialog, s, slider);
  else if (SHADOWSLIDERSTR* field = SliderOfItem(s, item, true)) FieldChanged(dialog, s, field);
  else if (item == SDI_COLOUR) ColourChosen(dialog, s);
  else if (item == SDI_NO_SHADOW) NoShadowChanged(dialog, s, s->items[SDI_NO_SHADOW].value ? 1 : 0);
}

SHADOWSLIDERSTR Slider(int32_t value, int32_t maximum, int32_t sliderId, int32_t fieldId, int32_t sliderItem,
                       int32_t fieldItem) {
  return SHADOWSLIDERSTR{value, 0, maximum, sliderId, fieldId, HWND(), sliderItem, fieldItem};
}

}  // namespace

void shadowOffsetsToPolar(int32_t dx, int32_t dy, int32_t* distance, int32_t* angle) {
  const double x = dx, y = -static_cast<double>(dy);
  if (distance) *distance = RoundHalfUp(std::sqrt(x * x + y * y));
  if (angle) {
    double a = std::atan2(y, x) * 180.0 / std::numbers::pi;
    if (a < 0) a += 360.0;
    int32_t whole = RoundHalfUp(a);
    if (whole >= 360) whole -= 360;
    *angle = whole;
  }
}

void shadowPolarToOffsets(int32_t distance, int32_t angle, int32_t* dx, int32_t* dy) {
  const double r = angle * 2.0 * std::numbers::pi / 360.0;
  if (dx) *dx = RoundHalfUp(distance * std::cos(r));
  if (dy) *dy = RoundHalfUp(-distance * std::sin(r));
}

int32_t objShadowApply(HWND dialog, SHADOWDLGSTR* s) {
  if (!s || !s->view) return 0;
  TEXTFXSTR set;
  objSetTextFxMixed(&set);
  bool any = false;
  const SHADOWSLIDERSTR& opacity = s->sliders[SHADOW_OPACITY];
  if (opacity.value >= 0) {
    set.shadowOpacity = static_cast<int16_t>(std::clamp(gxSMulDiv(opacity.value, 255, 100), -32767, 32767));
    any = true;
  }
  SHADOWSLIDERSTR& distance = s->sliders[SHADOW_DISTANCE];
  SHADOWSLIDERSTR& angle = s->sliders[SHADOW_ANGLE];
  if (distance.value >= 0 || angle.value >= 0) {
    if (angle.value < 0) {
      angle.value = kDefaultAngle;
      shadowSliderShow(s, &angle);
    }
    if (distance.value < 0) {
      distance.value = kDefaultDistance;
      shadowSliderShow(s, &distance);
    }
    shadowPolarToOffsets(distance.value, angle.value, &set.shadowDx, &set.shadowDy);
    any = true;
  }
  const SHADOWSLIDERSTR& value = s->sliders[SHADOW_VALUE];
  if (value.value >= 0) {
    set.shadowValue = static_cast<uint16_t>(std::min(value.value, 0xFFFE));
    any = true;
  }
  if (s->colour >= 0) {
    set.shadowFill.color1 = static_cast<uint8_t>(s->colour);
    any = true;
  }
  if (!any) return 0;
  set.shadowFill.kind = s->noShadow ? 0 : 1;
  set.shadowFill.value1 = 100;
  set.shadowFill.value2 = 0;
  set.flags &= ~(TFX_MODE_B | TFX_MARK_B);
  (void)dialog;
  // Without a colour of its own the set leaves each object's shadow colour.
  objApplyTextFxSelectionEx(s->view, &set, 0, s->colour < 0 ? uint32_t{TFX_APPLY_KEEP_SHADOW_COLOUR} : 0u);
  return 1;
}

LRESULT objShadowDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  SHADOWDLGSTR* s = g_active;
  if (!s || !s->items) return 0;
  switch (message) {
    case kControlsShown:
      // The library's dialogs keep their controls as items: no slider has a
      // window of its own (slider.window stays none).
      for (SHADOWSLIDERSTR& slider : s->sliders) shadowSliderShow(s, &slider);
      objShadowApply(dialog, s);
      return 1;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (SHADOWSLIDERSTR* slider = SliderOfWindow(s, HWND(static_cast<uint32_t>(lParam)))) SliderMoved(dialog, s, slider);
      return 1;
    case GXDLG_ITEMCHANGED:
      ItemChanged(dialog, s, static_cast<int32_t>(wParam));
      return 1;
    case WM_COMMAND:
      Command(dialog, s, static_cast<int32_t>(wParam & 0xFFFF), static_cast<uint32_t>((wParam >> 16) & 0xFFFF));
      return 1;
    default: return 0;
  }
}

int32_t objShadowDialog(TEXTSTORESTR* store, VIEWSTR* view) {
  (void)store;
  if (!view || !view->document || g_active) return 0;
  DOCUMENTSTR* d = view->document;
  // 1-2. The selection's appearance: each value, or unset where the
  // selected objects differ.
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(view, &part);
  // Without a text object among the selected ones (text objects only
  // inside selected groups, say) the summary holds no appearance, only
  // zeros: then no value is known, and none is applied before a control
  // is touched.
  TEXTFXSTR fx = part.textFx;
  if (!(part.seen & FSEEN_TEXTFX)) objSetTextFxMixed(&fx);
  const int32_t opacity = fx.shadowOpacity == TFX_MIXED_SHORT ? -1 : gxSMulDiv(fx.shadowOpacity, 100, 255);
  const int32_t value = fx.shadowValue == TFX_MIXED_VALUE ? -1 : fx.shadowValue;
  int32_t distance = -1, angle = -1;
  if (fx.shadowDx != TFX_MIXED_OFFSET && fx.shadowDy != TFX_MIXED_OFFSET)
    shadowOffsetsToPolar(fx.shadowDx, fx.shadowDy, &distance, &angle);
  const int32_t colour = fx.shadowFill.color1 == TFX_MIXED_COLOUR ? -1 : fx.shadowFill.color1;

  // 3. The dialog's items and the undo step that Cancel takes back.
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), OBJ_SHADOW_DIALOG, &count);
  if (!items || count < SDI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  if (!docUndoObjectCopies(view, kUndoEditObject)) {
    gxFreeDialogData(items, count);
    return 0;
  }
  GXUNDOENTRY* step = gxGetNextUndo(nullptr);

  SHADOWDLGSTR s{};
  s.view = view;
  s.document = d;
  s.items = items;
  s.count = count;
  s.sliders[SHADOW_OPACITY] =
      Slider(opacity, 100, SDC_OPACITY_SLIDER, SDC_OPACITY_FIELD, SDI_OPACITY_SLIDER, SDI_OPACITY_FIELD);
  s.sliders[SHADOW_VALUE] = Slider(value, 100, SDC_VALUE_SLIDER, SDC_VALUE_FIELD, SDI_VALUE_SLIDER, SDI_VALUE_FIELD);
  s.sliders[SHADOW_DISTANCE] =
      Slider(distance, 100, SDC_DISTANCE_SLIDER, SDC_DISTANCE_FIELD, SDI_DISTANCE_SLIDER, SDI_DISTANCE_FIELD);
  s.sliders[SHADOW_ANGLE] = Slider(angle, 360, SDC_ANGLE_SLIDER, SDC_ANGLE_FIELD, SDI_ANGLE_SLIDER, SDI_ANGLE_FIELD);
  s.colour = colour;
  s.noShadow = 0;
  // 4. The colour list: the document's colours, the selection's chosen.
  GXGENDIALOGSTR& list = items[SDI_COLOUR];
  const int32_t colours = d->colours.count;
  list.lower = 0;
  list.upper = colours > 0 ? std::min(colours - 1, 254) : 254;
  list.value = colour;
  dlgSetColorList(d, &list);
  items[SDI_NO_SHADOW].value = 0;
  for (int32_t i = 0; i < SDI_COUNT; ++i) items[i].flags &= ~GXDLG_DISABLED;

  // 5. Shown (the values as they are applied at once), then run.
  g_active = &s;
  objShadowDialogProc(HWND(), kControlsShown, 0, 0);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), OBJ_SHADOW_DIALOG, view->window, objShadowDialogProc, items, count,
                                    reinterpret_cast<intptr_t>(&s));
  g_active = nullptr;
  if (!ok) {
    // Everything the dialog applied goes back; nothing is left to redo.
    if (step && gxGetNextUndo(nullptr) == step) gxUndo(step);
    mfDropDocumentUndo(d);
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}
