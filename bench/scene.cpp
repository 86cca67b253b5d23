// Scene benchmark: the heaviest view of the busiest built-in level (the level with the most
// creatures; the player's cell whose window of cells and creatures holds the most models,
// every cell seen) drawn as the level loop draws a frame, at 1024 x 768 offscreen, finished
// (glFinish) every frame, with the gfx1024 and the gfx2048 model sets. Beside it: the same
// models, matrices and triangles drawn as bare OpenGL from one prepared buffer, and the parts
// of the frame on their own (cells only, HUD and fades only, an empty frame). Prints figures;
// never fails.
//
//   bench_scene [game folder] [frames]     (default: ../game beside this program, 60 frames)
#include "world/scene.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/benchtools.h"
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

// One size serves the device, the layout scales and the bare baseline, so the compared draws fill
// the same number of pixels.
constexpr int Width = 1024, Height = 768;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The models the frame draws for the window around (cx, cz), as the scene's rules pick them
// (every cell seen), with their positions; creatures by their kind's model.
struct tdrawn {
  int32_t Model;
  float X, Y, Z, RX, RY, RZ, Scale;
};
std::vector<tdrawn> DrawnModels(int32_t cx, int32_t cz) {
  std::vector<tdrawn> out;
  // The window is 15 cells wide and 17 deep, reaching 7 cells towards smaller z and 9 towards
  // larger z, so a view takes in at most 255 cells.
  for (int32_t z = cz - 7; z <= cz + 9; z++)
    for (int32_t x = cx - 7; x <= cx + 7; x++) {
      // Near the grid's edge the window hangs over it, and this test keeps World from being
      // indexed out of bounds.
      if (!InGrid(x, z)) continue;
      const tcell& c = World[x][z];
      const float fx = float(x), fz = float(z);
      if (c.Model == -1) {
        // A cell with no model of its own still shows a tile when its Kind is 10, laid at height 0
        // rather than at the cell's Height.
        if (c.Kind == 10) out.push_back({ModelCreateTile, fx, 0, fz, 0, 0, 0, 1});
      } else if (c.Model == ModelConveyor) {
        out.push_back({ModelConveyor, fx, c.Height, fz, 0, 0, 0, 1});
      } else if (c.Model == BreakableMarker) {
        // BreakableMarker is a mark and not a model to draw; the cell shows one of the wall
        // models, picked by Variant.
        out.push_back({ModelWall + c.Variant, fx, c.Height, fz, 0, 0, 0, 1});
      } else {
        out.push_back({c.Model + c.Variant, fx, c.Height, fz, 0, 0, 0, 1});
        // These three models do not bring their own floor, so such a cell adds two entries to the
        // list.
        if (c.Model == ModelArrowTrap || c.Model == ModelPillar || c.Model == ModelRockTrap)
          out.push_back({FloorModel + c.FloorVariant, fx, c.Height, fz, 0, 0, 0, 1});
      }
      if (c.Kind == 3 || c.Kind == 4) {
        // The spikes stand at the cell's current Phase, while their holes stay at ground level.
        out.push_back({ModelSpikes, fx, c.Phase, fz, 0, 0, 0, 1});
        out.push_back({ModelSpikeHoles, fx, 0, fz, 0, 0, 0, 1});
      }
      // The table holds addresses because the model numbers are variables filled in at run time; a
      // static table of values would keep whatever they held at the first call. Slot 0 and slots 9
      // to 17 are null, so only items 1 to 8 may be looked up here.
      static const int32_t* items[18] = {
          nullptr,           &ModelTreasure1,   &ModelPotionHealth,     &ModelPotionLife,
          &ModelPotionSpeed, &ModelPotionBless, &ModelPotionInvincible, &ModelPotionInvisible,
          &ModelPotionKill};
      if (c.Item >= 1 && c.Item <= 8) out.push_back({*items[c.Item], fx, c.Height, fz, 0, 0, 0, 1});
      // Items 9 to 15 map to seven consecutive models after a base that depends on Solid: item 12
      // on a solid cell gives ModelDecoS + 3.
      if (c.Item >= 9 && c.Item <= 15)
        out.push_back(
            {(c.Solid ? ModelDecoS : ModelDeco) + c.Item - 9, fx, c.Height, fz, 0, 0, 0, 1});
      if (c.Item == 16) out.push_back({ModelTreasure2, fx, c.Height, fz, 0, 0, 0, 1});
      if (c.Item == 17) out.push_back({ModelTreasure3, fx, c.Height, fz, 0, 0, 0, 1});
    }
  // The whole Creatures list is taken, without regard to cx and cz, so creatures add the same
  // amount to the count of each candidate cell.
  for (const auto& c : Creatures) {
    tcreature* p = c.get();
    int32_t m = -1;
    // The casts are independent tests, so the last match decides. A creature that matches none
    // keeps -1 and is left out of the list.
    if (dynamic_cast<tzombie*>(p)) m = ModelZombie;
    if (dynamic_cast<twarrior*>(p)) m = ModelWarrior;
    if (dynamic_cast<tghost*>(p)) m = ModelGhost;
    if (dynamic_cast<tstone*>(p)) m = ModelRock;
    if (dynamic_cast<tarrow*>(p)) m = ModelArrow;
    if (m >= 0) out.push_back({m, c->X, 0, c->Z, 0, 0, 0, 1});
  }
  out.push_back({ModelPlayer, PlayerX, PlayerY, PlayerZ, 0, 0, 0, 1});
  // The shadow lies 0.01 above height 0, as surfaces in exactly the same plane would flicker
  // through each other.
  out.push_back({ModelShadow, PlayerX, 0.01f, PlayerZ, 0, 0, 0, 0.8f});
  return out;
}

int32_t Triangles(const std::vector<tdrawn>& d) {
  int32_t n = 0;
  // Counts each placed instance, not each distinct model: a 300-vertex model standing in four
  // cells adds 4 x 100 triangles. Numbers without a loaded model add nothing.
  for (const tdrawn& t : d)
    if (t3dobject* m = ModelAt(t.Model)) n += m->VertexCount / 3;
  return n;
}

struct tview {
  // An empty Level means that no level could be loaded; the other fields then mean nothing.
  std::string Level;
  int32_t Creatures = 0;
  int32_t X = 0, Z = 0;
  size_t Models = 0;
};

// Every built-in level loaded in turn; the one with the most creatures, and in it the floor
// cell whose view holds the most models. Leaves that level loaded, the player on that cell.
tview Heaviest() {
  // Works in two passes: the first finds the level by creature count alone, the second reloads it
  // and tries each standable cell as the viewpoint. It needs the model numbers in place, because
  // DrawnModels compares cells with them.
  tview best;
  for (int i = 1; i <= 80; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "lvl/%02d.dat", i);
    tnode* tree = nullptr;
    try {
      tree = LoadHeaderAndScrambled(name, LevelFileCap);
    } catch (const std::exception&) {
      // The global tree is replaced only after a successful read, so a file that fails here leaves
      // LevelTree pointing at a tree that is still allocated.
      continue;
    }
    tnode::FreeTree(LevelTree);
    LevelTree = tree;
    ClearWorld();
    if (!LoadLevel()) continue;
    // The strict comparison keeps the earliest level on a tie. The test for an empty name lets the
    // first loaded level in even if it has no creatures.
    if (int32_t(Creatures.size()) > best.Creatures || best.Level.empty()) {
      best.Level = name;
      best.Creatures = int32_t(Creatures.size());
    }
  }
  if (best.Level.empty()) return best;
  tnode::FreeTree(LevelTree);
  // After the search the world holds the last level tried, not the winner, so the winner is read
  // and loaded again.
  LevelTree = LoadHeaderAndScrambled(best.Level, LevelFileCap);
  ClearWorld();
  LoadLevel();
  for (auto& column : World)
    for (auto& c : column) c.Visible = 2;
  for (int32_t x = 0; x < GridSize; x++)
    for (int32_t z = 0; z < GridSize; z++) {
      // The player cannot stand on a cell without a model or on a solid one, so these are no
      // viewpoints.
      if (World[x][z].Model == -1 || World[x][z].Solid) continue;
      PlayerX = float(x);
      PlayerZ = float(z);
      const size_t n = DrawnModels(x, z).size();
      // DrawnModels returns at least 2 entries (player and shadow), so the first candidate beats
      // the initial 0; on a tie the first cell in x, then z order stays.
      if (n > best.Models) best.Models = n, best.X = x, best.Z = z;
    }
  PlayerX = float(best.X);
  PlayerZ = float(best.Z);
  PlayerY = World[best.X][best.Z].Height;
  return best;
}

// Measures one model set from device creation to cleanup. The set name keeps its trailing
// backslash, since it serves as the texture folder and is compared with that ending further down.
void Run(const std::string& set, int frames) {
  TextureDir = set;
  ScreenWidth = Width;
  ScreenHeight = Height;
  // The layout is designed for 1600 x 1200, so both factors come to 0.64 here.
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
    // FontSprites, like Form1 below, points at a local of this block and has to be cleared before
    // the block ends.
    FontSprites = &sprites;
    taudiere audio;
    TForm1 form;
    form.Graphics = &g;
    form.Sprites = &sprites;
    Form1 = &form;
    // Declared outside the try so that the handler can still print it.
    std::string label;
    try {
      for (int32_t k = 0; k < LoadGroupCount; k++) {
        const tloadgroup group = static_cast<tloadgroup>(k);
        // Songs and sound effects play no part in drawing time, so their groups are not loaded.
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
      // Taken after Heaviest has put the player on the chosen cell, since the list includes the
      // player and the shadow at that position.
      const std::vector<tdrawn> drawn = DrawnModels(view.X, view.Z);

      // The bare GL baseline: every model once as a mesh, the atlas as the texture.
      std::vector<BenchMesh> meshes;
      // Maps a model number to its place in meshes, with -1 for not built yet. If model 12 is the
      // third distinct one met, meshOf[12] becomes 2 and later instances reuse that mesh.
      std::vector<int> meshOf(Objects3D->Items.size(), -1);
      std::vector<std::vector<uint32_t>> texels;
      int texSize = 0;
      for (const tdrawn& d : drawn) {
        t3dobject* m = ModelAt(d.Model);
        if (!m || meshOf[size_t(d.Model)] >= 0) continue;
        BenchMesh mesh;
        // Both vertex kinds go into one layout: a rigid vertex gets weight 1 on bone 0, so its
        // single matrix moves it entirely.
        if (m->Skinned)
          for (const tskinvertex& v : m->SkinnedVertices)
            mesh.vertices.push_back({v.x,
                                     v.y,
                                     v.z,
                                     v.Weight,
                                     {v.Bones[0], v.Bones[1], 0, 0},
                                     v.nx,
                                     v.ny,
                                     v.nz,
                                     v.u,
                                     v.v});
        else
          for (const tvertex& v : m->RigidVertices)
            mesh.vertices.push_back({v.x, v.y, v.z, 1, {0, 0, 0, 0}, v.nx, v.ny, v.nz, v.u, v.v});
        meshOf[size_t(d.Model)] = int(meshes.size());
        meshes.push_back(std::move(mesh));
        // The first texture that is square and can be locked serves for the whole baseline; until
        // one is found, each new mesh tries its own.
        if (texels.empty() && m->Texture && m->Texture->Texture) {
          D3DSURFACE_DESC desc;
          D3DLOCKED_RECT r;
          IDirect3DTexture8* t = m->Texture->Texture;
          if (t->GetLevelDesc(0, &desc) == D3D_OK && desc.Width == desc.Height &&
              t->LockRect(0, &r, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            texSize = int(desc.Width);
            texels.emplace_back(size_t(texSize) * texSize);
            // Rows are copied one at a time because Pitch, the distance between rows in bytes, may
            // be larger than texSize * 4.
            for (int y = 0; y < texSize; y++)
              std::memcpy(&texels[0][size_t(y) * texSize],
                          static_cast<uint8_t*>(r.pBits) + size_t(y) * r.Pitch,
                          size_t(texSize) * 4);
            t->UnlockRect(0);
          }
        }
      }
      // With no texture read, an opaque grey one of the set's size stands in, so the baseline
      // still samples a texture of that size.
      if (texels.empty()) {
        texSize = set == "gfx2048\\" ? 2048 : 1024;
        texels.emplace_back(size_t(texSize) * texSize, 0xFF808080u);
      }
      std::vector<std::vector<float>> matrices;
      std::vector<BenchDraw> list;
      for (const tdrawn& d : drawn) {
        t3dobject* m = ModelAt(d.Model);
        if (!m) continue;
        // The pose is written into the model, which its instances share, so the matrices are
        // copied out before the next instance overwrites them. Each bone adds 16 floats: 3 bones
        // give 48.
        m->PoseSkeleton(false, d.X, d.Y, d.Z, d.RX, d.RY, d.RZ, d.Scale);
        std::vector<float> mx;
        for (const D3DXMATRIX& b : m->BoneWorld) mx.insert(mx.end(), &b.m[0][0], &b.m[0][0] + 16);
        matrices.push_back(std::move(mx));
      }
      BenchBareGL bare(Width, Height, meshes, texels, texSize);
      size_t k = 0;
      // This loop must skip the same entries as the one above, because k advances only for drawn
      // models and pairs each with its matrices. The draws point into matrices, which must
      // therefore stay unchanged while the baseline runs.
      for (const tdrawn& d : drawn) {
        t3dobject* m = ModelAt(d.Model);
        if (!m) continue;
        list.push_back(
            {meshOf[size_t(d.Model)], 0, m->Skinned ? m->BoneCount : 1, matrices[k++].data()});
      }
      // The same eye, target and depth range as the SetCamera call below; change them together.
      // The eye is about 9.5 from its target (9 up, 3 back), well inside the range 5 to 25. The
      // angle is 45 degrees in radians.
      D3DXVECTOR3 eye(PlayerX, 9, PlayerZ - 3), at(PlayerX, 0, PlayerZ), up(0, 1, 0);
      D3DXMATRIX vw, pr, vp;
      D3DXMatrixLookAtLH(&vw, &eye, &at, &up);
      D3DXMatrixPerspectiveFovLH(&pr, 0.785398f, 1.0f, 5, 25);
      D3DXMatrixMultiply(&vp, &vw, &pr);

      uint16_t frame = 0;
      // The frame number is shared with the cells measurement and rises on each draw, so animation
      // moves on as in play; it wraps to 0 after 65535.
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
        // Put back to 0 because the variable is global and the full frame is timed again in the
        // next round.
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
      // The fixed cost that the full, cells and HUD figures each contain, so the parts do not add
      // up to the whole frame.
      auto empty = [&] {
        g.Clear(0, 0, 0);
        g.BeginScene(LightPower, AmbientPower);
        g.EndSceneAndPresent();
        BenchFinishGL();
      };
      auto baseline = [&] {
        bare.DrawFrame(&vp.m[0][0], list);
        BenchFinishGL();
      };
      // Five untimed calls come first, so that first-use work stays out of the mean. The result is
      // milliseconds per call: 60 frames in 0.3 s give 5.
      auto time = [&](auto&& f) {
        for (int i = 0; i < 5; i++) f();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; i++) f();
        return Seconds(std::chrono::steady_clock::now() - t0) / frames * 1000;
      };
      double tf = 0, tc = 0, th = 0, tb = 0, te = 0;
      const int rounds = 3;
      // The five measurements take turns within each round, so a slow drift in machine speed
      // touches them alike instead of falling on one.
      for (int r = 0; r < rounds; r++) {
        tf += time(full);
        tc += time(cells);
        th += time(hud);
        tb += time(baseline);
        te += time(empty);
      }
      tf /= rounds, tc /= rounds, th /= rounds, tb /= rounds, te /= rounds;
      std::printf(
          "scene benchmark, %s: %s (%d creatures), view from cell (%d, %d): %zu models, "
          "%d triangles, %d x %d\n",
          set.c_str(), view.Level.c_str(), view.Creatures, view.X, view.Z, drawn.size(),
          Triangles(drawn), Width, Height);
      std::printf("  level loop's frame drawing: %7.2f ms/frame  %6.1f frames/s\n", tf, 1000 / tf);
      std::printf("    cells and items only:     %7.2f ms/frame\n", tc);
      std::printf("    fade and HUD only:        %7.2f ms/frame\n", th);
      std::printf("    clear and present only:   %7.2f ms/frame\n", te);
      std::printf("  bare GL, same draws:        %7.2f ms/frame  %6.1f frames/s\n", tb, 1000 / tb);
      std::printf("  ratio frame / bare GL:      %7.2f\n", tf / tb);
    }
    tnode::FreeTree(LevelTree);
    // The next Run starts its search by freeing what LevelTree holds, so a stale pointer here
    // would be freed twice.
    LevelTree = nullptr;
    ClearCreatures();
    Particles.clear();
    Form1 = nullptr;
    FontSprites = nullptr;
    // The caches are emptied while g, and with it the device, still exists; g is destroyed at the
    // end of this block.
    FreeObjectCaches();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a value already set in the environment, so another driver can be chosen from
  // outside. Both must be set before a device is created.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Text that is not a number reads as 0, so "abc", "0" and "-5" all give 60; the count is a
  // divisor later and must be positive.
  const int frames = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 60;
  // Level files are opened by relative names such as lvl/07.dat, so the folder has to be entered
  // before Run.
  if (!bench::EnterGameFolder(argc, argv, "scene")) return 0;
  Run("gfx1024\\", frames);
  Run("gfx2048\\", frames);
  return 0;
}
