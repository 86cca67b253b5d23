#pragma once
// The game form and the asset manifest: the engine objects the game flow creates and frees,
// the results of the last level play, and every model, sprite and effect the game loads once at
// start-up, each under the global through which the rest of the game addresses it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dgraphics.h"
#include "engine/dinput.h"
#include "engine/dtimer.h"
#include "engine/object3d.h"
#include "engine/quillonsfx.h"
#include "platform/forms/forms.h"

class TForm1 : public TForm {
 public:
  // The game form's window (the one the graphics device makes) shows its caption, which
  // starts as its name: the driver empties both while the game runs.
  TForm1() {
    SetName("Tarnwick");
    SetCaption("Tarnwick");
  }
  // The methods spanning the level loop and the game flow; their bodies live with the parts
  // of the game that own them.
  void GameLoop();
  void PlayTheGame(int32_t& MenuOption);  // MenuOption := 1 when a top-10 table was entered
  void FormDeactivate();
  void InitializeDx();
  void FormCreate();
  void WaitPicture();
  // Menu screens and cutscenes.
  void DrawMenuBackground(int32_t x, int32_t y, float halfHeight);  // x < 0: no panel
  bool ChoosePlayer();  // True: a slot in use was chosen (CurrentPlayer)
  void DrawPlayerStatus(int32_t x, int32_t y, uint32_t colour);
  void SetupScreen();
  void PlayIntro();
  void PlayEpilogue();
  bool BuyEquipment();      // True: on to the level selection; False: back to choose player
  bool ChooseLevel();       // True: the open level CurrentLevel was chosen; False: to the shop
  bool ShowLevelResults();  // True: go on (Space, Enter, pad button); False: Esc
  // Scene drawing of the level loop (drawn frames only): the window of cells around the
  // player, one cell, and the player's blob shadow with the stencil masks on lower neighbours.
  void DrawLevel(int32_t seen, uint16_t frame);
  void DrawCell(int32_t x, int32_t z, uint16_t frame);
  void BeginShadowStencil(int32_t x, int32_t z);
  void DrawLedgeMask(int32_t x, int32_t z, int32_t dx, int32_t dz);
  void DrawBlobShadow(float x, float y, float z, float scale);
  void EndShadowStencil();

  int32_t LoadingSteps = 0;        // loading-screen frames shown so far
  tdinput* Input = nullptr;        // keyboard and game pads
  taudiere* Audio = nullptr;       // songs and effects
  td2dsprites* Sprites = nullptr;  // every 2D sprite
  TDGraphics* Graphics = nullptr;  // the device wrapper
  int64_t LevelTime = 0;           // milliseconds of the last level play
  int64_t TimeRank = 0;            // 1..5 among the level's fastest times, 10 when not placed
  tdtimer* Timer = nullptr;        // the fixed step of every loop
  int32_t LevelOutcome = 0;        // last level loop: 0 retreated, 1 game over, 2 completed
  int32_t KillCount = 0;           // creatures killed in the last attempt
  int32_t PotionCount = 0;         // potions picked up in the last attempt
  int32_t TreasureCount = 0;       // treasures picked up in the last attempt
  int32_t ShotCount = 0;           // rounds fired in the last attempt
  int32_t ScoreAtStart = 0;        // the player's score when the level was started
};

extern TForm1* Form1;  // the one game form, made at start-up

// ---------------------------------------------------------------------------------------------
// Model indices into Objects3D. Families of variants are consecutive: FloorModel + v (13),
// ModelConveyor + frame (8), ModelWall + v (12), ModelPillar + v (5), ModelDeco + v and
// ModelDecoS + v (7 each).
extern int32_t ModelPlayer, ModelGuide, FloorModel, ModelGoal, ModelMask, ModelConveyor,
    ModelTeleport;
// The first wall model. It holds its place in the load order (26) from the start, since the
// cells off the grid stand for walls before anything is loaded.
extern int32_t ModelWall;
extern int32_t ModelWeapon[4];  // [1] pistol, [2] submachine gun, [3] assault rifle
extern int32_t ModelFlame, ModelShell, ModelShot, ModelTreasure1, ModelTreasure2, ModelTreasure3,
    ModelSpikes, ModelSpikeHoles, ModelBlood;
extern int32_t ModelPotionSpeed, ModelPotionHealth, ModelPotionInvisible, ModelPotionInvincible,
    ModelPotionBless, ModelPotionLife, ModelPotionKill;
extern int32_t ModelShadow, ModelZombie, ModelZombieDead, ModelCreateTile, ModelEmpty, ModelGhost,
    ModelGhostDead, ModelWarrior, ModelWarriorDead, ModelRock, ModelRockDead, ModelArrow,
    ModelArrowDead, ModelArrowShadow, ModelArrowTrap, ModelRockTrap, ModelPillar, ModelDeco,
    ModelDecoS;

// Sprite indices into the driver's sprite list (FontBase is the text engine's).
extern int32_t BackgroundSprite;  // the screen picture that the screens reload
extern int32_t ShopIcons;         // + 0..5: pistol, its rounds, SMG, its rounds, rifle, its rounds
extern int32_t SpriteStartMark, SpriteWhite;

// Effect numbers of TForm1::Audio. SndShot + gun - 1, SndStep + 0..1, SndShell + 0..1.
extern int32_t SndGhost, SndBelt, SndComplete, SndLats, SndPoints, SndClip, SndSpikes, SndTeleport,
    SndButton, SndShot, SndStep, SndShell, SndCrack, SndClick, SndArgh1, SndArgh2, SndAuts,
    SndPickup, SndHit, SndArrow, SndRock;

// ---------------------------------------------------------------------------------------------
// Loading the manifest

// One entry of the model table: file under TextureDir, loader, and the failure label set just
// before it is loaded (empty: the label stays as it was).
struct tmanifestmodel {
  const char* File;
  bool Skinned;
  int32_t* Global;  // where its index goes (nullptr for a variant addressed as base + v)
  const char* Label;
};
constexpr int32_t ManifestModelCount = 92;
extern const tmanifestmodel ManifestModels[ManifestModelCount];
extern const char* const ManifestSongs[16];
extern const char* const ManifestEffects[25];

// The groups of the loading, in the driver's order; the driver shows the intro and the loading
// screen between them.
enum class tloadgroup {
  Songs,        // the sixteen songs, registered, not played
  FirstModels,  // models 0 and 1
  MenuSprites,  // the menu picture, the six shop pictures, the 91 glyphs
  Models2To15,
  Models16To25,
  Models26To46,
  Models47To51,
  Models52To61,
  Models62To91,
  HudSprites,  // the start mark and the white texel
  Effects0To15,
  Effects16To24,
};
constexpr int32_t LoadGroupCount = 12;

// Loads one group into Objects3D (on graphics.Device), sprites and audio, appending in the
// manifest's order and setting the globals. failureLabel is set before the models that carry a
// label; a model that cannot be loaded throws (EFOpenError, EReadError, EAbort) with the label
// left as the message's tail. Pictures and effects that cannot be loaded are no failure.
// Needs SetDevice to have run; the sprite rectangles follow TextureDir.
void LoadManifestGroup(tloadgroup group, TDGraphics& graphics, td2dsprites& sprites,
                       taudiere& audio, std::string& failureLabel);
// Every group in order.
void LoadManifest(TDGraphics& graphics, td2dsprites& sprites, taudiere& audio,
                  std::string& failureLabel);
// The picture files the manifest asks the texture cache for, in the order of their first
// request, with the texture folder textureDir: the texture atlas (the texture of every model
// and of the texture pieces), the menu picture and the font.
std::vector<std::string> ManifestPictures(const std::string& textureDir);
