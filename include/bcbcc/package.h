// Content packages: the items of a package manifest ("manifest.xml") and
// the rules by which an item answers a request for a page.
#pragma once

#include <string>

#include "bcbcc/announce.h"
#include "bcbcc/lists.h"

class bcXMLElement;

// Reading the manifest's elements: element names ignore case; a text is
// readable when present and shorter than its limit; a number is the leading
// digits of a readable text of at most 127 characters.
BCAPI bool bcManifestText(bcXMLElement& parent, GXCSTR name, size_t limit, std::u16string* out);
BCAPI bool bcManifestUInt(bcXMLElement& parent, GXCSTR name, uint32_t* out);
BCAPI bool bcManifestInt(bcXMLElement& parent, GXCSTR name, int32_t* out);

class BCAPI bcPackageItem {
 public:
  bcPackageItem();
  void SetData(bcXMLElement& item);

  uint32_t GetID() const { return id_; }
  void SetID(uint32_t v) { id_ = v; }
  GXCSTR GetFileName() const { return fileName_; }
  GXCSTR GetItemType() const { return type_; }
  GXCSTR GetItemSubType() const { return subType_; }
  void GetStartTime(SYSTEMTIME* t) const { *t = start_; }
  void SetStartTime(const SYSTEMTIME* t) { start_ = *t; }
  void GetEndTime(SYSTEMTIME* t) const { *t = end_; }
  void SetEndTime(const SYSTEMTIME* t) { end_ = *t; }
  uint32_t GetStartDay() const { return startDay_; }
  void SetStartDay(uint32_t v) { startDay_ = v; }
  uint32_t GetEndDay() const { return endDay_; }
  void SetEndDay(uint32_t v) { endDay_ = v; }
  uint32_t GetStartAdvanced() const { return startAdvanced_; }
  void SetStartAdvanced(uint32_t v) { startAdvanced_ = v; }
  uint32_t GetEndAdvanced() const { return endAdvanced_; }
  void SetEndAdvanced(uint32_t v) { endAdvanced_ = v; }
  uint32_t GetProductType() const { return productType_; }
  void SetProductType(uint32_t v) { productType_ = v; }
  int32_t GetHasClose() const { return hasClose_; }
  void SetHasClose(int32_t v) { hasClose_ = v ? 1 : 0; }
  uint32_t GetWidth() const { return width_; }
  void SetWidth(uint32_t v) { width_ = v; }
  uint32_t GetHeight() const { return height_; }
  void SetHeight(uint32_t v) { height_ = v; }
  uint32_t GetAltInterval() const { return altInterval_; }
  void SetAltInterval(uint32_t v) { altInterval_ = v; }

  int32_t Match(const BCANNOUNCEMENTQUERY* query) const;
  int32_t MatchSubType(GXCSTR subtype) const;
  int32_t MatchTime(const SYSTEMTIME* now) const;
  int32_t ExclusiveMatch(int32_t mode, const BCANNOUNCEMENTQUERY* query, const SYSTEMTIME* now) const;

  static bcLinkedList* NewList();
  static void DeleteFunc(void* item);

 private:
  GXCHAR fileName_[513] = {};
  GXCHAR type_[32] = {};
  GXCHAR subType_[32] = {};
  SYSTEMTIME start_{};
  SYSTEMTIME end_{};
  uint32_t startDay_ = 0, endDay_ = 0, startAdvanced_ = 0, endAdvanced_ = 0;
  uint32_t productType_ = 0, width_ = 0, height_ = 0;
  int32_t hasClose_ = 0;
  uint32_t altInterval_ = 0, id_ = 0;
};
