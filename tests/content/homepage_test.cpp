// The game's home page: written into the game folder beside the manual it links to, with the
// game's version and the keys the game really uses.
#include "homepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "engine/dinput.h"
#include "engine/settings.h"
#include "engine/sharedvalues.h"
#include "tempfolder.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TEST(HomePage, NamesTheVersionTheDefaultKeysAndLinksTheManual) {
  TempFolder folder;
  content::GenerateHomePage(folder.Path);
  const std::string page = ReadBytes(folder / HomePageFile);
  EXPECT_EQ(page, content::HomePageText());
  EXPECT_TRUE(std::regex_search(page, std::regex("Version [0-9]+\\.[0-9]+")));
  EXPECT_NE(page.find("<a href=\"manual.pdf\">"), std::string::npos);
  // Every action key as the game binds it by default (the four walking keys share a cell),
  // and the fixed keys.
  const std::string lower = Lower(page);
  for (int32_t key : {KeyLeft, KeyRight, KeyUp, KeyDown, KeyJump, KeyFire, KeyChange, KeyGuide}) {
    const std::string name = Lower(KeyNames[size_t(key)]);
    EXPECT_TRUE(lower.find(name + "</td>") != std::string::npos ||
                lower.find(name + ", ") != std::string::npos)
        << name;
  }
  for (const char* row : {"<td>F3</td><td>camera closer", "<td>F4</td><td>camera further",
                          "<td>Esc</td>", "<td>P</td>", "<td>F1</td>", "<td>F2</td>"})
    EXPECT_NE(page.find(row), std::string::npos) << row;
  EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
}

// The build writes the page into the program folder, where the manual it links to lies too.
TEST(HomePage, TheBuiltGameFolderHoldsThePageAndItsManual) {
  const char* game = std::getenv("TARNWICK_GAME_DIR");
  if (!game || !std::filesystem::exists(std::filesystem::path(game) / "lvl/01.dat"))
    GTEST_SKIP() << "no generated game folder";
  const std::filesystem::path dir(game);
  EXPECT_EQ(ReadBytes((dir / HomePageFile).string()), content::HomePageText());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "manual.pdf"));
}

}  // namespace
