#pragma once
// The generated game data on an offscreen device: the working folder in the game folder the
// build wrote (TARNWICK_GAME_DIR), as the game runs, and the manifest loaded through the
// engine's own loaders. Skips when the data has not been generated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/drawfixture.h"
#include "engine/quillonsfx.h"
#include "engine/settings.h"

namespace manifesttest {

namespace fs = std::filesystem;

inline std::string GameDir() {
  const char* d = std::getenv("TARNWICK_GAME_DIR");
  return d ? d : "";
}

inline bool HaveData() { return fs::exists(GameDir() + "/gfx1024/3dhahmobin.exp"); }

// Runs with the working folder in a game folder, as the game does.
class ManifestTest : public drawingtest::DrawTest {
 protected:
  void SetUp() override {
    if (!HaveData()) GTEST_SKIP() << "no generated data at " << GameDir();
    DrawTest::SetUp();
    Old = fs::current_path();
    SavedDir = TextureDir;
  }
  void TearDown() override {
    if (!HaveData()) return;
    delete Audio;
    Audio = nullptr;
    fs::current_path(Old);
    TextureDir = SavedDir;
    DrawTest::TearDown();
  }
  void Load(const std::string& folder, const std::string& textureDir) {
    fs::current_path(folder);
    TextureDir = textureDir;
    Open(320, 240);
    delete Audio;
    Audio = new taudiere;
    Label.clear();
  }
  std::string TextureSize(const tsprite* s, int& w, int& h) {
    D3DSURFACE_DESC d{};
    if (!s->Texture || !s->Texture->Texture) return "no texture";
    s->Texture->Texture->GetLevelDesc(0, &d);
    w = int(d.Width);
    h = int(d.Height);
    return "";
  }
  fs::path Old;
  std::string SavedDir;
  taudiere* Audio = nullptr;
  std::string Label;
};

}  // namespace manifesttest
