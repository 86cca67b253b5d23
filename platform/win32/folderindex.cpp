#include "platform/win32/folderindex.h"

#include <dirent.h>

#include <algorithm>

#include "platform/win32/files.h"
#include "platform/win32/sysutils.h"

namespace {
// One spelling of a host folder for comparing: single "/" between names, none at the end,
// "." for the working folder.
std::string FolderKey(const std::string& host) {
  std::string key;
  for (char c : host)
    if (c != '/' || key.empty() || key.back() != '/') key += c;
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key.empty() ? std::string(".") : key;
}
}  // namespace

TFolderIndex::TFolderIndex(const std::string& folder) : Host(FolderKey(ResolvePath(folder))) {
  DIR* d = opendir(Host.c_str());
  // A folder that cannot be listed is left to the file layer, which fails or finds it as
  // it always does.
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") Entries[LowerCase(n)].push_back(std::move(n));
  }
  closedir(d);
  for (auto& [key, names] : Entries) std::sort(names.begin(), names.end());
}

std::string TFolderIndex::Entry(const std::string& name) const {
  auto it = Entries.find(LowerCase(name));
  if (it == Entries.end()) return {};
  const std::vector<std::string>& names = it->second;
  return std::binary_search(names.begin(), names.end(), name) ? name : names.front();
}

std::string TFolderIndex::HostPath(const std::string& name) const {
  const std::string entry = Entry(name);
  return (Host == "/" ? Host : Host + "/") + (entry.empty() ? name : entry);
}

void TFolderIndex::Add(const std::string& name) {
  std::vector<std::string>& names = Entries[LowerCase(name)];
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}
