// Scene benchmark: the heaviest view of the busiest built-in level (the level with the most
// creatures; the player's cell whose window of cells and creatures holds the most models,
// every cell seen) drawn as the level loop draws a frame, HUD and present included, at
// 1024 x 768 offscreen, finished (glFinish) every frame, with the gfx1024 and the gfx2048 model
// sets. Beside it: one frame of the game recorded (every draw with its matrices, blending,
// depth and stencil use, every sprite quad, in the game's order) and drawn again as bare
// OpenGL from one prepared buffer straight into the window, with its swap; both frames are
// read back, and the ratio is printed only when both cover the same pixels and pass the same
// samples. Then the parts of the frame on their own (cells only, HUD and fades only, an empty
// frame, the present of a finished frame beside the window's bare swap). The figures are
// medians of rounds taken in turn. Prints figures; never fails.
//
//   bench_scene [game folder] [frames] [rounds]   (default: ../game beside this program, 20
//                                                 frames a figure, 5 rounds)
// With TARNWICK_BENCH_FRAMES set to a folder, the two read-back frames are written there.
#include "world/scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/benchtools.h"
#include "bench/framerecorder.h"
#include "engine/dgraphics.h"
#include "engine/object3d.h"
#include "engine/quillonsfx.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "engine/xmlparser.h"
#include "platform/d3d8/benchgl.h"
#include "world/creatures.h"
#include "world/gameloop.h"
#include "world/level.h"
#include "world/missiles.h"
#include "world/monsters.h"
#include "world/particles.h"
#include "world/players.h"
#include "world/unit1.h"
#include "world/world.h"

namespace {

constexpr int Width = 1024, Height = 768;

// The models the frame draws for the window around (cx, cz), as the scene's rules pick them
// (every cell seen), with their positions; creatures by their kind's model.
struct tdrawn {
  int32_t Model;
  float X, Y, Z, RX, RY, RZ, Scale;
};
std::vector<tdrawn> DrawnModels(int32_t cx, int32_t cz) {
  std::vector<tdrawn> out;
  for (int32_t z = cz - 7; z <= cz + 9; z++)
    for (int32_t x = cx - 7; x <= cx + 7; x++) {
      if (!InGrid(x, z)) continue;
      const tcell& c = World[x][z];
      const float fx = float(x), fz = float(z);
      if (c.Model == -1) {
        if (c.Kind == 10) out.push_back({ModelCreateTile, fx, 0, fz, 0, 0, 0, 1});
      } else if (c.Model == ModelConveyor) {
        out.push_back({ModelConveyor, fx, c.Height, fz, 0, 0, 0, 1});
      } else if (c.Model == BreakableMarker) {
        out.push_back({ModelWall + c.Variant, fx, c.Height, fz, 0, 0, 0, 1});
      } else {
        out.push_back({c.Model + c.Variant, fx, c.Height, fz, 0, 0, 0, 1});
        if (c.Model == ModelArrowTrap || c.Model == ModelPillar || c.Model == ModelRockTrap)
          out.push_back({FloorModel + c.FloorVariant, fx, c.Height, fz, 0, 0, 0, 1});
      }
      if (c.Kind == 3 || c.Kind == 4) {
        out.push_back({ModelSpikes, fx, c.Phase, fz, 0, 0, 0, 1});
        out.push_back({ModelSpikeHoles, fx, 0, fz, 0, 0, 0, 1});
      }
      static const int32_t* items[18] = {
          nullptr,           &ModelTreasure1,   &ModelPotionHealth,     &ModelPotionLife,
          &ModelPotionSpeed, &ModelPotionBless, &ModelPotionInvincible, &ModelPotionInvisible,
          &ModelPotionKill};
      if (c.Item >= 1 && c.Item <= 8) out.push_back({*items[c.Item], fx, c.Height, fz, 0, 0, 0, 1});
      if (c.Item >= 9 && c.Item <= 15)
        out.push_back(
            {(c.Solid ? ModelDecoS : ModelDeco) + c.Item - 9, fx, c.Height, fz, 0, 0, 0, 1});
      if (c.Item == 16) out.push_back({ModelTreasure2, fx, c.Height, fz, 0, 0, 0, 1});
      if (c.Item == 17) out.push_back({ModelTreasure3, fx, c.Height, fz, 0, 0, 0, 1});
    }
  for (const auto& c : Creatures) {
    tcreature* p = c.get();
    int32_t m = -1;
    if (dynamic_cast<tzombie*>(p)) m = ModelZombie;
    if (dynamic_cast<twarrior*>(p)) m = ModelWarrior;
    if (dynamic_cast<tghost*>(p)) m = ModelGhost;
    if (dynamic_cast<tstone*>(p)) m = ModelRock;
    if (dynamic_cast<tarrow*>(p)) m = ModelArrow;
    if (m >= 0) out.push_back({m, c->X, 0, c->Z, 0, 0, 0, 1});
  }
  out.push_back({ModelPlayer, PlayerX, PlayerY, PlayerZ, 0, 0, 0, 1});
  out.push_back({ModelShadow, PlayerX, 0.01f, PlayerZ, 0, 0, 0, 0.8f});
  return out;
}

struct tview {
  std::string Level;
  int32_t Creatures = 0;
  int32_t X = 0, Z = 0;
  size_t Models = 0;
};

// Every built-in level loaded in turn; the one with the most creatures, and in it the floor
// cell whose view holds the most models. Leaves that level loaded, the player on that cell.
tview Heaviest() {
  tview best;
  for (int i = 1; i <= 80; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "lvl/%02d.dat", i);
    tnode* tree = nullptr;
    try {
      tree = LoadHeaderAndScrambled(name, LevelFileCap);
    } catch (const std::exception&) {
      continue;
    }
    tnode::FreeTree(LevelTree);
    LevelTree = tree;
    ClearWorld();
    if (!LoadLevel()) continue;
    if (int32_t(Creatures.size()) > best.Creatures || best.Level.empty()) {
      best.Level = name;
      best.Creatures = int32_t(Creatures.size());
    }
  }
  if (best.Level.empty()) return best;
  tnode::FreeTree(LevelTree);
  LevelTree = LoadHeaderAndScrambled(best.Level, LevelFileCap);
  ClearWorld();
  LoadLevel();
  for (auto& column : World)
    for (auto& c : column) c.Visible = 2;
  for (int32_t x = 0; x < GridSize; x++)
    for (int32_t z = 0; z < GridSize; z++) {
      if (World[x][z].Model == -1 || World[x][z].Solid) continue;
      PlayerX = float(x);
      PlayerZ = float(z);
      const size_t n = DrawnModels(x, z).size();
      if (n > best.Models) best.Models = n, best.X = x, best.Z = z;
    }
  PlayerX = float(best.X);
  PlayerZ = float(best.Z);
  PlayerY = World[best.X][best.Z].Height;
  return best;
}

void Run(const std::string& set, int frames, int rounds) {
  TextureDir = set;
  ScreenWidth = Width;
  ScreenHeight = Height;
  LayoutScaleX = float(Width / 1600.0);
  LayoutScaleY = float(Height / 1200.0);
  CreateObjectCaches();
  {
    TDGraphics g;
    g.Init(nullptr);
    if (!g.CreateDevice(0, Width, Height, false, D3DFMT_X8R8G8B8, 1, D3DFMT_D24S8)) {
      std::printf("scene: no device\n");
      return;
    }
    SetDevice(g.Device, 1);
    td2dsprites sprites(g.Sprite);
    FontSprites = &sprites;
    taudiere audio;
    TForm1 form;
    form.Graphics = &g;
    form.Sprites = &sprites;
    Form1 = &form;
    std::string label;
    try {
      for (int32_t k = 0; k < LoadGroupCount; k++) {
        const tloadgroup group = static_cast<tloadgroup>(k);
        if (group == tloadgroup::Songs || group == tloadgroup::Effects0To15 ||
            group == tloadgroup::Effects16To24)
          continue;
        LoadManifestGroup(group, g, sprites, audio, label);
      }
    } catch (const std::exception& e) {
      std::printf("scene: %s models cannot be loaded (%s %s)\n", set.c_str(), e.what(),
                  label.c_str());
      Form1 = nullptr;
      FontSprites = nullptr;
      FreeObjectCaches();
      return;
    }
    CurrentPlayer = 1;
    Players[1] = tplayer{};
    NewPlayer(1);
    Players[1].Gun = 1;
    Players[1].Own[1] = true;
    Players[1].AmmoCurrent[1] = 8;
    Players[1].AmmoAll[1] = 100;
    const tview view = Heaviest();
    if (view.Level.empty()) {
      std::printf("scene: no built-in level could be loaded\n");
    } else {
      StartMarkY = 0;
      DeathFade = FinishFade = 0;
      Zoom = 0;
      uint16_t frame = 0;
      for (int i = 0; i < 5; i++) DrawSceneFrame(form, ++frame, false, false);

      // One frame drawn through the recorder: what bare GL draws again, in the game's order.
      bench::tframerecorder rec(g.Device);
      if (CachedVertexBuffer) CachedVertexBuffer->Release();  // the first model sets its
      CachedVertexBuffer = nullptr;                           // stream on the recorder
      CachedTexture = nullptr;
      IDirect3DDevice8* const device = g.Device;
      ID3DXSprite* const spriteObject = SpriteObject;
      g.Device = ObjectDevice = &rec;
      SpriteObject = rec.Sprites(spriteObject);
      DrawSceneFrame(form, ++frame, false, false);
      g.Device = ObjectDevice = device;
      SpriteObject = spriteObject;
      const std::vector<uint32_t> gameFrame = bench::ReadFront(device, Width, Height);

      BenchBareGL bare(Width, Height, rec.Meshes, rec.Textures);
      const float* viewProj = rec.Draws.empty() ? nullptr : rec.Draws[0].viewProj;
      for (const BenchDraw& d : rec.Draws)
        if (!d.screen) viewProj = d.viewProj;
      BenchBeginSamples();
      bare.DrawFrame(rec.ClearColor, viewProj, rec.Light, rec.Draws);
      const uint64_t bareSamples = BenchEndSamples();
      const std::vector<uint32_t> bareFrame = bare.ReadFrame();
      bare.Present();
      const std::string tag = set == "gfx2048\\" ? "scene-gfx2048" : "scene-gfx1024";
      bench::KeepFrame(tag + "-game", gameFrame, Width);
      bench::KeepFrame(tag + "-bare", bareFrame, Width);
      int32_t triangles = 0, batches = 0;
      for (const BenchDraw& d : rec.Draws)
        if (d.screen)
          batches++;
        else
          triangles += int32_t(rec.Meshes[size_t(d.mesh)].vertices.size() / 3);

      auto full = [&] {
        DrawSceneFrame(form, ++frame, false, false);
        BenchFinishGL();
      };
      auto cells = [&] {
        g.Clear(0, 0, 0);
        g.BeginScene(LightPower, AmbientPower);
        g.SetCamera(PlayerX, 9, PlayerZ - 3, PlayerX, 0, PlayerZ, 5, 25);
        form.DrawLevel(2, ++frame);
        g.EndSceneAndPresent();
        BenchFinishGL();
      };
      auto hud = [&] {
        g.Clear(0, 0, 0);
        g.BeginScene(LightPower, AmbientPower);
        DeathFade = 30;
        sprites.DrawScaled(SpriteWhite, 120, 0, 0, 0xFFFFFF, float(Width), float(Height));
        DeathFade = 0;
        DrawOutlinedText(ScaleX(100), Height - 30, HudScoreText(Players[1].Score), 255, 0x808000,
                         FontBase, false, 1.0f, 0);
        DrawOutlinedText(ScaleX(400), Height - 30, HudAmmoText(8, 100), 255, 0x808000, FontBase,
                         false, 1.0f, 0);
        DrawOutlinedText(ScaleX(700), Height - 30, HudJumpText(100), 255, 0x808000, FontBase, false,
                         1.0f, 0);
        DrawOutlinedText(ScaleX(1000), Height - 30, "LIVES ^^^^^^^", 255, 0x808000, FontBase, false,
                         1.0f, 0);
        g.EndSceneAndPresent();
        BenchFinishGL();
      };
      auto empty = [&] {
        g.Clear(0, 0, 0);
        g.BeginScene(LightPower, AmbientPower);
        g.EndSceneAndPresent();
        BenchFinishGL();
      };
      auto baseline = [&] {
        bare.DrawFrame(rec.ClearColor, viewProj, rec.Light, rec.Draws);
        bare.Present();
        BenchFinishGL();
      };
      // Present alone, after a frame of cells that GL has finished; the window's swap alone.
      double presentMs = 0, swapMs = 0;
      auto present = [&] {
        g.Clear(0, 0, 0);
        g.BeginScene(LightPower, AmbientPower);
        g.SetCamera(PlayerX, 9, PlayerZ - 3, PlayerX, 0, PlayerZ, 5, 25);
        form.DrawLevel(2, ++frame);
        BenchFinishGL();
        const auto t0 = bench::Clock::now();
        g.EndSceneAndPresent();
        BenchFinishGL();
        presentMs += bench::Ms(bench::Clock::now() - t0);
        bare.DrawFrame(rec.ClearColor, viewProj, rec.Light, rec.Draws);
        BenchFinishGL();
        const auto t1 = bench::Clock::now();
        bare.Present();
        BenchFinishGL();
        swapMs += bench::Ms(bench::Clock::now() - t1);
      };
      auto time = [&](auto&& f) {
        for (int i = 0; i < 3; i++) f();
        const auto t0 = bench::Clock::now();
        for (int i = 0; i < frames; i++) f();
        return bench::Ms(bench::Clock::now() - t0) / frames;
      };
      // Rounds in turn, so that the load of the machine falls on every figure alike.
      std::vector<double> tf, tc, th, te, tb, tp, ts, ratio;
      for (int r = 0; r < rounds; r++) {
        tf.push_back(time(full));
        tb.push_back(time(baseline));
        ratio.push_back(tf.back() / tb.back());
        tc.push_back(time(cells));
        th.push_back(time(hud));
        te.push_back(time(empty));
        presentMs = swapMs = 0;
        for (int i = 0; i < frames; i++) present();
        tp.push_back(presentMs / frames);
        ts.push_back(swapMs / frames);
      }
      auto range = [](const std::vector<double>& v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f-%.2f", *std::min_element(v.begin(), v.end()),
                      *std::max_element(v.begin(), v.end()));
        return std::string(text);
      };
      std::printf(
          "scene benchmark, %s: %s (%d creatures), view from cell (%d, %d): %zu draws (%d sprite "
          "batches), %d triangles, %d x %d; medians of %d rounds of %d frames\n",
          set.c_str(), view.Level.c_str(), view.Creatures, view.X, view.Z, rec.Draws.size(),
          batches, triangles, Width, Height, rounds, frames);
      if (rec.Skipped) std::printf("  %d draws bare GL cannot draw\n", rec.Skipped);
      const bool same =
          bench::SameWork(bench::Covered(gameFrame, rec.ClearColor),
                          bench::Covered(bareFrame, rec.ClearColor), rec.Samples, bareSamples);
      std::printf("  level loop's frame, HUD and present: %7.2f ms (%s)  %6.1f frames/s\n",
                  bench::Median(tf), range(tf).c_str(), 1000 / bench::Median(tf));
      std::printf("    cells and items only:             %7.2f ms (%s)\n", bench::Median(tc),
                  range(tc).c_str());
      std::printf("    fade and HUD only:                %7.2f ms (%s)\n", bench::Median(th),
                  range(th).c_str());
      std::printf("    clear and present only:           %7.2f ms (%s)\n", bench::Median(te),
                  range(te).c_str());
      std::printf(
          "    present of a finished frame:      %7.2f ms (%s); the window's swap alone %.2f ms "
          "(%s)\n",
          bench::Median(tp), range(tp).c_str(), bench::Median(ts), range(ts).c_str());
      std::printf("  bare GL, the same draws and swap:   %7.2f ms (%s)  %6.1f frames/s\n",
                  bench::Median(tb), range(tb).c_str(), 1000 / bench::Median(tb));
      if (same)
        std::printf("  ratio frame / bare GL:              %7.2f (%s)\n", bench::Median(ratio),
                    range(ratio).c_str());
    }
    tnode::FreeTree(LevelTree);
    LevelTree = nullptr;
    ClearCreatures();
    Particles.clear();
    Form1 = nullptr;
    FontSprites = nullptr;
    FreeObjectCaches();
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int frames = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 20;
  const int rounds = argc > 3 && std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 5;
  if (!bench::EnterGameFolder(argc, argv, "scene")) return 0;
  Run("gfx1024\\", frames, rounds);
  Run("gfx2048\\", frames, rounds);
  return 0;
}
