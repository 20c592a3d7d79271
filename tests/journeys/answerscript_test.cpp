// The GX_SCRIPT answers of a headless run: a script with a line the window
// library does not read stops the program before it does anything, and
// says which line and why; the same run with the line put right goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kvtest.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AnswerScript : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("answers");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd", dir_ + "/summer.kvd");
    pdf_ = dir_ + "/summer.pdf";
    // The print dialog shows (no HidePrintingDialog): the script answers it.
    kvtest::WriteFile(dir_ + "/control.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + dir_ +
                          "/summer.kvd</Filename><Print><ToFile>" + pdf_ + "</ToFile></Print></Korvaline-Control>\n");
  }
  // The designer on the control file with `script` as its answers; its
  // exit code, its standard error in `err`.
  int Designer(const std::string& script, std::string* err) {
    kvtest::WriteFile(dir_ + "/answers.txt", script);
    const int code = Shell("GX_TRACE=1 GX_SCRIPT='" + dir_ + "/answers.txt' '" + kBin + "/kvl' '-@:" + dir_ +
                           "/control.xml' >/dev/null 2>'" + dir_ + "/kvl.err'");
    *err = kvtest::ReadFile(dir_ + "/kvl.err");
    return code;
  }
  std::string dir_, pdf_;
};

TEST_F(AnswerScript, ALineNotReadStopsTheDesignerBeforeItPrints) {
  struct Case {
    const char* script;
    const char* told;  // the line and why, as standard error gives them
  } const cases[] = {
      {"dialog 2002: press 3\n", "line 1: \"dialog 2002: press 3\": the step does not end with \"ok\" or \"cancel\""},
      {"# the print dialog\n\ndialog 2002: clik 3; ok\n", "line 3: \"dialog 2002: clik 3; ok\": unknown action \"clik\""},
      {"dialog 2002: ok\nbox 2629 => 1\n", "line 2: \"box 2629 => 1\": a box step reads \"box <id|*> -> <answer>\""},
      {"dialog 2002: set 5; ok\n", "line 1: \"dialog 2002: set 5; ok\": \"set 5\": no value (a number)"},
      {"dialog 2002: ok; press 3\n", "line 1: \"dialog 2002: ok; press 3\": nothing may follow \"ok\""},
      {"press 3; ok\n", "line 1: \"press 3; ok\": a step starts with \"box\" or \"dialog\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string err;
    EXPECT_EQ(Designer(c.script, &err), 1);
    EXPECT_TRUE(Has(err, "GX_SCRIPT " + dir_ + "/answers.txt: " + c.told)) << err;
    EXPECT_TRUE(Has(err, "the script is not run")) << err;
    // Nothing was started: no slot of the designer was called, nothing printed.
    EXPECT_FALSE(Has(err, "appLoadSettings")) << err;
    EXPECT_FALSE(fs::exists(pdf_));
  }
  // The same step put right: the dialog takes it and the job prints.
  std::string err;
  EXPECT_EQ(Designer("dialog 2002: ok\n", &err), 0) << err;
  EXPECT_TRUE(Has(err, "dialog 2002 -> OK (scripted)")) << err;
  EXPECT_TRUE(fs::exists(pdf_)) << err;
}

// The scripted editor stops the same way, before it opens or saves.
TEST_F(AnswerScript, ALineNotReadStopsTheEditor) {
  kvtest::WriteFile(dir_ + "/edit.txt", "type abc\n");
  kvtest::WriteFile(dir_ + "/answers.txt", "dialog 2062: text 0 x\n");
  const int code = Shell("GX_SCRIPT='" + dir_ + "/answers.txt' '" + kBin + "/kvedit' '" + dir_ + "/summer.kvd' '" +
                         dir_ + "/edit.txt' '" + dir_ + "/saved.kvd' >/dev/null 2>'" + dir_ + "/kvedit.err'");
  const std::string err = kvtest::ReadFile(dir_ + "/kvedit.err");
  EXPECT_EQ(code, 2) << err;
  EXPECT_TRUE(Has(err, "line 1: \"dialog 2062: text 0 x\": the step does not end with \"ok\" or \"cancel\"")) << err;
  EXPECT_FALSE(fs::exists(dir_ + "/saved.kvd"));
}

}  // namespace
