/*
 * Looks up the data folder in a replaced source, XDG_DATA_HOME, HOME and the password database, in
 * that order, and copies the result into the caller's buffer.
 */
#include "platform/win32/shfolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
std::function<std::string()> g_source;

std::string CommonAppData() {
  if (g_source) return g_source();
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string h;
  if (xdg && xdg[0] == '/') {
    h = xdg;
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    return h;
  }
  if (const char* home = std::getenv("HOME")) h = home;
  if (h.empty()) {
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
  }
  if (h.empty()) return {};
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return h + "/.local/share";
}
}  // namespace

int32_t SHGetFolderPathA(void*, int csidl, void*, uint32_t, char* path) {
  // Emptied first, so that each failure below leaves an empty path.
  path[0] = 0;
  if (csidl != CSIDL_COMMON_APPDATA) return E_FAIL;
  std::string folder = CommonAppData();
  // A folder of 4095 characters still fits; with 4096 there would be no room for the NUL.
  if (folder.empty() || folder.size() >= size_t(MAX_PATH)) return E_FAIL;
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return S_OK;
}

void SetCommonAppDataSource(std::function<std::string()> source) { g_source = std::move(source); }
