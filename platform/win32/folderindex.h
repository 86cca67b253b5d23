#pragma once
// One listing of a folder for finding many names in it ignoring letter case. The file layer
// matches a name that does not exist exactly by listing its folder, once per name: for
// thousands of names that mostly do not exist yet (the fastest-times files beside thousands
// of user levels) that grows with the square of their number. An index lists the folder once
// and gives exact host paths, which the file layer opens without listing, and which its
// writer for host paths (WriteHostFileAtomic) writes to without listing, new files included.
// An index knows only its own listing and what its owner adds: nothing else consults it.
#include <string>
#include <unordered_map>
#include <vector>

class TFolderIndex {
 public:
  // Lists folder (a logical path, resolved like any other) once. A missing or unreadable
  // folder gives an empty index.
  explicit TFolderIndex(const std::string& folder);

  // The entry (of any kind) of the folder that name finds: the one of exactly that name,
  // else the first one by name that equals it ignoring ASCII letter case (as the file layer
  // chooses); empty when there is none.
  std::string Entry(const std::string& name) const;
  // True when Entry(name) is not empty.
  bool Contains(const std::string& name) const { return !Entry(name).empty(); }
  // The host path of Entry(name) in the folder, or of name itself when there is no entry.
  std::string HostPath(const std::string& name) const;
  // Records an entry made in the folder since it was listed (a file the game wrote).
  void Add(const std::string& name);
  // The folder's host path, without a trailing "/" ("." for the working folder).
  const std::string& Folder() const { return Host; }

 private:
  std::string Host;
  // The entries by their names in lower case; each list sorted bytewise.
  std::unordered_map<std::string, std::vector<std::string>> Entries;
};
