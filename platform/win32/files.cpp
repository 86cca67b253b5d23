#include "platform/win32/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "platform/win32/errors.h"
#include "platform/win32/sysutils.h"

namespace {
std::function<void()> g_atomic_hook;
std::string g_program_folder;

bool Exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// The first name in folder (sorted, so the choice is the same everywhere) that equals name
// ignoring case; empty when none.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (SameText(n, name) && (best.empty() || n < best)) best = n;
  }
  closedir(d);
  return best;
}

// host names the file in the message: a host path, as the user would type it.
[[noreturn]] void Fail(const std::string& what, const std::string& host, int code) {
  throw EInOutError(what + " " + host + ": " + std::strerror(code), code);
}

// The folder of a host path, without its trailing "/": "." for a bare name, "/" for the root.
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

std::string ExtractFilePath(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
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
    if (!SameText(n.substr(n.size() - 4), ".dat")) continue;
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

namespace {
// Opens a file for reading, refusing anything but a regular file (a FIFO, for one, would block
// the read or never end). The descriptor, its size and the host path it was opened by come
// back; the caller closes it.
int OpenRegular(const std::string& path, off_t& size, std::string& host) {
  host = ResolvePath(path);
  // Non-blocking only so that opening a FIFO cannot wait for a writer; it is refused below.
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail("Cannot open", host, errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int code = errno;
    close(fd);
    Fail("Cannot read", host, code);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    if (S_ISDIR(st.st_mode)) Fail("Cannot read", host, EISDIR);
    throw EInOutError("Cannot read " + host + ": not a regular file", EINVAL);
  }
  size = st.st_size;
  return fd;
}

[[noreturn]] void TooLarge(int fd, const std::string& host, size_t cap) {
  close(fd);
  throw EInOutError(
      "Cannot read " + host + ": file too large (over " + std::to_string(cap) + " bytes)", EFBIG);
}

// Reads into data from used on until the end of the file or until data is full; returns the
// new used count.
size_t ReadSome(int fd, const std::string& host, std::string& data, size_t used) {
  while (used < data.size()) {
    ssize_t n = read(fd, data.data() + used, data.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      close(fd);
      Fail("Cannot read", host, code);
    }
    used += size_t(n);
  }
  return used;
}
}  // namespace

TTextReader::TTextReader(const std::string& path, size_t maxBytes) {
  off_t size = 0;
  std::string host;
  int fd = OpenRegular(path, size, host);
  if (size < 0 || uint64_t(size) > maxBytes) TooLarge(fd, host, maxBytes);
  // Read straight into the buffer, one byte more than the cap allows, so that a file that
  // grows meanwhile (or reports a wrong size) is still refused at the cap.
  size_t used = 0;
  Data.resize(std::min(size_t(size) + 1, maxBytes + 1));
  for (;;) {
    used = ReadSome(fd, host, Data, used);
    if (used > maxBytes) TooLarge(fd, host, maxBytes);
    if (used < Data.size()) break;  // the end of the file
    Data.resize(std::min(Data.size() * 2, maxBytes + 1));
  }
  Data.resize(used);
  close(fd);
}

std::string ReadFirstLine(const std::string& path, size_t maxLength) {
  off_t size = 0;
  std::string host;
  int fd = OpenRegular(path, size, host);
  // The line, its CR and its LF: reading stops there or at the first LF, whichever comes first.
  // A level's header line is some 60 bytes, so the first read nearly always holds it; each
  // further read is eight times larger, so a long line costs few reads.
  const size_t most = maxLength + 2;
  size_t chunk = 512;
  std::string data;
  size_t used = 0, lf = std::string::npos;
  bool end = false;
  while (lf == std::string::npos && !end && used < most) {
    data.resize(std::min(used + chunk, most));
    size_t got = ReadSome(fd, host, data, used);
    end = got < data.size();
    size_t at = data.find('\n', used);
    if (at < got) lf = at;
    used = got;
    chunk *= 8;
  }
  close(fd);
  size_t length = lf == std::string::npos ? used : lf;
  if (length > 0 && lf != std::string::npos && data[length - 1] == '\r') --length;
  if (length > maxLength)
    throw EInOutError(
        "Cannot read " + host + ": first line longer than " + std::to_string(maxLength) + " bytes",
        EFBIG);
  std::string line = data.substr(0, length);
  line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  return line;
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

namespace {
// Temporaries are named TempPrefix + the writer's process id + "-" + six random characters +
// ".tmp": unique to one write, recognisably ours, and hidden from the folder search.
const std::string TempPrefix = ".tarnwick-";
const std::string TempSuffix = ".tmp";
// A temporary not touched for this long belongs to no write in progress.
constexpr time_t StaleTempSeconds = 60;

// The process id in a name of our temporaries; -1 when the name is not one of them.
pid_t TempWriter(const std::string& name) {
  if (name.compare(0, TempPrefix.size(), TempPrefix) != 0) return -1;
  size_t i = TempPrefix.size(), digits = i;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == i || digits - i > 9) return -1;
  if (name.size() != digits + 1 + 6 + TempSuffix.size() || name[digits] != '-') return -1;
  if (name.compare(name.size() - TempSuffix.size(), TempSuffix.size(), TempSuffix) != 0) return -1;
  return pid_t(std::stol(name.substr(i, digits - i)));
}

// Removes the temporaries of saves that were killed: those whose writer no longer runs, and
// those no write has touched for a while. A live writer's file is left alone; should it be
// taken all the same (a writer stalled for minutes), its rename fails and its old file stays.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  const time_t now = time(nullptr);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    pid_t writer = TempWriter(name);
    if (writer < 0) continue;
    std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    bool gone = writer == getpid() || (kill(writer, 0) != 0 && errno == ESRCH);
    if (gone || now - st.st_mtime > StaleTempSeconds) unlink(path.c_str());
  }
  closedir(d);
}

// The folders cleaned by this process: once each, so a save of many files lists each folder
// once. A forked child starts its own list. Threads that write at once (the data generator's)
// share it, and a folder is cleaned before any of them writes there.
std::mutex g_cleaned_lock;
std::set<std::string> g_cleaned_folders;
pid_t g_cleaned_by = 0;

void CleanFolderOnce(const std::string& folder) {
  std::lock_guard<std::mutex> hold(g_cleaned_lock);
  if (g_cleaned_by != getpid()) {
    g_cleaned_folders.clear();
    g_cleaned_by = getpid();
  }
  if (g_cleaned_folders.insert(folder).second) RemoveStaleTemporaries(folder);
}

// The file that writing to host would change: host itself, or the final target of the
// symbolic links it leads through (which need not exist yet). Empty for a loop of links.
std::string FinalTarget(std::string host) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = readlink(host.c_str(), buf.data(), buf.size());
    if (n <= 0 || size_t(n) >= buf.size()) return {};
    std::string link(buf.data(), size_t(n));
    host = link[0] == '/' ? link : FolderOf(host) + "/" + link;
  }
  return {};
}

// The permission bits a new file gets from the process's file-creation mask. The mask is read
// from the kernel's status of the process where it tells it: setting it to read it back would
// leave it open for an instant to a file another thread creates.
mode_t NewFileMode() {
  mode_t mask = 0;
  bool read = false;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (!read && std::fgets(line, sizeof line, f))
      read = std::sscanf(line, "Umask: %o", &value) == 1;
    std::fclose(f);
    mask = mode_t(value);
  }
  if (!read) {
    mask = umask(0);
    umask(mask);
  }
  return 0666 & ~mask;
}

// The null device (Linux's character device 1, 3), wherever its node lies.
bool IsNullDevice(const struct stat& st) {
  return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

// What an entry that is not a regular file is, for a message.
const char* KindOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "an entry of another kind";
}

// The refusal of a save whose target (file itself, or target at the end of its links) is
// not a regular file.
[[noreturn]] void NotAFile(const std::string& file, const std::string& target,
                           const struct stat& st) {
  const std::string kind = KindOf(st);
  const std::string what = target == file ? "it is " + kind : "it leads to " + target + ", " + kind;
  throw EInOutError("Cannot replace " + file + ": " + what + ", not a regular file",
                    S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
}

// A save into the null device: its bytes are written and dropped, as creating or truncating
// the file and writing it would do; nothing is created or renamed.
void WriteIntoNullDevice(const std::string& file, const std::string& target,
                         const std::string& data) {
  int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Fail("Cannot write", file, errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !IsNullDevice(st)) {  // swapped for something else meanwhile
    close(fd);
    Fail("Cannot write", file, EINVAL);
  }
  for (size_t done = 0; done < data.size();) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      close(fd);
      Fail("Cannot write", file, code);
    }
    done += size_t(n);
  }
  close(fd);
}
}  // namespace

void WriteFileAtomic(const std::string& path, const std::string& data) {
  // Write over the name that opening would find, so a file in other letter case is replaced.
  WriteHostFileAtomic(ResolvePath(path), data);
}

void WriteHostFileAtomic(const std::string& file, const std::string& data) {
  if (file.empty() || file.back() == '/') Fail("Cannot create", file, EISDIR);
  const std::string host = FinalTarget(file);
  if (host.empty()) Fail("Cannot create", file, ELOOP);
  // Only a regular file is replaced: renaming over a device or a pipe would put an ordinary
  // file in its place (run as root, over the system's own /dev/null).
  struct stat old;
  const bool exists = lstat(host.c_str(), &old) == 0;
  if (exists && IsNullDevice(old)) return WriteIntoNullDevice(file, host, data);
  if (exists && !S_ISREG(old.st_mode)) NotAFile(file, host, old);
  std::string folder = FolderOf(host);
  CleanFolderOnce(folder);
  const mode_t mode = exists ? (old.st_mode & 0777) : NewFileMode();
  std::string temp = folder + "/" + TempPrefix + std::to_string(getpid()) + "-XXXXXX" + TempSuffix;
  int fd = mkostemps(temp.data(), int(TempSuffix.size()), O_CLOEXEC);
  if (fd < 0) Fail("Cannot create", file, errno);
  auto abandon = [&](int code) {
    close(fd);
    unlink(temp.c_str());
    Fail("Cannot write", file, code);
  };
  if (fchmod(fd, mode) != 0) abandon(errno);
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
    Fail("Cannot write", file, code);
  }
  if (rename(temp.c_str(), host.c_str()) != 0) {
    int code = errno;
    unlink(temp.c_str());
    Fail("Cannot replace", file, code);
  }
  // The rename is durable only once the folder itself is on disk.
  int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

void SetAsideDamaged(const std::string& path) {
  std::string host = FinalTarget(ResolvePath(path));
  struct stat st;
  // Only a regular file is moved: a link to a device or a pipe has nothing of the game's in it.
  if (host.empty() || lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string aside = host + ".damaged";
  if (rename(host.c_str(), aside.c_str()) != 0) {
    const int code = errno;
    throw EInOutError("Cannot save " + host + ": it could not be read whole, and keeping it as " +
                          aside + " failed (" + std::strerror(code) + "), so it is left as it was",
                      code);
  }
  std::fprintf(stderr, "Tarnwick: %s could not be read whole; kept it as %s\n", host.c_str(),
               aside.c_str());
}
