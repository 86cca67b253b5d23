#pragma once
// The level selection between the shop and play: which levels the current player may play, an
// eleven-row window of titles around the cursor, the area title and the fastest times.
#include <array>
#include <string>

// The eight area titles, by built-in level index div 10.
extern const std::array<std::string, 8> AreaNames;

// TForm1::ChooseLevel (world/unit1.h) recomputes every level's state, runs the screen, and
// returns true with the chosen open level in CurrentLevel, or false on Esc (back to the shop).
