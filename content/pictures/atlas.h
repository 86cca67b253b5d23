#pragma once
// The texture atlas of one texture set (gfx1024/textures.png, gfx2048/textures.png).
//
// The game cuts fixed pieces out of it (the six shop pictures, the start mark, the white
// texel); everything else is free for model textures. A model generator registers a painter
// with TARNWICK_ATLAS_PAINTER; when a set is built, the fixed pieces are painted first, then
// every painter runs in name order and may Reserve() regions (never overlapping the fixed
// pieces or each other, each with a transparent gutter) and paint into them; then the picture
// is written. A painter also gets the set's folder, so it can write its model files there with
// the regions' texture coordinates.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace content {

struct atlasrect {
  int X = 0, Y = 0, W = 0, H = 0;
  int Right() const { return X + W; }
  int Bottom() const { return Y + H; }
  bool Overlaps(const atlasrect& o) const {
    return X < o.Right() && o.X < Right() && Y < o.Bottom() && o.Y < Bottom();
  }
};

// The fixed pieces, as the game cuts them, for one set.
struct atlaslayout {
  int Size;                // 1024 or 2048
  atlasrect ShopIcons[6];  // pistol, pistol rounds, SMG, SMG rounds, rifle, rifle rounds
  atlasrect StartMark;
  atlasrect White;       // the one texel the fades stretch
  atlasrect WhiteBlock;  // white all round it, so filtering never reads anything else
};
const atlaslayout& AtlasLayout(bool big);  // big: the 2048 set

class textureatlas {
 public:
  explicit textureatlas(bool big);
  ~textureatlas();
  textureatlas(const textureatlas&) = delete;
  textureatlas& operator=(const textureatlas&) = delete;

  int Size() const { return layout_.Size; }
  // Texels per texel of the 1024 set: 1 or 2. Keep model texel density times this.
  int Scale() const { return layout_.Size / 1024; }
  const atlaslayout& Layout() const { return layout_; }

  // Reserves a w x h region with a gutter of `gutter` texels on every side that nobody else
  // gets. The region is chosen deterministically (lowest free row first, then leftmost).
  // Throws std::runtime_error when it does not fit.
  atlasrect Reserve(int w, int h, int gutter = 4);

  // A cairo context whose origin is the region's top-left corner, clipped to the region.
  // Destroy it with cairo_destroy before the atlas is written.
  cairo_t* Paint(const atlasrect& r);
  cairo_surface_t* Surface() { return surface_; }

  // Texture coordinates of a texel-space point inside the atlas ((0,0) the top-left corner).
  double U(double x) const { return x / layout_.Size; }
  double V(double y) const { return y / layout_.Size; }

  const std::vector<atlasrect>& Taken() const { return taken_; }  // gutters included

 private:
  atlaslayout layout_;
  cairo_surface_t* surface_;
  std::vector<atlasrect> taken_;
};

using AtlasPainterFn = std::function<void(textureatlas& atlas, const std::string& setDir)>;
bool RegisterAtlasPainter(const char* name, AtlasPainterFn fn);

// Paints the fixed pieces into a fresh atlas (the shop pictures, start mark, white block).
void PaintFixedAtlasPieces(textureatlas& atlas);
// Builds one set's atlas: fixed pieces, every registered painter, then <setDir>/textures.png.
void BuildTextureAtlas(bool big, const std::string& setDir);

}  // namespace content

#define TARNWICK_ATLAS_PAINTER(name, fn) \
  static const bool tarnwick_atlas_painter_##fn = ::content::RegisterAtlasPainter(name, fn)
