// The sample's merge source when the sample is not where it was made: a
// copy opened from another folder finds its CSV beside it and prints each
// record; a copy without its CSV still prints, says what is missing and
// shows the field names; a source attached through Attach Merge File and
// detached again is saved as the document's merge source record holds it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
// g++ 12 warns of a maybe-uninitialized member deep inside std::regex's
// compiler (a known false report of that version).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <vector>

#include "data/merge.h"
#include "data/mergefields.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/viewcommand.h"

extern const GXRESTABLE gxres_kvl;

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(KV_BIN_DIR);
const std::string kSamples = std::string(KV_SOURCE_DIR) + "/samples";

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The first field of each record of the sample's CSV (UTF-16 with a byte
// order mark, a line of field names first).
std::vector<std::string> SampleNames() {
  const std::string bytes = kvtest::ReadFile(kSamples + "/mailing.csv");
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  std::vector<std::string> names;
  std::istringstream in(kvos::ToUtf8(text));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line))
    if (line.size() > 1) names.push_back(line.substr(0, line.find(',')));
  return names;
}

// Body record `type` of a saved document, as the document lister finds it:
// its bytes.
std::string BodyRecord(const std::string& document, int type) {
  const std::string listing = Output("'" + kBin + "/kvddump' '" + document + "' 2>&1");
  std::istringstream in(listing);
  std::string line;
  // "  [23] type  9 merge source         length    26 offset   12451  03 00 ..."
  const std::regex slot(R"(^\s*\[\s*\d+\] type\s+(\d+) [a-z ]+? +length\s+(\d+) offset\s+(\d+))");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, slot) && std::stoi(m[1]) == type) {
      const size_t length = std::stoul(m[2]), offset = std::stoul(m[3]);
      const std::string bytes = kvtest::ReadFile(document);
      if (offset + length <= bytes.size()) return bytes.substr(offset, length);
    }
  }
  ADD_FAILURE() << "no record " << type << " in\n" << listing;
  return {};
}

unsigned U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

// The record's text: UTF-16 units after its four-byte head.
std::string RecordText(const std::string& record) {
  std::u16string t;
  for (size_t i = 4; i + 1 < record.size(); i += 2) t += static_cast<char16_t>(U16(record, i));
  return kvos::ToUtf8(t);
}

class MergeSourceJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("mergesource");
    fs::create_directory(dir_ + "/copy");
    fs::create_directory(dir_ + "/elsewhere");
    fs::copy_file(kSamples + "/summer.kvd", dir_ + "/copy/summer.kvd");
  }
  void TearDown() override {
    for (VIEWSTR* v : views_) winFreeLoadedDocument(v);
    gxScriptClear();
    fs::current_path(was_);
  }
  // Prints the copy, named by a path relative to the folder "elsewhere",
  // through a control file run from there; the exit code, standard error
  // in *errors.
  int PrintFromElsewhere(const std::string& pdf, std::string* errors) {
    const std::string control = dir_ + "/elsewhere/print.xml";
    kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>"
                               "../copy/summer.kvd</Filename><Print><ToFile>" +
                                   pdf + "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n");
    const std::string err = dir_ + "/kvl.err";
    const int code = Shell("cd '" + dir_ + "/elsewhere' && timeout 300 '" + kBin + "/kvl' -@:print.xml >/dev/null 2>'" +
                           err + "'");
    *errors = kvtest::ReadFile(err);
    return code;
  }
  VIEWSTR* Open(const std::string& path) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(path).c_str());
    if (v) views_.push_back(v);
    return v;
  }
  static int32_t Save(VIEWSTR* v, const std::string& path) {
    DOCUMENTSTR* d = v->document;
    return docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0);
  }

  fs::path was_ = fs::current_path();
  std::string dir_;
  std::vector<VIEWSTR*> views_;
};

TEST_F(MergeSourceJourney, CopyOpenedFromAnotherFolderPrintsEachRecord) {
  fs::copy_file(kSamples + "/mailing.csv", dir_ + "/copy/mailing.csv");
  const std::string pdf = dir_ + "/elsewhere/out.pdf";
  std::string errors;
  ASSERT_EQ(PrintFromElsewhere(pdf, &errors), 0) << errors;
  EXPECT_EQ(errors.find("merge source"), std::string::npos) << errors;
  const std::string text = Output("pdftotext '" + pdf + "' - 2>/dev/null");
  const std::vector<std::string> names = SampleNames();
  ASSERT_GE(names.size(), 2u);
  for (const std::string& name : names) EXPECT_NE(text.find(name), std::string::npos) << name << " is not printed";
  // No label shows a field's name in place of its value.
  EXPECT_EQ(text.find("made for Name"), std::string::npos);
  EXPECT_EQ(text.find("made for Title"), std::string::npos);
}

TEST_F(MergeSourceJourney, CopyWithoutItsSourcePrintsTheFieldNamesAndSaysWhy) {
  const std::string pdf = dir_ + "/elsewhere/out.pdf";
  std::string errors;
  ASSERT_EQ(PrintFromElsewhere(pdf, &errors), 0) << errors;
  EXPECT_NE(errors.find("merge source \"mailing.csv\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("was not found"), std::string::npos) << errors;
  const std::string text = Output("pdftotext '" + pdf + "' - 2>/dev/null");
  EXPECT_NE(text.find("made for"), std::string::npos) << text;
  for (const std::string& name : SampleNames()) EXPECT_EQ(text.find(name), std::string::npos) << name;

  // Opened in the designer: marked missing, the field names shown; saved,
  // its record still names the source it was made with.
  fs::current_path(dir_ + "/elsewhere");
  testing::internal::CaptureStderr();
  VIEWSTR* v = Open("../copy/summer.kvd");
  testing::internal::GetCapturedStderr();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  EXPECT_EQ(d->sourceMissing, 1);
  EXPECT_EQ(mrgHasDefaultFieldList(d), 1);
  const std::string saved = dir_ + "/copy/saved.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  const std::string record = BodyRecord(saved, 9);
  ASSERT_GE(record.size(), 4u);
  EXPECT_EQ(U16(record, 0), 3u);  // delimited text
  EXPECT_EQ(RecordText(record), "mailing.csv");
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(MergeSourceJourney, AttachedThenDetachedSourceIsSavedAsTheRecordHoldsIt) {
  const std::string csv = dir_ + "/elsewhere/people.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\nAda,Oslo\r\nBo,Lund\r\n"));
  fs::current_path(dir_ + "/copy");
  testing::internal::CaptureStderr();
  VIEWSTR* v = Open(dir_ + "/copy/summer.kvd");
  testing::internal::GetCapturedStderr();
  ASSERT_NE(v, nullptr);
  // Attach Merge File, the first record holding the names.
  ASSERT_TRUE(gxScriptAdd(("dialog 2115: text 0 " + csv + "; set 2 1; ok").c_str()));
  winViewCommand(v, 622, 0, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::string attached = dir_ + "/copy/attached.kvd";
  ASSERT_EQ(Save(v, attached), 1);
  std::string record = BodyRecord(attached, 9);
  ASSERT_GE(record.size(), 4u);
  EXPECT_EQ(U16(record, 0), 3u);
  EXPECT_EQ(RecordText(record), csv);
  std::string flags = BodyRecord(attached, 13);
  ASSERT_GE(flags.size(), 2u);
  EXPECT_EQ(U16(flags, 0) & MRG_FLAG_FIRST_NAMES, unsigned(MRG_FLAG_FIRST_NAMES));

  // Reopened: the source as attached, its fields read.
  VIEWSTR* again = Open(attached);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(again->document->mergeSourceName), csv);
  ASSERT_GE(again->document->fieldCount, 1);
  EXPECT_EQ(kvos::ToUtf8(again->document->fieldTitles[0]), "Name");

  // Detach Merge File, saved: no driver, no text; the record goes.
  winViewCommand(again, 4066, 0, 0);
  const std::string detached = dir_ + "/copy/detached.kvd";
  ASSERT_EQ(Save(again, detached), 1);
  EXPECT_EQ(Output("'" + kBin + "/kvddump' '" + detached + "' 2>&1").find("merge source"), std::string::npos);
  VIEWSTR* third = Open(detached);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->document->mergeDriver, 0);
  EXPECT_EQ(kvos::ToUtf8(third->document->mergeSourceName), "");
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

}  // namespace
