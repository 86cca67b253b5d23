#pragma once
// Files and folders. The game keeps its paths in the logical form with "\" between folders;
// these calls turn "\" into "/" when they touch the disk and nowhere else. The game was made
// for a file system that ignores letter case: a name that does not exist exactly is matched
// case-insensitively in its folder, component by component.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The host form of a logical path: every "\" becomes "/". Nothing else changes.
std::string HostPath(const std::string& path);

// The folder part of a logical or host path: everything up to and including its last "\" or
// "/"; empty when it has neither.
std::string ExtractFilePath(const std::string& path);
// The name part of a logical or host path: everything after its last "\" or "/".
std::string ExtractFileName(const std::string& path);

// The host form of path with each component that does not exist exactly replaced by an
// existing entry of that name in other letter case (ASCII), as far as such entries exist;
// the components from the first one with no match on are kept as given.
std::string ResolvePath(const std::string& path);

// True when path names a regular file (a folder of that name is not a file).
bool FileExists(const std::string& path);

// True when path names a folder.
bool DirectoryExists(const std::string& path);

// Creates the folder and every missing folder above it; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

// Deletes a regular file; true when it was deleted.
bool DeleteFile(const std::string& path);

// The names (not paths) of the regular files in folder whose names end in ".dat" in any
// letter case, sorted bytewise. Names starting with "." and names holding "\" or control
// bytes are skipped. An unreadable or missing folder gives an empty list.
std::vector<std::string> FindDatFiles(const std::string& folder);

// The folder of the running program (from /proc/self/exe), ending in "/"; empty on failure.
std::string GetProgramFolder();
// Test hook: GetProgramFolder answers folder instead (empty restores the program's own).
void SetProgramFolder(const std::string& folder);

// Makes path the working folder; true on success.
bool SetCurrentDir(const std::string& path);

// Every error of the calls below is an EInOutError whose message names the file by its host
// path, as the user would type it.

// A text file read line by line. A line ends at LF or CR LF; a CR not followed by LF is
// dropped; reading past the last line gives an empty line.
class TTextReader {
 public:
  // Opens and reads the whole file. Throws EInOutError when it cannot be opened or read, is not
  // a regular file, or holds more than maxBytes (refused before allocating, and reading stops
  // there should the file grow or report a wrong size). Each file's cap is named beside its
  // form (engine/xmlparser.h).
  TTextReader(const std::string& path, size_t maxBytes);
  // True when no line is left.
  bool Eof() const { return Pos >= Data.size(); }
  // The next line without its line break; empty past the end.
  std::string ReadLine();

 private:
  std::string Data;
  size_t Pos = 0;
};

// The first line of a file, as TTextReader would give it, reading no further than that line:
// a few hundred bytes first, more only while no line break has come. Throws EInOutError when
// the file cannot be read, is not a regular file, or its first line (without its line break)
// is longer than maxLength bytes.
std::string ReadFirstLine(const std::string& path, size_t maxLength);

// Replaces the file's content with data as one step: a temporary file of a name unique to this
// write, in the same folder, is written, flushed and synced, renamed over the old file, and the
// folder is synced. A path that is a symbolic link is written through: the link's final target
// is replaced and the link stays. An existing file keeps its permission bits; a missing one is
// created. Only a regular file is ever replaced: a target that is the null device is written
// into (the save is discarded, as the user who linked it there asked), and any other target
// that is not a regular file (a folder, a named pipe, another device) is refused with
// EInOutError naming it, and nothing is opened for writing or renamed. On failure the old file
// is left as it was, the temporary file is removed and EInOutError is thrown. The first write
// into a folder in a run removes the temporaries that interrupted saves left there.
void WriteFileAtomic(const std::string& path, const std::string& data);
// WriteFileAtomic for a host path that names the file exactly, as a folder listing gives it:
// no "\" is turned and no letter case is matched, so no folder is listed for it.
void WriteHostFileAtomic(const std::string& hostPath, const std::string& data);

// Moves a saved file that could not be read whole out of the way of the save that would replace
// it: renames it (for a symbolic link, its final target) to the same name + ".damaged",
// replacing an older one, and says so in one line on standard error. Nothing when no regular
// file is there. When the rename fails, throws EInOutError naming both: the file is then left
// as it was, and the caller must not write over it.
void SetAsideDamaged(const std::string& path);

// Test hook: called after the temporary file is written and before it is synced and renamed
// (empty by default); a test may throw or stop the process there.
void SetAtomicWriteHook(std::function<void()> hook);
