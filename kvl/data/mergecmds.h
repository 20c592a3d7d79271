// The merge source commands of a view: a merge file or an ODBC connection
// attached, the source detached, a merge field inserted, the ODBC login.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// 1 when the document's merge source changed (or the field was inserted),
// 0 when cancelled or nothing changed. buffer: a work buffer of 261 units
// (may be null).
int32_t mrgAttachMergeFileDialog(DOCUMENTSTR* document, VIEWSTR* view, HWND owner, char16_t* buffer);
int32_t mrgAttachOdbcConnection(DOCUMENTSTR* document, VIEWSTR* view, HWND owner, char16_t* buffer);
int32_t mrgDetachSource(DOCUMENTSTR* document, VIEWSTR* view);
int32_t mrgInsertMergeField(VIEWSTR* view, const char16_t* name);
int32_t mrgOdbcLoginDialog(VIEWSTR* view);
