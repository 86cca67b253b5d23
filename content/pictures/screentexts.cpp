/*
 * Lays out each menu screen's texts and boxes without running the game, then works out which parts
 * of each background picture they cover. ScreenFrames builds the frames from the engine's layout
 * globals, so a displaymode must be alive while it, TextBounds or ToPicture runs; that object sets
 * the globals for one screen size and puts them back. TextRegions repeats this for each display
 * mode and joins the rectangles by group in picture pixels. CaptionsOverTexts then checks painted
 * captions against those regions.
 */
#include "screentexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/dinput.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "flow/chooselevel.h"
#include "flow/mainmenu.h"
#include "flow/screen.h"
#include "flow/setupscreen.h"
#include "flow/shop.h"

namespace content {

// Grows this rectangle to the smallest one holding both. An empty operand adds nothing, so its
// coordinates cannot stretch the result.
void picrect::Join(const picrect& o) {
  if (o.Empty()) return;
  // The first real rectangle replaces an empty one whole; min and max would mix in the empty one's
  // coordinates.
  if (Empty()) {
    *this = o;
    return;
  }
  X0 = std::min(X0, o.X0);
  Y0 = std::min(Y0, o.Y0);
  X1 = std::max(X1, o.X1);
  Y1 = std::max(Y1, o.Y1);
}

// Saves the globals before changing them, so objects may nest as long as they are destroyed in
// reverse order, which scoping gives. Two alive on different threads would overwrite each other's
// layout.
displaymode::displaymode(int width, int height)
    : savedWidth_(ScreenWidth),
      savedHeight_(ScreenHeight),
      savedLineSpacing_(LineSpacing),
      savedRowStep_(RowStep),
      savedMenuTop_(MenuTop),
      savedBase_(FontBase),
      savedScaleX_(LayoutScaleX),
      savedScaleY_(LayoutScaleY),
      savedSprites_(FontSprites),
      // Handing the list the sprite object it already has leaves that one as it is.
      glyphs_(new td2dsprites(SpriteObject)) {
  ScreenWidth = width;
  ScreenHeight = height;
  LayoutScaleX = static_cast<float>(width / 1600.0);
  LayoutScaleY = static_cast<float>(height / 1200.0);
  // Takes no arguments, so the new size and scales have to be in the globals before this call.
  SetMenuLayout();
  // The glyph sprites as the game cuts them; the text routines need only their sizes here,
  // and a sprite object that draws them (see the contact sheet) finds them by their rectangle.
  for (const tglyphrect& g : FontGlyphs) {
    tsprite* s = new tsprite;
    s->Left = g.Left;
    s->Top = g.Top;
    s->Width = g.Width;
    s->Height = g.Height;
    s->Right = g.Left + g.Width;
    s->Bottom = g.Top + g.Height;
    glyphs_->Items.push_back(s);
  }
  // FontBase is 0 because the glyphs are pushed in FontGlyphs order with no other sprites before
  // them: the glyph for character ch is at ch - 32.
  FontSprites = glyphs_;
  FontBase = 0;
}

displaymode::~displaymode() {
  // The global is pointed back at the old list before glyphs_ is deleted, so it never refers to a
  // freed list.
  FontSprites = savedSprites_;
  FontBase = savedBase_;
  delete glyphs_;
  ScreenWidth = savedWidth_;
  ScreenHeight = savedHeight_;
  LayoutScaleX = savedScaleX_;
  LayoutScaleY = savedScaleY_;
  LineSpacing = savedLineSpacing_;
  RowStep = savedRowStep_;
  MenuTop = savedMenuTop_;
}

picrect displaymode::ToPicture(double x0, double y0, double x1, double y1) const {
  // The picture is drawn at (0, Round(H x 75 / 600)), scaled by W / 800 and H / 600.
  const double top = std::nearbyint(ScreenHeight * 75 / 600.0);
  // Reads the current globals, not a size kept in the object, so it is right only while this mode
  // is the innermost one. At 1600 x 1200 the top is 150 and both scales are 0.5: the point (900,
  // 215) becomes (450, 32.5). Points in the upper black band come out with a negative y.
  const double sx = 800.0 / ScreenWidth, sy = 600.0 / ScreenHeight;
  return {x0 * sx, (y0 - top) * sy, x1 * sx, (y1 - top) * sy};
}

namespace {

// The longest texts a player can bring about: ten-letter names of the widest capitals,
// eight-digit money (a BROMDEV start of ten million and more), scores and rounds to match.
const char* const kName = "WWWWWWWWWW";
const char* const kMoney = "99999999";
const char* const kScore = "9999999";
const char* const kTime = "99:59.999";
const char* const kLevelTitle = "The Serpent's Forgotten Mask";

// Collects one frame in screen pixels of the current mode. The order of calls counts: boxes and
// texts are drawn in the order they were added.
struct framebuilder {
  screenframe F;
  framebuilder(const std::string& name, const std::string& picture) {
    F.Name = name;
    F.Picture = picture;
  }
  void Text(const std::string& group, const std::string& text, int32_t x, int32_t y, float size,
            uint32_t colour, int32_t sway = 0, bool outlined = true) {
    // screentext takes outlined before sway, the other way round from the parameters here.
    F.Texts.push_back({group, text, x, y, size, colour, outlined, sway});
  }
  // DrawMenuBackground's panel: from x to the right edge, twice the half height tall.
  void Panel(const std::string& group, int32_t x, int32_t y, double halfHeight) {
    F.Boxes.push_back(
        {group, double(x), double(y), double(ScreenWidth), y + 2 * halfHeight, screenbox::Panel});
  }
  void Box(const std::string& group, double x0, double y0, double x1, double y1, bool picture) {
    F.Boxes.push_back({group, x0, y0, x1, y1, picture ? screenbox::Picture : screenbox::Panel});
  }
  void Room(const std::string& group, double x0, double y0, double x1, double y1) {
    // Reserves space without showing anything: the drawing code skips Room boxes, while
    // TextRegions joins them like the others.
    F.Boxes.push_back({group, x0, y0, x1, y1, screenbox::Room});
  }
  // Help rows are plain, not outlined, so TextContrasts holds them to the stricter ContrastPlain.
  void Help(const std::vector<std::string>& rows) {
    for (size_t k = 0; k < rows.size(); ++k)
      Text("help rows", rows[k], ScaleX(50), ScaleY600(530) + int32_t(k) * LineSpacing, 1.0f,
           ColourHelp, 0, false);
  }
  void Title(const std::string& text) {
    Text("title", text, ScaleX(0), ScaleY(100), 2.0f, ColourTitle);
  }
  // The row list on the panel: row i at ScaleX(900), ScaleY(215) + step x i.
  void Rows(const std::vector<std::string>& rows, int32_t step, int selected, float size = 1.5f,
            int first = 0) {
    for (size_t i = 0; i < rows.size(); ++i) {
      // Passing -1 as selected matches no row, which leaves the whole list in the unselected
      // colour and without sway.
      const bool sel = int(i) == selected;
      Text("menu rows", rows[i], ScaleX(900), ScaleY(215) + step * (first + int32_t(i)), size,
           sel ? ColourSelected : ColourUnselected, sel ? 4 : 0);
    }
  }
  // The status panel of the current player, every gun owned and its rounds.
  void Status() {
    // Row numbers count line spacings from the heading. Row 1 stays empty because the heading is
    // drawn at size 1.5 and needs more height than a row.
    const int32_t x = ScaleX(100), y = ScaleY(215), ls = LineSpacing;
    auto line = [&](int32_t dx, int row, const std::string& text) {
      Text("status panel", text, x + dx, y + row * ls, 1.0f, ColourSelected);
    };
    Text("status panel", std::string(kName) + " - STATUS", x, y, 1.5f, ColourSelected);
    line(ScaleX(50), 2, std::string("Money: ") + kMoney + ".00 e");
    line(ScaleX(50), 3, std::string("Score: ") + kScore);
    line(ScaleX(50), 4, "Lives: 99");
    line(ScaleX(50), 5, "Equipment");
    line(ScaleX(100), 6, "Pistol");
    line(ScaleX(125), 7, "99999 Pistol Rounds");
    line(ScaleX(100), 8, "Submachine Gun");
    line(ScaleX(125), 9, "99999 SMG Rounds");
    line(ScaleX(100), 10, "Assault Rifle");
    line(ScaleX(125), 11, "99999 AR Rounds");
  }
};

std::vector<std::string> MainMenuRows() {
  return std::vector<std::string>(MainMenuItems.begin(), MainMenuItems.end());
}

void MainMenu(std::vector<screenframe>& out, int option) {
  framebuilder b(option == 1 ? "main menu, high scores" : "main menu, credits", "mainmenu.jpg");
  // Panel doubles the half height, so this covers five row steps plus a ScaleY(15) margin above
  // and below. Dividing by 2.0 keeps the half when RowStep is odd.
  b.Panel("menu rows", ScaleX(885), ScaleY(200), ScaleY(15) + RowStep * 5 / 2.0);
  b.Rows(MainMenuRows(), RowStep, option);
  b.Title("tarnwick");
  b.Help({"UP and DOWN ARROW - Change Option", "ESC - Quit"});
  if (option == 1) {
    for (int t = 0; t < 2; ++t) {
      const int32_t top = t == 0 ? 200 : 600;
      b.Text("top-10 lists", t == 0 ? "TOP 10 SCORE" : "TOP 10 MONEY", ScaleX(100), ScaleY(top),
             1.5f, ColourHelp);
      for (int r = 1; r <= 10; ++r) {
        const int32_t y = ScaleY(top) + (r + 1) * LineSpacing;
        b.Text("top-10 lists", kName, ScaleX(150), y, 1.0f, r == 3 ? 0xFFFFFF : ColourHelp);
        // The score gets an extra 9 to make eight digits, as many as the money has before its
        // point.
        b.Text("top-10 lists", t == 0 ? std::string(kScore) + "9" : std::string(kMoney) + ".00 e",
               ScaleX(450), y, 1.0f, r == 3 ? 0xFFFFFF : ColourHelp);
      }
    }
  } else {
    // The twelve lines stand 2 to 13 line spacings below the top. The Room box starts at the same
    // 2 and ends ScaleY(20) below the top of the last line, so both must change if the number of
    // lines does.
    b.Text("credits", "CREDITS", ScaleX(100), ScaleY(200), 1.5f, ColourHelp);
    for (int k = 1; k <= 12; ++k)
      b.Text("credits", CreditsLines[size_t(k - 1)], ScaleX(150),
             ScaleY(200) + (k + 1) * LineSpacing, 1.0f, ColourHelp);
    // Credit lines may run up to where the menu panel starts.
    b.Room("credits", ScaleX(150), ScaleY(200) + 2 * LineSpacing, ScaleX(885),
           ScaleY(200) + 13 * LineSpacing + ScaleY(20));
  }
  out.push_back(b.F);
}

void Setup(std::vector<screenframe>& out) {
  framebuilder b("setup, redefining keys", "mainmenu.jpg");
  // Fourteen row steps: the first row, eight keys and the five rows after them.
  b.Panel("menu rows", ScaleX(885), ScaleY(200), ScaleY(15) + 7 * RowStep);
  b.Title("setup");
  std::vector<std::string> rows = {"Redefine keys"};
  for (const tsetupaction& a : SetupActions)
    rows.push_back(std::string(a.Label) + KeyNames[size_t(*a.Key)]);
  for (const char* r : {"Configure game pads", "Game pad sensitivity 100 %", "Music volume 100 %",
                        "Sound effect volume 100 %", "Exit"})
    rows.push_back(r);
  for (size_t r = 0; r < rows.size(); ++r) {
    // The indices rely on SetupActions giving eight rows: keys are 1 to 8 and the game pad row is
    // 9. Another action would shift the colours, indents and sizes, and the panel height too.
    const bool key = r >= 1 && r <= 8;
    // With no game pad attached (the usual case) its row is unavailable.
    const uint32_t colour = r == 0 ? ColourSelected : r == 9 ? ColourUnavailable : ColourUnselected;
    b.Text("menu rows", rows[r], ScaleX(key ? 950 : 900), ScaleY(215) + int32_t(r) * RowStep,
           key ? 1.0f : 1.5f, colour, r == 0 ? 4 : 0);
  }
  b.Help({"SPACE or ENTER - Redefine Keys", "UP and DOWN ARROW - Change Option",
          "ESC - Return to Main Menu"});
  out.push_back(b.F);
}

void Loading(std::vector<screenframe>& out) {
  framebuilder b("loading", "mainmenu.jpg");
  // x is a fixed 100 pixels and does not scale, so its place on the picture depends on the mode:
  // 125 at 640 wide, 50 at 1600 wide.
  b.Text("loading", "Loading 100%", 100, ScreenHeight / 2 - 10, 1.0f, ColourHelp, 0, false);
  out.push_back(b.F);
}

void ChoosePlayer(std::vector<screenframe>& out) {
  framebuilder b("choose player", "choosecharacter.jpg");
  const int32_t step = MenuRowStep();
  // Half of ten rows, one for each name in the list below.
  b.Panel("menu rows", ScaleX(885), ScaleY(200), ScaleY(15) + 5 * step);
  b.Title("choose player");
  b.Rows(std::vector<std::string>(10, kName), step, -1);
  b.F.Texts[0].Text = std::string(">") + kName + "<";
  b.F.Texts[0].Sway = 4;
  b.Help({"UP and DOWN ARROW - Change Player", "DELETE - Replace Chosen Player",
          "SPACE or ENTER - Choose Player", "ESC - Return to Main Menu"});
  b.Status();
  out.push_back(b.F);
}

// broke: no money, so every item is unavailable (drawn smaller and grey), the cursor on one.
void Shop(std::vector<screenframe>& out, bool broke) {
  framebuilder b(broke ? "shop, nothing affordable" : "shop", "shopping.jpg");
  const int32_t step = MenuRowStep();
  b.Panel("menu rows", ScaleX(885), ScaleY(200), ScaleY(15) + 4 * step);
  // The picture panel and the item's picture (200 by 128 of an 800 by 600 frame).
  b.Box("item picture", ScaleX(510), ScaleY(200), ScaleX(510) + ScaleX(350),
        ScaleY(200) + ScaleY(15) + 5.5 * step, false);
  // Added after its panel so that it is painted on top; the other way round the panel would darken
  // it.
  b.Box("item picture", ScaleX(510), ScaleY(200), ScaleX(510) + ScreenWidth * 0.25,
        ScaleY(200) + ScreenHeight * 128 / 600.0, true);
  b.Title("buy equipment");
  for (size_t j = 0; j < ShopItems.size(); ++j) {
    // The first six entries are goods, on rows 0 to 5. Whatever follows goes to row 7, leaving row
    // 6 as a gap, and keeps its size and colour even when broke.
    const bool item = j < 6, selected = j == 2;
    uint32_t colour = selected ? ColourSelected : ColourUnselected;
    if (broke && item) colour = selected ? ColourSelectedUnavailable : ColourUnavailable;
    b.Text("menu rows", ShopItems[j], ScaleX(900), ScaleY(215) + (item ? int32_t(j) : 7) * step,
           broke && item ? 1.0f : 1.5f, colour, selected ? 4 : 0);
  }
  b.Help({"UP and DOWN ARROW - Change Item", "SPACE or ENTER - Go to Level Selection",
          "ESC - Return to Player Selection"});
  b.Status();
  out.push_back(b.F);
}

void ChooseLevel(std::vector<screenframe>& out) {
  framebuilder b("choose level", "chooselevel.jpg");
  const int32_t d = MenuRowStep(), y0 = ScaleY(215), ls = LineSpacing;
  // The panel starts one step lower than on the other screens, because the area name stands above
  // it at y0. Its eleven steps hold the level rows, which begin at y0 + d, with the chosen one in
  // the middle at i = 5.
  b.Panel("menu rows", ScaleX(885), ScaleY(200) + d, ScaleY(15) + 11.0 * d / 2.0);
  b.Title("choose level");
  b.Text("menu rows", AreaNames[6], ScaleX(885), y0, 1.5f, 0xAAAA00);
  for (int i = 0; i < 11; ++i)
    b.Text("menu rows", kLevelTitle, ScaleX(900), y0 + (i + 1) * d, i == 5 ? 1.5f : 1.0f,
           i == 5 ? ColourSelected : ColourUnavailable, i == 5 ? 4 : 0);
  b.Help({"UP ARROW, DOWN ARROW, PAGE UP and PAGE DOWN - Change Level",
          "SPACE or ENTER - Play Level", "ESC - Return to Shop"});
  b.Text("fastest times", "FASTEST TIMES", ScaleX(100), y0, 1.5f, ColourSelected);
  for (int k = 1; k <= 5; ++k) {
    b.Text("fastest times", kName, ScaleX(150), y0 + (k + 1) * ls, 1.0f, ColourSelected);
    b.Text("fastest times", kTime, ScaleX(450), y0 + (k + 1) * ls, 1.0f, ColourSelected);
  }
  out.push_back(b.F);
}

// outcome: 0 retreated, 1 game over, 2 completed.
void Results(std::vector<screenframe>& out, int outcome) {
  // Both arrays are indexed by outcome and must keep the same order.
  const char* pictures[3] = {"escape.jpg", "funeral.jpg", "completed.jpg"};
  const char* titles[3] = {"retreated", "game over", "level completed"};
  framebuilder b(std::string("results, ") + titles[outcome], pictures[outcome]);
  const int32_t y0 = ScaleY(215), ls = LineSpacing;
  const uint32_t a = 0xF07000, c = 0xB04000;
  b.Text("fastest times", "FASTEST TIMES", ScaleX(900), y0, 1.5f, a);
  for (int i = 1; i <= 5; ++i) {
    b.Text("fastest times", kName, ScaleX(950), y0 + (i + 1) * ls, 1.0f, c);
    b.Text("fastest times", kTime, ScaleX(1250), y0 + (i + 1) * ls, 1.0f, c);
  }
  if (outcome == 2) {
    // The five best times fill rows 2 to 6, so the dots take row 7 and the player's own time row
    // 8, just above the "leave" text on row 9.
    b.Text("fastest times", "...", ScaleX(850), y0 + 7 * ls, 1.0f, c);
    b.Text("fastest times", kName, ScaleX(850), y0 + 8 * ls, 1.0f, a);
    b.Text("fastest times", kTime, ScaleX(1300), y0 + 8 * ls, 1.0f, a);
  }
  if (outcome != 1) {
    b.Text("leave", "Enter Shop -->", ScaleX(150), y0 + 9 * ls, 1.5f, a, 4);
    b.Help({"SPACE or ENTER - Enter Shop", "ESC - Return to Main Menu"});
  } else {
    // Here x is 250 unscaled pixels, which is 312.5 on the picture at 640 wide and 125 at 1600.
    // The joined region therefore spans both places.
    b.Text("leave", "Main Menu", 250, MenuTop + 420, 1.0f, a, 4);
    b.Help({"SPACE, ENTER or ESC - Return to Main Menu"});
  }
  b.Title(titles[outcome]);
  if (outcome == 2) {
    b.Text("reward lines", "REWARD", ScaleX(100), y0, 1.5f, a);
    b.Text("reward lines", std::string("9999.00 e (") + kMoney + ".00 e)", ScaleX(280), y0, 1.5f,
           a);
  }
  b.Text("reward lines", "SCORE", ScaleX(100), y0 + 2 * ls, 1.5f, a);
  b.Text("reward lines", std::string("999999 (") + kScore + ")", ScaleX(280), y0 + 2 * ls, 1.5f, a);
  b.Text("reward lines", "9999 Monsters Killed", ScaleX(150), y0 + 4 * ls, 1.0f, a);
  b.Text("reward lines", "9999 Potions Found", ScaleX(150), y0 + 5 * ls, 1.0f, a);
  b.Text("reward lines", "9999 Treasures Found", ScaleX(150), y0 + 6 * ls, 1.0f, a);
  b.Text("reward lines", "99999 Rounds Fired", ScaleX(150), y0 + 7 * ls, 1.0f, a);
  out.push_back(b.F);
}

}  // namespace

// Positions hold only for the mode current at the call, so build the frames again for each mode.
// Names must stay distinct, since the contact sheets make their file names from them.
std::vector<screenframe> ScreenFrames() {
  std::vector<screenframe> out;
  MainMenu(out, 1);
  MainMenu(out, 2);
  Setup(out);
  Loading(out);
  ChoosePlayer(out);
  Shop(out, false);
  Shop(out, true);
  ChooseLevel(out);
  Results(out, 2);
  Results(out, 0);
  Results(out, 1);
  return out;
}

void TextBounds(const screentext& t, double& x0, double& y0, double& x1, double& y1) {
  // TextWidth counts DrawTextSpaced's 3 pixels a glyph, as wide as any of the routines draws;
  // the outline adds a pixel round it, and every glyph's top is at the text's y.
  int tallest = 0;
  // The unsigned type keeps bytes above 127 from becoming negative indices. Characters outside the
  // range add no height, and a text of spaces alone leaves tallest at 0.
  for (unsigned char ch : t.Text)
    if (ch >= 32 && ch <= 122 && ch != 32) tallest = std::max(tallest, FontGlyphs[ch - 32].Height);
  // Glyph heights are measured for a 1200 pixel high screen. A 30 pixel glyph at size 1.5 on 600
  // lines gives 22.5, rounded up to 23, so y1 is t.Y + 24.
  const double sy = ScreenHeight / 1200.0 * t.Size;
  x0 = t.X - 1 - t.Sway;
  x1 = t.X + TextWidth(t.Text, FontBase, t.Size) + 1 + t.Sway;
  y0 = t.Y - 1;
  y1 = t.Y + std::ceil(tallest * sy) + 1;
}

// Modes differ in more than scale: 3 pixels of letter spacing are 3.75 picture pixels at 640 wide
// but 1.5 at 1600. A mode left out of this list is not covered by the text regions or the contrast
// check.
const std::vector<screenmode> DisplayModes = {{640, 480},   {800, 600},  {1024, 768}, {1280, 720},
                                              {1280, 1024}, {1600, 900}, {1600, 1200}};

// Gives one rectangle per group, large enough for every listed mode and every frame over this
// picture. A name no frame uses gives an empty list.
std::vector<textregion> TextRegions(const std::string& picture) {
  std::map<std::string, picrect> groups;
  std::vector<std::string> order;
  const picrect whole{0, 0, 800, 450};
  auto add = [&](const std::string& group, picrect r) {
    // Clipping comes before joining, so parts in the black bands do not count. On an 800 x 600
    // screen a text at y 530 starts at 529 - 75 = 454, past the picture's bottom at 450, and is
    // dropped.
    r.X0 = std::max(r.X0, whole.X0);
    r.Y0 = std::max(r.Y0, whole.Y0);
    r.X1 = std::min(r.X1, whole.X1);
    r.Y1 = std::min(r.Y1, whole.Y1);
    if (r.Empty()) return;
    // The map sorts by name, so order records the groups as they first appear and the result
    // follows the frames.
    if (!groups.count(group)) order.push_back(group);
    groups[group].Join(r);
  };
  for (const screenmode& m : DisplayModes) {
    // Destroyed at the end of each round, so every mode starts from the caller's own globals.
    displaymode mode(m.Width, m.Height);
    for (const screenframe& f : ScreenFrames()) {
      if (f.Picture != picture) continue;
      for (const screenbox& b : f.Boxes) add(b.Group, mode.ToPicture(b.X0, b.Y0, b.X1, b.Y1));
      for (const screentext& t : f.Texts) {
        double x0, y0, x1, y1;
        TextBounds(t, x0, y0, x1, y1);
        add(t.Group, mode.ToPicture(x0, y0, x1, y1));
      }
    }
  }
  std::vector<textregion> out;
  for (const std::string& g : order) out.push_back({g, groups[g]});
  return out;
}

// Reports one fault per overlapping pair, so a caption across two regions gives two. Captions and
// regions must both be in picture pixels.
std::vector<std::string> CaptionsOverTexts(const std::string& picture,
                                           const std::vector<textregion>& regions,
                                           const std::vector<paintedcaption>& captions) {
  std::vector<std::string> faults;
  for (const paintedcaption& c : captions)
    for (const textregion& r : regions)
      if (c.Rect.Overlaps(r.Rect)) {
        char line[240];
        // A long caption is cut off at 239 characters, still terminated. Coordinates are rounded
        // for printing, so a slight overlap, say 100.2 against 100.4, shows as two equal numbers.
        std::snprintf(line, sizeof line,
                      "%s: \"%s\" (%.0f,%.0f to %.0f,%.0f) lies over the %s (%.0f,%.0f to "
                      "%.0f,%.0f)",
                      picture.c_str(), c.Text.c_str(), c.Rect.X0, c.Rect.Y0, c.Rect.X1, c.Rect.Y1,
                      r.Group.c_str(), r.Rect.X0, r.Rect.Y0, r.Rect.X1, r.Rect.Y1);
        faults.push_back(line);
      }
  return faults;
}

}  // namespace content
