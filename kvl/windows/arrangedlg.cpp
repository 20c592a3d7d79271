// The project label types dialog (arrangedlg.h).
#include "windows/arrangedlg.h"

#include <algorithm>
#include <string>

#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "designs/enumerate.h"
#include "designs/propchange.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "kvos/trace.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docwin.h"
#include "windows/stockchange.h"

namespace {

constexpr int32_t kMaxLabels = 25;
constexpr int32_t kMaxText = 512;
// The list's value holds one bit per entry: it shows the first 64.
constexpr int32_t kListed = 64;
constexpr int32_t kItemList = 0, kItemLink = 1, kItemOk = 2;
constexpr uint32_t kDisabled = 0x100000u;
constexpr uint16_t kSideBits = GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED;

bool SameNoCase(const std::u16string& a, const char16_t* b) { return b && gxCompareStrings(a.c_str(), b, TRUE) == 0; }

std::u16string BaseType(const char16_t* type) {
  GXCHAR base[BLOCK_NAME_CHARS] = {};
  if (type) stkTypeBaseName(base, type, 0);
  return base;
}

// The blocks of a block's chain: the block and the items chained to it.
std::vector<BLOCKDEFSTR*> Chain(LAYOUTSETSTR* set, int32_t block, int32_t layout) {
  std::vector<BLOCKDEFSTR*> out;
  const int32_t items = layout >= 0 && layout < set->layoutCount && layout < LAYOUTSET_MAX_LAYOUTS
                            ? static_cast<int32_t>(set->layouts[layout].sheet[0].items)
                            : 0;
  for (int32_t i = block; i >= 0 && i < items && static_cast<int32_t>(out.size()) < LAYOUT_MAX_BLOCKS;) {
    BLOCKDEFSTR* d = stkBlockDef(set, i, layout);
    if (!d || std::find(out.begin(), out.end(), d) != out.end()) break;
    out.push_back(d);
    i = d->geometry[0].next > 0 ? d->geometry[0].next : -1;
  }
  return out;
}

// Sets the chain's flags to (flags & ~mask) | bits; true when one changed.
bool SetChainFlags(LAYOUTSETSTR* set, int32_t block, int32_t layout, uint16_t mask, uint16_t bits) {
  bool changed = false;
  for (BLOCKDEFSTR* d : Chain(set, block, layout))
    for (LABELPARTSTR& g : d->geometry) {
      const uint16_t now = static_cast<uint16_t>((g.flags & ~mask) | bits);
      changed = changed || now != g.flags;
      g.flags = now;
    }
  return changed;
}

}  // namespace

mfArrangeChoices::mfArrangeChoices(GXGENDIALOGSTR* dialog, VIEWSTR* view, LAYOUTSETSTR* set)
    : dialog_(dialog), view_(view), set_(set) {
  if (view_) {
    layout_ = std::max(0, view_->layout);
    currentBlock_ = view_->block;
    currentSide_ = view_->side == 1 ? 1 : 0;
    currentRow_ = std::max(0, view_->design);
  }
}

int32_t mfArrangeChoices::Find(const char16_t* type) const {
  for (size_t i = 0; i < types_.size(); ++i)
    if (SameNoCase(types_[i], type)) return static_cast<int32_t>(i);
  return -1;
}

int32_t mfArrangeChoices::MergeEntry(int32_t n, const char16_t* type, const char16_t* text,
                                     const char16_t* description, int32_t side) {
  if (n < 0 || n >= Count()) return 0;
  const size_t i = static_cast<size_t>(n);
  if (type && !SameNoCase(types_[i], type)) return 0;
  if (sides_[i] == side || (side == -1 && sides_[i] == 0)) return 1;
  if (side == 0 && sides_[i] == -1) {
    sides_[i] = 0;
    if (text) texts_[i] = text;
    if (description) descriptions_[i] = description;
    return 1;
  }
  return 0;
}

int32_t mfArrangeChoices::AddChoice(const char16_t* type, const char16_t* description, int32_t block, int32_t side,
                                    const char16_t* sideName) {
  if (!type || !type[0] || !description || !description[0]) return 0;
  std::u16string text = description;
  if (side == 0 || side == 1) text += u" - " + std::u16string(sideName ? sideName : u"");
  if (text.size() > kMaxText) text.resize(kMaxText);
  const int32_t c = Find(type);
  if (c >= 0) {
    if (MergeEntry(c, type, text.c_str(), description, side) || MergeEntry(c - 1, type, text.c_str(), description, side) ||
        MergeEntry(c + 1, type, text.c_str(), description, side))
      return 0;
    block = blocks_[static_cast<size_t>(c)];
  }
  // Singles and fronts count as labels; from the 26th on nothing more is
  // listed, so the back of the 25th label still is.
  if (side != 1) ++labelCount_;
  if (labelCount_ > kMaxLabels) return 0;
  size_t at = texts_.size();
  for (size_t i = 0; i < texts_.size(); ++i)
    if (gxCompareStrings(texts_[i].c_str(), text.c_str(), TRUE) > 0) {
      at = i;
      break;
    }
  const auto pos = static_cast<std::ptrdiff_t>(at);
  texts_.insert(texts_.begin() + pos, text);
  descriptions_.insert(descriptions_.begin() + pos, description);
  types_.insert(types_.begin() + pos, type);
  blocks_.insert(blocks_.begin() + pos, block);
  sides_.insert(sides_.begin() + pos, side);
  // The chosen entries are kept by number: those after the new one move on.
  for (int32_t& n : chosen_)
    if (n >= static_cast<int32_t>(at)) ++n;
  return 1;
}

int32_t mfArrangeChoices::SelectChoice(const char16_t* type, int32_t side) {
  const int32_t c = Find(type);
  if (c < 0) return 0;
  for (int32_t n : {c, c - 1, c + 1}) {
    if (!MergeEntry(n, type, nullptr, nullptr, side)) continue;
    if (std::find(chosen_.begin(), chosen_.end(), n) == chosen_.end()) chosen_.push_back(n);
    return 1;
  }
  return 0;
}

int64_t mfArrangeChoices::Chosen() const {
  int64_t bits = 0;
  for (int32_t n : chosen_)
    if (n >= 0 && n < kListed) bits |= int64_t{1} << n;
  return bits;
}

int32_t mfArrangeChoices::Collect() {
  if (!set_) return 0;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set_, layout_), LAYOUT_MAX_BLOCKS);
  // The blocks of the layout, by their types' descriptions.
  for (int32_t i = 0; i < blocks; ++i) {
    const std::u16string type = BaseType(stkBlockTypeName(set_, i, layout_));
    if (type.empty()) continue;
    cEnumerateMFGetCompatType found(type.c_str());
    if (i == 0 && found.GetGroup()) {
      groupKey_ = found.GetGroup();
      groupKey_ = groupKey_.substr(0, groupKey_.find(u';'));
    }
    std::u16string description = found.GetDescription() ? found.GetDescription() : u"";
    if (description.empty()) {
      GXCHAR format[BLOCK_NAME_CHARS] = {};
      gxLoadString(nullptr, IDS_BLOCK_N, format, BLOCK_NAME_CHARS);
      description = format;
      const size_t at = description.find(u"%d");
      const std::string number = std::to_string(i + 1);
      if (at != std::u16string::npos) description.replace(at, 2, std::u16string(number.begin(), number.end()));
    }
    if (stkBlockFlags(set_, i, layout_) & GEO_TWO_SIDED) {
      AddChoice(type.c_str(), description.c_str(), i, 0, stkBlockSideName(set_, 0, i, layout_));
      AddChoice(type.c_str(), description.c_str(), i, 1, stkBlockSideName(set_, 1, i, layout_));
    } else {
      AddChoice(type.c_str(), description.c_str(), i, -1, nullptr);
    }
  }
  // The other adaptive designs of the first block's quick-start group.
  if (!groupKey_.empty()) {
    GXSTRLIST names{}, descriptions{};
    cEnumerateMFGetQSMF(groupKey_.c_str()).Collect(&names, &descriptions);
    for (uint32_t k = 0; k < names.count && k < descriptions.count; ++k) {
      TYPEENTRYSTR e{};
      if (!stkFindStockByName(names.index[k], &e)) continue;
      if (e.hasExtra) {
        AddChoice(names.index[k], descriptions.index[k], -1, 0, e.extraName1);
        AddChoice(names.index[k], descriptions.index[k], -1, 1, e.extraName2);
      } else {
        AddChoice(names.index[k], descriptions.index[k], -1, -1, nullptr);
      }
    }
    gxStrListFree(&names);
    gxStrListFree(&descriptions);
  }
  // The parts of the blocks' default stocks.
  for (int32_t i = 0; i < blocks; ++i) {
    char16_t reference[STK_REF_CHARS] = {};
    if (!mfBlockStockRef(set_, layout_, i, reference, STK_REF_CHARS) || !reference[0]) continue;
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(set_, &file, reference);
    if (!loc) continue;
    LABELSTOCKSTR stock{};
    const bool loaded = stkLoadStock(set_, file, loc, &stock) == 1;
    stkReleaseLoc(loc);
    if (!loaded) continue;
    for (int32_t p = 0; p < stock.parts; ++p) {
      const std::u16string type = BaseType(stkPartTypeName(&stock, p));
      const GXCHAR* name = stkPartBlockName(&stock, p);
      if (!(stkPartFlags(&stock, p) & STK_PART_TWO_SIDED)) {
        AddChoice(type.c_str(), name, -1, -1, nullptr);
        continue;
      }
      TYPEENTRYSTR e{};
      if (!stkFindStockByName(type.c_str(), &e)) continue;
      AddChoice(type.c_str(), name, -1, 0, e.extraName1);
      AddChoice(type.c_str(), name, -1, 1, e.extraName2);
    }
    stkFreeStock(&stock);
  }
  // What the layout shows now is chosen.
  chosen_.clear();
  for (int32_t i = 0; i < blocks; ++i) {
    if (stkBlockHidden(set_, i, layout_)) continue;
    const std::u16string type = BaseType(stkBlockTypeName(set_, i, layout_));
    const uint16_t flags = stkBlockFlags(set_, i, layout_);
    if (flags & GEO_TWO_SIDED) {
      if (flags & GEO_FRONT_USED) SelectChoice(type.c_str(), 0);
      if (flags & GEO_BACK_USED) SelectChoice(type.c_str(), 1);
    } else {
      SelectChoice(type.c_str(), -1);
    }
  }
  if (!dialog_) return Count() >= 2 ? 1 : 0;
  entries_.clear();
  for (const std::u16string& t : texts_) entries_.push_back(t.c_str());
  dialog_[kItemList].entries = entries_.data();
  dialog_[kItemList].entryCount = std::min(Count(), kListed);
  dialog_[kItemList].value = Chosen();
  return 1;
}

void mfArrangeChoices::Candidate(int32_t priority, int32_t block, int32_t side, int32_t row) {
  if (priority <= bestPriority_) return;
  bestPriority_ = priority;
  bestBlock_ = block;
  bestSide_ = side;
  bestRow_ = row;
}

int32_t mfArrangeChoices::Apply(int64_t chosen) {
  if (!set_) return 0;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set_, layout_), LAYOUT_MAX_BLOCKS);
  std::vector<int32_t> selected;
  for (int32_t n = 0; n < std::min(Count(), kListed); ++n)
    if (chosen & (int64_t{1} << n)) selected.push_back(n);
  // Entries past the list's reach could be neither picked nor dropped:
  // they keep the choice they were listed with.
  for (int32_t n : chosen_)
    if (n >= kListed && n < Count()) selected.push_back(n);
  bool changed = false;
  // Chosen entries of the layout's blocks: shown, with their side.
  for (int32_t n : selected) {
    const int32_t b = Block(n), side = Side(n);
    if (b < 0 || b >= blocks) continue;
    bool now = SetChainFlags(set_, b, layout_, GEO_HIDDEN_BLOCK, 0);
    if (side == 0 || side == 1) {
      const uint16_t bits = static_cast<uint16_t>(GEO_TWO_SIDED | (side == 0 ? GEO_FRONT_USED : GEO_BACK_USED));
      now = SetChainFlags(set_, b, layout_, bits, bits) || now;
    }
    if (now) Candidate(2, b, side == 1 ? 1 : 0, 0);
    changed = changed || now;
  }
  // Each block shows exactly the sides chosen for it; a block without a
  // chosen entry is hidden.
  for (int32_t b = 0; b < blocks; ++b) {
    bool any = false;
    uint16_t wanted = 0;
    for (int32_t n : selected) {
      if (Block(n) != b) continue;
      any = true;
      if (Side(n) == 0) wanted |= GEO_TWO_SIDED | GEO_FRONT_USED;
      if (Side(n) == 1) wanted |= GEO_TWO_SIDED | GEO_BACK_USED;
    }
    const bool now = any ? SetChainFlags(set_, b, layout_, kSideBits, wanted)
                         : SetChainFlags(set_, b, layout_, GEO_HIDDEN_BLOCK, GEO_HIDDEN_BLOCK);
    changed = changed || now;
  }
  // Where the view goes: the cell it showed while it is still shown, else
  // the first shown block.
  bool first = true;
  for (int32_t b = 0; b < blocks; ++b) {
    if (stkBlockHidden(set_, b, layout_)) continue;
    const uint16_t flags = stkBlockFlags(set_, b, layout_);
    const bool twoSided = (flags & GEO_TWO_SIDED) != 0;
    if (b == currentBlock_) {
      if (twoSided) {
        const uint16_t bit = currentSide_ == 0 ? GEO_FRONT_USED : GEO_BACK_USED;
        if (flags & bit) Candidate(1, b, currentSide_, currentRow_);
        else Candidate(1, b, 1 - currentSide_, 0);
      } else if (currentSide_ == 0) {
        Candidate(1, b, 0, currentRow_);
      }
    }
    if (first) {
      Candidate(0, b, twoSided && !(flags & GEO_FRONT_USED) && (flags & GEO_BACK_USED) ? 1 : 0, 0);
      first = false;
    }
  }
  // New types become new blocks; both sides of a two-sided type chosen
  // make one block.
  bool inserted = false;
  std::vector<int32_t> consumed;
  for (size_t k = 0; k < selected.size(); ++k) {
    const int32_t n = selected[k];
    if (Block(n) >= 0 || std::find(consumed.begin(), consumed.end(), n) != consumed.end()) continue;
    const int32_t side = Side(n);
    uint16_t options = 0;
    if (side == 0 || side == 1) {
      options = static_cast<uint16_t>(GEO_TWO_SIDED | (side == 0 ? GEO_FRONT_USED : GEO_BACK_USED));
      for (int32_t m : {n - 1, n + 1}) {
        if (!MergeEntry(m, Type(n).c_str(), nullptr, nullptr, 1 - side)) continue;
        if (std::find(selected.begin() + static_cast<std::ptrdiff_t>(k) + 1, selected.end(), m) == selected.end())
          continue;
        consumed.push_back(m);
        options = kSideBits;
        break;
      }
    }
    const int32_t block = stkBlockCount(set_, layout_);
    // A label type added to a project takes the design of the project's
    // first label where its type has one of that name (else its own first):
    // the case labels of a disc made with a design go on with it.
    const MFDESIGNSTR* first = mfBlockDesign(set_, layout_, 0);
    const GXCHAR* category = first && first->name && first->name[0] ? first->name : nullptr;
    if (!view_ || !set_->document ||
        !winInsertBlock(view_, set_->document, set_, Type(n).c_str(), descriptions_[static_cast<size_t>(n)].c_str(),
                        options, category))
      continue;
    Candidate(2, block, side == 1 ? 1 : 0, 0);
    inserted = true;
  }
  // The design undo steps hold the layout's blocks and items as they were
  // (an undone step would put the old block count back over a new block):
  // once the blocks changed they are dropped.
  if ((changed || inserted) && set_->document) mfClearDesignUndo(set_->document);
  return changed || inserted ? 1 : 0;
}

namespace {

// OK is enabled while at least one type is chosen.
void EnableOk(GXGENDIALOGSTR* items, int32_t count) {
  if (!items || count <= kItemOk) return;
  GXGENDIALOGSTR& ok = items[kItemOk];
  const uint32_t now = items[kItemList].value != 0 ? (ok.flags & ~kDisabled) : (ok.flags | kDisabled);
  if (now != ok.flags) ok.flags = now | GXDLG_CHANGED;
}

}  // namespace

LRESULT mfArrangeDesignsProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // A change of the list's choice (the list's selection-change
  // notification) enables or disables OK.
  if (message != GXDLG_ITEMCHANGED) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || static_cast<int32_t>(wParam) != kItemList) return 0;
  EnableOk(n->items, n->count);
  return 1;
}

namespace {

// What the answer of mfLayoutAllowsArrange depends on: the layout's block
// types and side flags, and the stock files read.
std::u16string ArrangeKey(VIEWSTR* view, LAYOUTSETSTR* set) {
  const int32_t layout = std::max(0, view->layout);
  std::u16string key = std::u16string(1, static_cast<char16_t>(layout)) +
                       static_cast<char16_t>(stkStockFilesGeneration() & 0xFFFF);
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t i = 0; i < blocks; ++i) {
    const GXCHAR* type = stkBlockTypeName(set, i, layout);
    key += type ? type : u"";
    key += static_cast<char16_t>(stkBlockFlags(set, i, layout) & GEO_TWO_SIDED);
    char16_t reference[STK_REF_CHARS] = {};
    if (mfBlockStockRef(set, layout, i, reference, STK_REF_CHARS)) key += reference;
    key += u'\n';
  }
  return key;
}

}  // namespace

int32_t mfLayoutAllowsArrange(VIEWSTR* view, LAYOUTSETSTR* set) {
  if (!view || !set) return 0;
  // The collection loads stocks and walks the catalogue: its answer is
  // kept in the layout set for the blocks it was given (the block list
  // asks at every fill).
  const std::u16string key = ArrangeKey(view, set);
  uint32_t fold = 2166136261u;
  for (char16_t c : key) fold = (fold ^ c) * 16777619u;
  if (set->arrangeAnswer != 0 && set->arrangeKey == fold) return set->arrangeAnswer == 2 ? 1 : 0;
  mfArrangeChoices choices(nullptr, view, set);
  set->arrangeAnswer = choices.Collect() ? 2 : 1;
  set->arrangeKey = fold;
  return set->arrangeAnswer == 2 ? 1 : 0;
}

int32_t mfArrangeDesignsDialog(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set) {
  DOCUMENTSTR* d = set ? set->document : nullptr;
  if (!view || !d) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), MF_ARRANGE_DIALOG, &count);
  if (!items || count <= kItemOk || items[kItemList].kind != GXDLG_KIND_LIST) {
    kvos::Trace("designs: the project label types dialog's data cannot be loaded");
    gxFreeDialogData(items, count);
    return 0;
  }
  mfArrangeChoices choices(items, view, set);
  choices.Collect();
  // The link box starts on while the blocks are linked; it can only take
  // the link away.
  items[kItemLink].value = set->linked ? 1 : 0;
  if (!set->linked) items[kItemLink].flags |= kDisabled;
  EnableOk(items, count);
  bool ok = false;
  for (;;) {
    ok = gxGenDialogBox(gxGetAppRes(), MF_ARRANGE_DIALOG, owner, mfArrangeDesignsProc, items, count, 0) != 0;
    // A disabled OK does not close the dialog: it stays open for its
    // user's next step.
    if (!ok || !(items[kItemOk].flags & kDisabled) || gxDialogAnsweredByDefault(MF_ARRANGE_DIALOG)) break;
  }
  const int64_t chosen = items[kItemList].value;
  const bool keepLink = items[kItemLink].value != 0;
  items[kItemList].entries = nullptr;
  gxFreeDialogData(items, count);
  if (!ok || chosen == 0) return 0;
  const int32_t wasModified = d->modified;
  int32_t changed = choices.Apply(chosen);
  // The blocks' link taken away is a change of the project too.
  if (!keepLink && set->linked) {
    changed = 1;
    mfClearDesignUndo(d);  // steps recorded for linked blocks
  }
  if (!keepLink) set->linked = 0;
  // The designs are fitted to the label template the layout has (a new
  // block's designs take a layout that suits it); the template the user
  // chose stays. Blocks as they were need no fitting.
  const int32_t layout = std::max(0, view->layout);
  if (changed && layout < set->layoutCount && layout < LAYOUTSET_MAX_LAYOUTS)
    mfDispatchPropertyChange(set, d, view, nullptr, MFCMD_TEMPLATE, set->layouts[layout].labelTemplate);
  view->design = -1;
  TEXTPOSSTR start{};
  if (d->mainText && txtStartOfFlow(d->mainText, view, &start)) txtSetSelection(d->mainText, view, &start, &start, 0);
  mfSetCurrentCell(set, view, layout, choices.BestBlock(), choices.BestRow(), choices.BestSide(), 0, 1, 1, 1, 1);
  txtReformatDocument(d, view);
  mfScrollToDesign(set, d, view);
  // The left panel is built again for the blocks shown now.
  if (DOCWINSTR* record = set->window) {
    appCreateLeftPanel(record);
    winDestroyLeftPanel(record);
    winBuildLeftPanel(record);
    appUpdateDesignPanel(set, 1, 1);
    if (record->boardWindow) {
      InvalidateRect(record->boardWindow, nullptr, 1);
      SendMessage(record->boardWindow, WIN_MSG_RELAYOUT, 0, 0);
    }
    winFillBlockList(record, 1);
    winUpdateDesignBar(record);
  }
  d->modified = changed ? 1 : wasModified;
  return changed;
}
