#pragma once
// The level loop: TForm1::GameLoop (declared with the game form) runs attempts of one level,
// each rebuilding the world from the level's tree and running logic frames at 35 a second
// until the player dies, retreats with Esc or reaches the goal; the drawing of a frame that
// is already late is skipped. Here are its world reset and the state it keeps between frames.
#include <cstdint>

// The loop's frame number; wraps at 65536. 0 when a call begins.
extern uint16_t FrameCounter;
// The number of the next screenshot file, screenshots\pic<n>.bmp; 1 at program start, never
// saved, raised by every screenshot key frame (written or not).
extern int32_t ScreenshotNumber;
// The guide binding was held in the previous frame (one toggle per press).
extern bool GuideKeyLatch;

// Fixed keys of the loop (DirectInput codes).
constexpr int32_t KeyScreenshot = 59;  // F1
constexpr int32_t KeyCreator = 60;     // F2
constexpr int32_t KeyZoomIn = 61;      // F3
constexpr int32_t KeyZoomOut = 62;     // F4

// The world reset at every attempt start: no creatures or particles, every cell a plain
// first floor tile (Variant and FloorVariant kept), the player at height 0 and at rest with
// full energy, both fades 0.
void ClearWorld();
