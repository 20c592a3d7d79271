// The layout of a data-driven dialog's window (gxwin/dlgform.h).
#include "gxwin/dlgform.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "gxwin/ctlstrip.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/edit.h"
#include "gxwin/listbox.h"
#include "internal.h"

namespace {

// Dialog units of the form.
constexpr int32_t kMargin = 7;
constexpr int32_t kGap = 4;        // between a label and its control, and between buttons
constexpr int32_t kRowGap = 3;     // between rows
constexpr int32_t kColumnGap = 12; // between columns
constexpr int32_t kFieldHeight = 14;
constexpr int32_t kCheckHeight = 10;
constexpr int32_t kLabelHeight = 10;
constexpr int32_t kLineHeight = 8;   // a line of the UI font
constexpr int32_t kStaticWidth = 240;  // a long text wraps at this width
constexpr int32_t kButtonWidth = 50, kButtonHeight = 14;
constexpr int32_t kBoxUnits = 12;   // a check box's or radio button's square and its gap
// Room a box label keeps beyond its measure, for faces whose capitals run
// wider than the measure.
constexpr int32_t kSlack = 4;
constexpr int32_t kGroupTop = 11, kGroupInset = 6, kGroupBottom = 5;
constexpr int32_t kMaxChoices = 32;  // radio buttons of one choice at most
// A column goes on in a new one below this (the screen's 700 pixels hold
// 430 units, less the title bar and the button row).
constexpr int32_t kColumnBottom = 360;
// Ids of the controls the form adds: labels, group boxes and radio buttons
// after a choice's first.
constexpr int32_t kFirstFormId = 0x7000;
constexpr int32_t kFirstMovedId = 0x6000;
constexpr int32_t kHelpId = 9;
constexpr int32_t kBackId = 3;

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr char16_t kPictureClass[] = u"GXFORMPICTURE";  // an owner-drawn item's area

struct Form : GXDLGFORM {
  std::vector<std::u16string> texts;  // kept where they are: reserved up front
  std::vector<GXDLGCONTROL> controls;
  std::vector<GXDLGFORMCONTROL> roles;
  std::u16string caption;
};

// A label's parts split at '|'.
std::vector<std::u16string> Parts(const char16_t* label) {
  std::vector<std::u16string> out(1);
  for (const char16_t* p = label; p && *p; ++p) {
    if (*p == u'|') out.emplace_back();
    else out.back() += *p;
  }
  return out;
}

// Whether a control's own text reads as a button's: a mnemonic, or "..."
// (a button that opens a dialog), or an arrow of a wizard ("< Back").
bool LooksLikeButton(const std::u16string& text) {
  const size_t n = text.size();
  if (n > 0 && text[n - 1] == u':') return false;  // a field's label
  return text.find(u'&') != std::u16string::npos || (n >= 3 && text.compare(n - 3, 3, u"...") == 0) ||
         (n > 0 && (text[0] == u'<' || text[n - 1] == u'>'));
}

// The widest line of a text, in the layout's measure, and its lines.
int32_t WidestLine(const std::u16string& text, int32_t* lines) {
  int32_t widest = 0, n = 1;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(u'\n', start);
    widest = std::max(widest, gxFormTextUnits(text.substr(start, end - start).c_str()));
    if (end == std::u16string::npos) break;
    start = end + 1;
    ++n;
  }
  if (lines) *lines = n;
  return widest;
}

// A text broken at spaces into lines no wider than `units` (a word wider
// than that stands on a line of its own).
std::u16string Wrap(const std::u16string& text, int32_t units) {
  std::u16string out, line;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find_first_of(u" \n", i);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string word = text.substr(i, end - i);
    const std::u16string tried = line.empty() ? word : line + u" " + word;
    if (!line.empty() && gxFormTextUnits(tried.c_str()) > units) {
      out += line + u"\n";
      line = word;
    } else {
      line = tried;
    }
    if (end < text.size() && text[end] == u'\n') {
      out += line + u"\n";
      line.clear();
    }
    i = end + 1;
  }
  return out + line;
}

class Layout {
 public:
  Layout(Form* form, uint32_t id, const GXRESDIALOGITEM* items, int32_t count, const GXRESDIALOGLOOK* look,
         HINSTANCE module)
      : f_(form), id_(id), items_(items), count_(count), look_(look), module_(module) {}

  void Run() {
    // Every text the form keeps stays where it is while controls are added.
    f_->texts.reserve(static_cast<size_t>(count_) * (kMaxChoices + 3) + 8);
    x0_ = kMargin;
    y_ = kMargin;
    labelWidth_ = ColumnLabelWidth(0);
    for (int32_t i = 0; i < count_; ++i) Place(i);
    CloseGroup();
    Buttons();
    int32_t w = right_ + kMargin, h = bottom_ + kMargin;
    // A dialog that gives its own size keeps it (the check says when its
    // controls do not fit in it).
    if (look_ && look_->width > 0) w = look_->width;
    if (look_ && look_->height > 0) h = look_->height;
    f_->caption = look_ && look_->title ? look_->title : u"";
    f_->dialog = GXDLGTEMPLATE{id_, f_->caption.c_str(), w, h, f_->controls.data(),
                               static_cast<int32_t>(f_->controls.size())};
    f_->placed = f_->roles.data();
  }

 private:
  const GXRESITEMLOOK* LookOf(int32_t i) const { return look_ && look_->items ? &look_->items[i] : nullptr; }
  uint32_t Hints(int32_t i) const { return LookOf(i) ? LookOf(i)->hints : 0; }
  const char16_t* Label(int32_t i) const {
    const GXRESITEMLOOK* l = LookOf(i);
    return l && l->label && *l->label ? l->label : nullptr;
  }
  // The buttons of the row at the bottom right: OK, Cancel, Help and a
  // wizard's Back (or a Preview that stands beside Print).
  bool IsOwnButton(int32_t control) const {
    return control == IDOK || control == IDCANCEL || control == kHelpId || control == kBackId;
  }

  // How an item shows.
  enum Shape { kNothing, kBeside, kAbove, kCheck, kChoice, kButton, kStatic, kPicture };
  Shape ShapeOf(int32_t i) const {
    const GXRESDIALOGITEM& it = items_[i];
    const uint32_t hints = Hints(i);
    if (hints & GXDLG_LOOK_SKIP) return kNothing;
    // Control 0 is no control, unless the item has a label to show it by.
    if (it.control < 0 || (it.control == 0 && !Label(i)) ||
        (it.kind == GXDLG_KIND_NONE && (it.control == 0 || IsOwnButton(it.control))))
      return kNothing;
    if (hints & GXDLG_LOOK_STATIC) return kStatic;
    if (hints & GXDLG_LOOK_BUTTON) return kButton;
    switch (it.kind) {
      case GXDLG_KIND_TEXT:
      case GXDLG_KIND_NUMBER:
      case GXDLG_KIND_COLORLIST:
        return hints & GXDLG_LOOK_ABOVE ? kAbove : kBeside;
      case GXDLG_KIND_LIST:
        if (hints & GXDLG_LOOK_LISTBOX) return kAbove;
        if (hints & GXDLG_LOOK_DROPLIST) return kBeside;
        return it.entries ? kBeside : kAbove;
      case GXDLG_KIND_CHECK:
        return kCheck;
      case GXDLG_KIND_CHOICE:
        return kChoice;
      case GXDLG_OWNERDRAWN:
        return kPicture;
      default:
        // A control without a value: a button when it has a label, a text
        // label when it has only a text of its own.
        if (Label(i)) return kButton;
        if (!it.text || !*it.text) return kNothing;
        return LooksLikeButton(it.text) ? kButton : kStatic;
    }
  }

  // The widest label beside a control in the column that starts at item
  // `from` (up to the next item that starts a column).
  int32_t ColumnLabelWidth(int32_t from) const {
    int32_t w = 0;
    for (int32_t i = from; i < count_; ++i) {
      if (i > from && (Hints(i) & GXDLG_LOOK_COLUMN)) break;
      if (ShapeOf(i) == kBeside && !(LookOf(i) && LookOf(i)->width > 0) && Label(i))
        w = std::max(w, gxFormTextUnits(Label(i)));
    }
    return w;
  }

  const char16_t* Keep(std::u16string text) {
    f_->texts.push_back(std::move(text));
    return f_->texts.back().c_str();
  }

  void Add(int32_t id, const char16_t* cls, const std::u16string& text, uint32_t style, int32_t x, int32_t y,
           int32_t w, int32_t h, int32_t item, int32_t role, int64_t choice = 0) {
    f_->controls.push_back(GXDLGCONTROL{id, cls, Keep(text), style, x, y, w, h});
    f_->roles.push_back(GXDLGFORMCONTROL{item, role, choice, WidestLine(text, nullptr)});
    right_ = std::max(right_, x + w);
    bottom_ = std::max(bottom_, y + h);
    rowRight_ = std::max(rowRight_, x + w);
  }

  // A new column right of everything so far.
  void NewColumn(int32_t from) {
    CloseGroup();
    x0_ = right_ + kColumnGap;
    y_ = kMargin;
    labelWidth_ = ColumnLabelWidth(from);
  }

  void OpenGroup(const std::u16string& caption) {
    CloseGroup();
    group_ = true;
    groupTop_ = y_;
    groupCaption_ = caption;
    groupFirst_ = static_cast<int32_t>(f_->controls.size());
    groupRight_ = x0_ + gxFormTextUnits(caption.c_str()) + 2 * kGroupInset;
    x0_ += kGroupInset;
    y_ += kGroupTop;
  }
  void CloseGroup() {
    if (!group_) return;
    group_ = false;
    x0_ -= kGroupInset;
    const int32_t w = std::max(groupRight_, groupInnerRight_ + kGroupInset) - x0_;
    const int32_t h = y_ - kRowGap + kGroupBottom - groupTop_;
    Add(kFirstFormId + next_++, u"BUTTON", groupCaption_, kChild | BS_GROUPBOX, x0_, groupTop_, w, h, -1,
        GX_FORM_GROUP);
    // The box goes under its members: before them in the order the
    // dialog's children are made and painted.
    std::rotate(f_->controls.begin() + groupFirst_, f_->controls.end() - 1, f_->controls.end());
    std::rotate(f_->roles.begin() + groupFirst_, f_->roles.end() - 1, f_->roles.end());
    y_ = groupTop_ + h + kRowGap + 1;
    groupInnerRight_ = 0;
  }

  void Place(int32_t i) {
    const GXRESDIALOGITEM& it = items_[i];
    const GXRESITEMLOOK* look = LookOf(i);
    const Shape shape = ShapeOf(i);
    if (shape == kNothing) return;
    const uint32_t hints = Hints(i);
    if (hints & GXDLG_LOOK_COLUMN) NewColumn(i);
    if (look && look->group && *look->group) OpenGroup(look->group);
    std::u16string label = Label(i) ? Label(i) : u"";
    if ((shape == kStatic || shape == kButton || shape == kCheck) && label.empty() && it.text) label = it.text;
    if (look && look->width > 0) {
      PlaceAt(i, shape, label, look->x, look->y, look->width, look->height);
    } else {
      // Wide and tall enough for what it shows.
      int32_t w = 0, h = kFieldHeight, labelW = 0, labelH = 0;
      Size(i, shape, label, &w, &h, &labelW, &labelH);
      const int32_t need = labelH + h;
      if (!group_ && y_ > kMargin && y_ + need > kColumnBottom) NewColumn(i);
      int32_t x = x0_, y = y_;
      if ((hints & GXDLG_LOOK_ROW) && lastBottom_ > 0) {
        x = rowRight_ + kGap * 2;
        y = lastTop_;
      } else {
        rowRight_ = 0;
      }
      lastTop_ = y;
      Put(i, shape, label, x, y, w, h, labelW, labelH);
      lastBottom_ = y + labelH + h;
      y_ = std::max(y_, lastBottom_ + kRowGap);
      if (group_) groupInnerRight_ = std::max(groupInnerRight_, rowRight_);
    }
    (void)it;
    if (hints & GXDLG_LOOK_ENDGROUP) CloseGroup();
  }

  int32_t FieldWidth(int32_t i) const {
    const GXRESDIALOGITEM& it = items_[i];
    switch (it.kind) {
      case GXDLG_KIND_TEXT:
        return std::clamp(it.textSize * 3, 40, 100);
      case GXDLG_KIND_NUMBER:
        return it.entries ? EntriesWidth(it) : 40;
      case GXDLG_KIND_COLORLIST:
        return 70;
      default:
        return it.entries ? EntriesWidth(it) : 120;
    }
  }
  // A drop-down list as wide as its widest entry and its button.
  int32_t EntriesWidth(const GXRESDIALOGITEM& it) const {
    const GXRESENTRY* e = gxFindResource(module_, GXRES_LIST, it.entries);
    int32_t w = 60;
    if (e && e->data)
      for (uint32_t k = 0; k < e->count; ++k)
        w = std::max(w, gxFormTextUnits(static_cast<const char16_t* const*>(e->data)[k]) + 18);
    return std::min(w, 200);
  }

  void Size(int32_t i, Shape shape, const std::u16string& label, int32_t* w, int32_t* h, int32_t* labelW,
            int32_t* labelH) const {
    const GXRESDIALOGITEM& it = items_[i];
    const int32_t text = gxFormTextUnits(label.c_str());
    switch (shape) {
      case kBeside:
        *w = FieldWidth(i);
        *labelW = label.empty() ? 0 : labelWidth_;
        break;
      case kAbove:
        *w = std::max(FieldWidth(i), text);
        *h = it.kind == GXDLG_KIND_LIST ? 60 : kFieldHeight;
        *labelH = label.empty() ? 0 : kLabelHeight;
        break;
      case kCheck:
        *w = kBoxUnits + kSlack + std::max(text, 20);
        *h = kCheckHeight;
        break;
      case kChoice: {
        const std::vector<std::u16string> parts = Parts(label.c_str());
        int32_t widest = 20;
        for (size_t k = 1; k < parts.size(); ++k) widest = std::max(widest, gxFormTextUnits(parts[k].c_str()));
        *w = std::max(kBoxUnits + kSlack + widest + 2 * kGroupInset, gxFormTextUnits(parts[0].c_str()) + 2 * kGroupInset);
        *h = kGroupTop + Choices(it) * (kCheckHeight + 2) + kGroupBottom - 2;
        break;
      }
      case kButton:
        *w = std::max(kButtonWidth, text + 10);
        *h = kButtonHeight;
        break;
      case kStatic: {
        // A long text stands in lines of a column's width.
        int32_t lines = 1;
        const int32_t wide = WidestLine(Wrap(label, kStaticWidth), &lines);
        *w = std::max(wide, it.kind == GXDLG_KIND_TEXT ? std::clamp(it.textSize * 3, 40, 200) : 10);
        *h = lines * kLineHeight + 2;
        break;
      }
      case kPicture:
        // Its width and height are pixels: as many units as cover them.
        *w = std::max((it.lower * 4 + 5) / 6, text);
        *h = (it.upper * 8 + 12) / 13;
        *labelH = label.empty() ? 0 : kLabelHeight;
        break;
      default:
        break;
    }
  }

  int32_t Choices(const GXRESDIALOGITEM& it) const {
    const int64_t n = static_cast<int64_t>(it.upper) - it.lower + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(n, 1, kMaxChoices));
  }

  // The window id of an item's control: its control number, unless that
  // is one of the dialog's own buttons (a value control numbered 1 keeps
  // Enter and Escape for OK and Cancel).
  int32_t WindowId(int32_t i) {
    const int32_t control = items_[i].control;
    // A button keeps its number (its press is a command of that number);
    // a value control whose number a button or an earlier control has
    // takes one of its own.
    const Shape shape = ShapeOf(i);
    bool taken = IsOwnButton(control) && shape != kButton;
    for (int32_t k = 0; k < count_ && !taken; ++k)
      taken = k != i && items_[k].control == control && ShapeOf(k) == kButton && shape != kButton;
    for (const GXDLGCONTROL& c : f_->controls) taken = taken || c.id == control;
    return taken ? kFirstMovedId + moved_++ : control;
  }

  void Put(int32_t i, Shape shape, const std::u16string& label, int32_t x, int32_t y, int32_t w, int32_t h,
           int32_t labelW, int32_t labelH) {
    const GXRESDIALOGITEM& it = items_[i];
    const uint32_t off = (it.flags & GXDLG_HIDDEN) ? 0 : WS_VISIBLE;
    const uint32_t child = WS_CHILD | off;
    switch (shape) {
      case kBeside:
        if (labelW > 0)
          Add(kFirstFormId + next_++, u"Static", label, child, x, y + 3, labelW, kLabelHeight - 2, i, GX_FORM_LABEL);
        Value(i, x + (labelW > 0 ? labelW + kGap : 0), y, w, h, child);
        break;
      case kAbove:
      case kPicture:
        if (labelH > 0) Add(kFirstFormId + next_++, u"Static", label, child, x, y, w, labelH - 2, i, GX_FORM_LABEL);
        if (shape == kPicture)
          Add(WindowId(i), kPictureClass, u"", child, x, y + labelH, w, h, i, GX_FORM_PICTURE);
        else
          Value(i, x, y + labelH, w, h, child);
        break;
      case kCheck:
        Add(WindowId(i), u"BUTTON", label, child | WS_TABSTOP | BS_AUTOCHECKBOX, x, y, w, h, i, GX_FORM_VALUE);
        break;
      case kChoice: {
        const std::vector<std::u16string> parts = Parts(label.c_str());
        Add(kFirstFormId + next_++, u"BUTTON", parts[0], child | BS_GROUPBOX, x, y, w, h, i, GX_FORM_GROUP);
        const int32_t n = Choices(it);
        for (int32_t k = 0; k < n; ++k) {
          const std::u16string text =
              static_cast<size_t>(k + 1) < parts.size() ? parts[static_cast<size_t>(k + 1)] : std::u16string();
          const int32_t id = k == 0 ? WindowId(i) : kFirstFormId + next_++;
          Add(id, u"BUTTON", text, child | BS_AUTORADIOBUTTON | (k == 0 ? WS_GROUP | WS_TABSTOP : 0),
              x + kGroupInset, y + kGroupTop + k * (kCheckHeight + 2), w - 2 * kGroupInset, kCheckHeight, i,
              GX_FORM_RADIO, it.lower + k);
        }
        break;
      }
      case kButton:
        Add(WindowId(i), u"BUTTON", label, child | WS_TABSTOP | BS_PUSHBUTTON, x, y, w, h, i, GX_FORM_BUTTON);
        break;
      case kStatic:
        Add(WindowId(i), u"Static", Wrap(label, w), child, x, y, w, h, i, GX_FORM_VALUE);
        break;
      default:
        break;
    }
  }

  // The control that holds an item's value.
  void Value(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t child) {
    const GXRESDIALOGITEM& it = items_[i];
    const bool entries = it.entries != 0;
    switch (it.kind) {
      case GXDLG_KIND_TEXT:
        Add(WindowId(i), u"Edit", u"", child | WS_TABSTOP | GX_ES_AUTOHSCROLL, x, y, w, h, i, GX_FORM_VALUE);
        break;
      case GXDLG_KIND_NUMBER:
        if (entries)
          Add(WindowId(i), u"COMBOBOX", u"", child | WS_TABSTOP | CBS_DROPDOWNLIST, x, y, w, h, i, GX_FORM_VALUE);
        else
          Add(WindowId(i), u"Edit", u"", child | WS_TABSTOP | GX_ES_AUTOHSCROLL, x, y, w, h, i, GX_FORM_VALUE);
        break;
      case GXDLG_KIND_LIST:
        if (h > kFieldHeight)
          Add(WindowId(i), u"LISTBOX", u"", child | WS_TABSTOP | LBS_NOTIFY, x, y, w, h, i, GX_FORM_VALUE);
        else
          Add(WindowId(i), u"COMBOBOX", u"", child | WS_TABSTOP | CBS_DROPDOWNLIST, x, y, w, h, i, GX_FORM_VALUE);
        break;
      case GXDLG_KIND_COLORLIST:
        // Each entry a swatch of its colour and its name (gxFormDrawItem).
        Add(WindowId(i), u"COMBOBOX", u"",
            child | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, x, y, w, h, i,
            GX_FORM_VALUE);
        break;
      default:
        Add(WindowId(i), u"COMBOBOX", u"", child | WS_TABSTOP | CBS_DROPDOWNLIST, x, y, w, h, i, GX_FORM_VALUE);
        break;
    }
  }

  void PlaceAt(int32_t i, Shape shape, const std::u16string& label, int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t labelW = 0, labelH = 0;
    if (shape == kBeside && !label.empty()) {
      labelW = gxFormTextUnits(label.c_str());
      x -= labelW + kGap;
      x = std::max(x, 0);
      // Put draws the label at x and the control after it.
    } else if ((shape == kAbove || shape == kPicture) && !label.empty()) {
      labelH = kLabelHeight;
      y = std::max(y - labelH, 0);
    }
    const int32_t savedRowRight = rowRight_;
    Put(i, shape, label, x, y, w, h, labelW, labelH);
    rowRight_ = savedRowRight;
  }

  // The dialog's own buttons, right-aligned in a row under everything.
  void Buttons() {
    struct Own {
      int32_t id;
      std::u16string text;
      int32_t item;
    };
    std::vector<Own> own;
    for (int32_t i = 0; i < count_; ++i) {
      const GXRESDIALOGITEM& it = items_[i];
      if (it.kind != GXDLG_KIND_NONE || !IsOwnButton(it.control) || (Hints(i) & GXDLG_LOOK_SKIP)) continue;
      if (std::any_of(own.begin(), own.end(), [&](const Own& o) { return o.id == it.control; })) continue;
      std::u16string text = Label(i) ? Label(i) : it.text && *it.text ? it.text : u"";
      if (text.empty())
        text = it.control == IDOK ? u"OK" : it.control == IDCANCEL ? u"Cancel" : it.control == kBackId ? u"< &Back" : u"&Help";
      own.push_back(Own{it.control, text, i});
    }
    const uint32_t set = look_ ? look_->buttons : GXDLG_BUTTONS_OKCANCEL;
    const bool ends = std::any_of(own.begin(), own.end(), [](const Own& o) { return o.id == IDOK || o.id == IDCANCEL; });
    if (!ends) {
      if (set == GXDLG_BUTTONS_OK || set == GXDLG_BUTTONS_OKCANCEL || set == GXDLG_BUTTONS_OKCANCELHELP)
        own.push_back(Own{IDOK, u"OK", -1});
      if (set == GXDLG_BUTTONS_CLOSE) own.push_back(Own{IDCANCEL, u"Close", -1});
      if (set == GXDLG_BUTTONS_OKCANCEL || set == GXDLG_BUTTONS_OKCANCELHELP)
        own.push_back(Own{IDCANCEL, u"Cancel", -1});
      if (set == GXDLG_BUTTONS_OKCANCELHELP) own.push_back(Own{kHelpId, u"&Help", -1});
    }
    if (own.empty()) return;
    int32_t total = 0;
    std::vector<int32_t> widths;
    for (const Own& o : own) {
      widths.push_back(std::max(kButtonWidth, gxFormTextUnits(o.text.c_str()) + 10));
      total += widths.back() + kGap;
    }
    total -= kGap;
    // Under everything, or at the foot of a dialog of its own size.
    const int32_t width =
        look_ && look_->width > 0 ? look_->width - kMargin : std::max(right_, total + kMargin);
    const int32_t y = look_ && look_->height > 0 ? look_->height - kMargin - kButtonHeight : bottom_ + kMargin;
    int32_t x = width - total;
    for (size_t k = 0; k < own.size(); ++k) {
      const uint32_t kind = own[k].id == IDOK || (own[k].id == IDCANCEL && own.size() == 1) ? BS_DEFPUSHBUTTON
                                                                                            : BS_PUSHBUTTON;
      Add(own[k].id, u"BUTTON", own[k].text, kChild | WS_TABSTOP | kind, x, y, widths[k], kButtonHeight, own[k].item,
          GX_FORM_BUTTON);
      x += widths[k] + kGap;
    }
  }

  Form* f_;
  uint32_t id_;
  const GXRESDIALOGITEM* items_;
  int32_t count_;
  const GXRESDIALOGLOOK* look_;
  HINSTANCE module_;
  int32_t x0_ = 0, y_ = 0, labelWidth_ = 0;
  int32_t right_ = 0, bottom_ = 0, rowRight_ = 0, lastTop_ = 0, lastBottom_ = 0;
  bool group_ = false;
  int32_t groupTop_ = 0, groupRight_ = 0, groupInnerRight_ = 0, groupFirst_ = 0;
  std::u16string groupCaption_;
  int32_t next_ = 0;
  int32_t moved_ = 0;
};

std::string Utf8Id(int32_t id) { return std::to_string(id); }

// The area of an owner-drawn item: it shows the image its procedure drew
// (the context named by the window's property "GXFormPicture", at its own
// size from the top left) and tells its dialog of a click, the point kept
// in "GXFormPoint" (x in the low 16 bits, y in the high ones).

LRESULT PictureProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    if (HDC dc = BeginPaint(window, &ps)) {
      if (HDC drawn = reinterpret_cast<HDC>(GetProp(window, u"GXFormPicture"))) {
        int32_t w = 0, h = 0, stride = 0;
        if (const uint8_t* argb = gxGetDCImage(drawn, &w, &h, &stride)) {
          const RECT at{0, 0, w, h};
          gxDrawImage(dc, argb, w, h, stride, &at, 0x80);
        }
      }
      EndPaint(window, &ps);
    }
    return 0;
  }
  if (message == WM_LBUTTONUP && IsWindowEnabled(window)) {
    SetProp(window, u"GXFormPoint", static_cast<intptr_t>(static_cast<uint32_t>(lParam)));
    if (HWND parent = GetParent(window))
      SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(gxGetWindowId(window))),
                  static_cast<LPARAM>(window.id));
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void RegisterPictureClass() {
  if (gxClassExists(kPictureClass)) return;
  GXWNDCLASS c{};
  c.proc = PictureProc;
  c.instance = gxSysRes();
  c.className = kPictureClass;
  c.background = 16;  // the button face
  gxRegisterClass(&c);
}

}  // namespace

int32_t gxFormTextUnits(const char16_t* label) {
  int32_t n = 0;
  for (const char16_t* p = label; p && *p; ++p) {
    if (*p == u'&') {
      if (p[1] != u'&') continue;
      ++p;
    }
    if (*p == u'\n') break;
    if (*p >= 0xDC00 && *p < 0xE000) continue;  // the second half of a pair
    ++n;
  }
  return (n * 9 + 1) / 2;
}

GXDLGFORM* gxLayoutDialogData(HINSTANCE module, uint32_t id) {
  const GXRESENTRY* e = gxFindResource(module, GXRES_DIALOG, id);
  if (!e || !e->data || e->count == 0 || e->count > 1024) {
    gxw::TraceLine("dialog " + std::to_string(id) + " has no template to lay out");
    return nullptr;
  }
  const GXRESENTRY* l = gxFindResource(module, GXRES_DIALOGLOOK, id);
  const auto* look = l && l->data && l->count == e->count ? static_cast<const GXRESDIALOGLOOK*>(l->data) : nullptr;
  RegisterPictureClass();
  auto* form = new (std::nothrow) Form;
  if (!form) return nullptr;
  try {
    Layout(form, id, static_cast<const GXRESDIALOGITEM*>(e->data), static_cast<int32_t>(e->count), look, module)
        .Run();
  } catch (...) {
    delete form;
    gxw::TraceLine("dialog " + std::to_string(id) + ": no memory for its layout");
    return nullptr;
  }
  return form;
}

void gxFreeDialogForm(GXDLGFORM* form) { delete static_cast<Form*>(form); }

int32_t gxCheckDialogForm(const GXDLGFORM* form, char* problems, int32_t size) {
  if (problems && size > 0) problems[0] = 0;
  if (!form) return 0;
  std::string out;
  int32_t found = 0;
  auto say = [&](const std::string& line) {
    ++found;
    out += line + "\n";
  };
  const GXDLGTEMPLATE& t = form->dialog;
  const int32_t w = gxDialogUnitsX(t.width), h = gxDialogUnitsY(t.height);
  if (w > GX_FORM_SCREEN_WIDTH || h > GX_FORM_SCREEN_HEIGHT)
    say("the dialog is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the screen");
  auto inside = [](const GXDLGCONTROL& outer, const GXDLGCONTROL& c) {
    return c.x >= outer.x && c.y >= outer.y && c.x + c.width <= outer.x + outer.width &&
           c.y + c.height <= outer.y + outer.height;
  };
  for (int32_t i = 0; i < t.count; ++i) {
    const GXDLGCONTROL& c = t.controls[i];
    const GXDLGFORMCONTROL& r = form->placed[i];
    const std::string name = "control " + Utf8Id(c.id) + (r.item >= 0 ? " (item " + std::to_string(r.item) + ")" : "");
    if (c.width <= 0 || c.height <= 0 || c.x < 0 || c.y < 0 || c.x + c.width > t.width || c.y + c.height > t.height)
      say(name + " leaves the dialog");
    // What the label needs inside its control: a push button's edges, a
    // box's square and gap, a group box's caption inset.
    int32_t room = c.width;
    if (r.role == GX_FORM_BUTTON) room -= 6;
    const uint32_t kind = c.style & 0x0F;
    const bool button = c.className && std::u16string(c.className) == u"BUTTON";
    if (button && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX || kind == BS_AUTORADIOBUTTON ||
                   kind == BS_RADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE))
      room -= kBoxUnits;
    if (r.role == GX_FORM_GROUP) room -= 2 * kGroupInset;
    int32_t lines = 1;
    WidestLine(c.text ? c.text : u"", &lines);
    if (c.className && std::u16string(c.className) == u"Static" && lines * kLineHeight > c.height)
      say("the text of " + name + " needs " + std::to_string(lines) + " lines, it has room for " +
          std::to_string(c.height / kLineHeight));
    if (c.text && *c.text && r.labelUnits > room)
      say("the label of " + name + " needs " + std::to_string(r.labelUnits) + " units, it has " +
          std::to_string(room));
    for (int32_t j = i + 1; j < t.count; ++j) {
      const GXDLGCONTROL& d = t.controls[j];
      if (d.id == c.id) say("controls " + std::to_string(i) + " and " + std::to_string(j) + " share the id " + Utf8Id(c.id));
      const bool meet = c.x < d.x + d.width && d.x < c.x + c.width && c.y < d.y + d.height && d.y < c.y + c.height;
      if (!meet) continue;
      // A group box holds its members: one wholly inside the other is no
      // overlap when the outer one is a group box.
      const GXDLGFORMCONTROL& s = form->placed[j];
      if ((r.role == GX_FORM_GROUP && inside(c, d)) || (s.role == GX_FORM_GROUP && inside(d, c))) continue;
      say("controls " + Utf8Id(c.id) + " and " + Utf8Id(d.id) + " overlap");
    }
  }
  if (problems && size > 0) std::snprintf(problems, static_cast<size_t>(size), "%s", out.c_str());
  return found;
}

namespace {
bool Entries(const GXGENDIALOGSTR& it) { return it.entries && it.entryCount > 0; }
bool IsClass(const GXDLGCONTROL& c, const char16_t* name) {
  return c.className && std::u16string(c.className) == name;
}
HWND GetDlgItem(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; children && i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}
// The entries a colour list shows: those of its table (less the hidden
// ones) when the caller gave one, else as many as the item counts, at most
// a list's rows.
int32_t ColourEntries(const GXGENDIALOGSTR& it) {
  const GXCOLORLISTSTR* list = it.colorList;
  const int32_t n = list && list->table ? std::min(list->count - list->hidden, it.entryCount > 0 ? it.entryCount
                                                                                                 : list->count)
                                        : it.entryCount;
  return std::clamp(n, 0, int32_t{GXDLG_COLORLISTROWS});
}

std::u16string Number(int64_t v);

// The name of a colour list's entry: its table's name, or "Color n".
std::u16string ColourName(const GXGENDIALOGSTR& it, int32_t k) {
  const GXCOLORLISTSTR* list = it.colorList;
  if (list && list->table && k >= 0 && k < list->count) {
    const GXCOLORTAB& c = list->table[k];
    const std::u16string name(c.name, std::find(c.name, c.name + 29, u'\0'));
    if (!name.empty()) return name;
  }
  return u"Color " + Number(k + 1);
}

std::u16string Number(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// What a number item's field shows: its value, or nothing when the value
// is none the field takes (outside the item's bounds: a field that holds
// no value, as a setting the selection mixes).
std::u16string NumberShown(const GXGENDIALOGSTR& it) {
  if (it.upper > it.lower && (it.value < it.lower || it.value > it.upper)) return std::u16string();
  return Number(it.value);
}
}  // namespace

BOOL gxFormShowItems(HWND dialog, const GXDLGFORM* form, const GXGENDIALOGSTR* items, int32_t count) {
  if (!form || !items || !IsWindow(dialog)) return 0;
  const GXDLGTEMPLATE& t = form->dialog;
  for (int32_t i = 0; i < t.count; ++i) {
    const GXDLGFORMCONTROL& r = form->placed[i];
    if (r.item < 0 || r.item >= count) continue;
    const GXGENDIALOGSTR& it = items[r.item];
    const GXDLGCONTROL& c = t.controls[i];
    HWND control = GetDlgItem(dialog, c.id);
    if (!control) continue;
    EnableWindow(control, (it.flags & GXDLG_DISABLED) ? 0 : 1);
    ShowWindow(control, (it.flags & GXDLG_HIDDEN) ? SW_HIDE : SW_SHOW);
    if (r.role == GX_FORM_RADIO) {
      SendMessage(control, BM_SETCHECK, it.value == r.choice ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (r.role == GX_FORM_BUTTON && it.text && *it.text) {
      SetWindowText(control, it.text);  // a caption given as it runs
    } else if (r.role != GX_FORM_VALUE) {
      continue;
    } else if (IsClass(c, u"Edit") || (IsClass(c, u"Static") && it.text)) {
      if (it.kind == GXDLG_KIND_NUMBER) SetWindowText(control, NumberShown(it).c_str());
      else if (IsClass(c, u"Static")) SetWindowText(control, Wrap(it.text, c.width).c_str());
      else {
        // The user types no more than the item's buffer holds.
        if (IsClass(c, u"Edit") && it.textSize > 1)
          SendMessage(control, GX_EM_SETLIMITTEXT, static_cast<WPARAM>(it.textSize - 1), 0);
        SetWindowText(control, it.text ? it.text : u"");
      }
    } else if (IsClass(c, u"BUTTON")) {
      SendMessage(control, BM_SETCHECK, it.value ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (IsClass(c, u"COMBOBOX") || IsClass(c, u"LISTBOX")) {
      const bool combo = IsClass(c, u"COMBOBOX");
      SendMessage(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
      if (it.kind == GXDLG_KIND_COLORLIST) {
        for (int32_t k = 0; k < ColourEntries(it); ++k)
          SendMessage(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ColourName(it, k).c_str()));
      } else if (Entries(it)) {
        for (int32_t k = 0; k < it.entryCount && it.entries[k]; ++k)
          SendMessage(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(it.entries[k]));
      }
      const WPARAM chosen = it.value >= 0 && it.value < it.entryCount ? static_cast<WPARAM>(it.value)
                                                                      : static_cast<WPARAM>(-1);
      SendMessage(control, combo ? CB_SETCURSEL : LB_SETCURSEL, chosen, 0);
    }
  }
  return 1;
}

int32_t gxFormTakeItems(HWND dialog, const GXDLGFORM* form, GXGENDIALOGSTR* items, int32_t count) {
  if (!form || !items || !IsWindow(dialog)) return 0;
  const GXDLGTEMPLATE& t = form->dialog;
  std::vector<bool> changed(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < t.count; ++i) {
    const GXDLGFORMCONTROL& r = form->placed[i];
    if (r.item < 0 || r.item >= count) continue;
    GXGENDIALOGSTR& it = items[r.item];
    const GXDLGCONTROL& c = t.controls[i];
    HWND control = GetDlgItem(dialog, c.id);
    if (!control || (r.role != GX_FORM_VALUE && r.role != GX_FORM_RADIO)) continue;
    int64_t value = it.value;
    if (r.role == GX_FORM_RADIO) {
      if (SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = r.choice;
    } else if (IsClass(c, u"Edit")) {
      // As much as the item's buffer holds (a number's text is short).
      const int32_t room = it.kind == GXDLG_KIND_NUMBER ? 32 : std::max(it.textSize, 1);
      std::vector<char16_t> buffer(static_cast<size_t>(room) + 1);
      const int32_t n = std::clamp(GetWindowText(control, buffer.data(), room), 0, room);
      if (it.kind == GXDLG_KIND_NUMBER) {
        // A field showing what the item holds was not changed: its item
        // stays as it is (a field with no value left empty keeps none).
        if (std::u16string(buffer.data(), static_cast<size_t>(n)) == NumberShown(it)) continue;
        int64_t v = 0;
        bool minus = false, digits = false;
        for (int32_t k = 0; k < n; ++k) {
          if (k == 0 && buffer[k] == u'-') minus = true;
          else if (buffer[k] >= u'0' && buffer[k] <= u'9' && v < 1000000000) v = v * 10 + (buffer[k] - u'0'), digits = true;
          else break;
        }
        if (digits) value = std::clamp<int64_t>(minus ? -v : v, it.lower, std::max(it.lower, it.upper));
      } else if (it.text && it.textSize > 0) {
        const std::u16string now(buffer.data(), static_cast<size_t>(std::clamp(n, 0, it.textSize - 1)));
        if (now != std::u16string(it.text)) {
          std::copy(now.begin(), now.end(), it.text);
          it.text[now.size()] = 0;
          changed[static_cast<size_t>(r.item)] = true;
        }
      }
    } else if (IsClass(c, u"BUTTON")) {
      value = SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    } else if (IsClass(c, u"COMBOBOX") || IsClass(c, u"LISTBOX")) {
      const LRESULT got = SendMessage(control, IsClass(c, u"COMBOBOX") ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
      if (got >= 0) value = got;
    }
    if (value != it.value) {
      it.value = value;
      changed[static_cast<size_t>(r.item)] = true;
    }
  }
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i)
    if (changed[static_cast<size_t>(i)]) {
      items[i].flags |= GXDLG_CHANGED;
      ++n;
    }
  return n;
}

int32_t gxFormCheckNumbers(HWND dialog, const GXDLGFORM* form, const GXGENDIALOGSTR* items, int32_t count,
                           char16_t* message, int32_t size) {
  if (message && size > 0) message[0] = 0;
  if (!form || !items || !IsWindow(dialog)) return 0;
  const GXDLGTEMPLATE& t = form->dialog;
  for (int32_t i = 0; i < t.count; ++i) {
    const GXDLGFORMCONTROL& r = form->placed[i];
    const GXDLGCONTROL& c = t.controls[i];
    if (r.role != GX_FORM_VALUE || r.item < 0 || r.item >= count || !IsClass(c, u"Edit")) continue;
    const GXGENDIALOGSTR& it = items[r.item];
    if (it.kind != GXDLG_KIND_NUMBER) continue;
    HWND control = GetDlgItem(dialog, c.id);
    if (!control || !IsWindowEnabled(control) || !IsWindowVisible(control)) continue;
    char16_t buffer[33] = {};
    const int32_t n = std::clamp(GetWindowText(control, buffer, 32), 0, 32);
    const std::u16string text(buffer, static_cast<size_t>(n));
    if (text == NumberShown(it)) continue;  // as it was shown
    // A whole number, an optional minus sign and digits, nothing else.
    bool readable = !text.empty();
    int64_t v = 0;
    for (size_t k = 0; k < text.size() && readable; ++k) {
      if (k == 0 && text[k] == u'-' && text.size() > 1) continue;
      if (text[k] < u'0' || text[k] > u'9' || v > 1000000000) readable = false;
      else v = v * 10 + (text[k] - u'0');
    }
    if (!text.empty() && text[0] == u'-') v = -v;
    const bool bounded = it.upper > it.lower;
    if (readable && (!bounded || (v >= it.lower && v <= it.upper))) continue;
    // The field's label names it (its mnemonic and colon left out).
    std::u16string label;
    for (int32_t j = 0; j < t.count; ++j)
      if (form->placed[j].item == r.item && form->placed[j].role == GX_FORM_LABEL && t.controls[j].text) {
        for (const char16_t* p = t.controls[j].text; *p; ++p)
          if (*p != u'&') label += *p;
        while (!label.empty() && (label.back() == u':' || label.back() == u' ')) label.pop_back();
        break;
      }
    std::u16string say = label.empty() ? u"The value" : u"\u201C" + label + u"\u201D";
    say += bounded ? u" must be a whole number between " + Number(it.lower) + u" and " + Number(it.upper) + u"."
                   : u" must be a whole number.";
    if (message && size > 0) gxw::CopyOut(say, message, size);
    return c.id;
  }
  return 0;
}

BOOL gxFormDrawItem(HWND dialog, const GXDLGFORM* form, const GXGENDIALOGSTR* items, int32_t count,
                    const DRAWITEMSTRUCT* item) {
  if (!form || !items || !item || !item->hDC || !IsWindow(dialog)) return 0;
  const GXDLGTEMPLATE& t = form->dialog;
  for (int32_t i = 0; i < t.count; ++i) {
    const GXDLGFORMCONTROL& r = form->placed[i];
    if (t.controls[i].id != static_cast<int32_t>(item->CtlID) || r.role != GX_FORM_VALUE || r.item < 0 ||
        r.item >= count)
      continue;
    const GXGENDIALOGSTR& it = items[r.item];
    if (it.kind != GXDLG_KIND_COLORLIST) return 0;
    const GXCOLORLISTSTR* list = it.colorList;
    const int32_t entries = ColourEntries(it);
    // The caller's own drawing of an entry, as its list is drawn headless;
    // else the library's swatch with the entry's name. An entry past the
    // list (none chosen, or one of the hidden ones) reaches no caller: the
    // library draws it empty.
    const int32_t k = static_cast<int32_t>(item->itemID);
    if (list && list->table && list->draw && k >= 0 && k < entries)
      return list->draw(item, list->table, list->count, list->user) ? 1 : 0;
    if (k < 0 || k >= entries) return gxCtlDrawColorItem(item, nullptr, 0, u"", 0, 0);
    const std::u16string name = k >= 0 && k < entries ? ColourName(it, k) : std::u16string();
    return gxCtlDrawColorItem(item, list ? list->table : nullptr, list && list->table ? entries : 0, name.c_str(), 0,
                              0);
  }
  return 0;
}
