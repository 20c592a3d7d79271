// Walks over the adaptive-design type directories of the loaded stock
// files: the compatible type, description and quick-start key list of a
// type name, and the adaptive designs of a quick-start key or of a
// compatible type that a stock of the current catalogue uses.
#pragma once

#include <cstdint>

#include "gxmemman/strings.h"

struct LABELSTOCKFILESTR;
struct STKTYPEENTRY;
struct STKTYPEDETAIL;

// The walk: every entry of every loaded stock file's type directory, in
// the order of the stock file table, handed to Visit with its file, its
// entry, its detail record (files with the detail table) or its older
// compatible-type offset (older files).
class cEnumerateMotiflexs {
 public:
  virtual ~cEnumerateMotiflexs() = default;
  // 1 when every entry was visited, 0 when Visit stopped the walk.
  int32_t Walk();

 protected:
  // 1 to go on, 0 to stop.
  virtual int32_t Visit() { return 1; }
  // The current entry's texts (empty for a missing offset).
  const char16_t* EntryName() const;
  const char16_t* EntryDescription() const;
  // The compatible type: the detail record's, else the older table's; null
  // when neither exists.
  const char16_t* EntryCompatible() const;
  // The key list of the detail record; null without one.
  const char16_t* EntryKeys() const;
  uint32_t EntryFlags() const;

  LABELSTOCKFILESTR* file_ = nullptr;
  const STKTYPEENTRY* entry_ = nullptr;
  const STKTYPEDETAIL* detail_ = nullptr;
  const uint16_t* older_ = nullptr;
  int32_t fileIndex_ = 0;
  int32_t entryIndex_ = 0;
};

// The first entry (over all files) named like the wanted type, ignoring
// case; the walk runs in the constructor. The texts live as long as the
// stock file table.
class cEnumerateMFGetCompatType : public cEnumerateMotiflexs {
 public:
  explicit cEnumerateMFGetCompatType(const char16_t* typeName);
  const char16_t* GetCompatType() const { return compatible_; }
  const char16_t* GetDescription() const { return description_; }
  const char16_t* GetGroup() const { return keys_; }

 protected:
  int32_t Visit() override;

 private:
  const char16_t* wanted_ = nullptr;
  const char16_t* compatible_ = nullptr;
  const char16_t* description_ = nullptr;
  const char16_t* keys_ = nullptr;
};

// The shared part of the two collectors: names and descriptions kept in
// description order (ignoring case), with a mark per design.
class cEnumerateMFCollector : public cEnumerateMotiflexs {
 public:
  ~cEnumerateMFCollector() override;
  // Empties the caller's lists, walks, keeps the designs that a stock of
  // the current catalogue uses and moves them into the caller's lists.
  // 1, or 0 when a list could not grow (the caller's lists are empty).
  int32_t Collect(GXSTRLIST* outNames, GXSTRLIST* outDescriptions);

 protected:
  // Adds the current entry once (by its name); false when it cannot.
  bool AddCurrent();
  bool failed_ = false;

 private:
  void Clear();
  GXSTRLIST names_{};
  GXSTRLIST descriptions_{};
  GXINTLIST marks_{};
};

// The designs whose key list holds a quick-start key (not hidden from
// quick start; older files have no key lists).
class cEnumerateMFGetQSMF : public cEnumerateMFCollector {
 public:
  explicit cEnumerateMFGetQSMF(const char16_t* key) : key_(key) {}
  // 1 when the ";"-separated list holds the key (same length, ignoring
  // case).
  static int32_t HasKey(const char16_t* key, const char16_t* list);

 protected:
  int32_t Visit() override;

 private:
  const char16_t* key_;
};

// The designs of a compatible type.
class cEnumerateMFGetCompatMF : public cEnumerateMFCollector {
 public:
  explicit cEnumerateMFGetCompatMF(const char16_t* compatible) : compatible_(compatible) {}

 protected:
  int32_t Visit() override;

 private:
  const char16_t* compatible_;
};

struct GXHLIST;
struct GXHLISTITEM;

// The part of a design chooser of the application frame that offers the
// designs of a compatible type and the stocks that carry one of them: the
// chooser sets the compatible type; the lists, the wanted design and the
// filtered stock catalogue are kept here (mfFreeCompatChooser frees them).
struct MFCOMPATCHOOSERSTR {
  char16_t compatible[128];  // the wanted compatible type
  GXSTRLIST names;           // designs of that type, in description order
  GXSTRLIST descriptions;    // their descriptions, parallel to names
  char16_t wanted[128];      // the design whose stocks the tree shows
  GXHLIST* tree;             // the stock catalogue kept to those stocks
};

// The filter of the stock catalogue (a gxClonePartialHList filter, the
// chooser as its data): 1 keeps a folder, and a stock that has a part of
// the chooser's wanted design (whole type name, ignoring case); 0 drops a
// stock without one and one that does not load.
int32_t mfFilterCompatible(GXHLIST* tree, GXHLISTITEM* item, intptr_t chooser);
// The chooser's tree made anew from the current stock catalogue through the
// filter; a single top item is shown opened. 1, or 0 when the tree could
// not be made (the chooser then has none).
int32_t mfRebuildCompatTree(MFCOMPATCHOOSERSTR* chooser);
// Design n of the list becomes the wanted one (none beyond the list) and
// the tree is made anew. 1, or 0 as mfRebuildCompatTree.
int32_t mfSelectCompatEntry(MFCOMPATCHOOSERSTR* chooser, int32_t n);
// The lists filled with the designs of the compatible type that a
// catalogued stock uses, then design 0 chosen. 1, or 0 when a list or the
// tree could not be made.
int32_t mfFillCompatList(MFCOMPATCHOOSERSTR* chooser);
// Frees the chooser's lists and tree.
void mfFreeCompatChooser(MFCOMPATCHOOSERSTR* chooser);
