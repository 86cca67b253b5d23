#pragma once
// Drawing one frame of a level in play: the camera that follows the player, the level's light,
// the window of cells around the player, the player's blob shadow kept off lower cells, the
// potion tints, the player standing on his feet, the fades, the HUD line, the level-start
// marker and the pause notice. Called by the level loop in its drawn frames only.
#include <cstdint>
#include <string>

class TForm1;

// The level-start marker: its row in pixels and its speed (down positive). The level loop sets
// them at every attempt start; each drawn frame moves them until the row is 0 or less.
extern float StartMarkY, StartMarkSpeed;

// Tint colours (ARGB, alpha 192) of the player under invincibility, blessing, or both.
constexpr uint32_t TintInvincible = 0xC0FF0000, TintBless = 0xC00000FF, TintBoth = 0xC0FF00FF;

// The HUD's texts, as they are drawn (exposed for the tests that look for them on screen).
std::string HudScoreText(int32_t score);
std::string HudAmmoText(int32_t magazine, int32_t reserve);
std::string HudJumpText(int32_t jump);
// Alpha 0..255 of the last life icon at this energy.
int32_t HudLastLifeAlpha(int32_t energy);
// How many "^" precede the last one: Lives - 1, never fewer than 0, and never so many that
// they and the last one need more than room pixels (from the first icon to the screen's edge).
int32_t HudLifeCopies(int32_t lives, int32_t room);

// The whole drawing of one frame, from the clear to the present (the pause wait not included).
// frame is the loop's 16-bit frame counter; creatorLine and pauseNotice say whether F2 and P
// were held in this frame's input. Needs form.Graphics and form.Sprites.
void DrawSceneFrame(TForm1& form, uint16_t frame, bool creatorLine, bool pauseNotice);
