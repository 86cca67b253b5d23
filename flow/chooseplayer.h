#pragma once
// The choose-player screen (TForm1::ChoosePlayer) and the status panel of the current player
// (TForm1::DrawPlayerStatus), declared on the game form in world/unit1.h.
#include <cstdint>
#include <string>

// Colour of a slot row in use but not selected.
constexpr uint32_t ColourPlayerInUse = 0xB05000;
// The longest name a player can type.
constexpr int32_t PlayerNameLength = 10;

// The panel's first line for a name: the name in capitals followed by " - STATUS".
std::string StatusHeading(const std::string& name);
