// Text commands of a view that act on the story being edited: Select All,
// Find, Replace and Find Next, and the caret moved by sentences.
#pragma once

#include <cstdint>

struct TEXTSTORESTR;
struct VIEWSTR;

// The whole story selected. 1, or 0 when nothing was selected.
int32_t txtSelectAllText(TEXTSTORESTR* store, VIEWSTR* view);
// The Find (replace 0) or Replace (1) dialog on the view's text (flags 1:
// its first search runs at once); 1 when the dialog ran.
int32_t txtFindDialogCommand(VIEWSTR* view, int32_t replace, int32_t flags);
// The last find made again from the caret (1 when a match was found), or
// the Replace dialog opened again and started after a replace.
int32_t txtFindNextCommand(VIEWSTR* view);
// The mode of the last search the find state keeps: 0 none made yet, 1 a
// find, 2 a replace.
int32_t txtLastFindMode();
// The caret to the start of the next (or this) sentence, the selection
// extended with `extend`; 1 when the caret moved.
int32_t txtSentenceForward(VIEWSTR* view, int32_t extend);
int32_t txtSentenceBackward(VIEWSTR* view, int32_t extend);
