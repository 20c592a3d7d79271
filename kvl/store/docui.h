// The store's messages and questions to the user. The store shows nothing
// itself: it calls the hooks the document windows install at start
// (winInstallStoreUi). Without them (a tool that reads documents without
// windows) a message is not shown and a question takes its quiet answer.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "win32/wintypes.h"

struct GXPICSTR;

struct DOCUIHOOKS {
  // Shows the error message with that string id (answered with OK).
  void (*errorBox)(uint32_t stringId);
  // Asks what to do about a picture file that cannot be found while a
  // document is read (docResolvePicture): 1 goes on as when the document
  // asks no more, 2 also asks no more for this document, 3 loads the
  // picture again, 0 gives up.
  int32_t (*missingPicture)(HWND frame, DOCUMENTSTR* document, GXPICSTR* picture);
};

// Installs the hooks (copied); null removes them.
void docSetUiHooks(const DOCUIHOOKS* hooks);

// The store's one error reporter: shows the message through the hooks, or
// nothing without them.
void docErrorBox(uint32_t stringId);
// How many messages docErrorBox has shown. A caller that would report a
// failure of its own compares it with the count from before the call that
// failed, so that a failure the store has already explained (an object
// out of range, a write that failed) is not reported again under another
// cause.
uint32_t docErrorBoxCount();

// The reader's question about a picture object's missing file (the
// missing-picture dialog, through the hooks); without hooks the quiet
// answer 1 (go on as when the document asks no more).
int32_t docMissingPictureDialog(HWND frame, DOCUMENTSTR* document, GXPICSTR* picture);
