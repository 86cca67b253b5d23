// Layout scaling and text: measuring against a table, and where each glyph goes (recorded by a
// sprite object that keeps its draws).
#include "engine/text.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object3d.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/win32/clock.h"

namespace {

// The arguments of one Draw call, copied by value because the pointers passed in need not outlive
// the call. A null scaling is kept as 1 and a null position as 0.
struct SpriteDraw {
  RECT Source;
  float sx, sy, x, y;
  D3DCOLOR Colour;
};

class RecordingSprite final : public ID3DXSprite {
 public:
  ULONG AddRef() override { return ++Refs; }
  ULONG Release() override { return --Refs; }
  HRESULT Begin() override {
    ++Begins;
    return D3D_OK;
  }
  HRESULT Draw(IDirect3DTexture8*, const RECT* src, const D3DXVECTOR2* scaling, const D3DXVECTOR2*,
               float, const D3DXVECTOR2* at, D3DCOLOR colour) override {
    Draws.push_back(SpriteDraw{*src, scaling ? scaling->x : 1, scaling ? scaling->y : 1,
                               at ? at->x : 0, at ? at->y : 0, colour});
    return D3D_OK;
  }
  HRESULT End() override {
    ++Ends;
    return D3D_OK;
  }
  std::vector<SpriteDraw> Draws;
  int Begins = 0, Ends = 0;
  // Starts at one, and Release only counts down without deleting, because the object is a plain
  // member of the fixture.
  ULONG Refs = 1;
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The caches must exist before the font picture's entry can be put into TextureCache, and that
    // entry before any sprite asks for the picture.
    CreateObjectCaches();
    // The font picture's entry exists already, so nothing is loaded.
    ttexture* t = new ttexture;
    t->Name = FontPicture;
    TextureCache->Items.push_back(t);
    Sprites = new td2dsprites(&Sprite);
    // Takes index 0, so FontBase becomes 1 and code that wrongly took the font to start at 0 would
    // show up.
    Sprites->AddSprite(FontPicture, 0, 0, 4, 4, false);  // something before the font
    BuildFont(*Sprites);
    FontSprites = Sprites;
    Display(1600, 1200);
  }
  void TearDown() override {
    // The sprites point to textures held by the cache, so the list is deleted before the caches
    // are freed.
    delete Sprites;
    FontSprites = nullptr;
    FreeObjectCaches();
    SetLocalTimeSource(nullptr);
  }
  // Sets the globals that the scaling functions read. The layout is 1600 x 1200, so 1024 x 768
  // gives a factor of 0.64 both ways and 800 x 600 gives 0.5.
  static void Display(int32_t w, int32_t h) {
    ScreenWidth = w;
    ScreenHeight = h;
    LayoutScaleX = static_cast<float>(w / 1600.0);
    LayoutScaleY = static_cast<float>(h / 1200.0);
  }
  // Fixes the clock at a millisecond within the second, which is what the cursor's blinking
  // depends on; the other time fields stay zero.
  static void Millisecond(uint16_t ms) {
    SetLocalTimeSource([ms] {
      SYSTEMTIME t{};
      t.wMilliseconds = ms;
      return t;
    });
  }
  RecordingSprite Sprite;
  td2dsprites* Sprites = nullptr;
};

TEST_F(TextTest, FontSpritesAreConsecutiveAndShareOneTexture) {
  EXPECT_EQ(FontBase, 1);
  // One sprite from SetUp plus the 91 glyphs for characters 32 to 122. "A" is character 65, so it
  // sits at 1 + 65 - 32 = 34.
  ASSERT_EQ(Sprites->Items.size(), 92u);
  const tsprite* a = Sprites->Items[static_cast<size_t>(FontBase + 'A' - 32)];
  EXPECT_EQ(a->Left, 14);
  EXPECT_EQ(a->Top, 20);
  EXPECT_EQ(a->Right, 26);
  EXPECT_EQ(a->Bottom, 36);
  EXPECT_EQ(a->Texture, Sprites->Items[1]->Texture);
  EXPECT_EQ(TextureCache->Items.size(), 1u);
}

TEST_F(TextTest, LayoutScaling) {
  struct Case {
    int32_t w, h;
    int32_t (*scale)(int32_t);
    int32_t a, expected;
  };
  // Halves go to the even neighbour: at 800 wide, 1, 3, 5 and 7 become 0.5, 1.5, 2.5 and 3.5,
  // which round to 0, 2, 2 and 4. ScaleY600 works from a height of 600 instead, so 530 at 768 is
  // 678.4 and gives 678.
  const Case cases[] = {
      {1600, 1200, ScaleX, 885, 885},   {1600, 1200, ScaleY, 1050, 1050},
      {1024, 768, ScaleX, 1600, 1024},  {1024, 768, ScaleY, 1200, 768},
      {800, 600, ScaleX, 1, 0},         {800, 600, ScaleX, 3, 2},
      {800, 600, ScaleX, 5, 2},         {800, 600, ScaleX, 7, 4},
      {1024, 768, ScaleY600, 530, 678}, {800, 600, ScaleY600, 530, 530},
      {1024, 768, ScaleX, -100, -64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " of " << c.a);
    Display(c.w, c.h);
    EXPECT_EQ(c.scale(c.a), c.expected);
  }
}

TEST_F(TextTest, TextWidthTable) {
  struct Case {
    int32_t width;
    const char* text;
    float size;
    int32_t expected;
  };
  // Each glyph adds its scaled and rounded width plus 3 unscaled pixels: "AB" is 12 + 3 + 12 + 3 =
  // 30, the last glyph's spacing included. Rounding is done per glyph, not on the sum. In "a{b"
  // the brace adds nothing, not even spacing.
  const Case cases[] = {
      {1600, "AB", 1.0f, 30},
      {1600, " ", 1.0f, 8},   // a space is not drawn but takes its glyph's width
      {1024, " ", 1.0f, 6},   // 5 x 0.64 = 3.2
      {1024, "A", 1.0f, 11},  // 7.68 rounds to 8
      {800, "A", 1.0f, 9},
      {800, "$", 1.0f, 3},  // 0.5 goes to the even 0
      {1024, "$", 1.0f, 4},
      {1600, "Hi!", 2.0f, 45},
      {1600, "m", 0.5f, 11},                // 7.5 goes to the even 8
      {1600, "I", 0.5f, 5},                 // 1.5 goes to the even 2
      {1600, "{|}~\t\n\xE9\x80", 1.0f, 0},  // outside 32..122: no room
      {1600, "", 1.0f, 0},
      {1600, "a{b", 1.0f, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " \"" << c.text << "\" at " << c.size);
    Display(c.width, c.width * 3 / 4);
    EXPECT_EQ(TextWidth(c.text, FontBase, c.size), c.expected);
  }
}

TEST_F(TextTest, GlyphsOutsideTheSpriteListMeasureZero) {
  // With these bases the indices fall past the end or below zero. Each glyph then has width 0 but
  // keeps its 3 pixels of spacing, so two of them give 6.
  EXPECT_EQ(TextWidth("AB", 1000, 1.0f), 6);
  EXPECT_EQ(TextWidth("AB", -500, 1.0f), 6);
  DrawText(0, 0, "AB", 255, 0xFFFFFF, 1000, false, 1.0f);
  EXPECT_TRUE(Sprite.Draws.empty());
}

TEST_F(TextTest, GlyphPlacementAndSpacing) {
  Display(1024, 768);
  DrawText(100, 50, "A i", 200, 0x336699, FontBase, false, 1.0f);
  ASSERT_EQ(Sprite.Draws.size(), 2u);  // the space is not drawn
  // Each drawn glyph has its own Begin and End pair, and the skipped space has none.
  EXPECT_EQ(Sprite.Begins, 2);
  EXPECT_EQ(Sprite.Ends, 2);
  const SpriteDraw& a = Sprite.Draws[0];
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 50);
  EXPECT_FLOAT_EQ(a.sx, 0.64f);
  EXPECT_FLOAT_EQ(a.sy, 0.64f);
  // The opacity goes into the top byte: 200 is 0xC8, in front of the colour 0x336699.
  EXPECT_EQ(a.Colour, 0xC8336699u);
  EXPECT_EQ(a.Source.left, 14);
  // "A" advances 8 + 1, the space 3 + 1.
  EXPECT_EQ(Sprite.Draws[1].x, 100 + 9 + 4);
  Sprite.Draws.clear();
  // DrawTextSpaced leaves 3 pixels after a glyph where DrawText leaves 1, so "i" moves from 113 to
  // 117. TextWidth agrees with the spaced form, not with DrawText.
  DrawTextSpaced(100, 50, "A i", 255, 0xFFFFFF, FontBase, false, 1.0f);
  EXPECT_EQ(Sprite.Draws[1].x, 100 + 11 + 6);
  EXPECT_EQ(TextWidth("A i", FontBase, 1.0f), 11 + 6 + 5);
}

TEST_F(TextTest, CursorShowsInTheFirstHalfOfEachSecond) {
  // 499 is the last millisecond with the cursor and 500 the first without it, so the two calls pin
  // the switch exactly. The cursor stands where the next glyph would go, at 12 + 3 = 15.
  Millisecond(499);
  DrawTextSpaced(0, 0, "A", 255, 0xFFFFFF, FontBase, true, 1.0f);
  ASSERT_EQ(Sprite.Draws.size(), 2u);
  EXPECT_EQ(Sprite.Draws[1].Source.left, 67);  // the asterisk's glyph
  EXPECT_EQ(Sprite.Draws[1].x, 15);
  Sprite.Draws.clear();
  Millisecond(500);
  DrawTextSpaced(0, 0, "A", 255, 0xFFFFFF, FontBase, true, 1.0f);
  EXPECT_EQ(Sprite.Draws.size(), 1u);
}

TEST_F(TextTest, OutlinePassesComeFirstInTheirOrder) {
  DrawOutlinedText(10, 20, "A", 128, 0xFF0000, FontBase, false, 1.0f, 0x0000FF);
  ASSERT_EQ(Sprite.Draws.size(), 9u);
  // Four corners, then four sides, and last the text itself without an offset. The text has to
  // come last, or the outline would cover it. Both colours carry the same opacity, 128 or 0x80.
  const float offsets[9][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, 0},
                               {1, 0},   {0, -1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Sprite.Draws[i].x, 10 + offsets[i][0]);
    EXPECT_EQ(Sprite.Draws[i].y, 20 + offsets[i][1]);
    EXPECT_EQ(Sprite.Draws[i].Colour, i < 8 ? 0x800000FFu : 0x80FF0000u);
  }
  Sprite.Draws.clear();
  Display(1024, 768);
  // The title is outlined text too, so entry 8 is the text and entry 0 an outline pass. Its scale
  // of 1.28 is size 2 times 0.64.
  DrawTitle("A");
  ASSERT_EQ(Sprite.Draws.size(), 9u);
  EXPECT_EQ(Sprite.Draws[8].x, 0);
  EXPECT_EQ(Sprite.Draws[8].y, 64);
  EXPECT_FLOAT_EQ(Sprite.Draws[8].sx, 1.28f);
  EXPECT_EQ(Sprite.Draws[8].Colour, 0xFFB04000u);
  EXPECT_EQ(Sprite.Draws[0].Colour, 0xFF000000u);
}

TEST_F(TextTest, SpriteIndicesOutsideTheListDrawNothing) {
  // The nearest bad index on either side of the list: -1, and the count itself. Begins staying 0
  // shows that the index is checked before the sprite object is touched.
  Sprites->Draw(-1, 255, 0, 0, 0xFFFFFF);
  Sprites->Draw(static_cast<int32_t>(Sprites->Items.size()), 255, 0, 0, 0xFFFFFF);
  Sprites->DrawScaled(-1, 255, 0, 0, 0xFFFFFF, 2, 2);
  EXPECT_TRUE(Sprite.Draws.empty());
  EXPECT_EQ(Sprite.Begins, 0);
  Sprites->Draw(0, 255, 3, 4, 0xFFFFFF);
  ASSERT_EQ(Sprite.Draws.size(), 1u);
  EXPECT_EQ(Sprite.Draws[0].sx, 1);
  // A replacement with an index equal to the count changes nothing.
  const size_t n = Sprites->Items.size();
  // The list must not grow, and the other picture must not reach the texture cache either.
  Sprites->ReplaceSprite(static_cast<int32_t>(n), "gfx\\other.png", 0, 0, 8, 8);
  EXPECT_EQ(Sprites->Items.size(), n);
  EXPECT_EQ(TextureCache->Items.size(), 1u);
}

}  // namespace
