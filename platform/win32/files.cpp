#include "platform/win32/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/folderindex.h"

namespace {
std::function<void()> g_atomic_hook;
std::string g_program_folder;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

bool Exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// The first name in folder (sorted, so the choice is the same everywhere) that equals name
// ignoring case; empty when none. An open index of the folder answers without a listing.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  std::string indexed;
  if (MatchInOpenIndex(folder, name, indexed)) return indexed;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (SameIgnoringCase(n, name) && (best.empty() || n < best)) best = n;
  }
  closedir(d);
  return best;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int code) {
  throw EInOutError(what + " " + path + ": " + std::strerror(code), code);
}

std::string FolderOf(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}
}  // namespace

std::string HostPath(const std::string& path) {
  std::string host = path;
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

std::string ResolvePath(const std::string& path) {
  std::string host = HostPath(path);
  if (host.empty() || Exists(host)) return host;
  // Walk the components, keeping each exact name that exists and matching the others.
  std::string done = host[0] == '/' ? "/" : "";
  size_t i = done.size();
  while (i <= host.size()) {
    size_t j = host.find('/', i);
    if (j == std::string::npos) j = host.size();
    std::string part = host.substr(i, j - i);
    if (!part.empty()) {
      std::string candidate = done + part;
      if (part != "." && part != ".." && !Exists(candidate)) {
        std::string match = MatchInFolder(done.empty() ? "." : done, part);
        // Nothing by that name: the rest is new, kept as given below what was found.
        if (match.empty()) return done + host.substr(i);
        candidate = done + match;
      }
      done = candidate;
      if (j < host.size()) done += '/';
    } else if (j < host.size() && !done.empty() && done.back() != '/') {
      done += '/';
    }
    i = j + 1;
  }
  return done;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  std::string host = ResolvePath(path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (host.empty()) return false;
  if (DirectoryExists(host)) return true;
  std::string parent = FolderOf(host);
  if (parent != host && parent != "." && parent != "/" && !ForceDirectories(parent)) return false;
  if (mkdir(host.c_str(), 0777) == 0) return true;
  return errno == EEXIST && DirectoryExists(host);
}

bool DeleteFile(const std::string& path) {
  std::string host = ResolvePath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(host.c_str()) == 0;
}

std::vector<std::string> FindDatFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::string resolved = ResolvePath(folder);
  const std::string host = resolved.empty() ? std::string(".") : resolved;
  DIR* d = opendir(host.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.empty() || n[0] == '.' || n.size() < 5) continue;
    if (!SameIgnoringCase(n.substr(n.size() - 4), ".dat")) continue;
    bool bad = false;
    for (unsigned char c : n) bad |= c == '\\' || c < 32 || c == 127;
    if (bad) continue;
    struct stat st;
    if (stat((host + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void SetProgramFolder(const std::string& folder) { g_program_folder = folder; }

std::string GetProgramFolder() {
  if (!g_program_folder.empty()) return g_program_folder;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string exe(buf, size_t(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

bool SetCurrentDir(const std::string& path) { return chdir(ResolvePath(path).c_str()) == 0; }

TTextReader::TTextReader(const std::string& path) {
  std::string host = ResolvePath(path);
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open", path, errno);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    Fail("Cannot read", path, EISDIR);
  }
  // Read straight into the buffer; a file that grows meanwhile is read to its end.
  size_t used = 0;
  Data.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? size_t(st.st_size) + 1 : 65536);
  for (;;) {
    if (used == Data.size()) Data.resize(Data.size() * 2);
    ssize_t n = read(fd, Data.data() + used, Data.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      close(fd);
      Fail("Cannot read", path, code);
    }
    used += size_t(n);
  }
  Data.resize(used);
  close(fd);
}

std::string TTextReader::ReadLine() {
  if (Eof()) return {};
  size_t end = Data.find('\n', Pos);
  if (end == std::string::npos) end = Data.size();
  std::string line = Data.substr(Pos, end - Pos);
  // A CR LF ends the line like an LF; any other CR is dropped too.
  if (line.find('\r') != std::string::npos)
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  Pos = end < Data.size() ? end + 1 : end;
  return line;
}

void SetAtomicWriteHook(std::function<void()> hook) { g_atomic_hook = std::move(hook); }

void WriteFileAtomic(const std::string& path, const std::string& data) {
  // Write over the name that opening would find, so a file in other letter case is replaced.
  std::string host = ResolvePath(path);
  size_t slash = host.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : host.substr(0, slash + 1);
  std::string name = host.substr(prefix.size());
  if (name.empty()) Fail("Cannot create", path, EISDIR);
  // A fixed name, so a temporary file left by a crash is found and removed by the next save;
  // the leading dot keeps it out of the folder search.
  std::string temp = prefix + "." + name + ".tmp";
  std::string folder = FolderOf(host);
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Fail("Cannot create", path, errno);
  auto abandon = [&](int code) {
    close(fd);
    unlink(temp.c_str());
    Fail("Cannot write", path, code);
  };
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    done += size_t(n);
  }
  if (g_atomic_hook) {
    try {
      g_atomic_hook();
    } catch (...) {
      close(fd);
      unlink(temp.c_str());
      throw;
    }
  }
  if (fsync(fd) != 0) abandon(errno);
  if (close(fd) != 0) {
    int code = errno;
    unlink(temp.c_str());
    Fail("Cannot write", path, code);
  }
  if (rename(temp.c_str(), host.c_str()) != 0) {
    int code = errno;
    unlink(temp.c_str());
    Fail("Cannot replace", path, code);
  }
  // The rename is durable only once the folder itself is on disk.
  int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

void SetAsideDamaged(const std::string& path) {
  const std::string host = ResolvePath(path);
  const std::string aside = host + ".damaged";
  if (rename(host.c_str(), aside.c_str()) == 0)
    std::fprintf(stderr, "Tarnwick: %s could not be read whole; moved to %s\n", host.c_str(),
                 aside.c_str());
  else
    std::fprintf(stderr, "Tarnwick: %s could not be read whole and could not be moved aside: %s\n",
                 host.c_str(), std::strerror(errno));
}
