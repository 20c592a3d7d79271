// A journey that starts from a copy of the sample project: the designer's
// resources, a folder of its own as the current folder (the sample names
// itself without a folder), documents opened through the designer's loader
// and freed at the end, saves through the store's writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

class SampleJourney : public ::testing::Test {
 protected:
  explicit SampleJourney(const char* folder) : folder_(folder) {}
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir(folder_);
    sample_ = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample_.empty());
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    for (VIEWSTR* v : views_) winFreeLoadedDocument(v);
    std::filesystem::current_path(was_);
  }
  VIEWSTR* Open(const std::string& name) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(name).c_str());
    if (v) views_.push_back(v);
    return v;
  }
  static int32_t Save(VIEWSTR* v, const std::string& name) {
    DOCUMENTSTR* d = v->document;
    return docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(name).c_str(), 0, nullptr, 0);
  }
  const char* folder_;
  std::filesystem::path was_ = std::filesystem::current_path();
  std::string dir_, sample_;
  std::vector<VIEWSTR*> views_;
};
