#include "platform/win32/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/errors.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {
// A read cap for the tests that are not about caps.
constexpr size_t Cap = size_t(1) << 20;

// The writer's temporary files left in folder (names starting ".tarnwick-"), sorted.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (n.rfind(".tarnwick-", 0) == 0 && e.is_regular_file()) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs f in a child process (a later run of the game, in effect); true when it returned.
bool InChild(const std::function<void()>& f) {
  pid_t pid = fork();
  if (pid == 0) {
    try {
      f();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs f in a child process that has given up root, where this test runs as root; true when it
// returned. A save that went wrong there could not replace anything of the system's.
bool AsOrdinaryUser(const std::function<void()>& f) {
  if (geteuid() != 0) {
    f();
    return true;
  }
  return InChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) throw 0;
    f();
  });
}

// The message of the EInOutError that f throws; empty when it throws none.
std::string InOutErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EInOutError& e) {
    return e.what();
  }
  return {};
}
}  // namespace

TEST(Files, HostPathTurnsBackslashesOnly) {
  EXPECT_EQ(HostPath("lvl\\01.dat"), "lvl/01.dat");
  EXPECT_EQ(HostPath("/data\\Quillon\\Tarnwick\\"), "/data/Quillon/Tarnwick/");
  EXPECT_EQ(HostPath("a b.DAT"), "a b.DAT");
}

TEST(Files, OpenFallsBackToCaseInsensitiveMatchPerComponent) {
  TempFolder t;
  WriteBytes(t / "Lvl/Level01.DAT", "abc\n");
  std::string logical = t.Path + "\\LVL\\level01.dat";
  EXPECT_TRUE(FileExists(logical));
  EXPECT_EQ(ResolvePath(logical), t / "Lvl/Level01.DAT");
  EXPECT_EQ(TTextReader(logical, Cap).ReadLine(), "abc");
  // An exact match wins over a case-insensitive one.
  WriteBytes(t / "Lvl/level01.dat", "exact\n");
  EXPECT_EQ(TTextReader(t.Path + "\\Lvl\\level01.dat", Cap).ReadLine(), "exact");
  // A missing name stays missing; new names go into the folder that exists.
  EXPECT_FALSE(FileExists(t.Path + "\\lvl\\level02.dat"));
  EXPECT_EQ(ResolvePath(t.Path + "\\LVL\\new\\x.dat"), t / "Lvl/new/x.dat");
  EXPECT_TRUE(ForceDirectories(t.Path + "\\lvl\\sub\\"));
  EXPECT_TRUE(fs::is_directory(t / "Lvl/sub"));
  EXPECT_FALSE(fs::exists(t / "lvl"));
  // Relative paths resolve against the working folder; of two matches the first by name wins.
  fs::path before = fs::current_path();
  fs::current_path(t.Path);
  EXPECT_EQ(TTextReader("lvl\\LEVEL01.dat", Cap).ReadLine(), "abc");
  fs::current_path(before);
  EXPECT_THROW(TTextReader(t.Path + "\\nofolder\\level01.dat", Cap), EInOutError);
}

TEST(Files, ExistsMeansRegularFile) {
  TempFolder t;
  fs::create_directories(t / "folder.dat");
  WriteBytes(t / "file.dat", "");
  EXPECT_FALSE(FileExists(t / "folder.dat"));
  EXPECT_TRUE(DirectoryExists(t / "folder.dat"));
  EXPECT_TRUE(FileExists(t / "file.dat"));
  EXPECT_FALSE(FileExists(t / "none.dat"));
  EXPECT_THROW(TTextReader(t / "folder.dat", Cap), EInOutError);
}

TEST(Files, ForceDirectoriesMakesEveryMissingFolder) {
  TempFolder t;
  std::string path = t.Path + "\\a\\b\\c\\";
  EXPECT_TRUE(ForceDirectories(path));
  EXPECT_TRUE(fs::is_directory(t / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(path));  // already there
  WriteBytes(t / "file", "");
  EXPECT_FALSE(ForceDirectories(t.Path + "\\file\\sub"));
}

TEST(Files, DeleteFileRemovesFilesOnly) {
  TempFolder t;
  WriteBytes(t / "Old.dat", "x");
  fs::create_directories(t / "dir");
  EXPECT_TRUE(DeleteFile(t.Path + "\\old.DAT"));
  EXPECT_FALSE(fs::exists(t / "Old.dat"));
  EXPECT_FALSE(DeleteFile(t / "Old.dat"));
  EXPECT_FALSE(DeleteFile(t / "dir"));
  EXPECT_TRUE(fs::exists(t / "dir"));
}

TEST(Files, DatSearchRules) {
  TempFolder t;
  for (const char* name : {"b.dat", "A.DAT", "c.Dat", "10.dat", ".hidden.dat", "notes.txt",
                           "x.dat.bak", "ctl\x01.dat", "back\\slash.dat", "del\x7f.dat"})
    WriteBytes(t / name, "");
  fs::create_directories(t / "folder.dat");
  fs::create_symlink(t / "b.dat", t / "link.dat");
  fs::create_symlink(t / "folder.dat", t / "dirlink.dat");
  std::vector<std::string> expect{"10.dat", "A.DAT", "b.dat", "c.Dat", "link.dat"};
  EXPECT_EQ(FindDatFiles(t.Path + "\\"), expect);
  EXPECT_TRUE(FindDatFiles(t / "missing").empty());
}

TEST(Files, TextLines) {
  TempFolder t;
  WriteBytes(t / "t.txt", "one\r\ntwo\nthr\ree\r\n\nlast");
  TTextReader f(t / "t.txt", Cap);
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));
  EXPECT_EQ(f.ReadLine(), "");  // past the end
  WriteBytes(t / "empty.txt", "");
  TTextReader e(t / "empty.txt", Cap);
  EXPECT_TRUE(e.Eof());
  EXPECT_EQ(e.ReadLine(), "");
}

TEST(Files, ReadsStopAtTheirCapBeforeAllocating) {
  TempFolder t;
  WriteBytes(t / "at.dat", std::string(100, 'a'));
  WriteBytes(t / "over.dat", std::string(101, 'a'));
  // Sparse: a size far beyond memory, costing no disk.
  WriteBytes(t / "huge.dat", "");
  fs::resize_file(t / "huge.dat", uint64_t(64) << 30);
  ASSERT_EQ(mkfifo((t / "fifo.dat").c_str(), 0600), 0);
  struct Case {
    std::string file;
    size_t cap;
    const char* refusal;  // nullptr: read whole
  } cases[] = {
      {"at.dat", 100, nullptr},
      {"over.dat", 100, "file too large"},
      {"huge.dat", Cap, "file too large"},
      {"huge.dat", size_t(16) << 20, "file too large"},
      {"fifo.dat", Cap, "not a regular file"},  // would otherwise wait for a writer
  };
  for (const Case& c : cases) {
    std::string path = t / c.file;
    std::string error = InOutErrorOf([&] { TTextReader(path, c.cap); });
    if (!c.refusal) {
      EXPECT_EQ(error, "") << c.file;
      EXPECT_EQ(TTextReader(path, c.cap).ReadLine().size(), 100u);
    } else {
      EXPECT_NE(error.find(path), std::string::npos) << error;  // the message names the file
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
}

TEST(Files, FirstLineIsReadOnlyAsFarAsItGoes) {
  TempFolder t;
  const size_t max = 1000;
  WriteBytes(t / "short.dat", "<Na>T</Na>\r\nbody\r\n");
  WriteBytes(t / "nobreak.dat", "only");
  WriteBytes(t / "at.dat", std::string(max, 'x') + "\r\n" + std::string(5000, 'y'));
  WriteBytes(t / "over.dat", std::string(max + 1, 'x') + "\nrest");
  WriteBytes(t / "overcr.dat", std::string(max, 'x') + "y\r\n");
  WriteBytes(t / "long.dat", std::string(200000, 'x'));
  // A 64 GB file whose first line is short: only that line is read.
  WriteBytes(t / "sparse.dat", "head\n");
  fs::resize_file(t / "sparse.dat", uint64_t(64) << 30);
  WriteBytes(t / "sparsenobreak.dat", "");
  fs::resize_file(t / "sparsenobreak.dat", uint64_t(64) << 30);
  struct Case {
    const char* file;
    std::string line;  // "!" when refused
  } cases[] = {
      {"short.dat", "<Na>T</Na>"}, {"nobreak.dat", "only"},    {"at.dat", std::string(max, 'x')},
      {"over.dat", "!"},           {"overcr.dat", "!"},        {"long.dat", "!"},
      {"sparse.dat", "head"},      {"sparsenobreak.dat", "!"},
  };
  for (const Case& c : cases) {
    std::string path = t / c.file;
    std::string error = InOutErrorOf([&] { (void)ReadFirstLine(path, max); });
    if (c.line == "!") {
      EXPECT_NE(error.find(path), std::string::npos) << c.file << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.file;
      EXPECT_EQ(ReadFirstLine(path, max), c.line) << c.file;
    }
  }
  EXPECT_THROW((void)ReadFirstLine(t / "missing.dat", max), EInOutError);
  fs::create_directories(t / "dir.dat");
  EXPECT_THROW((void)ReadFirstLine(t / "dir.dat", max), EInOutError);
}

TEST(Files, ProgramFolderAndWorkingFolder) {
  std::string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::is_directory(folder));
  TempFolder t;
  fs::path before = fs::current_path();
  EXPECT_TRUE(SetCurrentDir(t.Path + "\\"));
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(t.Path));
  EXPECT_FALSE(SetCurrentDir(t / "missing"));
  fs::current_path(before);
}

TEST(AtomicWrite, ReplacesInTheFilesOwnLetterCase) {
  TempFolder t;
  WriteFileAtomic(t / "p.dat", "first");
  EXPECT_EQ(ReadBytes(t / "p.dat"), "first");
  WriteFileAtomic(t.Path + "\\P.DAT", "second");  // replaces the file in its own letter case
  EXPECT_EQ(ReadBytes(t / "p.dat"), "second");
  EXPECT_FALSE(fs::exists(t / "P.DAT"));
  EXPECT_TRUE(Temporaries(t.Path).empty());
}

TEST(AtomicWrite, RemovesOnlyTheTemporariesOfSavesThatAreOver) {
  TempFolder t;
  // A writer that has ended: a child that has exited and been waited for.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  pid_t live = getppid();  // runs as long as this test does
  auto tempName = [](pid_t pid, const char* tag) {
    return ".tarnwick-" + std::to_string(pid) + "-" + tag + ".tmp";
  };
  struct Case {
    std::string name;
    int ageSeconds;
    bool removed;
  } cases[] = {
      {tempName(ended, "aaaaaa"), 0, true},     // its writer is gone
      {tempName(live, "bbbbbb"), 0, false},     // a live writer's, just touched
      {tempName(live, "cccccc"), 120, true},    // a live process's, untouched for two minutes
      {tempName(getpid(), "dddddd"), 0, true},  // this process writes nothing now
      {".p.dat.tmp", 120, false},               // not of our making
      {".tarnwick-notes.txt", 120, false},
      {"p.dat.damaged", 120, false},
  };
  for (const Case& c : cases) {
    WriteBytes(t / c.name, "half-written");
    auto when = fs::file_time_type::clock::now() - std::chrono::seconds(c.ageSeconds);
    fs::last_write_time(t / c.name, when);
  }
  fs::create_directories(t / tempName(ended, "eeeeee"));  // a folder is never removed
  WriteFileAtomic(t / "p.dat", "new");
  EXPECT_EQ(ReadBytes(t / "p.dat"), "new");
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(t / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(t / tempName(ended, "eeeeee")));
}

TEST(AtomicWrite, FailureLeavesOldFile) {
  TempFolder t;
  WriteFileAtomic(t / "p.dat", "old");
  // Writing is interrupted before the rename.
  SetAtomicWriteHook([] { throw EInOutError("disk full", 28); });
  EXPECT_THROW(WriteFileAtomic(t / "p.dat", "new"), EInOutError);
  SetAtomicWriteHook({});
  EXPECT_EQ(ReadBytes(t / "p.dat"), "old");
  EXPECT_TRUE(Temporaries(t.Path).empty());
  // A missing folder.
  EXPECT_THROW(WriteFileAtomic(t / "none/p.dat", "new"), EInOutError);
  // A folder in the file's place.
  fs::create_directories(t / "dir.dat/x");
  EXPECT_THROW(WriteFileAtomic(t / "dir.dat", "new"), EInOutError);
  EXPECT_TRUE(Temporaries(t.Path).empty());
}

TEST(AtomicWrite, NothingInTheFolderCanBlockTheTemporary) {
  TempFolder t;
  WriteFileAtomic(t / "p.dat", "old");
  // Folders with the names a fixed temporary would have.
  for (const char* name : {".p.dat.tmp", ".p.dat.tmp/x", "p.dat.tmp", ".tarnwick-tmp"})
    fs::create_directories(t / name);
  WriteFileAtomic(t / "p.dat", "new");
  EXPECT_EQ(ReadBytes(t / "p.dat"), "new");
  EXPECT_TRUE(Temporaries(t.Path).empty());
}

TEST(AtomicWrite, TwoWritersAtOnceBothWriteWholeFiles) {
  TempFolder t;
  const std::string a(300000, 'a'), b(200000, 'b');
  WriteBytes(t / "p.dat", "old");
  // Writer A stops inside its save, after its temporary is written and before the rename.
  int report[2], resume[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(resume), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetAtomicWriteHook([&] {
      char c = 'w';
      if (write(report[1], &c, 1) != 1 || read(resume[0], &c, 1) != 1) _exit(2);
    });
    try {
      WriteFileAtomic(t / "p.dat", a);
    } catch (const EInOutError&) {
      _exit(1);
    }
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(report[0], &c, 1), 1);
  ASSERT_EQ(Temporaries(t.Path).size(), 1u);
  // Writer B, another run of the game, saves the same file whole meanwhile.
  EXPECT_TRUE(InChild([&] { WriteFileAtomic(t / "p.dat", b); }));
  EXPECT_EQ(ReadBytes(t / "p.dat"), b);
  EXPECT_EQ(Temporaries(t.Path).size(), 1u);  // A's temporary is left alone
  ASSERT_EQ(write(resume[1], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int fd : {report[0], report[1], resume[0], resume[1]}) close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(ReadBytes(t / "p.dat"), a);
  EXPECT_TRUE(Temporaries(t.Path).empty());
}

TEST(AtomicWrite, ThreadsWritingAtOnceEachWriteWholeFilesWithTheMasksMode) {
  // The data generator's threads save at once, into the same new folders, while other threads
  // create files of their own.
  TempFolder t;
  const mode_t mask = umask(022);
  std::atomic<bool> writing{true};
  std::atomic<int> openModes{0};
  std::thread other([&] {
    for (int i = 0; writing; ++i) {
      const std::string path = t / ("other" + std::to_string(i % 8));
      int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0666);
      struct stat st;
      if (fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644) ++openModes;
      if (fd >= 0) close(fd);
      unlink(path.c_str());
    }
  });
  std::vector<std::string> faults;
  std::mutex faultsLock;
  for (int round = 0; round < 20; ++round) {
    const std::string folder = t / ("r" + std::to_string(round));
    fs::create_directories(folder);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
      writers.emplace_back([&, w] {
        for (int k = 0; k < 3; ++k) {
          const std::string path = folder + "/" + std::to_string(w) + "-" + std::to_string(k);
          std::string fault;
          try {
            WriteFileAtomic(path, std::string(1000 + w, char('a' + k)));
            if (ReadBytes(path) != std::string(1000 + w, char('a' + k)))
              fault = path + ": wrong bytes";
            else if ((fs::status(path).permissions() & fs::perms::all) != fs::perms(0644))
              fault = path + ": wrong mode";
          } catch (const EInOutError& e) {
            fault = e.what();
          }
          if (!fault.empty()) {
            std::lock_guard<std::mutex> l(faultsLock);
            faults.push_back(fault);
          }
        }
      });
    for (auto& w : writers) w.join();
  }
  writing = false;
  other.join();
  umask(mask);
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(openModes, 0) << "files made while a save read the mask";
}

TEST(AtomicWrite, ALinkIsWrittenThroughAndPermissionsStay) {
  TempFolder t;
  WriteBytes(t / "real/p.dat", "old");
  fs::permissions(t / "real/p.dat", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/p.dat", t / "p.dat");  // relative to the link's folder
  fs::create_symlink(t / "p.dat", t / "q.dat");   // a link to the link
  fs::create_symlink("real/new.dat", t / "dangling.dat");
  WriteFileAtomic(t / "p.dat", "new");
  EXPECT_TRUE(fs::is_symlink(t / "p.dat"));
  EXPECT_EQ(ReadBytes(t / "real/p.dat"), "new");
  EXPECT_EQ(fs::status(t / "real/p.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  WriteFileAtomic(t / "q.dat", "newer");
  EXPECT_TRUE(fs::is_symlink(t / "q.dat"));
  EXPECT_TRUE(fs::is_symlink(t / "p.dat"));
  EXPECT_EQ(ReadBytes(t / "real/p.dat"), "newer");
  // A link whose target does not exist yet makes the target.
  WriteFileAtomic(t / "dangling.dat", "made");
  EXPECT_TRUE(fs::is_symlink(t / "dangling.dat"));
  EXPECT_EQ(ReadBytes(t / "real/new.dat"), "made");
  // A new file gets the mode the creation mask gives, as before.
  mode_t mask = umask(022);
  WriteFileAtomic(t / "fresh.dat", "x");
  umask(mask);
  EXPECT_EQ(fs::status(t / "fresh.dat").permissions() & fs::perms::all, fs::perms(0644));
  // A mode-600 file that is not a link keeps its mode too.
  WriteBytes(t / "private.dat", "old");
  fs::permissions(t / "private.dat", fs::perms(0600));
  WriteFileAtomic(t / "private.dat", "new");
  EXPECT_EQ(fs::status(t / "private.dat").permissions() & fs::perms::all, fs::perms(0600));
  // A loop of links is refused.
  fs::create_symlink("loop2.dat", t / "loop1.dat");
  fs::create_symlink("loop1.dat", t / "loop2.dat");
  EXPECT_THROW(WriteFileAtomic(t / "loop1.dat", "x"), EInOutError);
  EXPECT_TRUE(fs::is_symlink(t / "loop1.dat"));
  EXPECT_TRUE(Temporaries(t.Path).empty());
  EXPECT_TRUE(Temporaries(t / "real").empty());
}

// Renaming over a target that is not a regular file would put an ordinary file in its place:
// run as root, over a device node itself. Devices made here are private nodes in the test's
// folder; where they cannot be made (an ordinary user may not), the test is skipped.
TEST(AtomicWrite, ALinkToADeviceNeverReplacesIt) {
  TempFolder t;
  struct Node {
    const char* name;
    dev_t device;
  } nodes[] = {{"null", makedev(1, 3)}, {"full", makedev(1, 7)}};
  for (const Node& n : nodes)
    if (mknod((t / n.name).c_str(), S_IFCHR | 0666, n.device) != 0)
      GTEST_SKIP() << "no character device can be made here: " << std::strerror(errno);
  fs::create_symlink(t / "null", t / "players.dat");
  fs::create_symlink("full", t / "highscore.dat");
  // The null device takes the save and keeps nothing, quietly.
  EXPECT_EQ(InOutErrorOf([&] { WriteFileAtomic(t.Path + "\\players.dat", "saved"); }), "");
  // Any other device is refused, the message naming the file and where it leads.
  const std::string error =
      InOutErrorOf([&] { WriteFileAtomic(t.Path + "\\highscore.dat", "saved"); });
  EXPECT_NE(error.find(t / "highscore.dat"), std::string::npos) << error;
  EXPECT_NE(error.find(t / "full"), std::string::npos) << error;
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  for (const Node& n : nodes) {
    struct stat st;
    ASSERT_EQ(lstat((t / n.name).c_str(), &st), 0) << n.name;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << n.name;
    EXPECT_EQ(st.st_rdev, n.device) << n.name;
  }
  EXPECT_TRUE(fs::is_symlink(t / "players.dat"));
  EXPECT_TRUE(fs::is_symlink(t / "highscore.dat"));
  EXPECT_TRUE(Temporaries(t.Path).empty());
}

// A user who links a saved file to /dev/null keeps nothing and is told nothing. The real
// device is used only through the link, and only by an ordinary user (a child that has given
// up root, where this runs as root), so that not even a fault here could replace it.
TEST(AtomicWrite, ALinkToTheNullDeviceTakesTheSaveQuietly) {
  TempFolder t;
  ASSERT_EQ(chmod(t.Path.c_str(), 0755), 0);  // the ordinary user reaches the link
  fs::create_symlink("/dev/null", t / "players.dat");
  EXPECT_TRUE(AsOrdinaryUser([&] { WriteFileAtomic(t / "players.dat", "saved"); }));
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(fs::is_symlink(t / "players.dat"));
  EXPECT_TRUE(Temporaries(t.Path).empty());
}

// A named pipe or a folder at the end of the link is refused, never opened for writing, and
// stays what it was.
TEST(AtomicWrite, ALinkToAPipeOrAFolderIsRefusedAndLeftAlone) {
  TempFolder t;
  ASSERT_EQ(mkfifo((t / "pipe").c_str(), 0600), 0);
  fs::create_directories(t / "folder");
  fs::create_symlink("pipe", t / "players.dat");
  fs::create_symlink("folder", t / "setup.xml");
  // A reader is open, so a writer would not wait: whatever it wrote would be read back here.
  const int reader = open((t / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (const char* name : {"players.dat", "setup.xml"}) {
    const std::string error = InOutErrorOf([&] { WriteFileAtomic(t / name, "saved"); });
    EXPECT_NE(error.find(t / name), std::string::npos) << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(t / name)) << name;
  }
  char c;
  EXPECT_EQ(read(reader, &c, 1), 0) << "the pipe was written to";
  close(reader);
  EXPECT_TRUE(fs::is_fifo(t / "pipe"));
  EXPECT_TRUE(fs::is_directory(t / "folder"));
  EXPECT_TRUE(fs::is_empty(t / "folder"));
  EXPECT_TRUE(Temporaries(t.Path).empty());
}

// Messages name a file by its host path as the user would type it, never in the game's
// logical form.
TEST(Files, MessagesNameTheHostPath) {
  TempFolder t;
  fs::create_directories(t / "Saves/dir.dat");
  const std::string folder = t.Path + "\\saves\\";
  const std::string messages[] = {
      InOutErrorOf([&] { TTextReader(folder + "none.dat", Cap); }),
      InOutErrorOf([&] { TTextReader(folder + "dir.dat", Cap); }),
      InOutErrorOf([&] { (void)ReadFirstLine(folder + "none.dat", 100); }),
      InOutErrorOf([&] { WriteFileAtomic(folder + "dir.dat", "x"); }),
      InOutErrorOf([&] { WriteFileAtomic(folder + "nofolder\\x.dat", "x"); }),
  };
  for (const std::string& m : messages) {
    EXPECT_NE(m.find(t / "Saves/"), std::string::npos) << m;
    EXPECT_EQ(m.find('\\'), std::string::npos) << m;
  }
}

TEST(SetAside, DamagedFileIsKeptBesideWithOneLine) {
  TempFolder t;
  WriteBytes(t / "players.dat", "damaged");
  WriteBytes(t / "players.dat.damaged", "older damage");
  testing::internal::CaptureStderr();
  SetAsideDamaged(t.Path + "\\Players.DAT");  // found as the file layer finds files
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(t / "players.dat"));
  EXPECT_EQ(ReadBytes(t / "players.dat.damaged"), "damaged");
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(t / "players.dat.damaged"), std::string::npos) << said;
  // Nothing there: nothing done, nothing said.
  testing::internal::CaptureStderr();
  SetAsideDamaged(t / "players.dat");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReadBytes(t / "players.dat.damaged"), "damaged");
  // A link: its target is kept aside and the link stays for the save that follows.
  WriteBytes(t / "real/h.dat", "damaged too");
  fs::create_symlink("real/h.dat", t / "h.dat");
  testing::internal::CaptureStderr();
  SetAsideDamaged(t / "h.dat");
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadBytes(t / "real/h.dat.damaged"), "damaged too");
  EXPECT_TRUE(fs::is_symlink(t / "h.dat"));
  WriteFileAtomic(t / "h.dat", "saved");
  EXPECT_EQ(ReadBytes(t / "real/h.dat"), "saved");
}

TEST(SetAside, AFileThatCannotBeSetAsideIsKeptAndTheFailureNamesIt) {
  TempFolder t;
  WriteBytes(t / "players.dat", "damaged");
  fs::create_directories(t / "players.dat.damaged/older");  // in the way of the rename
  testing::internal::CaptureStderr();
  const std::string error = InOutErrorOf([&] { SetAsideDamaged(t.Path + "\\players.dat"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(error.find(t / "players.dat"), std::string::npos) << error;
  EXPECT_NE(error.find(t / "players.dat.damaged"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(t / "players.dat"), "damaged");
  EXPECT_TRUE(fs::is_directory(t / "players.dat.damaged/older"));
  // Something that is not a regular file holds nothing to keep: it is left where it is.
  ASSERT_EQ(mkfifo((t / "h.dat").c_str(), 0600), 0);
  EXPECT_EQ(InOutErrorOf([&] { SetAsideDamaged(t / "h.dat"); }), "");
  EXPECT_TRUE(fs::is_fifo(t / "h.dat"));
  EXPECT_FALSE(fs::exists(t / "h.dat.damaged"));
}

TEST(AtomicWrite, UnwritableFolderLeavesOldFile) {
  TempFolder t;
  WriteFileAtomic(t / "p.dat", "old");
  chmod(t.Path.c_str(), 0555);
  // Root writes anywhere, so the save then runs in a child that has given up root.
  pid_t pid = geteuid() == 0 ? fork() : 0;
  ASSERT_GE(pid, 0);
  if (pid == 0 && geteuid() == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    try {
      WriteFileAtomic(t / "p.dat", "new");
    } catch (const EInOutError&) {
      _exit(0);
    }
    _exit(1);
  }
  if (pid == 0) {
    EXPECT_THROW(WriteFileAtomic(t / "p.dat", "new"), EInOutError);
  } else {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  chmod(t.Path.c_str(), 0755);
  EXPECT_EQ(ReadBytes(t / "p.dat"), "old");
}

namespace {
// Forks a child that saves a and b alternately into path and kills it after `after` saves
// have begun. With stopInside the child halts inside the last save, after writing the
// temporary file and before renaming it; otherwise the kill lands wherever the child is.
// Either way the file must then hold a or b whole.
void KillDuringSaves(const std::string& path, int after, bool stopInside) {
  const std::string a(300000, 'a'), b(200000, 'b');
  int report[2], resume[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(resume), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetAtomicWriteHook([&] {
      char c = 'w';
      if (write(report[1], &c, 1) != 1) _exit(2);
      if (stopInside && read(resume[0], &c, 1) != 1) _exit(2);
    });
    for (unsigned i = 0;; ++i) WriteFileAtomic(path, i % 2 ? b : a);
  }
  char c = 'r';
  for (int i = 0; i < after; ++i) {
    ASSERT_EQ(read(report[0], &c, 1), 1);
    if (stopInside && i + 1 < after) {
      ASSERT_EQ(write(resume[1], &c, 1), 1);
    }
  }
  if (stopInside) {
    // The child's own temporary, named for it.
    const std::string mine = ".tarnwick-" + std::to_string(pid) + "-";
    int found = 0;
    for (const std::string& n : Temporaries(fs::path(path).parent_path().string()))
      found += n.rfind(mine, 0) == 0;
    EXPECT_EQ(found, 1);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int fd : {report[0], report[1], resume[0], resume[1]}) close(fd);
  EXPECT_TRUE(WIFSIGNALED(status));
  std::string got = ReadBytes(path);
  EXPECT_TRUE(got == a || got == b) << "broken file of " << got.size() << " bytes";
}
}  // namespace

TEST(AtomicWrite, KilledSaveLeavesOldOrNewFile) {
  TempFolder t;
  WriteFileAtomic(t / "p.dat", std::string(300000, 'a'));
  for (int after : {1, 2, 3, 7}) KillDuringSaves(t / "p.dat", after, true);
  for (int after : {1, 5, 20}) KillDuringSaves(t / "p.dat", after, false);
  // The next run's save clears whatever the killed ones left.
  EXPECT_TRUE(InChild([&] { WriteFileAtomic(t / "p.dat", "fine"); }));
  EXPECT_EQ(ReadBytes(t / "p.dat"), "fine");
  EXPECT_TRUE(Temporaries(t.Path).empty());
}
