// Shell open: the item reaches the opener as its one argument, never through a shell, and a
// local file that is not there starts nothing.
#include "platform/win32/shellapi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/win32/winuser.h"
#include "tempfolder.h"

namespace {

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    OldDir = std::filesystem::current_path();
    std::filesystem::current_path(Folder.Path);
    // The opener writes its argument count and arguments, one a line.
    WriteBytes(
        Folder / "opener",
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.out.tmp\"\nmv \"$0.out.tmp\" \"$0.out\"\n");
    chmod((Folder / "opener").c_str(), 0755);
    SetShellOpenProgram((Folder / "opener").c_str());
  }
  void TearDown() override {
    SetShellOpenProgram(nullptr);
    std::filesystem::current_path(OldDir);
  }
  // What the opener was given; waits for the child process to finish writing (not a timing).
  std::string Opened() {
    const std::string out = Folder / "opener.out";
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadBytes(out);
  }
  TempFolder Folder;
  std::filesystem::path OldDir;
};

TEST_F(ShellOpen, AFileWithShellCharactersIsOneArgument) {
  WriteBytes(Folder / "my manual; rm -rf x.pdf", "%PDF");
  EXPECT_GT(
      ShellExecuteA(nullptr, "open", "my manual; rm -rf x.pdf", nullptr, nullptr, SW_SHOWNORMAL),
      32);
  EXPECT_EQ(Opened(), "1\nmy manual; rm -rf x.pdf\n");
}

TEST_F(ShellOpen, AnAddressGoesAsItIs) {
  EXPECT_GT(ShellExecuteA(nullptr, "open", "https://example.org/a?b=c&d", nullptr, nullptr,
                          SW_SHOWNORMAL),
            32);
  EXPECT_EQ(Opened(), "1\nhttps://example.org/a?b=c&d\n");
}

TEST_F(ShellOpen, AMissingFileStartsNothing) {
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "levelkit.exe", nullptr, nullptr, SW_SHOWNORMAL),
            SE_ERR_FNF);
  EXPECT_FALSE(std::filesystem::exists(Folder / "opener.out"));
  SetShellOpenProgram("/nonexistent/opener");
  WriteBytes(Folder / "manual.pdf", "%PDF");
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "manual.pdf", nullptr, nullptr, SW_SHOWNORMAL),
            SE_ERR_NOASSOC);
}

TEST(Cursor, ShownWhileTheCountIsNotNegative) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

}  // namespace
