/*
 * Turns the shell's common application data folder into this program's own storage folder.
 * InitStoragePath looks the base up, tidies it, creates the folders and only then publishes the
 * path through StorageFolder, which GetStoragePath hands out unchanged.
 */
#include "engine/storagepath.h"

#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/shfolder.h"

std::string StorageFolder;

std::string GetSpecialFolder(int folder) {
  char path[MAX_PATH];
  // The buffer is read only after S_OK, so a failed lookup yields an empty string instead of unset
  // characters.
  if (SHGetFolderPathA(nullptr, folder, nullptr, 0, path) != S_OK) return {};
  return path;
}

namespace {
// Blanks and control characters off both ends.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (unsigned char)s[b] <= ' ') ++b;
  while (e > b && (unsigned char)s[e - 1] <= ' ') --e;
  return s.substr(b, e - b);
}
}  // namespace

bool InitStoragePath(const std::string& title) {
  std::string base = Trim(GetSpecialFolder(CSIDL_COMMON_APPDATA));
  if (base.empty()) {
    MessageBoxA(nullptr, "Error: Unable to get Public Document folder.", "Error",
                MB_OK | MB_ICONERROR);
    return false;
  }
  // One separator whichever form the base has: "C:\Data" gains a backslash, "C:\" keeps its own.
  if (base.back() != '\\') base += '\\';
  std::string path = base + "Quillon\\" + title + "\\";
  if (!ForceDirectories(path)) {
    std::string text =
        "Error: Unable to create application data path " + path + " in the Public Document Folder.";
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return false;
  }
  StorageFolder = path;
  return true;
}

std::string GetStoragePath() { return StorageFolder; }
