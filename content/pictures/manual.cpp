// The player's manual, manual.pdf in the program folder (the setup dialog opens it).
#include "manual.h"

#include <cairo-pdf.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "generator.h"
#include "scenery.h"

namespace content {

namespace {

// Builds the player's manual as a PDF of A4 pages, drawn with cairo from texts written out in the
// code. One writer object keeps a cursor, y_, that runs down the page; each block of text draws at
// the cursor and moves it on by the height it used. Before a heading, a table row or a line of
// text is placed, the room left above kBottom is checked, and a new page begins when it is too
// small. The cover has to come first and the closing call last, because page numbers are drawn
// when a page is left, not when it is begun.
constexpr double kPageW = 595.28, kPageH = 841.89;  // A4 in points
// Text ends at 841.89 - 60 = 781.89 points, while page numbers sit on a baseline at 811.89, so the
// two never meet.
constexpr double kMargin = 56, kBottom = kPageH - 60;

class manualwriter {
 public:
  // The context is borrowed: the caller creates it, keeps it alive while the writer draws, and
  // destroys it afterwards.
  explicit manualwriter(cairo_t* cr) : cr_(cr) {}

  void Heading(const std::string& text) {
    // Asks for 60 points because the heading moves the cursor by 14 + 24 + 14 = 52, which keeps
    // title and ornament on one page. It runs before the font and colour are chosen, since a page
    // break selects its own.
    Need(60);
    y_ += 14;
    SelectFont(cr_, "DejaVu Serif", true, 17);
    SetColour(cr_, Hex(0x8A3A08));
    cairo_move_to(cr_, kMargin, y_ + 17);
    cairo_show_text(cr_, text.c_str());
    y_ += 24;
    PaintFret(cr_, kMargin, y_, kPageW - 2 * kMargin, 6, Hex(0xC08A40));
    y_ += 14;
  }

  // The indent moves the left edge and narrows the lines by the same amount, so the right edge
  // stays put: an indent of 20 starts at 76 and is 463.28 wide, ending at 539.28 as without it.
  void Para(const std::string& text, bool bold = false, double indent = 0) {
    SelectFont(cr_, "DejaVu Sans", bold, 10.5);
    SetColour(cr_, Hex(0x201810));
    Wrap(text, kMargin + indent, kPageW - 2 * kMargin - indent, 14.5);
    y_ += 5;
  }

  // A row of a two-column table: a term and its explanation.
  void Term(const std::string& term, const std::string& text, double col = 150) {
    SelectFont(cr_, "DejaVu Sans", true, 10.5);
    // A little more than the 14.5 points of one line, so the check for the first line of the
    // explanation cannot break the page again and part it from its term.
    Need(15);
    SetColour(cr_, Hex(0x201810));
    cairo_move_to(cr_, kMargin + 8, y_ + 11);
    cairo_show_text(cr_, term.c_str());
    SelectFont(cr_, "DejaVu Sans", false, 10.5);
    // The cursor has not moved since the term was drawn, so the first line of the explanation
    // shares its baseline. Only the explanation wraps and advances the cursor; the term is a
    // single unwrapped line and has to fit within col.
    Wrap(text, kMargin + col, kPageW - 2 * kMargin - col, 14.5);
    y_ += 3;
  }

  void Cover() {
    cairo_rectangle(cr_, 0, 0, kPageW, kPageH);
    SetColour(cr_, Hex(0xF1E8D2));
    cairo_fill(cr_);
    // a small valley scene at the top of the cover
    cairo_save(cr_);
    // The clip is set before the scaling below, so its numbers are page points and the scene
    // cannot spill over the rest of the cover.
    cairo_rectangle(cr_, kMargin, 70, kPageW - 2 * kMargin, 270);
    cairo_clip(cr_);
    cairo_translate(cr_, kMargin, 70);
    // The width of the frame stands for 800 / 1.2 = 667 scene units, at about 0.725 points each.
    // With the shift by (-60, -40) the frame shows x from 60 to 727 and y from 40 to about 412.
    double s = (kPageW - 2 * kMargin) / 800 * 1.2;
    cairo_scale(cr_, s, s);
    cairo_translate(cr_, -60, -40);
    picturerng rng("manual cover");
    // The values are matched to the fields of valleystyle by position alone, so a field added or
    // moved there has to be followed here.
    valleystyle v{
        {Hex(0x2A4A8A), Hex(0xF4B070), 250, 255, 18, Hex(0xFFD890), 4, 0.3, Hex(0xFFE0C0)},
        Hex(0x6A7A9A),
        Hex(0x4A6A6A),
        Hex(0xF0C090),
        0.35,
        330,
        320,
        210,
        Hex(0xD8B078),
        Hex(0x7A5A48),
        Hex(0x3A5A3A),
        Hex(0x23402A),
        Hex(0x12241A),
        Hex(0xFFD080),
        0.35,
        Hex(0x6A5030),
        Hex(0x8A7A48)};
    PaintValley(cr_, nullptr, rng, v, 11);
    PaintHero(cr_, 380, 420, 70, 0, true);
    cairo_restore(cr_);
    // Drawn after the restore: under the clip, the outer half of this 2-point line would be cut
    // away.
    cairo_rectangle(cr_, kMargin, 70, kPageW - 2 * kMargin, 270);
    SetColour(cr_, Hex(0x201810));
    cairo_set_line_width(cr_, 2);
    cairo_stroke(cr_);
    titlestyle st;
    st.Size = 64;
    st.OutlineWidth = 3;
    st.ShadowOffset = 3;
    // TextAdvance is given no font, so the face and size of the title must be selected before its
    // width is measured for centring.
    SelectFont(cr_, st.Family, true, st.Size);
    double w = TextAdvance(cr_, "Tarnwick");
    DrawTitleText(cr_, "Tarnwick", (kPageW - w) / 2, 430, st);
    SelectFont(cr_, "DejaVu Serif", false, 18);
    SetColour(cr_, Hex(0x5A3A18));
    std::string sub = "Player's Manual";
    cairo_move_to(cr_, (kPageW - TextAdvance(cr_, sub)) / 2, 470);
    cairo_show_text(cr_, sub.c_str());
    y_ = 520;
    Para(
        "A treasure hunter crosses a forgotten land of stepped pyramids, jungle valleys and "
        "gold, area by area, towards the heritage of the kings. Eighty levels in eight areas "
        "wait for you, each a small puzzle of floors, traps, doors and creatures. Reach the "
        "goal of each level, gather treasure, earn money and buy better guns.");
    // Closes the cover. As page_ is still 0, the cover gets no number, and the page that follows
    // is page 1.
    NewPage();
  }

  // Numbers and emits the current page, then prepares the next one. The background has to be
  // filled before anything else is drawn there, as it would cover it.
  void NewPage() {
    if (page_ > 0) {
      SelectFont(cr_, "DejaVu Sans", false, 8.5);
      SetColour(cr_, Hex(0x806040));
      std::string n = std::to_string(page_);
      cairo_move_to(cr_, (kPageW - TextAdvance(cr_, n)) / 2, kPageH - 30);
      cairo_show_text(cr_, n.c_str());
    }
    cairo_show_page(cr_);
    ++page_;
    cairo_rectangle(cr_, 0, 0, kPageW, kPageH);
    SetColour(cr_, Hex(0xFBF7EC));
    cairo_fill(cr_);
    y_ = 60;
  }

  // Ends the last page as NewPage does, but without starting another: the background fill there
  // would leave an empty page at the end of the file.
  void Finish() {
    SelectFont(cr_, "DejaVu Sans", false, 8.5);
    SetColour(cr_, Hex(0x806040));
    std::string n = std::to_string(page_);
    cairo_move_to(cr_, (kPageW - TextAdvance(cr_, n)) / 2, kPageH - 30);
    cairo_show_text(cr_, n.c_str());
    cairo_show_page(cr_);
  }

 private:
  // A block that ends exactly on kBottom still fits: a line of 14.5 points stays on the page up to
  // y_ = 767.39. It breaks at most once, so a block taller than a page would still run over.
  void Need(double h) {
    if (y_ + h > kBottom) NewPage();
  }

  // Greedy wrapping: words are added to a line until the next would make it too wide. Widths are
  // measured in the font selected at the time, so callers choose the font first. Four lines in a
  // paragraph use 4 * 14.5 = 58 points, plus the gap of 5 that Para adds. Empty text draws
  // nothing.
  void Wrap(const std::string& text, double x, double width, double lineH) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
      // Only the space separates words, and runs of spaces count as one; a newline would stay
      // inside its word.
      if (c == ' ') {
        if (!w.empty()) words.push_back(w);
        w.clear();
      } else {
        w += c;
      }
    }
    if (!w.empty()) words.push_back(w);
    std::string line;
    auto flush = [&] {
      Need(lineH);
      // The baseline lies 11 points into the line's strip, which leaves 3.5 of the 14.5 for the
      // tails of letters.
      cairo_move_to(cr_, x, y_ + 11);
      cairo_show_text(cr_, line.c_str());
      y_ += lineH;
      line.clear();
    };
    for (auto& word : words) {
      std::string trial = line.empty() ? word : line + " " + word;
      // The test for an empty line lets a word wider than the column stand on a line of its own
      // and stick out, instead of first putting out a blank line.
      if (!line.empty() && TextAdvance(cr_, trial) > width)
        flush(), line = word;
      else
        line = trial;
    }
    // The loop puts out a line only when the next word overflows it, so the last line is still
    // waiting here.
    if (!line.empty()) flush();
  }

  cairo_t* cr_;
  // Top of the free space on the current page, in points from the upper edge.
  double y_ = 60;
  // Number of the current page; 0 while the cover is being drawn.
  int page_ = 0;
};

}  // namespace

void WriteManual(const std::string& path) {
  // A PDF surface is measured in points, so one unit in all the drawing above is 1/72 inch until
  // something scales it.
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), kPageW, kPageH);
  // Fixed dates and no producer line, so the file is the same on every build.
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, "Tarnwick - Player's Manual");
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00");
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_MOD_DATE, "2026-01-01T00:00:00");
  cairo_t* cr = cairo_create(s);
  manualwriter m(cr);
  m.Cover();

  m.Heading("Starting the game");
  m.Para(
      "When the program starts, a small setup window opens. Choose the display adapter, the "
      "display mode, the depth buffer and the texture size (1024 x 1024 for modest machines, "
      "2048 x 2048 for sharper textures), then press Start. Two more buttons open this "
      "manual and the maker's web page. \"Create Levels\" starts nothing here: the level "
      "editor is a separate program that does not come with this game. Levels made with it are "
      "played from the folder customlvl beside the saved games (by default "
      "~/.local/share/Quillon/Tarnwick/customlvl).");
  m.Para(
      "The game opens with a short story and loads while it plays; any key or pad button skips "
      "it. In the main menu, use the arrow keys (or the pad) to choose a row and Space or Enter "
      "(or any pad button) to select it. Esc goes back.");

  m.Heading("Controls");
  m.Para("Default keys. All eight can be changed on the setup screen of the main menu.", true);
  m.Term("Arrow keys", "walk left, right, up and down (diagonals with two keys)");
  m.Term("Space", "jump");
  m.Term("Right Ctrl", "fire the gun in your hand");
  m.Term("Right Alt", "change to your next gun");
  m.Term("J", "turn the jump guide on or off");
  m.Para("Keys that are always the same:", true);
  m.Term("Esc", "retreat from the level (this costs a life)");
  m.Term("P", "pause while held");
  m.Term("F1", "screenshot, saved as screenshots/pic1.bmp, pic2.bmp and so on");
  m.Term("F2", "show who made the level");
  m.Term("F3 / F4", "move the camera closer / further away");
  m.Para(
      "Game pad: by default the stick walks, button 3 jumps, button 1 fires, button 2 changes "
      "the gun and button 4 turns the jump guide on or off. The setup screen rebinds the pad "
      "controls, sets the pad's sensitivity and the music and effect volumes.");

  m.Heading("Playing a level");
  m.Para(
      "Each level is a grid of cells seen from above and behind your treasure hunter. Find "
      "the way to the goal: once you step on it the screen fades and the level is complete. "
      "The line at the bottom of the screen shows your SCORE, the AMMO of the gun in your "
      "hand (rounds in the magazine / all rounds), your JUMP power in stars and your LIVES as "
      "hearts; the last heart fades as your energy runs low.");
  m.Para(
      "Jumping: the jump meter refills while you stand and each jump uses half of it, so jumps "
      "in quick succession get lower. With the jump guide on, jumps do not use up the meter "
      "and a guide marker is shown under you, but every point you earn is halved.");
  m.Para(
      "You lose a life when your energy is gone, when you fall off the level, or when you "
      "retreat with Esc. With lives left the level starts again; losing the last life ends the "
      "game. The level's cells, items and creatures come back at each new try; spent rounds "
      "do not.");

  m.Heading("Money and the shop");
  m.Para(
      "Completing a level earns money, and every treasure you carry out adds to it. Between "
      "levels you pass the shop:");
  // Prices are typed in here and not read from the game, so a change there has to be repeated. All
  // three guns work out at 0.50 e a round: 4.00 / 8, 25.00 / 50 and 15.00 / 30.
  m.Term("Pistol", "1000.00 e; rounds 8 for 4.00 e");
  m.Term("Submachine gun", "3000.00 e; rounds 50 for 25.00 e");
  m.Term("Assault rifle", "3500.00 e; rounds 30 for 15.00 e");
  m.Para(
      "Each gun is bought once; rounds can be bought only for a gun you own. The shop also "
      "shows your status and the richest players.");

  m.Heading("Items");
  m.Term("Treasures", "gold idols, jade masks and jewel chests: 150 points and extra money");
  m.Term("Health (red)", "energy back to full");
  m.Term("Life (pink)", "one more life");
  m.Term("Speed (yellow)", "you run faster for about ten seconds");
  m.Term("Invisibility (violet)", "creatures lose you and stand still for about ten seconds");
  m.Term("Invincibility (gold)", "creatures that touch you die, for about ten seconds");
  m.Term("Blessing (white)", "creatures turn away from you for about ten seconds");
  m.Term("Kill all (black)", "every creature in the level dies at once");

  m.Heading("Creatures and traps");
  m.Para(
      "Creatures wait until you have seen them, then come after you and strike when close. "
      "Shoot them before they reach you; a stronger gun kills more surely.");
  m.Term("Zombie", "grey-green and stooped; walks only on plain floor");
  m.Term("Warrior", "carries a shield that stops shots from the front: shoot him from the side");
  m.Term("Ghost",
         "drifts through walls and over holes, cannot be shot, ignores every potion "
         "and drains your energy while it is near");
  m.Term("Arrow traps", "shoot arrows along their row when a pressure plate fires them");
  m.Term("Stone traps", "roll heavy stones that crush what stands in their way");
  m.Term("Spikes", "rise from the floor from time to time; do not be standing there");

  m.Heading("The cells of a level");
  m.Term("Floor and holes", "floors carry you; holes drop you out of the level");
  m.Term("Walls", "block the way; breakable walls give way to gunfire");
  m.Term("Pressure plates", "open sinking doors, raise hidden walls and fire the traps");
  m.Term("Crumbling floor", "starts to give way once you step on it: keep moving");
  m.Term("Pads", "leave a floor tile behind, so a hole can be crossed");
  m.Term("Conveyors", "push you along their direction");
  m.Term("Teleports", "carry you to their partner somewhere else in the level");
  m.Term("Pillars", "solid stone in the way; rolling stones break on them");

  m.Heading("The eight areas");
  const char* areas[8] = {
      "Lost Valley",     "Ancient Ruins", "Quatzalcoatl's Treasury",  "Highlands",
      "Montalbo's Gold", "Underworld",    "Temple of Huitzilopochtl", "Heritage of the Kings"};
  // The narrow column of 30 suits the one-digit terms and puts each name close to its number.
  for (int i = 0; i < 8; ++i) m.Term(std::to_string(i + 1), areas[i], 30);
  // Ten levels in each of the eight areas make the eighty promised on the cover; the two texts
  // have to change together.
  m.Para(
      "Each area has ten levels. Passing levels opens the next ones and the next area on the "
      "level selection screen. After the last level of the last area the story ends.");

  m.Heading("Players, records and saving");
  m.Para(
      "Ten players can keep their games side by side; choose or name one when you start to "
      "play. The game keeps the five fastest times of each level and top-ten tables of score "
      "and of money. Everything is saved when you quit from the main menu.");
  m.Finish();
  cairo_destroy(cr);
  // Finishing the surface writes out the rest of the PDF, so it comes after the last page has been
  // shown and the context released.
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
}

// Adds the fixed file name to the game folder, so "out/game" gives "out/game/manual.pdf";
// WriteManual itself takes any path.
static void GenerateManual(const std::string& gameDir) { WriteManual(gameDir + "/manual.pdf"); }

TARNWICK_GENERATOR("manual", GenerateManual);

}  // namespace content
