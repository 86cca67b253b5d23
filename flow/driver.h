#pragma once
// The game-flow driver: TForm1::InitializeDx (world/unit1.h) runs the whole game once the setup
// dialog has chosen the display: layout, level list and its check, the engine objects, the
// asset manifest with the intro and the twelve-step loading screen, the top-10 tables, the main
// menu, and at quit the saved files and the release of the engine objects.
#include <cstdint>
#include <string>

#include "flow/setupfile.h"

// What the setup dialog hands over before it starts the game (the dialog lives above the game
// flow): the position of the selected adapter, and the display choices as the settings file
// stores them at quit (adapter text, the chosen depth-stencil format, the texture-size position).
extern int32_t DialogAdapter;
extern tsetupdisplay DialogDisplay;

// The failure label: the tail of "Initialization error " when loading fails; empty at the start,
// then the last label the model table set.
extern std::string FailureLabel;
// The cursor has been hidden by the driver (and is shown again when it ends).
extern bool CursorHidden;

// The loading screen's steps in a run that reaches the main menu.
constexpr int32_t LoadingStepCount = 12;
// The text of loading step n: "Loading " + n x 100 div 12 + "%".
std::string LoadingText(int32_t step);

// Starts decoding ahead, on worker threads, the pictures that the game shows from its start to
// the main menu when its texture folder is textureDir, in the order it asks for them (the
// manifest's, then the intro's), and lets go of those asked for before with another texture
// folder. The setup dialog asks for the texture size it holds, the driver for the one chosen.
void PreloadStartPictures(const std::string& textureDir);

// The end of the driver after the player quit: highscore.dat, players.dat, every level's
// fastest-times file and setup.xml, then the engine objects are released and the application
// is told to end. Every file is attempted; when some could not be written, one error box
// names each of them and why, once the objects are released.
void QuitGame();
// Releases and frees the game form's engine objects that exist (input, graphics, sprites,
// audio, timer) and shows the cursor again when it was hidden; PadSensitivity takes the input
// object's sensitivity first. The application goes on.
void ReleaseEngine();
