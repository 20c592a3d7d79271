// The RealPlayer importer's table layer: RealPlayer keeps its media library
// as dBASE tables, read here (never written) through the utility library's
// table reader.
//
// The player's compound index files are not read. A tag is known by its
// name and stands for its key column (ID_TAG: ID, GROUP_TAG: GROUP,
// PARENT_TAG: PARENT, LIST_TAG: PLAYID); its order is the stored bytes of
// that column compared as unsigned bytes, rows of equal keys in record
// order, deleted rows included (they are skipped when visited). A seek
// finds the first row in that order whose stored key begins with the key
// sought. Index files opened by name must exist as regular files, but a
// tag does not need one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gxmemman/dbftable.h"

namespace realplayer {

// The reader's settings, set up once per process: read only, shared with
// the player, quiet failures.
struct RpEngine {
  bool initialised = false;
  static RpEngine* Get();
};

struct RpColumn {
  int32_t index = -1;   // in the table's descriptors
  std::u16string name;  // each byte of the stored name widened
  int32_t type = 0;     // 'C', 'N' (also for 'F'), 'D', others as stored
  uint32_t offset = 0, length = 0;
  const class RpTable* table = nullptr;

  // 'C' and 'N': the stored text, widened byte by byte; without
  // keepTrailing, white space at its end removed. 'D': empty. Else false.
  bool ReadText(std::u16string* out, bool keepTrailing) const;
  // 'C': the stored text as atol reads it; 'N': the field's value as a
  // whole number. Else false.
  bool ReadNumber(int32_t* out) const;
};

class RpTable {
 public:
  RpTable();
  ~RpTable();
  RpTable(const RpTable&) = delete;
  RpTable& operator=(const RpTable&) = delete;

  // Any path the file system takes opens: folder names beyond the 8-bit
  // range are not refused (only keys sought are 8-bit text).
  bool Open(const std::u16string& path);
  bool OpenIndex(const std::u16string& path);
  bool SelectTag(const char16_t* name);
  void Close();
  const RpColumn* FindColumn(const char16_t* name) const;
  bool First();
  bool Next();
  bool SkipDeleted();
  void SetKeyColumn(const RpColumn* column);
  bool NextWithKey(const std::u16string& key);

  bool IsOpen() const { return file_ != nullptr; }
  // The current row's bytes (deletion mark first); null when none.
  const uint8_t* Row() const { return position_ < 0 ? nullptr : current_; }
  int32_t Records() const { return header_.records; }

 private:
  bool Visit(int32_t position);  // position in the current order, from 0
  int32_t RecordAt(int32_t position) const;
  bool Deleted() const;
  const char* TagKey(int32_t record) const;  // record from 1

  GXFILE file_ = nullptr;
  GXDBFHEADER header_{};
  std::vector<RpColumn> columns_;
  bool firstSeek_ = true;
  const RpColumn* key_ = nullptr;
  // The selected tag: its column and the records in its order; none
  // selected: record order.
  const RpColumn* tag_ = nullptr;
  std::vector<int32_t> order_;
  std::string tagKeys_;  // the stored keys in record order, the column's width each
  int32_t position_ = -1;
  // The records: all of them when whole_, else the current one.
  std::vector<uint8_t> row_;
  bool whole_ = false;
  const uint8_t* current_ = nullptr;
  int32_t indexes_ = 0;
};

// Wide text to the 8-bit text of the reader (each character below 256 its
// own byte); false when a character lies above.
bool rpNarrow(const std::u16string& text, std::string* out);
// The path of name in folder: the entry of that name, else the one whose
// name equals it ignoring ASCII case; empty when the folder has neither or
// the joined path would be too long.
std::u16string rpFindFile(const std::u16string& folder, const char16_t* name);

}  // namespace realplayer
