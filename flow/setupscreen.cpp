/*
 * Runs the setup menu as one loop with three modes: choosing an option, redefining the keys and
 * redefining the pad controls. Each pass draws the current state first, then handles input for the
 * active mode alone; the two redefining modes skip the rest of the pass. Changes go straight into
 * the settings globals or the input object, so leaving with Esc does not undo them. SetupActions
 * supplies both the order of redefinition and the texts.
 */
#include "flow/setupscreen.h"

#include <algorithm>
#include <string>

#include "engine/settings.h"
#include "engine/text.h"
#include "flow/screen.h"

// The index here is the redefinition step, and the loops and end tests below count on exactly
// eight entries.
const tsetupaction SetupActions[8] = {
    {&KeyLeft, &PadLeft, "Move Left: ", "Move left: ", "Choose Key to Move Left",
     "SPACE or ENTER - Choose Game Pad Direction or Button to Move Left"},
    {&KeyRight, &PadRight, "Move Right: ", "Move right: ", "Choose Key to Move Right",
     "Choose Game Pad Direction or Button to Move Right"},
    {&KeyUp, &PadUp, "Move Up: ", "Move up: ", "Choose Key to Move Up",
     "Choose Game Pad Direction or Button to Move Up"},
    {&KeyDown, &PadDown, "Move Down: ", "Move down: ", "Choose Key to Move Down",
     "Choose Game Pad Direction or Button to Move Down"},
    {&KeyJump, &PadJump, "Jump: ", "Jump: ", "Choose Key to Jump",
     "Choose Game Pad Direction or Button to Jump"},
    {&KeyFire, &PadFire, "Fire: ", "Fire: ", "Choose Key to Fire",
     "Choose Game Pad Direction or Button to Fire"},
    {&KeyChange, &PadChange, "Change Weapon: ", "Change Weapon: ", "Choose Key to Change Weapon",
     "Choose Game Pad Direction or Button to Change Weapon"},
    {&KeyGuide, &PadGuide,
     "Turn On/Off Jump Guide: ", "Turn On/Off Jump Guide: ", "Choose Key to Turn On/Off Jump Guide",
     "Choose Game Pad Direction or Button to Turn On/Off Jump Guide"},
};

namespace {

// A key's name, empty for a code without a table entry (an edited settings file).
std::string KeyName(int32_t code) {
  // Checked before indexing, because the code may come from a file or be NoneSeen.
  if (code < 0 || code >= static_cast<int32_t>(KeyNames.size())) return "";
  return KeyNames[static_cast<size_t>(code)];
}

constexpr int32_t NoneSeen = -1;  // no key or pad control seen yet during redefinition

}  // namespace

void TForm1::SetupScreen() {
  int32_t option = 0;
  // -1 means that mode is off, otherwise the index 0..7 of the action waiting for input. At most
  // one of the two is on, since each starts only while both are off.
  int32_t keyStep = -1, padStep = -1;
  // The last input seen, kept so that holding a key or control binds one action and not all that
  // follow.
  int32_t lastKey = NoneSeen, lastPad = NoneSeen;
  tmenuheld held;
  const int32_t step = MenuRowStep();
  // The press that opened the screen must not also select the first option.
  Input->WaitKeyRelease(MenuKeySpace);
  Input->WaitKeyRelease(MenuKeyEnter);
  for (;;) {
    BeginMenuFrame();
    const int32_t sway = MenuSway(MenuMilliseconds(), 0);
    // Read anew on each pass; without a pad the pad rows turn grey and their redefinition cannot
    // be started.
    const bool pad = Input->PadHigh() >= 0;
    // Half of 14 rows: six options plus the eight actions of an open list. The panel keeps this
    // size when no list is open.
    DrawMenuBackground(ScaleX(885), ScaleY(200), static_cast<float>(ScaleY(15) + 7 * step));
    DrawTitle("setup");
    // Rows that an open list pushes in below its option. Exit thus stands on row 13 with a list
    // open and on row 5 without one.
    const int32_t k = option == 0 ? 8 : 0, p = option == 1 ? 8 : 0;
    // r is the row on the panel, which shifts with the open list; which is the fixed option
    // number.
    auto optionRow = [&](int32_t r, int32_t which, const std::string& text) {
      uint32_t colour = ColourUnselected;
      if (which == option)
        colour = ColourSelected;
      else if (which == 1 && !pad)
        colour = ColourUnavailable;
      DrawMenuRow(MenuRowY(r, step), text, colour, 1.5f, which == option ? sway : 0);
    };
    // DrawMenuRow adds its offset to ScaleX(900), so this difference puts the action rows exactly
    // at ScaleX(950).
    const int32_t subX = ScaleX(950) - ScaleX(900);
    optionRow(0, 0, "Redefine keys");
    if (option == 0)
      for (int32_t a = 0; a < 8; a++) {
        const tsetupaction& act = SetupActions[a];
        if (a == keyStep)
          DrawMenuRow(MenuRowY(1 + a, step), act.Redefining + KeyName(*act.Key), ColourSelected,
                      1.0f, subX + sway);
        else
          DrawMenuRow(MenuRowY(1 + a, step), act.Label + KeyName(*act.Key), ColourUnselected, 1.0f,
                      subX);
      }
    optionRow(k + 1, 1, "Configure game pads");
    if (option == 1)
      for (int32_t a = 0; a < 8; a++) {
        const tsetupaction& act = SetupActions[a];
        // Shows the control last seen, not the stored binding as the key list does.
        if (a == padStep)
          DrawMenuRow(MenuRowY(2 + a, step), act.Redefining + Input->PadControlName(lastPad),
                      pad ? ColourSelected : ColourSelectedUnavailable, 1.0f, subX + sway);
        else
          DrawMenuRow(MenuRowY(2 + a, step), act.Label + Input->PadControlName(*act.Pad),
                      pad ? ColourUnselected : ColourUnavailable, 1.0f, subX);
      }
    optionRow(k + p + 2, 2,
              "Game pad sensitivity " + std::to_string(Input->GetSensitivity()) + " %");
    optionRow(k + p + 3, 3, "Music volume " + std::to_string(MusicVolume) + " %");
    optionRow(k + p + 4, 4, "Sound effect volume " + std::to_string(EffectVolume) + " %");
    optionRow(k + p + 5, 5, "Exit");

    switch (option) {
      case 0:
        // keyStep is set only under option 0 and the option cannot change meanwhile, so the index
        // fits this case.
        DrawHelpRow(0,
                    keyStep < 0 ? "SPACE or ENTER - Redefine Keys" : SetupActions[keyStep].KeyHelp);
        break;
      case 1:
        if (padStep < 0)
          DrawHelpRow(0, "SPACE or ENTER - Configure Game Pads",
                      pad ? ColourHelp : ColourSelectedUnavailable);
        else
          DrawHelpRow(0, SetupActions[padStep].PadHelp);
        break;
      case 2:
        DrawHelpRow(0, "LEFT and RIGHT ARROW - Adjust Game Pad Sensitivity");
        break;
      case 3:
        DrawHelpRow(0, "LEFT and RIGHT ARROW - Adjust Music Volume");
        break;
      case 4:
        DrawHelpRow(0, "LEFT and RIGHT ARROW - Adjust Sound Effect Volume");
        break;
      default:
        DrawHelpRow(0, "SPACE or ENTER - Return to Main Menu");
        break;
    }
    if (keyStep >= 0)
      DrawHelpRow(1, "ESC - Stop Redefining Keys");
    else if (padStep >= 0)
      DrawHelpRow(1, "ESC - Stop Redefining Game Pads");
    else {
      DrawHelpRow(1, "UP and DOWN ARROW - Change Option");
      DrawHelpRow(2, "ESC - Return to Main Menu");
    }
    EndMenuFrame();

    if (keyStep >= 0) {
      // Esc is tested before the pressed key, so it ends the mode instead of being bound. Actions
      // already redefined keep their new keys.
      if (MenuBackDown()) {
        keyStep = -1;
        WaitBackRelease();
      } else {
        const int32_t key = Input->PressedKey();
        // Only a change counts. A key held over several passes is stored on the first one, and to
        // give it to the next action too, another reading must come in between.
        if (key != lastKey) {
          lastKey = key;
          // A key without a name is passed over and the same action keeps waiting.
          if (key >= 1 && !KeyName(key).empty()) {
            *SetupActions[keyStep].Key = key;
            if (++keyStep > 7) {
              keyStep = -1;
              // The last key bound may be Space or Enter; still held, it would count as select on
              // the next pass and start the redefinition again.
              WaitSelectRelease();
            }
          }
        }
      }
      // Skips the menu's own input, so the arrow keys can be bound without moving the cursor.
      continue;
    }
    if (padStep >= 0) {
      if (MenuBackDown()) {
        padStep = -1;
        WaitBackRelease();
      } else {
        // Works like the key branch; codes below 1 are noted in lastPad but not bound.
        const int32_t control = Input->PressedPadControl();
        if (control != lastPad) {
          lastPad = control;
          if (control >= 1) {
            *SetupActions[padStep].Pad = control;
            if (++padStep > 7) {
              padStep = -1;
              WaitSelectRelease();
            }
          }
        }
      }
      continue;
    }
    if (MenuSelectDown()) {
      if (option == 5) break;
      if (option == 0) {
        keyStep = 0;
        PlayClick();
        // Without this wait the press that starts the mode would itself become the first new key.
        WaitSelectRelease();
      } else if (option == 1 && pad) {
        padStep = 0;
        PlayClick();
        WaitSelectRelease();
      }
      // While select is down the directions are not looked at, even on options where it does
      // nothing.
      continue;
    }
    if (held.Moved(tmenudir::Down)) {
      option = (option + 1) % 6;
      PlayClick();
    }
    // Volumes step by ten but stop at 0 and 100: a value from the settings file need not be a
    // multiple of ten.
    if (held.Moved(tmenudir::Left)) {
      // The limits are tested before the change, so at either end neither the value moves nor the
      // click sounds.
      if (option == 2 && Input->GetSensitivity() > 30) {
        Input->SetSensitivity(Input->GetSensitivity() - 10);
        PlayClick();
      } else if (option == 3 && MusicVolume > 0) {
        // From 5 this gives 0, not -5.
        MusicVolume = std::max(MusicVolume - 10, 0);
        // Music is already playing, so its new level has to be passed on at once.
        Audio->SetMusicVolume(static_cast<float>(MusicVolume / 100.0));
        PlayClick();
      } else if (option == 4 && EffectVolume > 0) {
        // Needs no call to Audio: PlayClick reads EffectVolume each time, so the click is heard at
        // the new level.
        EffectVolume = std::max(EffectVolume - 10, 0);
        PlayClick();
      }
    }
    if (held.Moved(tmenudir::Right)) {
      if (option == 2 && Input->GetSensitivity() < 100) {
        Input->SetSensitivity(Input->GetSensitivity() + 10);
        PlayClick();
      } else if (option == 3 && MusicVolume < 100) {
        MusicVolume = std::min(MusicVolume + 10, 100);
        Audio->SetMusicVolume(static_cast<float>(MusicVolume / 100.0));
        PlayClick();
      } else if (option == 4 && EffectVolume < 100) {
        EffectVolume = std::min(EffectVolume + 10, 100);
        PlayClick();
      }
    }
    if (held.Moved(tmenudir::Up)) {
      // Wraps by a test because -1 % 6 is -1 in C++, not 5.
      option = option == 0 ? 5 : option - 1;
      PlayClick();
    }
    if (MenuBackDown()) break;
  }
  // Esc and the Exit row both end here; the waits keep the closing press from reaching the
  // caller's screen.
  PlayClick();
  WaitSelectRelease();
  WaitBackRelease();
}
