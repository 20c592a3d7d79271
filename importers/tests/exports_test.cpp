// The plain exports of the player-bound importer modules as the media
// manager reads them before it initialises a module: name, priority,
// identifier and type, each module loaded from the program folder.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bcdmm/mm5.h"
#include "kvos/utf.h"

namespace {

std::string GuidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

TEST(ImporterExports, NamePriorityIdentifierAndType) {
  struct Case {
    const char* module;
    const char* name;
    int priority;
    const char* guid;
  } const cases[] = {
      {"bcdmm_realplayer", "Brindlecove RealPlayer Importer Module", 50, "{17E96BC0-7C51-4044-92B0-976B98E1F757}"},
      {"bcdmm_musicmatch", "MUSICMATCH Importer Module", 50, "{30FA0340-6B9F-4319-A868-65DACD9BEE7D}"},
      // Before its initialisation has read a player's version (below 10).
      {"bcdmm_wmp", "Windows Media Player Module", 50, "{B0875AE8-C806-4AB9-9AA2-D0BDA6E6C685}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    void* module = dlopen((std::string(KV_MODULE_DIR "/") + c.module + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto name = reinterpret_cast<BCDMM5_GetNameProc>(dlsym(module, "BCDMM5_GetName"));
    auto priority = reinterpret_cast<BCDMM5_GetPriorityProc>(dlsym(module, "BCDMM5_GetPriority"));
    auto id = reinterpret_cast<BCDMM5_GetIDProc>(dlsym(module, "BCDMM5_GetID"));
    auto type = reinterpret_cast<BCDMM5_GetTypeProc>(dlsym(module, "BCDMM5_GetType"));
    ASSERT_TRUE(name && priority && id && type && dlsym(module, "BCDMM5_Init"));
    char16_t text[MM5_NAME_CCH] = {};
    EXPECT_TRUE(name(text));
    EXPECT_EQ(kvos::ToUtf8(text), c.name);
    EXPECT_EQ(priority(), c.priority);
    GUID guid{};
    EXPECT_TRUE(id(&guid));
    EXPECT_EQ(GuidText(guid), c.guid);
    EXPECT_EQ(type(), 1);
    dlclose(module);
  }
}

}  // namespace
