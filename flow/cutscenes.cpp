/*
 * Plays two picture sequences in which each frame is drawn afresh from the seconds on the game
 * timer. RunCutscene reads the time, lets a script draw the pictures and texts whose time windows
 * contain it, lays a bar over the top and bottom, presents the frame and polls for a skip. Only
 * the scroll carries over from one frame's drawing to the next. PlayIntro makes the sprites and
 * stores their indices; PlayEpilogue makes none and draws with those indices, so they must be set
 * before it runs.
 */
#include "flow/cutscenes.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/dinput.h"
#include "engine/settings.h"
#include "engine/text.h"

// Indexed by tcutpicture::Number. PlayIntro fills the numbers listed in CutPictures; 25 and 32 are
// not among them and stay -1.
int32_t CutsceneSprites[35] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t IntroTextures[4] = {-1, -1, -1, -1};
const char* const IntroFiles[4] = {"gfx\\intro1.png", "gfx\\intro2.png", "gfx\\intro3.png",
                                   "gfx\\intro4.png"};

namespace {

struct tcutpicture {
  int32_t Number;
  const char* File;
  int32_t Left, Top, Width, Height;
};

// In the order they are made, after the warm-up pieces.
constexpr tcutpicture CutPictures[] = {
    {34, "gfx\\intro2.png", 354, 2, 2, 2},       {33, "gfx\\intro2.png", 353, 20, 2, 2},
    {0, "gfx\\intro1.png", 0, 0, 1024, 512},     {1, "gfx\\intro2.png", 809, 533, 178, 19},
    {2, "gfx\\intro2.png", 0, 0, 350, 512},      {3, "gfx\\intro2.png", 809, 553, 189, 78},
    {4, "gfx\\intro2.png", 809, 632, 130, 56},   {5, "gfx\\intro2.png", 366, 0, 292, 512},
    {6, "gfx\\intro2.png", 674, 0, 350, 512},    {7, "gfx\\intro2.png", 0, 512, 446, 512},
    {8, "gfx\\intro2.png", 462, 512, 346, 248},  {9, "gfx\\intro2.png", 462, 776, 346, 248},
    {10, "gfx\\intro2.png", 809, 689, 62, 43},   {11, "gfx\\intro2.png", 913, 745, 107, 47},
    {12, "gfx\\intro3.png", 0, 0, 298, 614},     {13, "gfx\\intro2.png", 809, 744, 103, 45},
    {14, "gfx\\intro3.png", 314, 0, 298, 614},   {15, "gfx\\intro2.png", 874, 689, 122, 55},
    {16, "gfx\\intro3.png", 628, 0, 396, 614},   {17, "gfx\\intro2.png", 813, 793, 202, 107},
    {18, "gfx\\intro3.png", 0, 614, 298, 410},   {19, "gfx\\intro3.png", 314, 614, 298, 410},
    {20, "gfx\\intro2.png", 809, 901, 102, 49},  {21, "gfx\\intro3.png", 628, 614, 396, 197},
    {22, "gfx\\intro3.png", 628, 827, 396, 197}, {23, "gfx\\intro2.png", 814, 951, 190, 24},
    {24, "gfx\\intro2.png", 810, 976, 213, 24},  {26, "gfx\\intro1.png", 0, 512, 1024, 512},
    {27, "gfx\\intro4.png", 0, 0, 504, 504},     {28, "gfx\\intro4.png", 520, 0, 504, 504},
    {29, "gfx\\intro4.png", 0, 520, 1024, 504},  {30, "gfx\\intro2.png", 957, 645, 66, 24},
    {31, "gfx\\intro2.png", 915, 905, 89, 43},
};

constexpr uint32_t TextColour = 0xFFFFFF;
constexpr uint32_t TextOutline = 0xCCCCCC;

int32_t Nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// x and y are layout units, and scroll is taken off y before scaling, so a growing scroll moves
// pictures up. On a 1024 x 768 display both axes scale by 0.64: y 764 with scroll 528 is layout
// row 236, pixel row 151, and scale 1.5 becomes 0.96.
void DrawPicture(int32_t x, int32_t y, int32_t picture, float scroll, float scale, int32_t alpha) {
  Form1->Sprites->DrawScaled(CutsceneSprites[picture], alpha, static_cast<float>(ScaleX(x)),
                             static_cast<float>(ScaleY(y - Nearest(scroll))), 0xFFFFFF,
                             static_cast<float>(scale * (ScreenWidth / 1600.0)),
                             static_cast<float>(scale * (ScreenHeight / 1200.0)));
}

// A 2 x 2 patch stretched over the whole screen.
void DrawPatch(int32_t picture, int32_t alpha) {
  // The patch is 2 pixels wide and high, so half the screen size is the factor that fills it: 2 x
  // 512 covers 1024.
  Form1->Sprites->DrawScaled(CutsceneSprites[picture], alpha, 0, 0, 0xFFFFFF,
                             static_cast<float>(ScreenWidth / 2.0),
                             static_cast<float>(ScreenHeight / 2.0));
}

}  // namespace

// Shrinks the picture to scale 1 while it fades in. With the window 11 to 12, t = 11.5 gives scale
// 1.5 and alpha 128, and t = 12 gives 1 and 255, where HoldPicture takes over without a jump. The
// alpha reaches back exactly one second from t1, so t1 - t0 has to be 1, as it is in both panel
// tables; a longer window would start with a negative alpha.
void ZoomInPicture(int32_t x, int32_t y, int32_t picture, float t0, float t1, float t,
                   float scroll) {
  if (t > t0 && t <= t1)
    DrawPicture(x, y, picture, scroll, static_cast<float>(t1 + 1.0 - t),
                Nearest(255 - (t1 - static_cast<double>(t)) * 255));
}

void FadeInPicture(int32_t x, int32_t y, int32_t picture, float t0, float t1, float t, float scroll,
                   float scale) {
  if (t > t0 && t <= t1)
    DrawPicture(x, y, picture, scroll, scale, Nearest(255 - (t1 - static_cast<double>(t)) * 255));
}

void HoldPicture(int32_t x, int32_t y, int32_t picture, float t1, float t, float scroll,
                 float scale) {
  // Starts just where the (t0, t1] windows end, so a picture is neither missing nor drawn twice at
  // t1.
  if (t > t1) DrawPicture(x, y, picture, scroll, scale, 255);
}

// change is a distance, not an end value: start 1584 with change 630 ends at 2214. Outside the
// window scroll keeps its value, which is how a finished move stays in place. An empty window
// fails the test, so the division is by more than 0.
void ScrollKey(float start, float change, float& scroll, float t0, float t1, float t) {
  if (t > t0 && t <= t1) scroll = static_cast<float>(start + change * (t - t0) / (t1 - t0));
}

namespace {

// The position follows a quarter sine, quick at first and slow at the end; alpha follows the same
// curve going in but falls evenly going out. Halfway from x 1100 to 600, e is 0.707, so x is 746
// and alpha is 180 going in or 127 going out.
void SlideText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& text, float size,
               uint32_t colour, uint32_t outline, float t0, float t1, float t, bool out) {
  if (!(t > t0 && t <= t1)) return;
  const double f = (static_cast<double>(t) - t0) / (static_cast<double>(t1) - t0);
  const double e = std::sin(f * std::numbers::pi / 2);
  const int32_t alpha = out ? 255 - Nearest(255 * f) : Nearest(255 * e);
  DrawOutlinedText(ScaleX(Nearest(x0 + (x1 - x0) * e)), ScaleY(Nearest(y0 + (y1 - y0) * e)), text,
                   alpha, colour, FontBase, false, size, outline);
}

}  // namespace

void SlideInText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& text,
                 float size, uint32_t colour, uint32_t outline, float t0, float t1, float t) {
  SlideText(x0, y0, x1, y1, text, size, colour, outline, t0, t1, t, false);
}

void SlideOutText(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& text,
                  float size, uint32_t colour, uint32_t outline, float t0, float t1, float t) {
  SlideText(x0, y0, x1, y1, text, size, colour, outline, t0, t1, t, true);
}

void HoldText(int32_t x, int32_t y, const std::string& text, float size, uint32_t colour,
              uint32_t outline, float t0, float t1, float t) {
  if (t > t0 && t <= t1)
    DrawOutlinedText(ScaleX(x), ScaleY(y), text, 255, colour, FontBase, false, size, outline);
}

namespace {

// One picture that fades or zooms in over (t0, t1] and is held after it; drawn only while t is
// below until.
struct tpanel {
  int32_t Picture;
  int32_t X, Y;
  float Scale;
  float T0, T1;
  bool Zoom;
  float Until;  // drawn only while t < Until
};

void DrawPanel(const tpanel& p, float t, float scroll) {
  if (!(t < p.Until)) return;
  // A zoom ends at scale 1, so the hold uses 1 as well and p.Scale is not read; the zooming panels
  // all have 1 there.
  if (p.Zoom) {
    ZoomInPicture(p.X, p.Y, p.Picture, p.T0, p.T1, t, scroll);
    HoldPicture(p.X, p.Y, p.Picture, p.T1, t, scroll, 1.0f);
  } else {
    FadeInPicture(p.X, p.Y, p.Picture, p.T0, p.T1, t, scroll, p.Scale);
    HoldPicture(p.X, p.Y, p.Picture, p.T1, t, scroll, p.Scale);
  }
}

constexpr float Always = 1e30f;

// Y counts down one long page that the scroll moves past the screen: rows at 300, 828, 1356, 1884
// and 2514 each come to rest at 300 under scrolls of 0, 528, 1056, 1584 and 2214. Until drops a
// row once it has left the screen or gone behind the top bar. Later entries are drawn over earlier
// ones.
constexpr tpanel IntroPanels[] = {
    {0, 288, 300, 1, 5, 6, false, 19},
    {1, 1028, 764, 1.5, 8, 9, false, 19},
    {2, 288, 828, 1, 11, 12, true, 29},
    {3, 300, 838, 1.5, 12, 13, false, 29},
    {5, 654, 828, 1, 13.5, 14.5, true, 29},
    {4, 622, 838, 1.5, 13, 14, false, 29},
    {6, 962, 828, 1, 15, 16, false, 29},
    {7, 288, 1356, 1, 17, 18, false, 38},
    {8, 750, 1356, 1, 19, 20, false, 38},
    {9, 750, 1620, 1, 21, 22, false, 38},
    {10, 1122, 1456, 1.5, 22.5, 23.5, false, 38},
    {11, 1132, 1566, 1.5, 24, 25, false, 38},
    {12, 288, 1884, 1, 25, 26, true, 46},
    {13, 408, 2194, 1.5, 26, 27, false, 46},
    {14, 602, 1884, 1, 27, 28, false, 46},
    {15, 542, 1894, 1.5, 28, 29, false, 46},
    {16, 916, 1884, 1, 29, 30, true, 46},
    {17, 926, 1894, 1.5, 29, 30, false, 46},
    {18, 288, 2514, 1, 32, 33, true, Always},
    {19, 602, 2514, 1, 35, 36, false, Always},
    {20, 632, 2524, 1.5, 34, 35, false, Always},
    {21, 916, 2514, 1, 36.5, 37.5, false, Always},
    {22, 916, 2727, 1, 38.5, 39.5, false, Always},
    {23, 1000, 2860, 1.5, 41, 42, false, Always},
};

constexpr tpanel EpiloguePanels[] = {
    {27, 288, 300, 1, 3, 4, true, Always},        {28, 800, 300, 1, 8, 9, true, Always},
    {29, 288, 812, 1, 18, 19, true, Always},      {30, 1138, 1162, 1.5, 23, 24, false, Always},
    {31, 1148, 1212, 1.5, 25, 26, false, Always},
};

void IntroScript(float t, float& scroll) {
  // The scroll is updated before the pictures so that they use this frame's value. Each start
  // equals the previous start plus change, which keeps the page from jumping.
  ScrollKey(0, 528, scroll, 10, 11, t);
  ScrollKey(528, 528, scroll, 17, 18, t);
  ScrollKey(1056, 528, scroll, 25, 26, t);
  ScrollKey(1584, 630, scroll, 32, 33, t);
  ScrollKey(2214, 410, scroll, 45.5, 46.5, t);
  for (const tpanel& p : IntroPanels) DrawPanel(p, t, scroll);
  // Picture 26 appears at full strength after 46, under picture 24, which has been showing since
  // 44 and is drawn later to stay on top.
  HoldPicture(288, 2940, 26, 46, t, scroll, 1.0f);
  FadeInPicture(298, 2950, 24, 44, 45, t, scroll, 1.5f);
  HoldPicture(298, 2950, 24, 45, t, scroll, 1.5f);
  // The patch thickens from 53 to 55, with alpha 128 at 54, then stays opaque and hides the
  // panels, which are still being drawn beneath it.
  if (t > 53 && t < 55) DrawPatch(33, Nearest((t - 53.0) / 2 * 255));
  if (t >= 55 && t < 69.5) DrawPatch(33, 255);
  const std::string presents = "Quillon Proudly Presents";
  // Two copies leave x 1100 together: one settles at 600 at full strength while the other runs on
  // to 0 and fades away. The title below repeats this from 62, while the first line is still
  // leaving until 63.
  SlideInText(1100, 400, 600, 400, presents, 2, TextColour, TextOutline, 56, 58, t);
  SlideOutText(1100, 400, 0, 400, presents, 2, TextColour, TextOutline, 56, 58, t);
  HoldText(600, 400, presents, 2, TextColour, TextOutline, 58, 61, t);
  SlideOutText(600, 400, 0, 400, presents, 2, TextColour, TextOutline, 61, 63, t);
  const std::string title = "Tarnwick";
  SlideInText(1100, 400, 600, 400, title, 3, TextColour, TextOutline, 62, 64, t);
  SlideOutText(1100, 400, 0, 400, title, 3, TextColour, TextOutline, 62, 64, t);
  HoldText(600, 400, title, 3, TextColour, TextOutline, 64, 69, t);
  if (t > 69) Form1->DrawMenuBackground(-1, -1, -1.0f);
  // Drawn over the menu background, this patch fades from 255 to 0 to uncover it.
  if (t >= 69 && t <= 70) DrawPatch(34, Nearest(255 - (t - 69.0) * 255));
}

void EpilogueScript(float t, float& scroll) {
  const std::string title = "Epilogue";
  // Both copies fade out and no HoldText follows, so the title is gone by 2, before the first
  // panel starts at 3.
  SlideOutText(1100, 400, 600, 400, title, 3, TextColour, TextOutline, 0, 2, t);
  SlideOutText(1100, 400, 0, 400, title, 3, TextColour, TextOutline, 0, 2, t);
  for (const tpanel& p : EpiloguePanels) DrawPanel(p, t, scroll);
  // The scroll follows the pictures in this script.
  ScrollKey(0, 300, scroll, 17, 18, t);
  if (t >= 29 && t <= 30) DrawPatch(33, Nearest((t - 29.0) * 255));
  if (t > 30) DrawPatch(33, 255);
}

// The pad half of "any key or pad control": a pad axis or hat that rests away from its centre
// (a throttle, a stuck hat) would end a sequence on its first frame, or hold the epilogue's
// wait for release for ever, so each counts only once it has been seen centred since the
// sequence began. Buttons count at once, as keys do.
class tpadskip {
 public:
  // Whether a pad control counts as down in the last input update.
  bool Down() {
    // A pad that appears during the sequence gets a new entry with nothing marked as centred.
    if (Centred.size() < GamePads.size()) Centred.resize(GamePads.size());
    bool down = false;
    for (size_t i = 0; i < GamePads.size(); ++i) {
      const std::array<bool, 49>& pressed = GamePads[i]->Pressed;
      std::array<bool, 7>& centred = Centred[i];
      // A control at rest is marked on the first look and counts when moved later; one that is off
      // centre from the start is ignored until it has come back once.
      auto look = [&](size_t control, bool off) {
        if (!off)
          centred[control] = true;
        else if (centred[control])
          down = true;
      };
      for (size_t axis = 0; axis < 6; ++axis)
        look(axis, pressed[1 + 2 * axis] || pressed[2 + 2 * axis]);
      // The four directions share one entry, so a hat is centred only when none of them is
      // pressed.
      look(6,
           pressed[PadPovUp] || pressed[PadPovRight] || pressed[PadPovDown] || pressed[PadPovLeft]);
      for (int b = PadFirstButton; b <= PadLastButton; ++b) down = down || pressed[size_t(b)];
    }
    return down;
  }

 private:
  std::vector<std::array<bool, 7>> Centred;  // per pad: the six axes, then its hats together
};

// Runs a script on the game timer's seconds until its end or any key or pad control.
template <class Script>
void RunCutscene(float end, Script script, tpadskip& pads) {
  TDGraphics& graphics = *Form1->Graphics;
  tdinput& input = *Form1->Input;
  float scroll = 0;
  float t = 0;
  // The scripts end at 74 and 35 seconds, so the 200-second limit is not what normally stops the
  // loop.
  do {
    t = Form1->Timer->Elapsed();
    graphics.BeginScene(1.0f, 1.0f);
    if (t <= 69) graphics.Clear(221, 215, 198);
    script(t, scroll);
    if (t > end) {
      // The scene opened for this frame is closed without showing it.
      graphics.Device->EndScene();
      return;
    }
    const float barScaleY = static_cast<float>(ScreenHeight * 75 / 1200.0);
    // Stretching the 2-pixel patch by 75 layout rows per pixel makes each bar 150 rows high, so
    // the lower one, from 1050, ends at 1200. The bars come after the script to cover pictures
    // scrolling past the edges.
    const float barScaleX = static_cast<float>(ScreenWidth / 2.0);
    Form1->Sprites->DrawScaled(CutsceneSprites[33], 255, 0, 0, 0xFFFFFF, barScaleX, barScaleY);
    Form1->Sprites->DrawScaled(CutsceneSprites[33], 255, 0, static_cast<float>(ScaleY(1050)),
                               0xFFFFFF, barScaleX, barScaleY);
    graphics.EndSceneAndPresent();
    input.UpdateKeyboard();
    if (input.PressedKey() > 0 || pads.Down()) return;
  } while (t < 200);
}

void PlaySong(const char* file) {
  Form1->Audio->PlayMusic(file, false, static_cast<float>(MusicVolume / 100.0), 1.0f);
}

}  // namespace

void TForm1::PlayIntro() {
  for (int i = 0; i < 4; i++)
    IntroTextures[i] = Sprites->AddSprite(IntroFiles[i], 0, 0, 1, 1, false);
  for (const tcutpicture& p : CutPictures)
    CutsceneSprites[p.Number] = Sprites->AddSprite(p.File, p.Left, p.Top, p.Width, p.Height, false);
  // Drawing each picture file once brings its texture in before the timed frames.
  for (int i = 0; i < 3; i++) Sprites->Draw(IntroTextures[i], 0, 0, 0, 0);
  // Restarted after the sprites are made and drawn, so that loading time does not use up the
  // script's first seconds.
  Timer->Restart(0);
  tpadskip pads;
  PlaySong("snd\\intro.ogg");
  RunCutscene(74, IntroScript, pads);
}

void TForm1::PlayEpilogue() {
  // Pictures 27 to 29 lie in this fourth file and appear only in the epilogue, so PlayIntro does
  // not draw it in advance.
  Sprites->Draw(IntroTextures[3], 0, 0, 0, 0);
  Timer->Restart(0);
  tpadskip pads;
  // Waits until keys and pad controls are let go, so that one still held from before does not end
  // the sequence on its first frame. The same pads object goes on to RunCutscene and keeps what it
  // has seen centred.
  do Input->UpdateKeyboard();
  while (Input->PressedKey() != 0 || pads.Down());
  PlaySong("snd\\end.ogg");
  RunCutscene(35, EpilogueScript, pads);
  PlaySong("snd\\menu4.ogg");
}
