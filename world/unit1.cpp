/*
 * Loads the game's songs, models, sprites and effects from tables and keeps the returned indices
 * in globals that other modules draw and play by. LoadManifestGroup loads one group, so a caller
 * can draw a loading screen in between, and LoadManifest runs the whole series at once. In a run
 * of variants just the first entry has a global and the rest are reached by an offset, so table
 * order, group bounds and loading order belong together. While models load, failureLabel carries
 * the latest message met in the table.
 */
#include "world/unit1.h"

#include "engine/settings.h"
#include "engine/text.h"
#include "world/world.h"

TForm1* Form1 = nullptr;

// Zero stands here until LoadModels writes the real index. It is also the position of the first
// table row, so an index read too early looks valid.
int32_t ModelPlayer = 0, ModelGuide = 0, FloorModel = 0, ModelGoal = 0, ModelMask = 0,
        ModelConveyor = 0, ModelTeleport = 0;
// Starts at the position of seina1.exp in ManifestModels, counted from 0, so it agrees with the
// table even before loading.
int32_t ModelWall = 26;
// Indexed by the gun in hand; no table row fills entry 0, which means no gun. The file numbers
// differ from the gun numbers: gun 1 is weapon2.exp.
int32_t ModelWeapon[4] = {0, 0, 0, 0};
int32_t ModelFlame = 0, ModelShell = 0, ModelShot = 0, ModelTreasure1 = 0, ModelTreasure2 = 0,
        ModelTreasure3 = 0, ModelSpikes = 0, ModelSpikeHoles = 0, ModelBlood = 0;
int32_t ModelPotionSpeed = 0, ModelPotionHealth = 0, ModelPotionInvisible = 0,
        ModelPotionInvincible = 0, ModelPotionBless = 0, ModelPotionLife = 0, ModelPotionKill = 0;
int32_t ModelShadow = 0, ModelZombie = 0, ModelZombieDead = 0, ModelCreateTile = 0, ModelEmpty = 0,
        ModelGhost = 0, ModelGhostDead = 0, ModelWarrior = 0, ModelWarriorDead = 0, ModelRock = 0,
        ModelRockDead = 0, ModelArrow = 0, ModelArrowDead = 0, ModelArrowShadow = 0,
        ModelArrowTrap = 0, ModelRockTrap = 0, ModelPillar = 0, ModelDeco = 0, ModelDecoS = 0;

int32_t BackgroundSprite = 0, ShopIcons = 0, SpriteStartMark = 0, SpriteWhite = 0;

int32_t SndGhost = 0, SndBelt = 0, SndComplete = 0, SndLats = 0, SndPoints = 0, SndClip = 0,
        SndSpikes = 0, SndTeleport = 0, SndButton = 0, SndShot = 0, SndStep = 0, SndShell = 0,
        SndCrack = 0, SndClick = 0, SndArgh1 = 0, SndArgh2 = 0, SndAuts = 0, SndPickup = 0,
        SndHit = 0, SndArrow = 0, SndRock = 0;

// A row gives the file, whether it goes through the skinned loader, the global for its index and
// the message for a failure. Rows with nullptr belong to the named row above them: DrawCell adds a
// variant to the base, so FloorModel + 12 has to be laatta13.exp. Moving a row shifts the
// positions that LoadManifestGroup writes out as numbers. A file listed twice, such as zombie.exp,
// is loaded once for each global.
const tmanifestmodel ManifestModels[ManifestModelCount] = {
    {"3dhahmobin.exp", true, &ModelPlayer, ""},
    {"guide.exp", false, &ModelGuide, ""},
    {"laatta1.exp", false, &FloorModel, ""},
    {"laatta2.exp", false, nullptr, ""},
    {"laatta3.exp", false, nullptr, ""},
    {"laatta4.exp", false, nullptr, ""},
    {"laatta5.exp", false, nullptr, ""},
    {"laatta6.exp", false, nullptr, ""},
    {"laatta7.exp", false, nullptr, ""},
    {"laatta8.exp", false, nullptr, ""},
    {"laatta9.exp", false, nullptr, ""},
    {"laatta10.exp", false, nullptr, ""},
    {"laatta11.exp", false, nullptr, ""},
    {"laatta12.exp", false, nullptr, ""},
    {"laatta13.exp", false, nullptr, ""},
    {"maali.exp", false, &ModelGoal, ""},
    {"mask.exp", false, &ModelMask, ""},
    {"conveyor1.exp", false, &ModelConveyor, ""},
    {"conveyor2.exp", false, nullptr, ""},
    {"conveyor3.exp", false, nullptr, ""},
    {"conveyor4.exp", false, nullptr, ""},
    {"conveyor5.exp", false, nullptr, ""},
    {"conveyor6.exp", false, nullptr, ""},
    {"conveyor7.exp", false, nullptr, ""},
    {"conveyor8.exp", false, nullptr, ""},
    {"teleport.exp", false, &ModelTeleport, ""},
    {"seina1.exp", false, &ModelWall, ""},
    {"seina2.exp", false, nullptr, ""},
    {"seina3.exp", false, nullptr, ""},
    {"seina4.exp", false, nullptr, ""},
    {"seina5.exp", false, nullptr, ""},
    {"seina6.exp", false, nullptr, ""},
    {"seina7.exp", false, nullptr, ""},
    {"seina8.exp", false, nullptr, ""},
    {"seina9.exp", false, nullptr, ""},
    {"seina10.exp", false, nullptr, ""},
    {"seina11.exp", false, nullptr, ""},
    {"seina12.exp", false, nullptr, ""},
    {"weapon2.exp", true, &ModelWeapon[1], "Error loading weapon2.exp"},
    {"weapon1.exp", true, &ModelWeapon[2], "Error loading weapon1.exp"},
    {"weapon3.exp", true, &ModelWeapon[3], "Error loading weapon3.exp"},
    {"liekki.exp", false, &ModelFlame, ""},
    {"hylsy.exp", false, &ModelShell, ""},
    {"ammo.exp", false, &ModelShot, ""},
    {"treasure1.exp", true, &ModelTreasure1, "File treasure1.exp not found"},
    {"treasure2.exp", false, &ModelTreasure2, ""},
    {"treasure3.exp", false, &ModelTreasure3, ""},
    {"spikes.exp", false, &ModelSpikes, "Error loading spikes.exp"},
    {"spikeholes.exp", false, &ModelSpikeHoles, ""},
    {"blood.exp", false, &ModelBlood, "Error loading blood.exp"},
    {"potion_of_speed.exp", false, &ModelPotionSpeed, "Error loading speedpot.exp"},
    {"potion_of_health.exp", false, &ModelPotionHealth, "Error loading healthpot.exp"},
    {"potion_of_invisibility.exp", false, &ModelPotionInvisible, "Error loading invispot.exp"},
    {"potion_of_invincility.exp", false, &ModelPotionInvincible, "Error loading invinpot.exp"},
    {"potion_of_blessing.exp", false, &ModelPotionBless, "Error loading blesspot.exp"},
    {"potion_of_life.exp", false, &ModelPotionLife, "Error loading lifepot.exp"},
    {"potion_of_kill_all.exp", false, &ModelPotionKill, "Error loading killpot.exp"},
    {"shadow.exp", false, &ModelShadow, ""},
    {"zombie.exp", true, &ModelZombie, ""},
    {"zombie.exp", true, &ModelZombieDead, ""},
    {"createlaatta.exp", false, &ModelCreateTile, ""},
    {"empty.exp", false, &ModelEmpty, ""},
    {"ghost.exp", true, &ModelGhost, ""},
    {"ghost.exp", true, &ModelGhostDead, ""},
    {"warrior.exp", true, &ModelWarrior, ""},
    {"warriordead.exp", true, &ModelWarriorDead, ""},
    {"rock.exp", false, &ModelRock, ""},
    {"rock.exp", false, &ModelRockDead, ""},
    {"arrow.exp", false, &ModelArrow, ""},
    {"arrow.exp", false, &ModelArrowDead, ""},
    {"arrowshadow.exp", false, &ModelArrowShadow, ""},
    {"arrowtrap.exp", false, &ModelArrowTrap, ""},
    {"rocktrap.exp", false, &ModelRockTrap, ""},
    {"pylvas1.exp", false, &ModelPillar, "Error loading pylvas1.exp"},
    {"patsas2.exp", false, nullptr, ""},
    {"pylvas2.exp", false, nullptr, ""},
    {"pylvas3.exp", false, nullptr, ""},
    {"pylvas4.exp", false, nullptr, ""},
    {"koriste1.exp", false, &ModelDeco, ""},
    {"koriste2.exp", false, nullptr, ""},
    {"koriste3.exp", false, nullptr, ""},
    {"koriste4.exp", false, nullptr, ""},
    {"koriste5.exp", false, nullptr, ""},
    {"koriste6.exp", false, nullptr, ""},
    {"koriste7.exp", false, nullptr, ""},
    {"koriste1s.exp", false, &ModelDecoS, ""},
    {"koriste2s.exp", false, nullptr, ""},
    {"koriste3s.exp", false, nullptr, ""},
    {"koriste4s.exp", false, nullptr, ""},
    {"koriste5s.exp", false, nullptr, ""},
    {"koriste6s.exp", false, nullptr, ""},
    {"koriste7s.exp", false, nullptr, ""},
};

const char* const ManifestSongs[16] = {
    "snd\\intro.ogg",   "snd\\end.ogg",     "snd\\menu4.ogg",   "snd\\menu3.ogg",
    "snd\\Level2.ogg",  "snd\\Level3.ogg",  "snd\\Level4.ogg",  "snd\\Level5.ogg",
    "snd\\Level6.ogg",  "snd\\Level7.ogg",  "snd\\Level8.ogg",  "snd\\Level9.ogg",
    "snd\\Level10.ogg", "snd\\Level11.ogg", "snd\\Level12.ogg", "snd\\Level13.ogg"};

namespace {

struct teffect {
  const char* File;
  int32_t* Global;
};
// A null Global means the sound is loaded without its index being kept. Such rows must stay right
// after their named row: shot2.wav and shot3.wav follow shot.wav, at SndShot + 1 and + 2.
const teffect Effects[25] = {
    {"ghost.wav", &SndGhost},    {"belt.wav", &SndBelt},         {"complete.wav", &SndComplete},
    {"lats2.wav", &SndLats},     {"points2.wav", &SndPoints},    {"clip.wav", &SndClip},
    {"spikes1.wav", &SndSpikes}, {"teleport.wav", &SndTeleport}, {"button.wav", &SndButton},
    {"shot.wav", &SndShot},      {"shot2.wav", nullptr},         {"shot3.wav", nullptr},
    {"askel.wav", &SndStep},     {"askel2.wav", nullptr},        {"shell1.wav", &SndShell},
    {"shell2.wav", nullptr},     {"crack.wav", &SndCrack},       {"naps.wav", &SndClick},
    {"argh1.wav", &SndArgh1},    {"argh2.wav", &SndArgh2},       {"auts.wav", &SndAuts},
    {"test.wav", &SndPickup},    {"hit.wav", &SndHit},           {"arrow.wav", &SndArrow},
    {"rock.wav", &SndRock}};

constexpr const char* MenuPicture = "gfx\\mainmenu.jpg";
constexpr const char* AtlasPicture = "textures.png";  // in the texture folder

// Each rectangle is left, top, width and height in texels, for the small atlas and for the one in
// gfx2048.
struct tpiece {
  int32_t Small[4];
  int32_t Big[4];
};
// Shop pictures in ShopIcons order, then the start mark and the white texel.
const tpiece ShopPieces[6] = {
    {{512, 256, 125, 80}, {1024, 512, 250, 160}}, {{637, 336, 125, 80}, {1274, 672, 250, 160}},
    {{637, 256, 125, 80}, {1274, 512, 250, 160}}, {{512, 416, 125, 80}, {1024, 832, 250, 160}},
    {{512, 336, 125, 80}, {1024, 672, 250, 160}}, {{637, 416, 125, 80}, {1274, 832, 250, 160}}};
// The large rectangle is not exactly twice the small one here, 93 against 47 wide, so both are
// written out instead of one being doubled.
const tpiece StartMarkPiece = {{513, 794, 47, 19}, {1027, 1589, 93, 38}};
const tpiece WhitePiece = {{517, 769, 1, 1}, {1029, 1537, 1, 1}};

// Rectangle and folder both follow TextureDir, so it must be set before the sprites load. Any
// folder but gfx2048 takes the small rectangles.
int32_t AddPiece(td2dsprites& sprites, const tpiece& p) {
  const int32_t* r = TextureDir == "gfx2048\\" ? p.Big : p.Small;
  return sprites.AddSprite(TextureDir + AtlasPicture, r[0], r[1], r[2], r[3], false);
}

// Loads rows first to last, both included. Objects3D must exist by then, since it is used without
// a test.
void LoadModels(int32_t first, int32_t last, TDGraphics& graphics, std::string& failureLabel) {
  for (int32_t i = first; i <= last; ++i) {
    const tmanifestmodel& m = ManifestModels[i];
    // The label is set before the load, so it already stands if the load fails. A row without one
    // keeps the label before it: while spikeholes.exp loads, the spikes message still stands.
    if (*m.Label) failureLabel = m.Label;
    const std::string path = TextureDir + m.File;
    const int32_t index = m.Skinned ? Objects3D->LoadSkinned(graphics.Device, path)
                                    : Objects3D->LoadRigid(graphics.Device, path);
    if (m.Global) *m.Global = index;
  }
}

void LoadEffects(int32_t first, int32_t last, taudiere& audio) {
  for (int32_t i = first; i <= last; ++i) {
    const int32_t index = audio.LoadEffect(std::string("snd\\") + Effects[i].File);
    if (Effects[i].Global) *Effects[i].Global = index;
  }
}

}  // namespace

// The file names alone, copied out of Effects, so this has to be defined after it. A new sound
// needs a row there, an entry here, both sizes raised and a bound changed in LoadManifestGroup.
const char* const ManifestEffects[25] = {
    Effects[0].File,  Effects[1].File,  Effects[2].File,  Effects[3].File,  Effects[4].File,
    Effects[5].File,  Effects[6].File,  Effects[7].File,  Effects[8].File,  Effects[9].File,
    Effects[10].File, Effects[11].File, Effects[12].File, Effects[13].File, Effects[14].File,
    Effects[15].File, Effects[16].File, Effects[17].File, Effects[18].File, Effects[19].File,
    Effects[20].File, Effects[21].File, Effects[22].File, Effects[23].File, Effects[24].File};

// The model bounds 0-1, 2-15, 16-25, 26-46, 47-51, 52-61 and 62-91 cover the 92 table rows once
// each, in ascending order. A row added to the table needs a bound changed here as well, or it is
// not loaded. A value outside the cases loads nothing.
void LoadManifestGroup(tloadgroup group, TDGraphics& graphics, td2dsprites& sprites,
                       taudiere& audio, std::string& failureLabel) {
  switch (group) {
    case tloadgroup::Songs:
      for (const char* song : ManifestSongs) audio.LoadMusic(song);
      break;
    case tloadgroup::FirstModels:
      LoadModels(0, 1, graphics, failureLabel);
      break;
    case tloadgroup::MenuSprites:
      BackgroundSprite = sprites.AddSprite(MenuPicture, 0, 0, 800, 450, false);
      // Just the first shop picture's index is kept. The other five are added straight after it,
      // before the font, so that they can be reached as ShopIcons + 1 to + 5.
      ShopIcons = AddPiece(sprites, ShopPieces[0]);
      for (int i = 1; i < 6; ++i) AddPiece(sprites, ShopPieces[i]);
      BuildFont(sprites);
      break;
    case tloadgroup::Models2To15:
      LoadModels(2, 15, graphics, failureLabel);
      break;
    case tloadgroup::Models16To25:
      LoadModels(16, 25, graphics, failureLabel);
      break;
    case tloadgroup::Models26To46:
      LoadModels(26, 46, graphics, failureLabel);
      // The labels of spikes.exp and of the invisibility potion stand before the loading
      // screen's steps 5 and 6, which the driver draws after these groups.
      failureLabel = ManifestModels[47].Label;
      break;
    case tloadgroup::Models47To51:
      LoadModels(47, 51, graphics, failureLabel);
      failureLabel = ManifestModels[52].Label;
      break;
    case tloadgroup::Models52To61:
      LoadModels(52, 61, graphics, failureLabel);
      break;
    case tloadgroup::Models62To91:
      LoadModels(62, 91, graphics, failureLabel);
      break;
    case tloadgroup::HudSprites:
      SpriteStartMark = AddPiece(sprites, StartMarkPiece);
      SpriteWhite = AddPiece(sprites, WhitePiece);
      break;
    case tloadgroup::Effects0To15:
      LoadEffects(0, 15, audio);
      break;
    case tloadgroup::Effects16To24:
      LoadEffects(16, 24, audio);
      break;
  }
}

// After a full run failureLabel still holds the last label that was not empty, that of
// pylvas1.exp, so a text in it is no sign of failure by itself.
void LoadManifest(TDGraphics& graphics, td2dsprites& sprites, taudiere& audio,
                  std::string& failureLabel) {
  // The cast relies on the groups being numbered from 0 without gaps, in the order they are to
  // load.
  for (int32_t g = 0; g < LoadGroupCount; ++g)
    LoadManifestGroup(static_cast<tloadgroup>(g), graphics, sprites, audio, failureLabel);
}

// Takes the folder as an argument instead of reading TextureDir, so a caller can ask about a
// folder that is not in use. It must end in a backslash, because folder and file name are simply
// joined.
std::vector<std::string> ManifestPictures(const std::string& textureDir) {
  return {textureDir + AtlasPicture, MenuPicture, FontPicture};
}
