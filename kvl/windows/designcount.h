// The Add or Delete Designs dialog (1065) and the Safe Margins dialog (1219)
// of the document window (designcount.cpp); the entry points are declared
// in windows/designwin_pending.h with the other document-window dialogs.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

enum : uint32_t { WIN_DLG_DESIGN_COUNT = 1065, WIN_DLG_SAFE_MARGINS = 1219, WIN_STR_DELETE_DESIGNS = 1728 };
// Items of dialog 1065: the choice (0 add, 1 delete), the number to add,
// where they go (0 after the last design, 1 before the current one), the
// number to delete and the first design to delete (from 1).
enum : int32_t { WIN_DC_CHOICE = 0, WIN_DC_ADD_COUNT, WIN_DC_ADD_WHERE, WIN_DC_DEL_COUNT, WIN_DC_DEL_FIRST };
// A block holds at most 80 designs; at most 32 go or come at a time.
enum : int32_t { WIN_MAX_DESIGNS = 80, WIN_MAX_DESIGN_STEP = 32 };
// Flags of the choice's entries: not offered, and not the first choice.
enum : uint32_t { WIN_DC_UNAVAILABLE = 0x8, WIN_DC_NOT_FIRST = 0x20 };

// What the dialog works with: the block's design count, the add limit, the
// mode it was opened in (1 add, 0 delete, -1 both) and the flags of the
// add and delete entries.
struct DESIGNCOUNTCTX {
  int32_t count;
  int32_t addLimit;
  int32_t mode;
  uint32_t entryFlags[2];
  char16_t title[64];  // the dialog's title when it only deletes; else empty
};

// Fills the context and the items for a block of `count` designs whose
// current design is `current`, opened in `mode`. 0 when neither adding
// nor deleting is possible (the dialog is not shown).
int32_t winDesignCountSetup(DESIGNCOUNTCTX* ctx, GXGENDIALOGSTR* items, int32_t itemCount, int32_t count,
                            int32_t current, int32_t mode);
// The dialog's answer to a change of item `item`: numbers set back into
// their limits and the delete ranges renewed.
void winDesignCountChanged(const DESIGNCOUNTCTX* ctx, GXGENDIALOGSTR* items, int32_t itemCount, int32_t item);
// Whether OK is taken: deleting must leave a design and stay in the block.
int32_t winDesignCountAccepts(const DESIGNCOUNTCTX* ctx, const GXGENDIALOGSTR* items, int32_t itemCount);
// The dialog's procedure.
LRESULT winDesignCountProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT winSafeMarginsProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
