// Calls of the dialogs into the document windows above them: the views of
// the program following the global colours, and the format strips'
// paragraph-style boxes. The document windows fill the hooks at start-up
// (winInstallDocServices); unfilled, each call gives its quiet answer.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct VIEWSTR;

inline int32_t (*winSyncAllViewColorsHook)(VIEWSTR* skip) = nullptr;
inline void (*winFillStyleBoxesHook)(DOCUMENTSTR* document) = nullptr;

// Every view of the program but `skip`: its document's colour table
// merged with the global colours (dlgSyncDocColors) and its window
// redrawn. 0 when a view's drawing context could not be had (the walk
// stops there), else 1; without the document windows there is no view,
// and the answer is 1.
inline int32_t dlgSyncAllViewColors(VIEWSTR* skip) {
  return winSyncAllViewColorsHook ? winSyncAllViewColorsHook(skip) : 1;
}

// The format strips' paragraph-style boxes list the names of the
// document's paragraph styles that are not deleted (winFillFontCombo).
// Without the document windows there are no boxes.
inline void winRefillStyleBoxes(DOCUMENTSTR* document) {
  if (winFillStyleBoxesHook) winFillStyleBoxesHook(document);
}
