#include "platform/win32/folderindex.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/files.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

TEST(FolderIndex, FindsNamesAsTheFileLayerDoes) {
  TempFolder t;
  WriteBytes(t / "Times/Abc.tim", "1");
  WriteBytes(t / "Times/aBC.tim", "2");
  WriteBytes(t / "Times/exact.tim", "3");
  WriteBytes(t / "Times/EXACT.tim", "4");
  fs::create_directories(t / "Times/Sub.tim");
  // The folder's own name is matched ignoring case like any path.
  TFolderIndex index(t.Path + "\\times\\");
  EXPECT_EQ(index.Folder(), t / "Times");
  struct Case {
    const char* name;
    const char* entry;  // "" when nothing matches
  };
  const Case cases[] = {
      {"abc.tim", "Abc.tim"},  // of two matches the first by name, as the file layer picks
      {"aBC.tim", "aBC.tim"},  // an exact name wins
      {"exact.tim", "exact.tim"}, {"Exact.TIM", "EXACT.tim"},
      {"sub.tim", "Sub.tim"},  // folders are entries too
      {"none.tim", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.Entry(c.name), c.entry) << c.name;
    EXPECT_EQ(index.Contains(c.name), *c.entry != 0) << c.name;
    const std::string expect = t / ("Times/" + std::string(*c.entry ? c.entry : c.name));
    EXPECT_EQ(index.HostPath(c.name), expect) << c.name;
    EXPECT_EQ(ResolvePath(t.Path + "\\TIMES\\" + c.name), expect) << c.name;
  }
  EXPECT_FALSE(TFolderIndex(t / "missing").Contains("abc.tim"));
}

TEST(FolderIndex, AnOpenIndexChangesNoLookupOfTheFileLayer) {
  TempFolder t;
  fs::create_directories(t / "lvl");
  TFolderIndex index(t / "lvl");
  // Made behind the index's back, as a damaged file set aside is: the file layer finds it at
  // once, whatever index is open on its folder.
  WriteBytes(t / "lvl/Late.tim", "x");
  EXPECT_EQ(ResolvePath(t / "lvl/late.tim"), t / "lvl/Late.tim");
  EXPECT_TRUE(FileExists(t.Path + "\\LVL\\LATE.tim"));
  EXPECT_FALSE(index.Contains("late.tim"));
  // The index's host paths are written to exactly, a new name as given.
  WriteHostFileAtomic(index.HostPath("New.tim"), "data");
  index.Add("New.tim");
  EXPECT_EQ(ReadBytes(t / "lvl/New.tim"), "data");
  EXPECT_EQ(index.HostPath("NEW.TIM"), t / "lvl/New.tim");
}
