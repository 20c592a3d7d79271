// The proxy as callers outside the system load it: the road through a
// service object (texts copied into the caller's buffers, paths cut), the
// road to the drive module in the caller's process when no service answers,
// and kvlabelflash, the command-line door, writing a label image to a
// simulated drive.
#include <dlfcn.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fake_logind.h"
#include "lls/llsserver.h"
#include "lls/simdrive.h"
#include "session_bus.h"

namespace {

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += char(*s);
  return out;
}

aspi::SimDriveSetup Drive() {
  aspi::SimDriveSetup s;
  s.vendor = "KORVALIN";
  s.product = "LF PROXIED";
  s.revision = "2.10";
  s.page = aspi::aspiSimPage({{7875, 1, 189, 4, 16}}, 95, 1, 8, 26);
  return s;
}

// A service object that records what reaches it and hands the rest to the
// real service object.
struct Recorder : IKVLlsServer {
  IKVLlsServer* inner = nullptr;
  std::u16string lastPath;
  int calls = 0;
  HRESULT QueryInterface(const GUID& iid, void** out) override { return inner->QueryInterface(iid, out); }
  ULONG AddRef() override { return 2; }
  ULONG Release() override {
    ++released;
    return 1;
  }
  HRESULT EnumDrives(int32_t n, BSTR* name) override { return ++calls, inner->EnumDrives(n, name); }
  HRESULT PrintBitmap(int32_t d, int32_t s, int32_t o, BSTR path) override {
    ++calls;
    lastPath = path;
    return LlsCode(LLS_E_OPENFILE);
  }
  HRESULT GetProgress(int32_t* p) override { return ++calls, inner->GetProgress(p); }
  HRESULT Abort() override { return ++calls, inner->Abort(); }
  HRESULT GetTimeEstimate(int32_t d, int32_t s, int32_t o, double* t) override {
    return ++calls, inner->GetTimeEstimate(d, s, o, t);
  }
  HRESULT IsLlsDiscLoaded(int32_t d) override { return ++calls, inner->IsLlsDiscLoaded(d); }
  HRESULT GetDriveCount(int32_t* c) override { return ++calls, inner->GetDriveCount(c); }
  HRESULT EnumDiskSpeeds(int32_t d, int32_t s, BSTR* t) override { return ++calls, inner->EnumDiskSpeeds(d, s, t); }
  HRESULT EnumDriveInfo(int32_t d, BSTR* v, BSTR* p, BSTR* r) override {
    return ++calls, inner->EnumDriveInfo(d, v, p, r);
  }
  int released = 0;
};

Recorder* g_recorder = nullptr;

HRESULT ConnectRecorder(IKVLlsServer** out) {
  *out = g_recorder;
  return 0;
}

HRESULT NoService(IKVLlsServer** out) {
  *out = nullptr;
  return LlsCode(0x80070005);
}

class Proxy : public ::testing::Test {
 protected:
  void SetUp() override {
    drive = std::make_unique<aspi::SimDrive>(Drive());
    aspi::aspiUseSimulatedDrives({drive.get()});
    lib = dlopen((std::string(KV_BIN_DIR) + "/" + LLS_PROXY_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    init = reinterpret_cast<LlsInitFn>(dlsym(lib, "LlsInit"));
    connect = reinterpret_cast<void (*)(LlsServiceConnector)>(dlsym(lib, "llsSetServiceConnector"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(connect, nullptr);
  }
  void TearDown() override {
    if (connect) connect(nullptr);
    aspi::aspiUseDevices(nullptr);
  }
  std::unique_ptr<aspi::SimDrive> drive;
  void* lib = nullptr;
  LlsInitFn init = nullptr;
  void (*connect)(LlsServiceConnector) = nullptr;
};

TEST_F(Proxy, ThroughTheServiceTextsAreCopiedIntoTheCallersBuffers) {
  IKVLlsServer* server = nullptr;
  ASSERT_EQ(kvllsCreateServer(&server), 0);
  Recorder recorder;
  recorder.inner = server;
  g_recorder = &recorder;
  connect(&ConnectRecorder);
  ILlsDrive* d = nullptr;
  ASSERT_EQ(init(&IID_ILlsDrive, &d), 0);
  char16_t name[10];
  EXPECT_EQ(d->EnumDrives(0, name, 10), 0);
  EXPECT_EQ(Narrow(name), "D: KORVAL");  // 9 characters and the NUL
  EXPECT_GT(recorder.calls, 0);
  char16_t v[4] = {u'#', 0}, p[32] = {u'#', 0}, r[8] = {u'#', 0};
  EXPECT_EQ(d->EnumDriveInfo(3, v, 4, p, 32, r, 8), LlsCode(LLS_E_INVALIDARG));
  EXPECT_EQ(Narrow(v) + Narrow(p) + Narrow(r), "###");  // untouched
  EXPECT_EQ(d->EnumDriveInfo(0, v, 4, p, 32, r, 8), 0);
  EXPECT_EQ(Narrow(v), "KOR");
  EXPECT_EQ(Narrow(p), "LF PROXIED      ");
  EXPECT_EQ(Narrow(r), "2.10");
  char16_t speed[32];
  EXPECT_EQ(d->EnumDiskSpeeds(0, 0, speed, 32), 0);
  EXPECT_EQ(Narrow(speed), " 7875rpm / 47.25x");
  std::fill(std::begin(speed), std::end(speed), u'#');
  EXPECT_EQ(d->EnumDiskSpeeds(0, 5, speed, 32), LlsCode(LLS_E_SPEED));
  EXPECT_EQ(speed[0], u'#');
  int32_t count = -1, percent = -1;
  EXPECT_EQ(d->GetDriveCount(&count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(d->GetProgress(&percent), 1);  // nothing written yet
  EXPECT_EQ(percent, 10000);
  double minutes = 0;
  EXPECT_EQ(d->GetTimeEstimate(0, 0, 16, &minutes), 0);
  EXPECT_DOUBLE_EQ(minutes, 5.64);
  EXPECT_EQ(d->IsLlsDiscLoaded(0), 0);
  // A path of 300 characters reaches the service as its first 259.
  std::u16string path(300, u'a');
  path[0] = u'/';
  EXPECT_EQ(d->PrintBitmap(0, 0, 0, path.c_str()), LlsCode(LLS_E_OPENFILE));
  EXPECT_EQ(recorder.lastPath, path.substr(0, 259));
  EXPECT_EQ(d->Release(), 0u);
  EXPECT_EQ(recorder.released, 1);
  server->Release();
}

TEST_F(Proxy, WithoutAServiceTheDriveModuleServesInProcess) {
  connect(&NoService);
  ILlsDrive* d = nullptr;
  ASSERT_EQ(init(&IID_ILlsDrive, &d), 0);
  char16_t name[64];
  EXPECT_EQ(d->EnumDrives(0, name, 64), 0);
  EXPECT_EQ(Narrow(name), "D: KORVALIN LF PROXIED       2.10");
  d->Release();
  // Without a connector the service is not registered here: same road.
  connect(nullptr);
  ASSERT_EQ(init(&IID_ILlsDrive, &d), 0);
  int32_t count = 0;
  EXPECT_EQ(d->GetDriveCount(&count), 0);
  EXPECT_EQ(count, 1);
  d->Release();
  GUID other = IID_ILlsDrive;
  other.Data1 ^= 1;
  EXPECT_EQ(init(&other, &d), LlsCode(LLS_E_NOINTERFACE));
  // No drive at all: the drive module's answer comes through unchanged.
  aspi::aspiUseSimulatedDrives({});
  EXPECT_EQ(init(&IID_ILlsDrive, &d), LlsCode(LLS_E_NOLAYER));
}

TEST_F(Proxy, WithNeitherRoadNoObjectIsMade) {
  // A copy of the proxy in a folder without the drive module: activation
  // finds no service class and nothing is loaded in its place.
  const std::filesystem::path alone = std::filesystem::temp_directory_path() / "alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(std::string(KV_BIN_DIR) + "/" + LLS_PROXY_MODULE, alone / LLS_PROXY_MODULE);
  void* copy = dlopen((alone / LLS_PROXY_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(copy, nullptr) << dlerror();
  ASSERT_NE(copy, lib);
  const auto initAlone = reinterpret_cast<LlsInitFn>(dlsym(copy, "LlsInit"));
  ASSERT_NE(initAlone, nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    ILlsDrive* d = reinterpret_cast<ILlsDrive*>(&attempt);
    EXPECT_EQ(initAlone(&IID_ILlsDrive, &d), LlsCode(LLS_REGDB_E_CLASSNOTREG));
    EXPECT_EQ(d, reinterpret_cast<ILlsDrive*>(&attempt));  // left as it was
    // The first attempt to load the drive module is the only one: one put
    // beside the proxy afterwards is not taken.
    if (attempt == 0)
      std::filesystem::copy_file(std::string(KV_BIN_DIR) + "/" + LLS_DRIVE_MODULE, alone / LLS_DRIVE_MODULE);
  }
  dlclose(copy);
}

// ---- the command-line door ----

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun Tool(const std::vector<std::string>& args) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  std::string cmd = std::string(KV_BIN_DIR) + "/kvlabelflash";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >" + dir + "/out.txt 2>" + dir + "/err.txt </dev/null";
  const int raw = std::system(cmd.c_str());
  auto slurp = [](const std::string& p) {
    std::string s;
    if (FILE* f = std::fopen(p.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir + "/out.txt"), slurp(dir + "/err.txt")};
}

std::string WritePng(const std::string& name, uint32_t w, uint32_t h) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = uint8_t(i * 7);
    rgba[i + 1] = uint8_t(i / 5);
    rgba[i + 2] = 200;
    rgba[i + 3] = (i / 4) % 3 ? 255 : 0;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
  return path;
}

TEST(LabelTool, WritesAnImageToTheSimulatedDrive) {
  // The tool keeps the machine awake while it writes (logind answered by
  // the test on a system bus of its own).
  kvtest::SessionBus bus("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
  kvtest::FakeLogind logind;
  ASSERT_TRUE(logind.Ok());
  const std::string png = WritePng("label.png", 64, 64);
  // The simulated drive: 7875 rpm, factor 189/4, ring spacing 95/8 um, one
  // pass at least: 2778 revolutions, 27 blocks each in 3 WRITEs of 9.
  const ToolRun listed = Tool({"--simulate", "--list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "drive 0: D: KORVALIN LABELFLASH SIM   1.00\n"
            "  speed 0: 7875rpm / 47.25x\n"
            "  speed 1: 4500rpm / 27.00x\n");
  const ToolRun run = Tool({"--simulate", png});
  ASSERT_EQ(run.status, 0) << run.err;
  char estimate[64];
  std::snprintf(estimate, sizeof estimate, "estimate: %.2f minutes\n", std::trunc(2778.0 / 7875 * 100) / 100);
  EXPECT_EQ(run.out.substr(0, std::strlen(estimate)), estimate);
  EXPECT_NE(run.out.find("progress: 100.00%\n"), std::string::npos) << run.out;
  // (2778 x 27 - 2) / 9 WRITEs from 236935 + 9 on.
  const uint32_t writes = (2778 * 27 - 2) / 9;
  char summary[160];
  std::snprintf(summary, sizeof summary,
                "simulated drive: %u WRITE commands accepted, 9 blocks each, addresses 236944 to %u\n"
                "simulated drive: idle, disc ejected\ndone\n",
                writes,
                236935 + 9 * writes);
  EXPECT_NE(run.out.find(summary), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  const auto locks = logind.Locks();
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].what + " " + locks[0].mode, "sleep:idle block");
  EXPECT_TRUE(logind.Released(0, 0));
  // The temporary bitmap is gone.
  const ToolRun estimateOnly = Tool({"--simulate", "--estimate", "--overlap", "16", png});
  EXPECT_EQ(estimateOnly.status, 0);
  EXPECT_EQ(estimateOnly.out, "estimate: 5.64 minutes\n");
}

// Interrupting the tool mid-write stops the write the drive's way: the
// current WRITE ends, the drive leaves label writing and ejects the disc,
// and the tool says why with a non-zero exit.
TEST(LabelTool, AnInterruptedWriteLeavesTheDriveIdle) {
  const std::string png = WritePng("interrupted.png", 32, 32);
  // 1000 passes a ring: far more writes than the run takes to be stopped.
  const std::string tool = std::string(KV_BIN_DIR) + "/kvlabelflash";
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    execl(tool.c_str(), tool.c_str(), "--simulate", "--overlap", "1000", png.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  FILE* o = fdopen(out[0], "r");
  std::string text;
  char line[512];
  bool signalled = false;
  while (std::fgets(line, sizeof line, o)) {
    text += line;
    if (!signalled && std::string(line).rfind("progress:", 0) == 0) {
      kill(pid, SIGINT);
      signalled = true;
    }
  }
  std::fclose(o);
  std::string errors;
  FILE* e = fdopen(err[0], "r");
  while (std::fgets(line, sizeof line, e)) errors += line;
  std::fclose(e);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(signalled) << text << errors;
  ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping the write";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(errors.find("kvlabelflash: the write was stopped\n"), std::string::npos) << errors;
  EXPECT_NE(text.find("simulated drive: idle, disc ejected\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("done\n"), std::string::npos) << text;
}

TEST(LabelTool, FailuresSayWhy) {
  const std::string notPng = (std::filesystem::temp_directory_path() / "x.png").string();
  FILE* f = std::fopen(notPng.c_str(), "w");
  std::fputs("not a picture", f);
  std::fclose(f);
  const std::string tiny = WritePng("tiny.png", 8, 8);
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--simulate", "/nonexistent.png"}, 1, "cannot read /nonexistent.png"},
      {{"--simulate", notPng}, 1, "is not a PNG picture"},
      {{"--simulate", tiny}, 1, "at least 16 x 16"},
      {{"--simulate", "--speed", "2", tiny}, 1, "the speed entry is out of range or not valid"},
      {{"--simulate", "--drive", "1", tiny}, 1, "there is no drive 1"},
      {{"--simulate", "--drive", "x", tiny}, 2, "bad number for --drive"},
      {{"--simulate"}, 2, "needs IMAGE.png"},
  };
  for (const auto& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.says << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
