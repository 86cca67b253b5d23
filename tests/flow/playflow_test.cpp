// The play flow from the choose-player screen back to the main menu, on a real device with
// pushed keys: a level that is refused before its first attempt leads back to the level
// selection, with no results screen, and one line on standard error says which file and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "flow/levels.h"
#include "flow/mainmenu.h"
#include "flow/playgame.h"
#include "flow/screen.h"
#include "levels_fixture.h"
#include "shopfixture.h"
#include "tempfolder.h"

namespace shoptest {
namespace {

class PlayFlowTest : public ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    Open(800, 600);
    CurrentPlayer = 1;
    Players[1].Name = "ANNA";
    NewPlayer(1);
    Players[1].Money = 900;
  }
  void TearDown() override {
    LevelList.clear();
    ShopScreenTest::TearDown();
  }
  // Runs the flow, choosing the player, leaving the shop and choosing the first level the
  // first time each screen shows; any later screen is left with Esc. Gives the titles of the
  // screens shown, in order; a screen still up well after its key was pressed is a new one.
  std::vector<std::string> Run() {
    std::vector<std::string> titles;
    int pressedAt = 0;
    OnFrame = [&](int frame) {
      ReadFrame();
      const std::string title = TextAt(ScaleX(0), ScaleY(100), ColourTitle);
      if (!titles.empty() && titles.back() == title && frame - pressedAt < 10) return;
      titles.push_back(title);
      const bool first = std::count(titles.begin(), titles.end(), title) == 1;
      const bool forward =
          title == "chooseplayer" || title == "buyequipment" || title == "chooselevel";
      Script[frame + 3] = {{first && forward ? UsbSpace : UsbEsc}};
      pressedAt = frame;
    };
    RunPlayFlow();
    OnFrame = nullptr;
    return titles;
  }
};

TEST_F(PlayFlowTest, ALevelRefusedBeforeItsFirstAttemptLeadsBackToTheLevelSelection) {
  struct Case {
    const char* what;
    const char* bytes;  // nullptr: no file
  };
  const Case cases[] = {
      {"missing file", nullptr},
      {"body does not parse", "<Lv><Hd><Na>U</Na><Id>4242</Id>\r\n<Lv><Hd>\r\n"},
      {"parses but is no level", "<Lv><Hd><Na>U</Na><Id>4242</Id></Hd></Lv>\r\n\r\n"},
  };
  std::vector<std::string> reasons;
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string path = folder.Path + "\\u.dat";
    if (c.bytes) WriteBytes(folder / "u.dat", c.bytes);
    LevelList.assign(80, tlvl{});
    for (tlvl& l : LevelList) {
      l.Title = "Level";
      for (int r = 1; r <= 6; ++r) l.Times[size_t(r)] = tscore{"NORESULT", "", -1};
    }
    LevelList[0].Path = path;
    LevelList[0].Id = "4242";
    CurrentLevel = 0;
    MenuOption = 0;
    Restart();

    testing::internal::CaptureStderr();
    const std::vector<std::string> titles = Run();
    const std::string err = testing::internal::GetCapturedStderr();

    const std::vector<std::string> expected = {"chooseplayer", "buyequipment", "chooselevel",
                                               "chooselevel",  "buyequipment", "chooseplayer"};
    EXPECT_EQ(titles, expected) << c.what;
    EXPECT_FALSE(LevelPlayed) << c.what;
    EXPECT_EQ(MenuOption, 0) << c.what;
    EXPECT_EQ(Players[1].Money, 900) << c.what;
    EXPECT_TRUE(Players[1].Levels.empty()) << c.what;
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Tarnwick:", 0) == 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << c.what << ":\n" << err;
    const size_t at = lines[0].find(path);
    ASSERT_NE(at, std::string::npos) << lines[0];
    const size_t colon = lines[0].find(": ", at + path.size());
    ASSERT_NE(colon, std::string::npos) << lines[0];
    reasons.push_back(lines[0].substr(colon + 2));
  }
  // Each refusal says its own reason.
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_NE(reasons[0], reasons[1]);
  EXPECT_NE(reasons[1], reasons[2]);
  EXPECT_NE(reasons[0], reasons[2]);
}

}  // namespace
}  // namespace shoptest
