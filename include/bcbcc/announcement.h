// Announcements: which page of the content packages in the user's
// web-board folder answers a request, the folder's first preparation and
// its daily update by the updater program.
#pragma once

#include <string>

#include "bcbcc/announce.h"
#include "bcbcc/basicdialog.h"
#include "bcbcc/lists.h"
#include "gxwin/webbrowser.h"

class bcXML;

class BCAPI bcAnnouncement {
 public:
  static int32_t Initialize(GXCSTR url, BOOL update, GXCSTR version);
  static int32_t Update(GXCSTR url, int32_t wait, int32_t checkConnection);
  static int32_t GetAnnouncement(BCANNOUNCEMENTQUERY* query, GXSTR path, int32_t size);
  static int32_t GetIniFile(GXSTR buffer, int32_t size);
  static int32_t CopyDefaultFiles(int32_t force);
  static int32_t BuildAnnouncementPath(const BCANNOUNCEMENTQUERY* query, GXCSTR file, GXSTR buffer, int32_t size);
  static int32_t GetDefaultAnnouncement(const BCANNOUNCEMENTQUERY* query, GXSTR buffer, int32_t size);
  // The items of the manifest that match the query, in document order; null
  // without PACKAGE or PACKAGEITEMS.
  static bcLinkedList* GetPackageItems(const BCANNOUNCEMENTQUERY* query, bcXML& manifest);
  // Whether some item of a candidate list answers the subtype exactly, or
  // is inside its time window now: the two ways a page is shown before its
  // turn in the rotation.
  static int32_t HasSubTypeMatch(bcLinkedList* items, GXCSTR subtype);
  static int32_t HasTimeMatch(bcLinkedList* items, const SYSTEMTIME* now);
  // The first item, going round the list from position start, that passes
  // the exclusive test of the mode (1 subtype, 2 time): 1 with its position,
  // else 0 and the position untouched.
  static int32_t HasExclusiveMatch(bcLinkedList* items, int32_t mode, const BCANNOUNCEMENTQUERY* query,
                                   const SYSTEMTIME* now, uint32_t start, uint32_t* position);

  // The user's per-user program data folder ($XDG_DATA_HOME/korvaline),
  // without a trailing separator.
  static std::u16string UserFolder();
  // The program run for the daily update (beside this library); tests may
  // name another.
  static void SetUpdaterProgram(const std::u16string& path);

  // The offer shown last (the current content folder's "UpdateLastOffer",
  // or "body.html"), modally over the owner when its file exists; 1 when it
  // was shown.
  static int32_t ShowCurrentAnnouncement(HWND owner);
  // The page of the current content folder ("a" or "b" by the updater's
  // switch) named by the file; empty when the path cannot be made.
  static std::u16string CurrentContentPage(GXCSTR file);
};

// The module of the core classes library (its dialog templates).
BCAPI HINSTANCE bcCoreInstance();

// The announcement dialog's template and its controls.
enum : int32_t {
  BC_ANNOUNCEMENT_DIALOG = 101,
  BC_ANNOUNCEMENT_BROWSER_ID = 1001,
  BC_ANNOUNCEMENT_CLOSE_ID = 2,
  // Posted to the dialog by the page's close command: the run ends.
  BC_ANNOUNCEMENT_CLOSE = 1025,
};
// The dialog of one web-board page: a browser control filling it and a
// Close button. The page's command "Close" ends the run as the button
// does (result 0). The object counts its references: the browser control
// keeps one while it shows the page, and the last Release deletes it, so
// it is made with new and released by its maker after the run.
class BCAPI bcAnnouncementDialog : public bcBasicDialog, public GXWebBrowser_Invoke {
 public:
  bcAnnouncementDialog();
  ~bcAnnouncementDialog() override;
  bcAnnouncementDialog(const bcAnnouncementDialog&) = delete;
  bcAnnouncementDialog& operator=(const bcAnnouncementDialog&) = delete;

  // The page is kept when it is shorter than 1024 characters; a longer one
  // is ignored (0).
  BOOL SetUrl(GXCSTR page);
  const char16_t* GetUrl() const { return page_; }
  // Runs the dialog of the module's template 101 over the owner.
  int32_t Show(HINSTANCE module, HWND owner) { return DoModal(module, owner, BC_ANNOUNCEMENT_DIALOG); }

  int32_t OnInitDialog(HWND dialog, HWND focus, LPARAM value) override;
  int32_t OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) override;
  int32_t OnClick(HWND dialog, HWND control, int32_t id) override;

  int32_t QueryInterface(const GUID& id, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  const char16_t* const* GetInvokeStrings() override;
  BOOL InvokeProc(HWND window, int32_t index, GXJsonString* first, GXJsonString* second,
                  GXJsonString* answer) override;

 private:
  int32_t count_ = 1;
  char16_t page_[1024] = {};
};

// The template of a web-board page dialog (as the core classes' 101), for
// libraries that show such pages from their own module.
BCAPI const BCDLGTEMPLATE* bcAnnouncementTemplate();
