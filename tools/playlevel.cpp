// playlevel: plays one level file full screen with a player of the given name, to look at the
// level drawing and the level loop while the game is built. Not a part of the game.
//
//   playlevel <level file> [player name] [--mode WxH] [--textures 1024|2048] [--armed]
//
// It runs from the game's data folder (its own folder). When the model set of the chosen
// texture size is not there yet, the models are plain coloured boxes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/dgraphics.h"
#include "engine/dinput.h"
#include "engine/dtimer.h"
#include "engine/object3d.h"
#include "engine/quillonsfx.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "engine/xmlparser.h"
#include "world/level.h"
#include "world/players.h"
#include "world/unit1.h"

namespace {

// A box from (x0, y0, z0) to (x1, y1, z1) on bone 0, faces in both windings.
void Box(texpfile& f, float x0, float y0, float z0, float x1, float y1, float z1) {
  // Takes the four corners in order around the face. One call adds twelve vertices, so a full box
  // has five faces and 60 vertices. No bottom face is built.
  auto quad = [&](D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, D3DVECTOR d, D3DVECTOR n) {
    // Two triangles, abc and acd, then the same two with their last two corners swapped, which
    // turns the winding round. The normal n stays the same for both sides.
    const D3DVECTOR order[12] = {a, b, c, a, c, d, a, c, b, a, d, c};
    for (const D3DVECTOR& p : order) {
      tskinvertex v{};
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      v.Weight = 1.0f;
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
      // The texture is one solid colour, so a single texture point at its centre serves for every
      // vertex.
      v.u = v.v = 0.5f;
      f.Vertices.push_back(v);
    }
  };
  quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0});
  // With y0 equal to y1 the sides would have no area, so a flat tile is just its top: 12 vertices.
  if (y1 > y0) {
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {0, 0, -1});
    quad({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {0, 0, 1});
    quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0});
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0});
  }
}

// Two opposite corners in model units, where a floor tile is 1 x 1 around the origin, and a colour
// with alpha in the top byte. An alpha below 0xFF marks a see-through model, such as 0x80FFFF00.
struct tstandin {
  float X0, Y0, Z0, X1, Y1, Z1;
  uint32_t Argb;
};

// The box that stands in for manifest model i.
tstandin StandIn(int32_t i) {
  // The tests below go by position in the manifest, and together they cover 0 to 77. A change in
  // the manifest's order or length needs the ranges moved with it, or models get the wrong box.
  const tstandin tile{-0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0};
  // Works on a copy of the shape, so the one tile can be given a new colour in many cases.
  auto with = [](tstandin s, uint32_t argb) {
    s.Argb = argb;
    return s;
  };
  if (i == 0) return {-0.2f, 0, -0.15f, 0.2f, 1.4f, 0.15f, 0xFF3060C0};  // the player
  if (i == 1) return {-0.45f, 0, -0.45f, 0.45f, 0.02f, 0.45f, 0x80FFFF00};
  // Each model in the range is a little lighter than the one before. The last, i = 14, adds 12 x
  // 0x030303 = 0x242424 and gives 0xFF849474, so no channel carries into the next.
  if (i >= 2 && i <= 14) return with(tile, 0xFF607050 + uint32_t(i - 2) * 0x030303);
  if (i == 15) return with(tile, 0xFFE0C020);
  if (i == 16) return with(tile, 0xFFFFFFFF);
  if (i >= 17 && i <= 24) return with(tile, 0xFF404040 + uint32_t(i - 17) * 0x080808);
  if (i == 25) return with(tile, 0xFF20C0C0);
  if (i >= 26 && i <= 37) return {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f, 0xFF806040};
  if (i >= 38 && i <= 40) return {-0.05f, -0.05f, 0, 0.05f, 0.05f, 0.3f, 0xFF202020};
  if (i == 41) return {-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f, 0xFFFF8000};
  if (i == 42 || i == 43) return {-0.03f, 0, -0.03f, 0.03f, 0.06f, 0.03f, 0xFFE0C040};
  if (i >= 44 && i <= 46) return {-0.2f, 0, -0.15f, 0.2f, 0.25f, 0.15f, 0xFFFFD000};
  if (i == 47) return {-0.4f, 0, -0.4f, 0.4f, 0.4f, 0.4f, 0xFFC0C0C0};
  if (i == 48) return {-0.4f, 0.01f, -0.4f, 0.4f, 0.01f, 0.4f, 0xFF202020};
  if (i == 49) return {-0.04f, 0, -0.04f, 0.04f, 0.04f, 0.04f, 0xFFC00000};
  // From i = 53 on the product outgrows 24 bits: 4 x 0x4080C0 = 0x1020300. The OR keeps alpha at
  // 0xFF whatever spills into the top byte, so that model gets 0xFF020300.
  if (i >= 50 && i <= 56)
    return {-0.1f, 0, -0.1f, 0.1f, 0.3f, 0.1f, 0xFF000000 | (0x4080C0u * uint32_t(i - 49))};
  if (i == 57) return {-0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0x90000000};
  if (i == 58 || i == 59) return {-0.2f, 0, -0.2f, 0.2f, 1.3f, 0.2f, 0xFF40A040};
  if (i == 60) return with(tile, 0x8080FF80);
  if (i == 61) return with(tile, 0xFF181818);
  if (i == 62 || i == 63) return {-0.2f, 0, -0.2f, 0.2f, 1.3f, 0.2f, 0xA0E0E0FF};
  if (i == 64 || i == 65) return {-0.25f, 0, -0.2f, 0.25f, 1.4f, 0.2f, 0xFFC03030};
  if (i == 66 || i == 67) return {-0.35f, 0, -0.35f, 0.35f, 0.7f, 0.35f, 0xFF909090};
  if (i >= 68 && i <= 70) return {-0.03f, 0.3f, -0.3f, 0.03f, 0.36f, 0.3f, 0xFF603010};
  if (i == 71 || i == 72) return {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f, 0xFF505060};
  if (i >= 73 && i <= 77) return {-0.3f, 0, -0.3f, 0.3f, 1.6f, 0.3f, 0xFFA09070};
  return {-0.15f, 0, -0.15f, 0.15f, 0.5f, 0.15f, 0xC0A0A060};  // decorations
}

// The manifest's models as boxes, written to a scratch folder and loaded in manifest order.
void LoadStandIns(TDGraphics& g) {
  // The process id in the name keeps two runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarnwick-playlevel-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (int32_t i = 0; i < ManifestModelCount; i++) {
    const tmanifestmodel& m = ManifestModels[i];
    const tstandin s = StandIn(i);
    texpfile f;
    f.TextureName = "m" + std::to_string(i) + ".png";
    Box(f, s.X0, s.Y0, s.Z0, s.X1, s.Y1, s.Z1);
    f.Bones.push_back(tbone{-1, 0, 0, 0, 0, 0, 0});
    // A skinned model gets 24 bones in all, 1 to 23 being children of bone 0. The box hangs wholly
    // on bone 0, so the others do not move it.
    if (m.Skinned)
      for (int b = 1; b < 24; b++) f.Bones.push_back(tbone{0, 0, 0, 0, 0, 0, 0});
    const std::string file = (folder / ("m" + std::to_string(i) + ".exp")).string();
    SaveExp(file, f);
    IDirect3DTexture8* t = nullptr;
    if (g.Device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t) == D3D_OK) {
      D3DLOCKED_RECT r;
      if (t->LockRect(0, &r, nullptr, 0) == D3D_OK) {
        // Pitch counts bytes and may be more than the 8 bytes of two texels, so the row is found
        // on the byte pointer before the cast to texels.
        for (int y = 0; y < 2; y++)
          for (int x = 0; x < 2; x++)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = s.Argb;
        t->UnlockRect(0);
      }
    }
    // No picture file is written. The texture is put in the cache under the folder and the name
    // the model carries, and this has to happen before the model is loaded below.
    ttexture* e = new ttexture;
    e->Name = folder.string() + "\\" + f.TextureName;
    e->Texture = t;
    TextureCache->Items.push_back(e);
    // The same file that SaveExp wrote, spelled with the backslash of the game's own paths.
    const std::string logical = folder.string() + "\\m" + std::to_string(i) + ".exp";
    const int32_t index = m.Skinned ? Objects3D->LoadSkinned(g.Device, logical)
                                    : Objects3D->LoadRigid(g.Device, logical);
    // Some manifest entries have no global; they are loaded all the same, which keeps the load
    // order.
    if (m.Global) *m.Global = index;
  }
  std::filesystem::remove_all(folder);
}

// Returns the exit code, so main can end with it directly; 2 tells a wrong command line from the 1
// of a failed start.
int Usage() {
  std::fprintf(stderr,
               "usage: playlevel <level file> [player name] [--mode WxH] [--textures 1024|2048] "
               "[--armed]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string levelFile, playerName = "TESTER";
  int width = 1024, height = 768;
  bool armed = false, named = false;
  TextureDir = "gfx1024\\";
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--mode" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 320 || height < 240)
        return Usage();
    } else if (a == "--textures" && i + 1 < argc) {
      const std::string t = argv[++i];
      if (t != "1024" && t != "2048") return Usage();
      TextureDir = "gfx" + t + "\\";
    } else if (a == "--armed") {
      armed = true;
    } else if (levelFile.empty()) {
      // Made absolute here because the working folder changes below, after which a relative path
      // would point elsewhere.
      levelFile = std::filesystem::absolute(a).string();
    } else if (!named) {
      playerName = a;
      named = true;
    } else {
      return Usage();
    }
  }
  if (levelFile.empty()) return Usage();
  // The game's folder is the program's folder; its data paths are relative to it.
  std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path());

  tnode* tree = nullptr;
  try {
    // The level is read and checked before the device is created, so a bad file ends the program
    // with a message and no window.
    tree = LoadHeaderAndScrambled(levelFile, LevelFileCap);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "playlevel: %s: %s\n", levelFile.c_str(), e.what());
    return 1;
  }
  if (!LevelReadable(tree)) {
    std::fprintf(stderr, "playlevel: %s is not a readable level\n", levelFile.c_str());
    tnode::FreeTree(tree);
    return 1;
  }
  LevelTree = tree;

  ScreenWidth = width;
  ScreenHeight = height;
  // The layout is measured on 1600 x 1200: at 1024 x 768 both factors are 0.64.
  LayoutScaleX = float(width / 1600.0);
  LayoutScaleY = float(height / 1200.0);
  CreateObjectCaches();
  TForm1 form;
  Form1 = &form;
  TDGraphics graphics;
  graphics.Init(nullptr);
  if (!graphics.CreateDevice(0, width, height, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8)) return 1;
  SetDevice(graphics.Device, 1);
  td2dsprites sprites(graphics.Sprite);
  FontSprites = &sprites;
  taudiere audio;
  tdinput input;
  if (!input.Init(nullptr, nullptr)) return 1;
  tdtimer timer;
  form.Graphics = &graphics;
  form.Sprites = &sprites;
  form.Audio = &audio;
  form.Input = &input;
  form.Timer = &timer;

  // Takes the four digits out of TextureDir, "1024" from "gfx1024\", to build a path with a
  // forward slash. The manifest's first model stands for the whole set.
  const bool models = std::filesystem::exists(std::string("gfx") + TextureDir.substr(3, 4) + "/" +
                                              ManifestModels[0].File);
  std::string label;
  try {
    for (int32_t g = 0; g < LoadGroupCount; g++) {
      const tloadgroup group = static_cast<tloadgroup>(g);
      // Whatever is not listed here counts as a model group. Without a model set those are
      // skipped, while songs, sprites and effects still load.
      const bool modelGroup = group != tloadgroup::Songs && group != tloadgroup::MenuSprites &&
                              group != tloadgroup::HudSprites &&
                              group != tloadgroup::Effects0To15 &&
                              group != tloadgroup::Effects16To24;
      if (modelGroup && !models) continue;
      LoadManifestGroup(group, graphics, sprites, audio, label);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "playlevel: loading the models failed: %s %s\n", e.what(), label.c_str());
    return 1;
  }
  if (!models) {
    std::fprintf(stderr, "playlevel: no model set in %s, drawing boxes\n", TextureDir.c_str());
    LoadStandIns(graphics);
  }

  CurrentPlayer = 1;
  Players[1].Name = playerName;
  NewPlayer(1);
  // Gives guns 1 to 3 with 200 rounds each and leaves gun 1 in hand.
  if (armed)
    for (int g = 1; g <= 3; g++) {
      Players[1].Own[size_t(g)] = true;
      Players[1].AmmoAll[size_t(g)] = 200;
      Players[1].Gun = 1;
    }
  form.ScoreAtStart = Players[1].Score;
  form.GameLoop();
  std::printf("outcome %d (0 retreated, 1 game over, 2 completed), lives %d, score %d\n",
              form.LevelOutcome, Players[1].Lives, Players[1].Score);

  tnode::FreeTree(LevelTree);
  LevelTree = nullptr;
  input.Release();
  // The globals point at locals of main, so they are cleared before those go out of scope.
  Form1 = nullptr;
  FontSprites = nullptr;
  // Done while graphics is still alive, since the cached textures were made on its device.
  FreeObjectCaches();
  return 0;
}
