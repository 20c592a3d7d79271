// The Find and Replace dialog and its commands, and the descriptions of
// the format patterns.
#include "text/finddlg.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "text/charsel.h"
#include "text/layout.h"
#include "text/parasel.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/viewcmds.h"

namespace {

// Resource id naming the setting that holds the ignore-case choice. txtFindDialog writes it only
// when a run leaves the choice different from the stored one.
constexpr uint32_t kFindCaseKey = 2562;
// Captions and titles.
constexpr uint32_t kStyleWord = 2053, kPointsWord = 2054, kReplaceTitle = 2055, kReplaceCaption = 2056,
                   kStartCaption = 2057, kSkipCaption = 2061, kFindNextCaption = 2062, kFindTitle = 2065,
                   kFindCaption = 2066, kReplaceDotsCaption = 2067, kColourNumber = 2068;
// The message box styles: OK with the information or the stop icon.
constexpr uint32_t kInfoBox = 0x40, kErrorBox = 0x10;
// Options of the character dialog on a pattern: style mode not offered, and
// the fields may be left mixed.
constexpr int32_t kCharDialogOnPattern = 2 | 8;
// Set on the backward item when the dialog takes its Replace form, which searches forward only.
constexpr uint32_t kItemOff = 0x200000u;

// A negative count gives an empty string, and the clamp to 255 keeps the length inside the buffer
// whatever the load answers.
std::u16string Str(uint32_t id) {
  GXCHAR buffer[256];
  const int32_t n = gxLoadString(gxGetAppRes(), id, buffer, 256);
  return std::u16string(buffer, static_cast<size_t>(std::clamp(n, 0, 255)));
}

// A string's "%d", "%s" and "%%" filled in order.
std::u16string Fill(const std::u16string& format, std::initializer_list<int32_t> numbers,
                    const std::u16string& text = {}) {
  std::u16string out;
  auto n = numbers.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      const char16_t k = format[i + 1];
      // "%%" is taken as one unit pair, so its second percent sign cannot start another mark:
      // "50%%d" gives "50%d" and uses no number.
      if (k == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if (k == u'd') {
        // A "%d" beyond the end of the list gives 0 instead of reading past it.
        const std::string digits = std::to_string(n != numbers.end() ? *n++ : 0);
        out.append(digits.begin(), digits.end());
        ++i;
        continue;
      }
      if (k == u's') {
        // The inserted text is not scanned again, so a percent sign in it stays as it is. Each
        // "%s" gets the same text.
        out += text;
        ++i;
        continue;
      }
    }
    // An unknown mark, or a percent sign at the very end, is copied as it stands.
    out += format[i];
  }
  return out;
}

// A description being built: parts joined by the separator up to the
// room; a part that does not fit becomes " ..." and ends it.
struct Description {
  std::u16string text;
  std::u16string separator;
  size_t room;
  bool full = false;
  void Add(const std::u16string& part) {
    // An empty part leaves no stray separator. Once the description is full, later parts are
    // dropped even if they are short enough to fit.
    if (full || part.empty()) return;
    const size_t join = text.empty() ? 0 : separator.size();
    if (text.size() + join + part.size() <= room) {
      if (join) text += separator;
      text += part;
      return;
    }
    // The mark takes the place of text already there when it must. With room 50 and 48 characters
    // so far, the text is cut to 46 and the mark brings it to 50.
    full = true;
    const std::u16string more = u" ...";
    if (text.size() + more.size() > room) text.resize(room >= more.size() ? room - more.size() : 0);
    text += more;
    // Matters only when the room is under four characters: the mark itself is then cut.
    text.resize(std::min(text.size(), room));
  }
};

// Writes at most size - 1 units and then a terminating zero, and returns the count without that
// zero. With no buffer or no size nothing is written, not even the zero.
int32_t WriteOut(const std::u16string& text, GXCHAR* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n * sizeof(GXCHAR));
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

// A face name may fill its whole field with no zero after it, so the length is bounded by the
// field as well as by the terminator.
std::u16string Face(const DOCFONTSTR& font) {
  size_t n = 0;
  while (n < DOCFONT_FACE_UNITS && font.face[n]) ++n;
  return std::u16string(font.face, n);
}

// As with Face, a name of the full 24 units needs no terminator.
std::u16string StyleName(const CHARSTYLESTR& style) {
  size_t n = 0;
  while (n < 24 && style.name[n]) ++n;
  return std::u16string(style.name, n);
}

// Inches and tenths of a measure, with its word: a negative measure takes
// its sign in front of the inches of its size.
std::u16string Measure(int32_t value, uint32_t word) {
  // The sign is taken off before dividing, because integer division would lose it below one inch.
  // At 1200 units to the inch, -600 gives 0 inches and 5 tenths, written -0.5. Tenths are cut, not
  // rounded: 1850 gives 1.5.
  const int32_t size = value < 0 ? -value : value;
  std::u16string out = value < 0 ? u"-" : u"";
  out += Fill(u"%d.%d", {size / 1200, (size % 1200) * 10 / 1200});
  out += u"\" ";
  out += Str(word);
  return out;
}

// The signed field is compared by its 16 bits, so sign extension cannot spoil the match with the
// mark.
bool Mixed16(int16_t v) { return static_cast<uint16_t>(v) == FMT_MIXED16; }

// A field marked mixed takes no part in the pattern and adds nothing. The order below is also the
// order of importance: when the room runs out, the later parts are the ones lost. Style and font
// are indexes into the document's tables, so without a document, or with an index out of range,
// they are left out.
void DescribeChars(DOCUMENTSTR* d, const CHARFMTSTR& p, Description* out) {
  if (!Mixed16(p.style) && d && p.style >= 0 && p.style < d->charStyles.count)
    out->Add(StyleName(d->charStyles.entries[p.style]) + u" " + Str(kStyleWord));
  if (!Mixed16(p.font) && d && p.font >= 0 && p.font < d->fonts.count) out->Add(Face(d->fonts.entries[p.font]));
  // Sizes are in 1200ths of an inch and shown in whole points, cut down: 200 gives 12, and 175
  // gives 10.
  if (!Mixed16(p.size)) out->Add(Fill(u"%d %s", {p.size * 72 / 1200}, Str(kPointsWord)));
  // Colours 0 to 7 have names of their own in consecutive strings from 2031; a higher one is shown
  // by its number.
  if (p.color != FMT_MIXED8) out->Add(p.color <= 7 ? Str(2031u + p.color) : Fill(Str(kColourNumber), {p.color}));
  if (p.smallCaps != FMT_MIXED8) out->Add(p.smallCaps == 0 ? Str(2362) : Fill(Str(2361), {p.smallCaps}));
  // Zero spacing adds no part, and neither does zero pitch below. Other values are shown 50 higher
  // than stored, so 10 reads as 60.
  if (p.spacing != FMT_MIXED8 && p.spacing != 0) out->Add(Fill(Str(2363), {p.spacing + 50}));
  if (p.pitch != FMT_MIXED8 && p.pitch != 0) out->Add(Fill(Str(2364), {p.pitch + 50}));
  // The offset has its own mixed mark. Its sign picks the string and only its size is shown: -30
  // uses string 2242 with the number 30, and 30 uses string 2243.
  if (p.offset != CHARFMT_MIXED_OFFSET) {
    if (p.offset == 0) out->Add(Str(2241));
    else if (p.offset < 0) out->Add(Fill(Str(2242), {-p.offset, p.superSize}));
    else out->Add(Fill(Str(2243), {p.offset, p.superSize}));
  }
  // From here the attributes share one word, so no value is free to mean mixed; a set bit in
  // p.mixed says so instead. Weights above 6 take one string and all lower ones the other.
  if (!(p.mixed & CFM_WEIGHT)) out->Add(Str((p.attributes & CF_WEIGHT) > 6 ? 2013 : 2012));
  // The underline kind sits four bits up in the word. Kinds 0, 1 and 2 have strings 2014 to 2016,
  // and a higher kind shares the last of them.
  if (!(p.mixed & CFM_UNDERLINE)) out->Add(Str(2014u + std::min((p.attributes & CF_UNDERLINE) >> 4, 2)));
  if (!(p.mixed & CFM_ITALIC)) out->Add(Str((p.attributes & CF_ITALIC) ? 2026 : 2025));
  if (!(p.mixed & CFM_STRIKE)) out->Add(Str((p.attributes & CF_STRIKE) ? 2028 : 2027));
  if (!(p.mixed & CFM_CAPS)) out->Add(Str((p.attributes & CF_CAPS) ? 2030 : 2029));
  if (!(p.mixed & CFM_DOUBLE)) out->Add(Str((p.attributes & CF_DOUBLE) ? 2018 : 2017));
}

void DescribePara(const PARAFMTSTR& p, const DLGPARASTATE* extras, Description* out) {
  // Only the low four bits are shown: a value of 0x23 reads as 3.
  if (p.value != FMT_MIXED8) out->Add(Fill(Str(2347), {p.value & 0x0F}));
  // The five measures take their words from the consecutive strings 2199 to 2203, so the order of
  // the values and of the strings must stay the same.
  for (int32_t k = 0; k < 5; ++k)
    if (!Mixed16(p.values[k])) out->Add(Measure(p.values[k], 2199u + k));
  // Unlike the five measures above, this one is shown as a plain number, not in inches.
  if (!Mixed16(p.values[PV_SPACING])) out->Add(Fill(Str(2204), {p.values[PV_SPACING]}));
  // The alignments 0 to 3 have strings 2045 to 2048; a higher value has no name and adds nothing.
  if (!(p.mixed & PFM_ALIGN) && (p.flags & PF_ALIGN_BITS) <= 3) out->Add(Str(2045u + (p.flags & PF_ALIGN_BITS)));
  if (!(p.mixed & 0x02)) out->Add(Str(2049));
  if (!(p.mixed & PFM_COLUMN_BREAK)) out->Add(Str((p.flags & 0x10) ? 2220 : 2219));
  if (!(p.mixed & PFM_PAGE_BREAK)) out->Add(Str((p.flags & 0x40) ? 2222 : 2221));
  if (!(p.mixed & PFM_KEEP_NEXT)) out->Add(Str((p.flags & 0x80) ? 2349 : 2348));
  if (!(p.mixed & PFM_KEEP_TOGETHER)) out->Add(Str((p.flags & 0x100) ? 2351 : 2350));
  if (!(p.mixed & PFM_WIDOW)) out->Add(Str((p.flags & 0x200) ? 2353 : 2352));
  // An extra is named only by its presence, whatever it holds. These words alone are enough to
  // make the paragraph part of a side count.
  if (extras) {
    if (extras->chars) out->Add(Str(2039));
    if (extras->tabs) out->Add(Str(2040));
    if (extras->bullet) out->Add(Str(2041));
    if (extras->border) out->Add(Str(2042));
  }
}

// ---------------------------------------------------------------------------
// The dialog's run

struct FindDialog {
  VIEWSTR* view;
  GXGENDIALOGSTR* items;
  int32_t count;
  int32_t replaceMode;
  // Set by the first successful search and not cleared during the run. In the Replace form it
  // decides whether the Find button replaces the selection before it searches on.
  int32_t hitSelected;
  int32_t activeField;  // FDC_FIND_TEXT or FDC_REPLACE_TEXT
  int32_t autoStart;
  // Set when a search finds nothing more or when Replace All has run. The procedure then refuses
  // every command but controls 1 and 2, and txtFindDialog does not open a dialog whose first
  // search already set it.
  int32_t ended;
};

// There is one record for all views, overwritten at the end of each run, so a pointer from
// txtFindDialogShown shows the newest run. It is all zero before the first.
TXTFINDDLGSHOWN gShown{};

// Cuts the text to the item's own buffer and marks the item changed even if the text is the same.
// An item without a buffer is left alone.
void SetText(GXGENDIALOGSTR& item, const std::u16string& text) {
  if (!item.text || item.textSize <= 0) return;
  WriteOut(text, item.text, item.textSize);
  item.flags |= GXDLG_CHANGED;
}

// Unlike SetText, marks the item changed only when a bit really changed.
void SetFlag(GXGENDIALOGSTR& item, uint32_t flag, bool on) {
  const uint32_t was = item.flags;
  item.flags = on ? (item.flags | flag) : (item.flags & ~flag);
  if (item.flags != was) item.flags |= GXDLG_CHANGED;
}

// The answer points into the shared find state, not at a copy, so what the format buttons write
// there outlasts the dialog and serves later searches.
TXTFINDPATTERN* ActivePattern(FindDialog* s) {
  TXTFINDSTATE* st = txtFindState();
  return s->activeField == FDC_REPLACE_TEXT ? &st->replace : &st->find;
}

// The target needs room for TXT_FIND_CHARS + 1 units, since the zero may follow a text of full
// length. An item without text gives an empty string.
void CopyText(GXCHAR* to, const GXGENDIALOGSTR& item) {
  int32_t n = 0;
  for (; item.text && n < std::min(item.textSize, int32_t{TXT_FIND_CHARS}) && item.text[n]; ++n) to[n] = item.text[n];
  to[n] = 0;
}

// The description of one side's patterns in its control; the side takes
// part with the formats whose description is not empty.
int32_t ShowSide(FindDialog* s, int32_t control) {
  TXTFINDPATTERN* p = control == FDC_REPLACE_FORMATS ? &txtFindState()->replace : &txtFindState()->find;
  const int32_t bits = txtShowFormatDescription(s->items, control, s->view->document, &p->chars, &p->para, p->extras);
  // The flags are derived from the description each time, so every change to a pattern's formats
  // must come back through here. With bits 2, for example, the side searches by paragraph format
  // and not by character format.
  p->charFlag = (bits & 1) ? 1 : 0;
  p->paraFlag = (bits & 2) ? 1 : 0;
  return bits;
}

// Takes the typed text into the pattern as well as the options into the arguments. The arguments
// keep a pointer to that pattern, so it must outlive them. Backward is forced off in the Replace
// form.
TXTSEARCHARGS ArgsFromItems(FindDialog* s, TXTFINDPATTERN* find) {
  CopyText(find->text, s->items[FDI_FIND_TEXT]);
  TXTSEARCHARGS a{};
  a.pattern = find;
  a.backward = s->replaceMode ? 0 : (s->items[FDI_BACKWARD].value != 0);
  a.ignoreCase = s->items[FDI_IGNORE_CASE].value != 0;
  a.wholeWords = s->items[FDI_WHOLE_WORDS].value != 0;
  a.allObjects = s->items[FDI_ALL_OBJECTS].value != 0;
  return a;
}

// A format alone is enough to search for; the text may be empty. The answer is right only after
// ArgsFromItems has brought the typed text into the pattern.
bool NothingToFind(const TXTFINDPATTERN& find) { return !find.text[0] && !find.charFlag && !find.paraFlag; }

void NothingBox(FindDialog* s) {
  gxMessageBoxHelp(s->view->window, GXMAKEINTRESOURCE(MSG_FIND_NOTHING), GXMAKEINTRESOURCE(MSG_FIND_TITLE),
                   kErrorBox, 0);
}

// Also called outside the dialog, by txtFindNextCommand; with no view the box has no owner window.
void NoMoreBox(VIEWSTR* view) {
  gxMessageBoxHelp(view ? view->window : nullptr, GXMAKEINTRESOURCE(MSG_FIND_NO_MORE),
                   GXMAKEINTRESOURCE(MSG_FIND_TITLE), kInfoBox, 0);
}

// The change of form is one way: nothing turns the dialog back to Find during a run. A hit already
// selected in the Find form carries over, so Replace is enabled at once and the second button
// reads Skip instead of Start.
void SwitchToReplace(FindDialog* s) {
  s->replaceMode = 1;
  s->items[FDI_BACKWARD].value = 0;
  SetFlag(s->items[FDI_BACKWARD], kItemOff, true);
  SetFlag(s->items[FDI_REPLACE_ALL], GXDLG_HIDDEN, false);
  SetText(s->items[FDI_REPLACE_BUTTON], Str(kReplaceCaption));
  SetFlag(s->items[FDI_REPLACE_BUTTON], GXDLG_DISABLED, !s->hitSelected);
  SetText(s->items[FDI_SECOND_BUTTON], Str(s->hitSelected ? kSkipCaption : kStartCaption));
  SetText(s->items[FDI_TITLE], Str(kReplaceTitle));
  // The format buttons now work on the replacement side until the user changes one of the text
  // fields.
  s->activeField = FDC_REPLACE_TEXT;
}

// The next hit from the caret: the dialog ends when there is none.
void FindNextHit(FindDialog* s) {
  TXTFINDSTATE* st = txtFindState();
  // Must come before the check below, which reads the text that this call copies into the pattern.
  TXTSEARCHARGS a = ArgsFromItems(s, &st->find);
  if (NothingToFind(st->find)) {
    NothingBox(s);
    return;
  }
  if (!txtFindNext(s->view, &a)) {
    NoMoreBox(s->view);
    // The options and texts are still kept, since txtFindDialog reads the items after the dialog
    // has ended.
    s->ended = 1;
    return;
  }
  s->hitSelected = 1;
  if (s->replaceMode) {
    SetFlag(s->items[FDI_REPLACE_BUTTON], GXDLG_DISABLED, false);
    SetText(s->items[FDI_SECOND_BUTTON], Str(kSkipCaption));
  } else {
    SetText(s->items[FDI_REPLACE_BUTTON], Str(kFindNextCaption));
  }
}

void CharacterButton(FindDialog* s) {
  TXTFINDPATTERN* p = ActivePattern(s);
  // The dialog edits a copy, so any answer but 1 leaves the pattern as it was. The description and
  // the flags are worked out again either way.
  CHARFMTSTR edited = p->chars;
  if (dlgEditCharFormat(s->view->window, s->view->document, &edited, kCharDialogOnPattern) == 1) p->chars = edited;
  ShowSide(s, s->activeField == FDC_REPLACE_TEXT ? FDC_REPLACE_FORMATS : FDC_FIND_FORMATS);
}

// The paragraph dialog edits the paragraph format at the caret; what it
// changed there becomes the pattern's (the fields set before stay set).
void ParagraphButton(FindDialog* s) {
  DOCUMENTSTR* d = s->view->document;
  TXTFINDPATTERN* p = ActivePattern(s);
  const PARAGRAPHSTR* at = s->view->selEnds[SELEND_CARET].position.paragraph;
  // A caret without a paragraph falls back to format 0.
  const int32_t n = at ? at->paraFormat : 0;
  if (!d || n >= d->paraFormats.count) return;
  // Copied, not referenced, so that the comparison does not depend on the table staying in place
  // or unchanged while the dialog runs.
  const PARAFMTSTR before = d->paraFormats.entries[n];
  const int32_t m = dlgEditParaFormat(s->view->window, d, n);
  if (m >= 0 && m < d->paraFormats.count) {
    const PARAFMTSTR after = d->paraFormats.entries[m];
    // Only a difference counts: confirming a value the paragraph already had does not bring that
    // field into the pattern. For these fields, storing the value also replaces the mixed mark.
    if (after.value != before.value) p->para.value = after.value;
    for (int32_t k = 0; k < 6; ++k)
      if (after.values[k] != before.values[k]) p->para.values[k] = after.values[k];
    // Pairs each group of flag bits with the mixed bit that keeps it out of the pattern.
    static constexpr struct {
      uint16_t mask;
      uint8_t mixed;
    } kFlags[] = {{0x0007, 0x01}, {0x0010, 0x04}, {0x0040, 0x10}, {0x0080, 0x20}, {0x0100, 0x40}, {0x0200, 0x80}};
    for (const auto& f : kFlags)
      if ((after.flags & f.mask) != (before.flags & f.mask)) {
        // Both words must change together. If alignment goes from 0 to 2, the low three flag bits
        // become 2 and mixed bit 0x01 is cleared; with that bit left set, the description would
        // still leave the alignment out.
        p->para.flags = static_cast<uint16_t>((p->para.flags & ~f.mask) | (after.flags & f.mask));
        p->para.mixed = static_cast<uint8_t>(p->para.mixed & ~f.mixed);
      }
  }
  ShowSide(s, s->activeField == FDC_REPLACE_TEXT ? FDC_REPLACE_FORMATS : FDC_FIND_FORMATS);
}

void NoFormatting(FindDialog* s) {
  TXTFINDPATTERN* p = ActivePattern(s);
  txtResetPatternFormats(p);
  // The description is blanked directly, without going through ShowSide.
  SetText(s->items[s->activeField == FDC_REPLACE_TEXT ? FDI_REPLACE_FORMATS : FDI_FIND_FORMATS], u"");
}

void ReplaceAllButton(FindDialog* s) {
  TXTFINDSTATE* st = txtFindState();
  TXTSEARCHARGS a = ArgsFromItems(s, &st->find);
  if (NothingToFind(st->find)) {
    NothingBox(s);
    return;
  }
  // The replacement text is read from its field only when it is needed, so typing done since the
  // last hit is included.
  CopyText(st->replace.text, s->items[FDI_REPLACE_TEXT]);
  HCURSOR was = gxSetCursor(gxLoadCursor(nullptr, GX_IDC_WAIT));
  txtReplaceAll(s->view, &a, &st->replace, s->hitSelected);
  gxSetCursor(was);
  // Replace All ends the run whatever its result; the answer of the call is not looked at.
  s->ended = 1;
}

// Must run before the items are freed, as it copies captions and flags out of them.
void Remember(FindDialog* s) {
  TXTFINDDLGSHOWN& w = gShown;
  // Clearing first leaves the width and height at 0 when the dialog kept its own size.
  w = TXTFINDDLGSHOWN{};
  w.replaceMode = s->replaceMode;
  w.hitSelected = s->hitSelected;
  w.ended = s->ended;
  w.activeField = s->activeField;
  auto copy = [](GXCHAR* to, int32_t size, const GXGENDIALOGSTR& item) {
    std::u16string t;
    for (int32_t n = 0; item.text && n < item.textSize && item.text[n]; ++n) t += item.text[n];
    WriteOut(t, to, size);
  };
  copy(w.findButton, 32, s->items[FDI_REPLACE_BUTTON]);
  copy(w.secondButton, 32, s->items[FDI_SECOND_BUTTON]);
  copy(w.title, 32, s->items[FDI_TITLE]);
  copy(w.findFormats, TXT_FORMAT_DESCRIPTION_CHARS + 1, s->items[FDI_FIND_FORMATS]);
  copy(w.replaceFormats, TXT_FORMAT_DESCRIPTION_CHARS + 1, s->items[FDI_REPLACE_FORMATS]);
  w.backwardFlags = s->items[FDI_BACKWARD].flags;
  w.replaceButtonFlags = s->items[FDI_REPLACE_BUTTON].flags;
  w.replaceAllFlags = s->items[FDI_REPLACE_ALL].flags;
  if (!(s->items[FDI_FULL_SIZE].flags & 1)) {
    // The item packs both measures in one value, width in the low 16 bits and height in the next
    // 16: 0x00C80140 is 320 wide and 200 high.
    const uint64_t size = static_cast<uint64_t>(s->items[FDI_FULL_SIZE].value);
    w.width = static_cast<int32_t>(size & 0xFFFF);
    w.height = static_cast<int32_t>((size >> 16) & 0xFFFF);
  }
}

// The dialog as it opens.
void Open(FindDialog* s, int32_t replace) {
  // Brings the flags of both sides in line with the formats kept from earlier runs before any
  // search can use them.
  ShowSide(s, FDC_FIND_FORMATS);
  ShowSide(s, FDC_REPLACE_FORMATS);
  // The Find captions are set in either case; for Replace, SwitchToReplace then overwrites them,
  // so it has to come last.
  SetText(s->items[FDI_REPLACE_BUTTON], Str(kFindCaption));
  SetText(s->items[FDI_SECOND_BUTTON], Str(kReplaceDotsCaption));
  SetText(s->items[FDI_TITLE], Str(kFindTitle));
  if (replace) {
    // Enlarged to the full size the item holds.
    s->items[FDI_FULL_SIZE].flags &= ~1u;
    SwitchToReplace(s);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Descriptions

int32_t txtDescribeCharFormat(DOCUMENTSTR* d, const CHARFMTSTR* pattern, GXCHAR* buffer, int32_t size,
                              const GXCHAR* separator) {
  if (!pattern || !buffer || size <= 0) return 0;
  // One unit of the buffer is held back for the terminating zero: a size of 51 leaves room for 50
  // characters.
  Description out{{}, separator ? separator : u",", static_cast<size_t>(size - 1)};
  DescribeChars(d, *pattern, &out);
  return WriteOut(out.text, buffer, size);
}

// The document is not used, since no part of a paragraph description is looked up in its tables.
int32_t txtDescribeParaFormat(DOCUMENTSTR*, const PARAFMTSTR* pattern, const DLGPARASTATE* extras, GXCHAR* buffer,
                              int32_t size, const GXCHAR* separator) {
  if (!pattern || !buffer || size <= 0) return 0;
  Description out{{}, separator ? separator : u",", static_cast<size_t>(size - 1)};
  DescribePara(*pattern, extras, &out);
  return WriteOut(out.text, buffer, size);
}

int32_t txtDescribeFormats(DOCUMENTSTR* d, const TXTFINDPATTERN* pattern, GXCHAR* buffer, int32_t size,
                           const GXCHAR* separator) {
  if (!pattern || !buffer || size <= 0) return 0;
  // The two parts are first built apart with ample room, only to learn whether each is empty. The
  // short description cannot tell: if the character part fills its 50 characters, no paragraph
  // words show, yet the paragraph format still takes part and its bit must be set.
  Description chars{{}, separator ? separator : u",", 4096};
  DescribeChars(d, pattern->chars, &chars);
  Description para{{}, chars.separator, 4096};
  DescribePara(pattern->para, pattern->extras, &para);
  // The two parts in one description, held to the room.
  Description out{{}, chars.separator, static_cast<size_t>(size - 1)};
  DescribeChars(d, pattern->chars, &out);
  DescribePara(pattern->para, pattern->extras, &out);
  WriteOut(out.text, buffer, size);
  return (chars.text.empty() ? 0 : 1) | (para.text.empty() ? 0 : 2);
}

int32_t txtShowFormatDescription(GXGENDIALOGSTR* items, int32_t control, DOCUMENTSTR* document,
                                 const CHARFMTSTR* chars, const PARAFMTSTR* para, const DLGPARASTATE* extras) {
  if (!items || (control != FDC_FIND_FORMATS && control != FDC_REPLACE_FORMATS)) return 0;
  TXTFINDPATTERN pattern{};
  // Starts from reset formats, so a null argument leaves its part as the reset made it instead of
  // zeroed, where zeros would read as real values.
  txtResetPatternFormats(&pattern);
  if (chars) pattern.chars = *chars;
  if (para) pattern.para = *para;
  pattern.extras = const_cast<DLGPARASTATE*>(extras);  // only read
  GXCHAR buffer[TXT_FORMAT_DESCRIPTION_CHARS + 1];
  const int32_t bits = txtDescribeFormats(document, &pattern, buffer, TXT_FORMAT_DESCRIPTION_CHARS + 1, u",");
  SetText(items[control == FDC_REPLACE_FORMATS ? FDI_REPLACE_FORMATS : FDI_FIND_FORMATS], buffer);
  return bits;
}

// ---------------------------------------------------------------------------
// The dialog and its commands

LRESULT txtFindDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The dialog's state arrives by two routes: inside the notification for a changed item, and
  // directly in lParam for a command.
  if (message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* s = n ? reinterpret_cast<FindDialog*>(n->state) : nullptr;
    if (!s) return 0;
    // The text field used last is the active one.
    if (static_cast<int32_t>(wParam) == FDI_FIND_TEXT) s->activeField = FDC_FIND_TEXT;
    if (static_cast<int32_t>(wParam) == FDI_REPLACE_TEXT) s->activeField = FDC_REPLACE_TEXT;
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  auto* s = reinterpret_cast<FindDialog*>(lParam);
  if (!s || !s->view || !s->items) return 0;
  const int32_t control = LOWORD(wParam);
  // Answered before the check on ended, so these two controls still work after a search has
  // finished the run.
  if (control == 1 || control == 2) return 1;
  if (s->ended) return 0;  // a search or Replace All ended the dialog
  switch (control) {
    case FDC_SECOND:
      // In the Find form the second button only changes the form; it takes another press to
      // search.
      if (!s->replaceMode) {
        s->items[FDI_BACKWARD].value = 0;
        SwitchToReplace(s);
      } else {
        FindNextHit(s);
      }
      return 1;
    case FDC_FIND:
      // With a hit selected, the button replaces it and then moves to the next; in the Find form,
      // or before the first hit, it only searches.
      if (s->replaceMode && s->hitSelected) {
        TXTFINDSTATE* st = txtFindState();
        CopyText(st->replace.text, s->items[FDI_REPLACE_TEXT]);
        if (txtObjectHit(s->view)) {
          // A hit in a text effect's or circular text's text.
          if (!txtReplaceObjectHit(s->view, &st->replace)) return 1;
        } else {
          TEXTSTORESTR* store = s->view->editStore;
          // A failed replacement stops here, so the search does not move on past a hit that was
          // left unreplaced.
          if (!store || !txtReplaceSelection(store, s->view, &st->replace, TXT_UNDO_REPLACE)) return 1;
          // The new text must not stay selected, as the next search goes on from the caret.
          txtCollapseSelection(s->view, 1, 0);
        }
      }
      FindNextHit(s);
      return 1;
    case FDC_CHAR_FORMAT:
      CharacterButton(s);
      return 1;
    case FDC_PARA_FORMAT:
      ParagraphButton(s);
      return 1;
    case FDC_NO_FORMATTING:
      NoFormatting(s);
      return 1;
    case FDC_REPLACE_ALL:
      // In the Find form the command counts as handled but does nothing.
      if (s->replaceMode) ReplaceAllButton(s);
      return 1;
    default:
      return 0;
  }
}

int32_t txtFindDialog(VIEWSTR* view, int32_t replace, int32_t autoStart) {
  if (!view || !view->document || !view->document->mainText) return 0;
  DOCUMENTSTR* d = view->document;
  TXTFINDSTATE* st = txtFindState();
  // The search begins at the start of the document's first text object (or
  // of the main story when there is none).
  if (!txtBeginSearchAtDocumentStart(view)) return 0;
  // Patterns name styles and fonts by their index in one document's tables; in another document
  // the same numbers would mean other entries, so the formats are reset.
  if (st->patternDocument != d) {
    txtResetFindFormats();
    st->patternDocument = d;
  }
  docSealUndo();
  if (st->searchState == TXT_FIND_NONE) {
    txtResetPatternFormats(&st->find);
    txtResetPatternFormats(&st->replace);
  }
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), TXT_FIND_DIALOG, &count);
  // Everything below indexes the items up to FDI_COUNT - 1 without further checks, so a shorter
  // resource is refused here.
  if (!items || count < FDI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  items[FDI_BACKWARD].value = replace ? 0 : st->backward;
  items[FDI_IGNORE_CASE].value = st->ignoreCase;
  items[FDI_WHOLE_WORDS].value = st->wholeWords;
  items[FDI_ALL_OBJECTS].value = st->allObjects;
  if (st->searchState != TXT_FIND_NONE) {
    WriteOut(st->find.text, items[FDI_FIND_TEXT].text, items[FDI_FIND_TEXT].textSize);
    WriteOut(st->replace.text, items[FDI_REPLACE_TEXT].text, items[FDI_REPLACE_TEXT].textSize);
  }
  // The state lives on this stack frame and the dialog gets only its address, which works because
  // the frame outlasts the dialog box call. It starts in the Find form; Open changes it when
  // Replace is asked for.
  FindDialog s{view, items, count, 0, 0, FDC_FIND_TEXT, autoStart, 0};
  Open(&s, replace);
  // Acts as a press of the second button before the dialog is on screen. In the Replace form that
  // starts the search, so the dialog opens with the first hit already selected.
  if (autoStart) txtFindDialogProc(nullptr, WM_COMMAND, FDC_SECOND | (5u << 16), reinterpret_cast<LPARAM>(&s));
  // If that first search found nothing, the user has already had the message, and the dialog is
  // skipped. The steps below still run, to keep the state and free the items.
  if (!s.ended)
    gxGenDialogBox(gxGetAppRes(), TXT_FIND_DIALOG, view->window, txtFindDialogProc, items, count,
                   reinterpret_cast<intptr_t>(&s));
  Remember(&s);
  // What the dialog held is kept for the next search.
  st->backward = s.replaceMode ? 0 : (items[FDI_BACKWARD].value != 0);
  const uint8_t ignoreCase = items[FDI_IGNORE_CASE].value != 0;
  // Compared before the state is overwritten, so the setting is written only on a real change.
  if (ignoreCase != st->ignoreCase) gxWriteCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kFindCaseKey), ignoreCase);
  st->ignoreCase = ignoreCase;
  st->wholeWords = items[FDI_WHOLE_WORDS].value != 0;
  st->allObjects = items[FDI_ALL_OBJECTS].value != 0;
  CopyText(st->find.text, items[FDI_FIND_TEXT]);
  CopyText(st->replace.text, items[FDI_REPLACE_TEXT]);
  // Decides what Find Next does later: reopen the Replace dialog, repeat the find, or nothing when
  // no text or format was given.
  if (s.replaceMode) st->searchState = TXT_FIND_REPEAT_REPLACE;
  else st->searchState = NothingToFind(st->find) ? TXT_FIND_NONE : TXT_FIND_REPEAT_FIND;
  gxFreeDialogData(items, count);
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
  // A hit in an object's text was brought into view with its object.
  if (!txtObjectHit(view)) txtScrollCaretIntoView(view, 0, 0);
  return 1;
}

int32_t txtFindCommand(VIEWSTR* view, int32_t replace, int32_t autoStart) {
  return txtFindDialog(view, replace, autoStart);
}

int32_t txtFindNextCommand(VIEWSTR* view) {
  if (!view || !view->editStore) return 0;
  TXTFINDSTATE* st = txtFindState();
  // A replace is repeated through the whole dialog, started at once, because each hit needs the
  // user's choice.
  if (st->searchState == TXT_FIND_REPEAT_REPLACE) {
    docSealUndo();
    const int32_t ran = txtFindDialog(view, 1, 1);
    txtQueueCharStripUpdate(view);
    txtQueueParaStripUpdate(view);
    return ran;
  }
  if (st->searchState != TXT_FIND_REPEAT_FIND) return 0;
  // Goes on from the object that holds the current hit; without such a hit, from the text being
  // edited.
  if (const TXTOBJECTHIT* hit = txtObjectHit(view)) txtSetSearchStartObject(view, hit->object);
  else txtSetSearchStartStore(view, view->editStore);
  // The search repeats with the text and options stored by the last dialog run.
  TXTSEARCHARGS a{};
  a.pattern = &st->find;
  a.backward = st->backward;
  a.ignoreCase = st->ignoreCase;
  a.wholeWords = st->wholeWords;
  a.allObjects = st->allObjects;
  if (txtFindNext(view, &a)) {
    txtDestroyCaret(view);  // the hit shows as a range
    return 1;
  }
  // The search state is left as it is, so the command can be given again.
  NoMoreBox(view);
  return 0;
}

const TXTFINDDLGSHOWN* txtFindDialogShown() { return &gShown; }

// The commands of the view.
int32_t txtFindDialogCommand(VIEWSTR* view, int32_t replace, int32_t flags) {
  return txtFindCommand(view, replace, flags);
}

int32_t txtLastFindMode() { return txtFindState()->searchState; }

int32_t txtSelectAllText(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store || !view) return 0;
  TEXTPOSSTR start{}, end{};
  if (txtStartOfFlow(store, view, &start) == TXTMOVE_FAILED) return 0;
  // The search for the end sets out from the start position. If either end cannot be found, the
  // selection is not touched.
  end = start;
  if (txtEndOfFlow(store, view, &end, 0) == TXTMOVE_FAILED) return 0;
  return txtSetSelection(store, view, &end, &start, 1);
}
