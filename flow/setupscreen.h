#pragma once
// The setup screen (TForm1::SetupScreen, declared on the game form in world/unit1.h): the eight
// action keys and pad bindings, the pad sensitivity and the two volumes.
#include <cstdint>

// One action in the order of redefinition: its key and pad settings and its texts.
struct tsetupaction {
  int32_t* Key;
  int32_t* Pad;
  const char* Label;       // the row at rest
  const char* Redefining;  // the row being redefined
  const char* KeyHelp;
  const char* PadHelp;
};
extern const tsetupaction SetupActions[8];
