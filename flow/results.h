#pragma once
// The results screen after every played level, and the one formatter of times.
#include <cstdint>
#include <string>

// A time in milliseconds as MM:SS.mmm; the minutes are not wrapped at 60 and keep every digit
// (100 minutes give three). Callers pass the low 32 bits of a 64-bit time.
std::string FormatTime(int32_t t);

// TForm1::ShowLevelResults (world/unit1.h) shows the outcome of the last level play with the
// reward, the score and the counters counting up over ten frames, and the level's fastest
// times; true when the player goes on (Space, Enter, a pad button), false on Esc.
