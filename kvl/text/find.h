// Find and replace: the search engine and its program-wide state.
//
// A search looks for a text (with the caret escapes ^t, ^r, ^n and ^x), for
// text in a character or paragraph format, or for both, forwards or
// backwards from the caret of the view's current store and then, with the
// all-objects option, through the other stories of the document: the text
// frames and tables of the pages in page and list order, those of the
// master pages, then the main story, in a cycle that ends when it comes
// back to the store where the search began (the view's search start store).
// A text search without find formats also stops in the texts of the text
// effects and circular texts met on that way (see txtObjectHit).
// A hit is left selected in the view; replacing puts the replacement text
// (or the replacement formats) in place of the selected hit under one
// Replace undo step that grows until it is sealed.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/textstore.h"
#include "gxmemman/gxbase.h"

struct DLGPARASTATE;
struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// The longest find and replace text, in UTF-16 units.
enum : int32_t { TXT_FIND_CHARS = 120 };
// Search states: nothing to repeat, repeat a find, repeat a replace.
enum : uint8_t { TXT_FIND_NONE = 0, TXT_FIND_REPEAT_FIND = 1, TXT_FIND_REPEAT_REPLACE = 2 };
// The undo kind of a replacement.
enum : int32_t { TXT_UNDO_REPLACE = 13 };

// What a search looks for, or what a replacement puts in: a text and the
// character and paragraph patterns (fields that take no part hold their
// mixed marks) with the optional paragraph extras (the default character
// format, tab list, bullet and border of the paragraph dialog's state);
// the flags say whether the patterns take part.
struct TXTFINDPATTERN {
  GXCHAR text[TXT_FIND_CHARS + 1];
  CHARFMTSTR chars;
  PARAFMTSTR para;
  DLGPARASTATE* extras;
  uint8_t charFlag;
  uint8_t paraFlag;
};

// The program-wide search state, kept between searches.
struct TXTFINDSTATE {
  TXTFINDPATTERN find;
  TXTFINDPATTERN replace;
  uint8_t backward;
  uint8_t ignoreCase;  // from the setting "FindCase" (default 1) when first read
  uint8_t wholeWords;
  uint8_t allObjects;
  DOCUMENTSTR* patternDocument;  // where the format patterns were made
  uint8_t searchState;           // TXT_FIND_*
};
TXTFINDSTATE* txtFindState();

// Resets the four format patterns (every field mixed, flags cleared), frees
// the extras and forgets the pattern document.
void txtResetFindFormats();
// A document goes: the patterns made in it are reset.
void txtEndFindReplace(DOCUMENTSTR* document);
// Resets one side's patterns (as the no-formatting button does).
void txtResetPatternFormats(TXTFINDPATTERN* pattern);

// The pattern read forwards: a character stands for itself (upper-cased
// when ignoring case); ^t, ^r and ^n stand for 9, 13 and 10, ^ and any
// other character for that character, never upper-cased. The next
// character is written to *out and the pointer past it answered; null at
// the pattern's end.
const GXCHAR* txtNextPatternChar(const GXCHAR* pattern, GXCHAR* out, int32_t ignoreCase);
// The pattern read backwards from `at` (one past the character to read)
// down to `start`: each character for itself, escapes not interpreted. The
// pointer to the character read, or null before the pattern's start.
const GXCHAR* txtPrevPatternChar(const GXCHAR* start, const GXCHAR* at, GXCHAR* out, int32_t ignoreCase);
// A text unit as the search compares it: upper-cased when ignoring case and
// at least 32.
GXCHAR txtSearchFold(GXCHAR unit, int32_t ignoreCase);
// Letters and digits (the word characters of the whole-word test).
bool txtIsWordUnit(GXCHAR unit);

// The format comparisons: fields holding a mixed mark on either side match
// anything. The paragraph comparison takes the extras when given.
bool txtCharFormatMatches(const CHARFMTSTR* pattern, const CHARFMTSTR* format);
bool txtParaFormatMatches(DOCUMENTSTR* document, const PARAFMTSTR* format, const PARAFMTSTR* pattern,
                          const DLGPARASTATE* extras);
// Whether the units from hitStart to hitEnd of a paragraph's text (length
// units) make a whole word: no letter or digit right before (format
// changes and optional hyphens stepped over) and after it only the
// paragraph's end, an object, a field or a unit that is no letter or digit.
bool txtIsWholeWord(const GXCHAR* text, uint32_t length, uint32_t hitStart, uint32_t hitEnd);

// The store searches from the caret end of the view's current store: 1
// found (the hit selected), 0 not found, -1 an inline table entered was the
// start store. With an empty find text the format searches run.
struct TXTSEARCHARGS {
  const TXTFINDPATTERN* pattern;
  int32_t ignoreCase;
  int32_t wholeWords;
  int32_t backward;
  int32_t allObjects;
};
int32_t txtFindTextForward(VIEWSTR* view, const TXTSEARCHARGS* args);
int32_t txtFindTextBackward(VIEWSTR* view, const TXTSEARCHARGS* args);
int32_t txtFindFormatForward(VIEWSTR* view, const TXTSEARCHARGS* args);
int32_t txtFindFormatBackward(VIEWSTR* view, const TXTSEARCHARGS* args);
// Moves the search into the next story; whether to go on.
int32_t txtSearchNextStory(VIEWSTR* view, int32_t backward, int32_t allObjects);
// Offers the caret to the objects after `object` (none: from the start of
// the document) in document order, then to the main story. 1 when a story
// took it.
int32_t txtSearchNextObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t backward);
// Enters an inline table met in the text: its first cell, or backwards its
// last row's last cell. 1 when entered.
int32_t txtSearchEnterTable(VIEWSTR* view, OBJECTSTR* table, int32_t backward);
// The search loop over the stories; 1 when a hit is selected.
int32_t txtSearch(VIEWSTR* view, const TXTSEARCHARGS* args, int32_t waitCursor);
// The view's search start store (where the current search began).
TEXTSTORESTR* txtSearchStartStore(const VIEWSTR* view);
void txtSetSearchStartStore(VIEWSTR* view, TEXTSTORESTR* store);
// Finds and shows the next hit: 1 found, 0 not (the selection shown
// again wherever the walk left the caret).
int32_t txtFindNext(VIEWSTR* view, const TXTSEARCHARGS* args);

// Text effects and circular texts keep their text as a plain string: a
// text search without find formats stops in them too, in the order the
// stories are visited. Such a hit makes the object the view's one selected
// object (the text tool's object selection, the caret hidden); the hit
// holds the object, which of its texts (0 its text, 1 a circular text's
// second text) and the units [start, end) found. The next search goes on
// behind it (before it, backwards), and a Replace replaces it. The hit
// stands while the view shows what the search left (the object selected,
// the same story behind it); null otherwise.
struct TXTOBJECTHIT {
  OBJECTSTR* object;
  int32_t slot;
  uint32_t start;
  uint32_t end;
};
const TXTOBJECTHIT* txtObjectHit(const VIEWSTR* view);
// Replaces the selected object hit with the replacement's text (a plain
// string takes no formats: a replacement of formats alone leaves the text
// and moves on) under the Replace undo step; the search goes on behind the
// replacement. 1 done, 0 failed (nothing changed).
int32_t txtReplaceObjectHit(VIEWSTR* view, const TXTFINDPATTERN* replacement);
// Where a search the dialog starts begins: the caret at the start of the
// document's first text object, the start store that object's store (the
// main story when there is none). When a text effect or circular text
// comes first in the order of the walk, the search begins at the start of
// its text instead, and the cycle ends when it comes back to it.
// 1 done, 0 when the caret could not be placed.
int32_t txtBeginSearchAtDocumentStart(VIEWSTR* view);
// The search that begins at an object hit ends when the walk offers that
// object again (Find Next from the hit).
void txtSetSearchStartObject(VIEWSTR* view, OBJECTSTR* object);

// Replacement of the selected hit (undo kind 13 grows): the replacement
// text in the hit's format changed by the replacement patterns, or, with an
// empty replacement text and a replacement format, only the hit's formats
// changed. txtReplaceSelection also lays the store out again from the
// hit's line. 1 done, 0 failed.
int32_t txtReplaceMatch(TEXTSTORESTR* store, VIEWSTR* view, const TXTFINDPATTERN* replacement, int32_t undoKind);
int32_t txtReplaceSelection(TEXTSTORESTR* store, VIEWSTR* view, const TXTFINDPATTERN* replacement,
                            int32_t undoKind);
// The two halves of a replacement, on the selected hit, without undo or
// relayout. txtInsertReplacement puts the text (read with the pattern
// escapes) in place of the hit in the format at the hit's anchor end
// changed by the character pattern when given; a paragraph pattern (with
// its extras) then changes the caret's paragraph. anchorFormat is the
// format the search read at the anchor end, or -1 to read it again.
// txtReplaceFormats leaves the text and applies the character pattern
// (its open fields filled from its style when it names one) and the
// paragraph pattern to the hit's range, which stays selected. A null
// pattern takes no part. 1 done, 0 failed; a change marks the document
// modified and the store changed.
int32_t txtInsertReplacement(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* text, const CHARFMTSTR* chars,
                             const PARAFMTSTR* para, const DLGPARASTATE* extras = nullptr,
                             int32_t anchorFormat = -1);
int32_t txtReplaceFormats(TEXTSTORESTR* store, VIEWSTR* view, const CHARFMTSTR* chars, const PARAFMTSTR* para,
                          const DLGPARASTATE* extras = nullptr);
// Replaces every hit from the caret on (the selected one first when
// currentHit); then, with the all-objects option and a find text without
// find formats, every hit in the texts of the document's text effects and
// circular texts (their fields stepped over whole, a circular text's line
// break read as ^n; the replacement's text goes in, its formats do not),
// in the same Replace step. The number replaced in *count when given. 0
// when a replacement failed (what was replaced stays).
int32_t txtReplaceAll(VIEWSTR* view, const TXTSEARCHARGS* args, const TXTFINDPATTERN* replacement,
                      int32_t currentHit, int32_t* count = nullptr);
