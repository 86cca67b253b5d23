/*
 * Checks how SHGetFolderPathA finds the common application data folder: from XDG_DATA_HOME and
 * HOME, or from a source set by SetCommonAppDataSource. EnvScope objects fix the environment for a
 * block and nest, and Lookup turns each call into a string and a result code.
 */
#include "platform/win32/shfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {
// Sets an environment variable for one scope and restores it afterwards.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : Name(name) {
    // Copied before the change, as setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) Old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (Old)
      setenv(Name, Old->c_str(), 1);
    else
      unsetenv(Name);
  }

 private:
  const char* Name;
  // Empty when the variable was not set, which the destructor keeps apart from set to "".
  std::optional<std::string> Old;
};

std::string Lookup(int csidl, int32_t* result = nullptr) {
  // Starts as "junk", so a lookup expected to give "" passes only if the call clears the buffer.
  char path[MAX_PATH] = "junk";
  int32_t r = SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
  if (result) *result = r;
  return path;
}
}  // namespace

TEST(SpecialFolder, CommonAppDataFollowsXdgThenHome) {
  EnvScope home("HOME", "/home/someone");
  {
    EnvScope xdg("XDG_DATA_HOME", "/data/share/");
    EXPECT_EQ(Lookup(CSIDL_COMMON_APPDATA), "/data/share");
  }
  for (const char* ignored : {"", "relative/share"}) {
    EnvScope xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(Lookup(CSIDL_COMMON_APPDATA), "/home/someone/.local/share");
  }
  EnvScope xdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(Lookup(CSIDL_COMMON_APPDATA), "/home/someone/.local/share");
  int32_t r = 0;
  EXPECT_EQ(Lookup(0x05, &r), "");  // a folder the game never asks for
  EXPECT_EQ(r, E_FAIL);
}

TEST(SpecialFolder, TestHookReplacesLookup) {
  SetCommonAppDataSource([] { return std::string("C:\\ProgramData"); });
  int32_t r = E_FAIL;
  EXPECT_EQ(Lookup(CSIDL_COMMON_APPDATA, &r), "C:\\ProgramData");
  EXPECT_EQ(r, S_OK);
  SetCommonAppDataSource([] { return std::string(); });
  EXPECT_EQ(Lookup(CSIDL_COMMON_APPDATA, &r), "");
  EXPECT_EQ(r, E_FAIL);
  SetCommonAppDataSource({});
}
