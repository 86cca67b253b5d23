#include "platform/win32/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win32/errors.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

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
  EXPECT_EQ(TTextReader(logical).ReadLine(), "abc");
  // An exact match wins over a case-insensitive one.
  WriteBytes(t / "Lvl/level01.dat", "exact\n");
  EXPECT_EQ(TTextReader(t.Path + "\\Lvl\\level01.dat").ReadLine(), "exact");
  // A missing name stays missing; new names go into the folder that exists.
  EXPECT_FALSE(FileExists(t.Path + "\\lvl\\level02.dat"));
  EXPECT_EQ(ResolvePath(t.Path + "\\LVL\\new\\x.dat"), t / "Lvl/new/x.dat");
  EXPECT_TRUE(ForceDirectories(t.Path + "\\lvl\\sub\\"));
  EXPECT_TRUE(fs::is_directory(t / "Lvl/sub"));
  EXPECT_FALSE(fs::exists(t / "lvl"));
  // Relative paths resolve against the working folder; of two matches the first by name wins.
  fs::path before = fs::current_path();
  fs::current_path(t.Path);
  EXPECT_EQ(TTextReader("lvl\\LEVEL01.dat").ReadLine(), "abc");
  fs::current_path(before);
  EXPECT_THROW(TTextReader(t.Path + "\\nofolder\\level01.dat"), EInOutError);
}

TEST(Files, ExistsMeansRegularFile) {
  TempFolder t;
  fs::create_directories(t / "folder.dat");
  WriteBytes(t / "file.dat", "");
  EXPECT_FALSE(FileExists(t / "folder.dat"));
  EXPECT_TRUE(DirectoryExists(t / "folder.dat"));
  EXPECT_TRUE(FileExists(t / "file.dat"));
  EXPECT_FALSE(FileExists(t / "none.dat"));
  EXPECT_THROW(TTextReader(t / "folder.dat"), EInOutError);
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
  TTextReader f(t / "t.txt");
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));
  EXPECT_EQ(f.ReadLine(), "");  // past the end
  WriteBytes(t / "empty.txt", "");
  TTextReader e(t / "empty.txt");
  EXPECT_TRUE(e.Eof());
  EXPECT_EQ(e.ReadLine(), "");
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

TEST(AtomicWrite, ReplacesAndRemovesStaleTemporary) {
  TempFolder t;
  WriteBytes(t / ".p.dat.tmp", "stale half-written");
  WriteFileAtomic(t / "p.dat", "first");
  EXPECT_EQ(ReadBytes(t / "p.dat"), "first");
  WriteFileAtomic(t.Path + "\\P.DAT", "second");  // replaces the file in its own letter case
  EXPECT_EQ(ReadBytes(t / "p.dat"), "second");
  EXPECT_FALSE(fs::exists(t / "P.DAT"));
  EXPECT_FALSE(fs::exists(t / ".p.dat.tmp"));
}

TEST(AtomicWrite, FailureLeavesOldFile) {
  TempFolder t;
  WriteFileAtomic(t / "p.dat", "old");
  // Writing is interrupted before the rename.
  SetAtomicWriteHook([] { throw EInOutError("disk full", 28); });
  EXPECT_THROW(WriteFileAtomic(t / "p.dat", "new"), EInOutError);
  SetAtomicWriteHook({});
  EXPECT_EQ(ReadBytes(t / "p.dat"), "old");
  EXPECT_FALSE(fs::exists(t / ".p.dat.tmp"));
  // The temporary file cannot be made.
  fs::create_directories(t / ".p.dat.tmp/x");
  EXPECT_THROW(WriteFileAtomic(t / "p.dat", "new"), EInOutError);
  EXPECT_EQ(ReadBytes(t / "p.dat"), "old");
  // A missing folder.
  EXPECT_THROW(WriteFileAtomic(t / "none/p.dat", "new"), EInOutError);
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
    EXPECT_TRUE(fs::exists(fs::path(path).parent_path() / ".p.dat.tmp"));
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
  // The next save clears whatever the killed one left.
  WriteFileAtomic(t / "p.dat", "fine");
  EXPECT_EQ(ReadBytes(t / "p.dat"), "fine");
  EXPECT_FALSE(fs::exists(t / ".p.dat.tmp"));
}
