// The Program Options dialog (dialog 1021) and its pages, kept in one item
// array: the main items first, then each page's items from its base index.
#pragma once

#include <cstdint>

#include "doc/frameservices.h"
#include "gxwin/gxwin.h"

enum : int32_t {
  APP_OPTIONS_DIALOG = 1021,
  // Main items.
  OPT_PROXY = 0,       // proxy host name
  OPT_PORT = 1,        // proxy port
  OPT_SERVER = 2,      // music-database server
  OPT_NOTICE = 3,      // do not show notice 1136 again
  OPT_USEDEFAULT = 4,  // use the default server (control 1006)
  OPT_QUERY = 5,       // query the server list (control 1005)
  OPT_CONNECT = 6,     // online-connect preference
  OPT_PAGES = 8,       // the page control: its value the current page
  OPT_PAGE_COUNT = 4,
  // Page 0: start-up and category preferences.
  OPT_P0 = 10,
  OPT_STARTCHOICE = OPT_P0 + 0,  // 1 open the start-up item, 2 nothing
  OPT_CATEGORY = OPT_P0 + 1,     // template category list
  OPT_FOLDER = OPT_P0 + 4,       // start-up folder
  OPT_NOFOLDER = OPT_P0 + 5,     // do not use the start-up folder (control 1276)
  OPT_BROWSE = OPT_P0 + 6,       // browse for the start-up folder (control 1273)
  // Page 1: the user information (14 text items).
  OPT_P1 = 20,
  // Page 3: display and behaviour switches and the reset button (control 1270).
  OPT_P3 = 40,
  OPT_ITEM_COUNT = 45,
  // The start-up folder chooser (a text item: the folder).
  APP_FOLDER_DIALOG = 1273,
};

// The dialog (document and view are not used by the pages): 1 when the
// options were accepted, 0 otherwise.
// appProgramOptionsDialog: a seam of doc/frameservices.h.
// The handler of the server-query button: 2 when a server was chosen into
// the server item, else 0.
int32_t appQueryServerButton(HWND dialog, GXGENDIALOGSTR* items);
