// The game's home page: one small HTML file in the program folder that the setup dialog's
// "home page" button opens. It says what the game is, its version and its controls, and links
// to the manual beside it. The keys come from the game's own default bindings, so the page
// cannot drift from what the game does.
#include "homepage.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/dinput.h"
#include "engine/settings.h"
#include "engine/sharedvalues.h"
#include "generator.h"
#include "platform/win32/files.h"

#ifndef TARNWICK_VERSION
#error "the build gives the game's version"
#endif

namespace content {

namespace {

// Builds the page as one string and writes it to disk. HomePageText turns key codes into readable
// names with KeyName, pairs them with descriptions, and lets Rows escape and wrap the pairs before
// they are spliced into fixed HTML. GenerateHomePage saves the result, and the macro on the last
// line registers it during static initialisation, so it runs only when the registered generators
// are run. Nothing is kept between calls.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each source character is looked at once, so the ampersand of an entity just written is not
    // escaped again: "<" gives "&lt;", not "&amp;lt;". Single quotes pass unchanged, so the result
    // suits element text and double-quoted attributes only.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// "LEFT ARROW" reads as "Left Arrow".
std::string KeyName(int32_t code) {
  // The code must be a valid index into KeyNames; the cast would turn a negative one into a huge
  // index.
  std::string name = KeyNames[static_cast<size_t>(code)];
  bool start = true;
  for (char& c : name) {
    // start still describes the character before this one, so it is updated only after the test.
    // In "LEFT ARROW" the L stays, "EFT" is lowered, and the space lets the A stay. Only a space
    // begins a new word.
    if (c >= 'A' && c <= 'Z' && !start) c = static_cast<char>(c - 'A' + 'a');
    start = c == ' ';
  }
  return name;
}

// Takes plain text, since both cells are escaped here and markup would show up literally. Rows
// keep the order given, and an empty list gives an empty string.
std::string Rows(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string out;
  for (const auto& [key, action] : rows)
    out += "<tr><td>" + Escape(key) + "</td><td>" + Escape(action) + "</td></tr>\n";
  return out;
}

}  // namespace

std::string HomePageText() {
  const std::string walk =
      KeyName(KeyLeft) + ", " + KeyName(KeyRight) + ", " + KeyName(KeyUp) + ", " + KeyName(KeyDown);
  const std::string actions =
      Rows({{walk, "walk (two keys together walk diagonally)"},
            {KeyName(KeyJump), "jump"},
            {KeyName(KeyFire), "fire the gun in your hand"},
            {KeyName(KeyChange), "change to your next gun"},
            {KeyName(KeyGuide), "jump guide on or off (halves the points)"}});
  // These keys are literals, not looked up as those above are, so a change to them in the game
  // must be repeated here by hand.
  const std::string fixed = Rows({{"Esc", "retreat from the level (costs a life)"},
                                  {"P", "pause"},
                                  {"F1", "screenshot into screenshots/ beside the game"},
                                  {"F2", "show who made the level"},
                                  {"F3", "camera closer"},
                                  {"F4", "camera further away"}});
  // TARNWICK_VERSION is joined to its neighbours as adjacent literals, so it must expand to a
  // string literal, and it goes in unescaped. Each + needs a std::string on one side, which
  // actions and fixed provide.
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<title>Tarnwick</title>\n"
         "<style>\n"
         "body { font-family: sans-serif; max-width: 40em; margin: 2em auto; padding: 0 1em;\n"
         "       background: #f4ead2; color: #2a1c0e; }\n"
         "h1 { color: #b04000; margin-bottom: 0; }\n"
         "table { border-collapse: collapse; }\n"
         "td { padding: 0.2em 1em 0.2em 0; vertical-align: top; }\n"
         "td:first-child { font-weight: bold; white-space: nowrap; }\n"
         "a { color: #b04000; }\n"
         "</style>\n"
         "</head>\n"
         "<body>\n"
         "<h1>Tarnwick</h1>\n"
         "<p>Version " TARNWICK_VERSION
         "</p>\n"
         "<p>Tarnwick is a single-player 3D action platform game. A treasure hunter crosses a "
         "forgotten land of stepped pyramids and jungle valleys, area by area, towards the "
         "heritage of the kings: 80 levels in 8 areas of 10, each a small puzzle of floors, "
         "holes, traps, doors and creatures. Reach the goal of each level, gather treasure, earn "
         "money and buy guns in the shop between the levels. Ten players can keep their "
         "progress; the fastest times of every level and the best scores and fortunes are "
         "kept.</p>\n"
         "<p>The whole game, its pictures, models, music, effects and levels included, is made "
         "by its own code; nothing in it was downloaded.</p>\n"
         "<h2>Controls</h2>\n"
         "<p>In the menus: the arrow keys choose, Space or Enter selects, Esc goes back. In a "
         "level, by default (the setup screen of the main menu changes these keys and the "
         "game pad's controls):</p>\n"
         "<table>\n" +
         actions +
         "</table>\n"
         "<p>Keys that are always the same:</p>\n"
         "<table>\n" +
         fixed +
         "</table>\n"
         "<h2>Manual</h2>\n"
         "<p>Everything else, from the shop's prices to the creatures' habits, is in the "
         "<a href=\"manual.pdf\">player's manual</a>.</p>\n"
         "</body>\n"
         "</html>\n";
}

void GenerateHomePage(const std::string& gameDir) {
  WriteFileAtomic(gameDir + "/" + std::string(HomePageFile), HomePageText());
}

// The macro pastes the function's name into a variable name, so it must be a plain identifier, not
// a lambda or a qualified name. "page" decides its place in the run order.
TARNWICK_GENERATOR("page", GenerateHomePage);

}  // namespace content
