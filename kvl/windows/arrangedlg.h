// The project label types dialog (1210): the label types that fit the
// view's layout (its blocks, the other adaptive designs of its quick-start
// group, the parts of its blocks' default stocks; a two-sided type once
// per side), of which the chosen ones become the layout's visible blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

struct LAYOUTSETSTR;
struct VIEWSTR;

enum : uint32_t { MF_ARRANGE_DIALOG = 1210 };

// The dialog's procedure: a change of the list's choice (GXDLG_ITEMCHANGED
// of item 0) enables OK (item 2) while at least one type is chosen and
// disables it while none is; 1 for that change, else 0.
LRESULT mfArrangeDesignsProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// One run's choices: parallel lists in the order of their display texts
// (ignoring case, a new text after equal ones).
class mfArrangeChoices {
 public:
  // dialog: the dialog's items (its list is item 0), or null for the test
  // of whether the command is worth offering.
  mfArrangeChoices(GXGENDIALOGSTR* dialog, VIEWSTR* view, LAYOUTSETSTR* set);

  // 1 when an entry was added: not for an empty type or description, one
  // that merges with a listed entry of the type, or once 25 single or
  // front entries are listed. Side -1 single-sided, 0 front, 1 back.
  int32_t AddChoice(const char16_t* type, const char16_t* description, int32_t block, int32_t side,
                    const char16_t* sideName);
  // Whether entry n (of the type, when given) stands for the side; a
  // single-sided entry asked for the front becomes the front (taking the
  // text and description given).
  int32_t MergeEntry(int32_t n, const char16_t* type, const char16_t* text, const char16_t* description,
                     int32_t side);
  // The entry of the type that stands for the side becomes chosen.
  int32_t SelectChoice(const char16_t* type, int32_t side);
  // Lists the entries and chooses the visible blocks' ones. Without
  // dialog: 1 when there are at least two entries; with it the list is
  // filled (texts and the chosen entries) and 1.
  int32_t Collect();
  // The chosen entries (bit n of the list's value) become the layout's
  // visible blocks; 1 when a block changed or was inserted.
  int32_t Apply(int64_t chosen);

  int32_t Count() const { return static_cast<int32_t>(types_.size()); }
  const std::u16string& Text(int32_t n) const { return texts_[static_cast<size_t>(n)]; }
  const std::u16string& Type(int32_t n) const { return types_[static_cast<size_t>(n)]; }
  int32_t Block(int32_t n) const { return blocks_[static_cast<size_t>(n)]; }
  int32_t Side(int32_t n) const { return sides_[static_cast<size_t>(n)]; }
  int64_t Chosen() const;
  int32_t BestBlock() const { return bestBlock_; }
  int32_t BestSide() const { return bestSide_; }
  int32_t BestRow() const { return bestRow_; }

 private:
  int32_t Find(const char16_t* type) const;
  void Candidate(int32_t priority, int32_t block, int32_t side, int32_t row);

  GXGENDIALOGSTR* dialog_;
  VIEWSTR* view_;
  LAYOUTSETSTR* set_;
  int32_t layout_ = 0;
  std::vector<int32_t> chosen_;
  std::vector<std::u16string> types_, texts_, descriptions_;
  std::vector<int32_t> blocks_, sides_;
  std::vector<const char16_t*> entries_;
  int32_t labelCount_ = 0;
  int32_t currentBlock_ = 0, currentSide_ = 0, currentRow_ = 0;
  int32_t bestPriority_ = -1, bestSide_ = 0, bestBlock_ = 0, bestRow_ = 0;
  std::u16string groupKey_;
};
