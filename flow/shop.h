#pragma once
// The shop between choosing a player and choosing a level: guns and their rounds, bought with
// the money earned in levels and written into the current player's slot at once.
#include <array>
#include <cstdint>
#include <string>

// The seven rows of the shop, drawn exactly so: a gun and its rounds for each of the three
// guns, then "Continue -->".
extern const std::array<std::string, 7> ShopItems;
// Price of rows 0..5 in whole money units (row 6 has none and is 0).
extern const std::array<int32_t, 7> ShopPrices;

// TForm1::BuyEquipment (world/unit1.h) runs the shop until "Continue -->" is chosen (true, on
// to the level selection) or Esc is pressed (false, back to the choose-player screen);
// purchases stay either way.
