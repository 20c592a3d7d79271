// The merge source commands of a view: a merge file or an ODBC connection
// attached, the source detached, a merge field inserted, the ODBC login;
// and the document's source found again when the document opens.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Dialogs of the merge source: the ODBC error text (item 0), the login
// asked for before a source saved without its password opens (items: 0
// user name, 1 password, 2 remember the password), the login asked for
// again after a failed open (0 user name, 1 password, 2 the error text,
// 3 the button that attaches another file instead), the question after a
// merge file was not found (0 the file's path; OK looks for it), the ODBC
// statement, and the Attach Merge File dialog (0 the file, 1 its type, 2
// the first record holds the field names, 3 detach instead, 4 the button
// that detaches at once).
enum : uint32_t {
  MRG_DLG_ODBC_ERROR = 2185,
  MRG_DLG_ODBC_LOGIN = 2186,
  MRG_DLG_ODBC_RETRY = 2187,
  MRG_DLG_MISSING_FILE = 2188,
  MRG_DLG_ODBC_STATEMENT = 2189,
  MRG_DLG_ATTACH_FILE = 2115,
};
enum : int32_t {
  MRG_ATTACH_ITEM_FILE = 0,
  MRG_ATTACH_ITEM_TYPE = 1,
  MRG_ATTACH_ITEM_NAMES = 2,
  MRG_ATTACH_ITEM_CLEAR = 3,
  MRG_ATTACH_ITEM_DETACH = 4,
  MRG_ATTACH_ITEMS = 5,
};
// The answer of the retry dialog that attaches another file.
constexpr int32_t MRG_RETRY_ATTACH = 3;

// 1 when the document's merge source changed (or the field was inserted),
// 0 when cancelled or nothing changed. buffer: a work buffer of 261 units
// (may be null).
int32_t mrgAttachMergeFileDialog(DOCUMENTSTR* document, VIEWSTR* view, HWND owner, char16_t* buffer);
int32_t mrgAttachOdbcConnection(DOCUMENTSTR* document, VIEWSTR* view, HWND owner, char16_t* buffer);
int32_t mrgDetachSource(DOCUMENTSTR* document, VIEWSTR* view);
// A merge field at the view's caret, as one undo step: the field of that
// name (without case; the document's field titles, then its shown names),
// or, without a name, the one the user picks on the merge-field page of the
// field chooser. 1 when inserted; 0 when the view edits no text, the name
// is unknown or the choice was cancelled.
int32_t mrgInsertMergeField(VIEWSTR* view, const char16_t* name);
// The statement of the document's ODBC source (command 9876, dialog 2189:
// item 0 the statement): a new statement is tried on the connection before
// it is kept (a failure shows the ODBC error and asks again). 1 when the
// statement changed; 0 when cancelled or the source is no ODBC connection.
int32_t mrgOdbcQueryDialog(VIEWSTR* view);

// 1 when the document names a source (a driver code) not marked missing.
int32_t mrgHasSource(const DOCUMENTSTR* document);
// 1 for an ODBC connection (code 69); mrgIsNotOdbcConnection the negation.
int32_t mrgIsOdbcConnection(const DOCUMENTSTR* document);
int32_t mrgIsNotOdbcConnection(const DOCUMENTSTR* document);

// Finds the merge source of the view's document again as the document
// opens: the source as named; for a file the same name in the document's
// folder (which then becomes the source); for a file-driver ODBC source
// the same file there; then the user is asked (the login, another file,
// or giving up). 1 when the source opens; 0 without a source or when the
// user gives up, which marks it missing (no source is opened until one
// is attached again) and says so on standard error. Questions nobody is
// there to answer are given up.
int32_t mrgReattachSource(VIEWSTR* view);
// The questions of re-attaching, each over `owner`: 1 when the source
// should be tried again (the login or the file changed), 0 to give up.
int32_t mrgAskOdbcLogin(DOCUMENTSTR* document, HWND owner);
int32_t mrgAskOdbcRetry(DOCUMENTSTR* document, VIEWSTR* view, HWND owner);
int32_t mrgAskMissingFile(DOCUMENTSTR* document, VIEWSTR* view, HWND owner);
// Shows the last ODBC error text: 1, or 0 (nothing shown) without one.
int32_t mrgOdbcErrorDialog(HWND owner);
