// Frame services of the window library: messages to every document-side
// window, whether a web browser can be started, and mail.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Sends the message to every window below the MDI client whose class the
// running application counts as a document class (its record's class
// test); the number of windows it was sent to.
GXAPI int32_t mnSendToAll(uint32_t message, WPARAM wParam, LPARAM lParam);
// 1 when a program that opens web addresses in the user's browser
// ("xdg-open") is found on the search path. The path is searched again
// when it changed or the program found is gone, so a program installed
// later on an unchanged path is not seen until the next start.
GXAPI int32_t gxIsBrowserAvailable();
// 1 when the desktop's mail hand-off ("xdg-email") is on the search path
// (looked up as for the browser).
GXAPI int32_t gxIsMailAvailable();
// Hands the file at path to the user's mail program as the attachment of a
// new message whose subject is name. 1 when the program took it; 0 when
// none is installed (the user is told so) or it failed; the cause goes to
// standard error.
GXAPI int32_t gxMailSendDocs(const char16_t* path, const char16_t* name);
// Opens a web address in the user's browser ("xdg-open", started without
// a shell and waited for). Only an http or https address with a host and
// no blanks or control characters is opened; 1 when the browser took it.
GXAPI int32_t gxLaunchBrowser(const char16_t* url);
// Shows help: the page of the help topic in force ("help/<topic>.html"
// in the program folder), else the help's index ("help/index.html"),
// opened by the desktop ("xdg-open", the path as one argument, no shell).
// 1 when the desktop took it; 0 when there is no such page or the opener
// failed, the cause on standard error. The mode is not looked at: every
// help request shows the topic in force.
GXAPI int32_t gxShowHelp(HWND window, int32_t mode);
