// For the scene benchmark: a device and a sprite object that hand every call on to the game's
// own and keep what one frame drew (meshes, textures, matrices, blending, depth and stencil
// use, sprite quads, in the game's order), so that bare GL can draw the same frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "platform/d3d8/benchgl.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8.h"

namespace bench {

// Stands between the game and its device: setters note the values that bare GL will need and pass
// the call on, so these copies describe the state at the moment of a draw. A draw that succeeds
// goes to Record, which turns the copies and the vertex buffer into an entry of Draws. Sprite
// quads come in through Quad and share a batch until a device call or another texture ends it.
// Clear starts the sample count, EndScene or Present stops it, and Present takes the light. The
// lists are not emptied in between, so one recorder serves one frame.
class tframerecorder final : public IDirect3DDevice8 {
 public:
  // Starts from the device's present states. The drawer's cached vertex buffer must be let go
  // of first, so that the first model sets its stream here.
  explicit tframerecorder(IDirect3DDevice8* real) : Real(real) {
    // The setters below see only changes made from now on. Without these reads, a state set before
    // the recording and left alone during the frame would be recorded as 0.
    for (int s = 0; s < D3D8_RENDERSTATE_COUNT; ++s)
      Real->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &States[s]);
    for (int i = 0; i < D3D8_MAX_WORLD_MATRICES; ++i)
      Real->GetTransform(D3DTS_WORLDMATRIX(i), &World[i]);
    Real->GetTransform(D3DTS_VIEW, &View);
    Real->GetTransform(D3DTS_PROJECTION, &Proj);
    // GetTexture hands out a reference of its own, so it is given back at once. Texture stays a
    // borrowed pointer, which the game must keep alive while it is bound.
    IDirect3DBaseTexture8* t = nullptr;
    Real->GetTexture(0, &t);
    Texture = t;
    if (t) t->Release();
    Real->GetVertexShader(&Fvf);
  }

  // What the frame drew, for BenchBareGL.
  std::vector<BenchMesh> Meshes;
  std::vector<BenchTexture> Textures;
  // Entries name their mesh and texture by index but point at matrices held in this object, so the
  // recorder must outlive their use.
  std::vector<BenchDraw> Draws;
  BenchLight Light;
  uint32_t ClearColor = 0;
  uint64_t Samples = 0;  // samples that passed from the first clear to the end of the scene
  int Skipped = 0;       // draws bare GL cannot draw (other primitives or vertex layouts)

  // The sprite object to draw through while recording; hands its draws on to real.
  ID3DXSprite* Sprites(ID3DXSprite* real) {
    // There is one wrapper per recorder: a second call redirects it to the new real sprite object
    // and returns the same pointer.
    sprite_.Owner = this;
    sprite_.Real = real;
    return &sprite_;
  }

  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }  // lives on the benchmark's stack
  HRESULT GetDeviceCaps(D3DCAPS8* c) override { return Real->GetDeviceCaps(c); }
  HRESULT GetDisplayMode(D3DDISPLAYMODE* m) override { return Real->GetDisplayMode(m); }
  HRESULT BeginScene() override { return Call(), Real->BeginScene(); }
  HRESULT EndScene() override {
    Call();
    const HRESULT hr = Real->EndScene();  // sends the last sprites
    // The count closes only after the real EndScene, or the samples of the sprites it sends would
    // be lost.
    if (counting_) Samples = BenchEndSamples(), counting_ = false;
    return hr;
  }
  HRESULT Clear(DWORD n, const D3DRECT* r, DWORD flags, D3DCOLOR c, float z, DWORD s) override {
    Call();
    const HRESULT hr = Real->Clear(n, r, flags, c, z, s);
    // Counting starts after the real Clear, and only the clear that starts it sets ClearColor.
    // Another clear in the same scene, such as one for depth alone, changes neither.
    if (!counting_) ClearColor = c, counting_ = true, BenchBeginSamples();
    return hr;
  }
  HRESULT Present(const RECT* a, const RECT* b, HWND w, const RGNDATA* d) override {
    Call();
    // Does nothing when EndScene has already closed the count; otherwise it closes here, so that
    // begin and end stay paired.
    if (counting_) Samples = BenchEndSamples(), counting_ = false;
    TakeLight();
    return Real->Present(a, b, w, d);
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override {
    Call();
    if (m && s == D3DTS_VIEW) View = *m;
    if (m && s == D3DTS_PROJECTION) Proj = *m;
    // World matrices are numbered from 256 up, so state 259 lands in World[3].
    if (m && s >= 256 && s < 256 + D3D8_MAX_WORLD_MATRICES) World[s - 256] = *m;
    return Real->SetTransform(s, m);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) override {
    return Real->GetTransform(s, m);
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    Call();
    if (s >= 0 && s < D3D8_RENDERSTATE_COUNT) States[s] = v;
    return Real->SetRenderState(s, v);
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override {
    return Real->GetRenderState(s, v);
  }
  HRESULT SetTextureStageState(DWORD st, D3DTEXTURESTAGESTATETYPE t, DWORD v) override {
    return Call(), Real->SetTextureStageState(st, t, v);
  }
  HRESULT GetTextureStageState(DWORD st, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override {
    return Real->GetTextureStageState(st, t, v);
  }
  HRESULT SetLight(DWORD i, const D3DLIGHT8* l) override { return Call(), Real->SetLight(i, l); }
  HRESULT GetLight(DWORD i, D3DLIGHT8* l) override { return Real->GetLight(i, l); }
  HRESULT LightEnable(DWORD i, BOOL on) override { return Call(), Real->LightEnable(i, on); }
  HRESULT GetLightEnable(DWORD i, BOOL* on) override { return Real->GetLightEnable(i, on); }
  HRESULT SetMaterial(const D3DMATERIAL8* m) override { return Call(), Real->SetMaterial(m); }
  HRESULT GetMaterial(D3DMATERIAL8* m) override { return Real->GetMaterial(m); }
  HRESULT SetTexture(DWORD st, IDirect3DBaseTexture8* t) override {
    Call();
    // Only stage 0 is noted; textures on other stages reach the device but not the recorded draws.
    if (st == 0) Texture = t;
    return Real->SetTexture(st, t);
  }
  HRESULT GetTexture(DWORD st, IDirect3DBaseTexture8** t) override {
    return Real->GetTexture(st, t);
  }
  HRESULT SetStreamSource(UINT n, IDirect3DVertexBuffer8* vb, UINT stride) override {
    Call();
    // Record needs both to find the vertices. Until the first call here Stream is null, and draws
    // count as skipped.
    Stream = vb, Stride = stride;
    return Real->SetStreamSource(n, vb, stride);
  }
  HRESULT SetVertexShader(DWORD fvf) override {
    return Call(), Fvf = fvf, Real->SetVertexShader(fvf);
  }
  HRESULT GetVertexShader(DWORD* fvf) override { return Real->GetVertexShader(fvf); }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    Call();
    const HRESULT hr = Real->DrawPrimitive(type, start, count);
    // The noted state still describes this draw, as drawing changes none of it. A failed or empty
    // draw is neither recorded nor counted in Skipped.
    if (SUCCEEDED(hr) && count > 0) Record(type, start, count);
    return hr;
  }
  HRESULT CreateVertexBuffer(UINT l, DWORD u, DWORD f, D3DPOOL p,
                             IDirect3DVertexBuffer8** out) override {
    return Call(), Real->CreateVertexBuffer(l, u, f, p, out);
  }
  HRESULT CreateTexture(UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p,
                        IDirect3DTexture8** out) override {
    return Call(), Real->CreateTexture(w, h, l, u, f, p, out);
  }
  HRESULT CreateImageSurface(UINT w, UINT h, D3DFORMAT f, IDirect3DSurface8** out) override {
    return Real->CreateImageSurface(w, h, f, out);
  }
  HRESULT GetFrontBuffer(IDirect3DSurface8* s) override { return Call(), Real->GetFrontBuffer(s); }

 private:
  // Position 12 bytes, normal 12 and texture coordinates 8 make the stride of 32 that Record asks
  // for. The skinned layout adds a 4-byte weight and 4 bone bytes, hence 40.
  static constexpr DWORD kRigid = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  static constexpr DWORD kSkinned =
      D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;
  static constexpr int kMaxBones = 32;  // what the bare GL program holds

  // Notes the quad, then lets the real object draw it. Begin and End leave the batch open, so two
  // sprite passes with the same texture and no device call between them become one draw.
  class tsprite final : public ID3DXSprite {
   public:
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Begin() override { return Real->Begin(); }
    HRESULT End() override { return Real->End(); }
    HRESULT Draw(IDirect3DTexture8* t, const RECT* src, const D3DXVECTOR2* scaling,
                 const D3DXVECTOR2* center, float rotation, const D3DXVECTOR2* at,
                 D3DCOLOR color) override {
      Owner->Quad(t, src, scaling, center, rotation, at, color);
      return Real->Draw(t, src, scaling, center, rotation, at, color);
    }
    tframerecorder* Owner = nullptr;
    ID3DXSprite* Real = nullptr;
  };

  // Any device call ends the device's batch of sprite quads.
  void Call() { batch_ = -1; }

  // Copies the texels at a texture's first use and answers later uses from the map, so its
  // contents must stay the same during the frame. Rows are copied one by one because Pitch may
  // exceed the width, at 4 bytes per texel, which the format must match. Null has an entry of its
  // own, and a texture that cannot be locked is treated like it.
  int TextureIndex(IDirect3DBaseTexture8* base) {
    auto found = textureOf_.find(base);
    if (found != textureOf_.end()) return found->second;
    BenchTexture t;
    auto* tex = static_cast<IDirect3DTexture8*>(base);
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT r;
    if (tex && tex->GetLevelDesc(0, &desc) == D3D_OK &&
        tex->LockRect(0, &r, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      t.width = int(desc.Width), t.height = int(desc.Height);
      t.texels.resize(size_t(t.width) * t.height);
      for (int y = 0; y < t.height; ++y)
        std::memcpy(&t.texels[size_t(y) * t.width], static_cast<BYTE*>(r.pBits) + y * r.Pitch,
                    size_t(t.width) * 4);
      tex->UnlockRect(0);
    } else {
      t = {1, 1, {0xFFFFFFFFu}};  // no texture samples white
    }
    Textures.push_back(std::move(t));
    return textureOf_[base] = int(Textures.size()) - 1;
  }

  // Works out the quad's corners in screen pixels: scale, then rotate about the centre, then move.
  // The centre therefore counts in scaled pixels. The left half of a 64-texel-wide texture at
  // scale 2 is 32 * 2 = 64 pixels wide, with u from 0 to 0.5.
  void Quad(IDirect3DTexture8* t, const RECT* src, const D3DXVECTOR2* scaling,
            const D3DXVECTOR2* center, float rotation, const D3DXVECTOR2* at, D3DCOLOR color) {
    D3DSURFACE_DESC desc{};
    const bool sized = t && t->GetLevelDesc(0, &desc) == D3D_OK;
    const float tw = sized ? float(desc.Width) : 1, th = sized ? float(desc.Height) : 1;
    const float l = src ? float(src->left) : 0, top = src ? float(src->top) : 0;
    const float r = src ? float(src->right) : tw, b = src ? float(src->bottom) : th;
    const float w = (r - l) * (scaling ? scaling->x : 1),
                h = (b - top) * (scaling ? scaling->y : 1);
    const float cx = center ? center->x : 0, cy = center ? center->y : 0;
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    auto corner = [&](float x, float y, float u, float v) {
      const float dx = x - cx, dy = y - cy;
      // With y pointing down, a positive angle turns clockwise: for a 64 x 64 quad, centre (32,
      // 32) and a quarter turn, the top left corner (0, 0) goes to (64, 0).
      const float px = rotation != 0 ? cx + dx * cs - dy * sn : x;
      const float py = rotation != 0 ? cy + dx * sn + dy * cs : y;
      return BenchVertex{px + (at ? at->x : 0),
                         py + (at ? at->y : 0),
                         0,
                         1,
                         {0, 0, 0, 0},
                         0,
                         0,
                         -1,
                         u / tw,
                         v / th,
                         color};
    };
    const BenchVertex a = corner(0, 0, l, top), bq = corner(w, 0, r, top), c = corner(w, h, r, b),
                      d = corner(0, h, l, b);
    const int texture = TextureIndex(t);
    // Only neighbours are joined, which keeps the drawing order: quads with textures A, A, B, A
    // give three draws of 12, 6 and 6 vertices.
    if (batch_ < 0 || Draws[size_t(batch_)].texture != texture) {
      Meshes.emplace_back();
      // The matrix is the identity, as the corners are already in pixels. Apart from screen, the
      // remaining fields keep their defaults.
      BenchDraw draw{int(Meshes.size()) - 1, texture, 1, Identity()};
      draw.screen = true;
      Draws.push_back(draw);
      batch_ = int(Draws.size()) - 1;
    }
    // Two triangles that share the diagonal from a to c.
    for (const BenchVertex& v : {a, bq, c, a, c, d})
      Meshes[size_t(Draws[size_t(batch_)].mesh)].vertices.push_back(v);
  }

  // Static, because the draw keeps the pointer after this call returns.
  static const float* Identity() {
    static const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return m;
  }

  // Stores the mesh on its first draw, then copies the matrices and states of this very draw.
  // Anything but a triangle list in one of the two known layouts only raises Skipped.
  void Record(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    const bool skinned = Fvf == kSkinned && Stride == 40;
    if (type != D3DPT_TRIANGLELIST || !Stream || !(skinned || (Fvf == kRigid && Stride == 32))) {
      ++Skipped;
      return;
    }
    // The same range of the same buffer is read once and shared by its later draws, which holds as
    // long as the game does not refill that range during the frame.
    const auto key = std::make_tuple(Stream, start, count, Fvf);
    auto found = meshOf_.find(key);
    if (found == meshOf_.end()) {
      BenchMesh mesh;
      BYTE* p = nullptr;
      if (Stream->Lock(0, 0, &p, D3DLOCK_READONLY) != D3D_OK) {
        ++Skipped;
        return;
      }
      // start counts vertices, not bytes or triangles: start 6 and count 2 read vertices 6 to 11.
      for (UINT i = start; i < start + 3 * count; ++i) {
        const BYTE* q = p + size_t(i) * Stride;
        BenchVertex v{};
        v.weight = 1;
        if (skinned) {
          // Relies on BenchVertex beginning with position, weight, four bone bytes, normal and
          // texture coordinates in this order; changing its first 40 bytes breaks skinned meshes.
          // The weight set above is overwritten.
          std::memcpy(static_cast<void*>(&v), q, 40);  // the same layout
        } else {
          float f[8];
          std::memcpy(f, q, 32);
          v.x = f[0], v.y = f[1], v.z = f[2], v.nx = f[3], v.ny = f[4], v.nz = f[5];
          v.u = f[6], v.v = f[7];
        }
        mesh.vertices.push_back(v);
      }
      Stream->Unlock();
      Meshes.push_back(std::move(mesh));
      found = meshOf_.emplace(key, int(Meshes.size()) - 1).first;
    }
    // Indexed blending reads as many world matrices as the mesh names; otherwise world 0.
    int bones = 1;
    // If the highest bone named is 5, matrices 0 to 5 are taken, six in all. Only the first two
    // bone bytes count, since a vertex blends two bones.
    if (skinned && States[D3DRS_VERTEXBLEND] != D3DVBF_DISABLE &&
        States[D3DRS_INDEXEDVERTEXBLENDENABLE])
      for (const BenchVertex& v : Meshes[size_t(found->second)].vertices)
        bones = std::max({bones, v.bones[0] + 1, v.bones[1] + 1});
    // Only the draw is dropped here; its mesh has already been stored and stays in Meshes.
    if (bones > kMaxBones) {
      ++Skipped;
      return;
    }
    // A copy is needed because World changes before the next model. Growing a deque at its end
    // leaves its elements in place, so the pointers in earlier draws stay good.
    std::vector<float>& m = matrices_.emplace_back();
    for (int i = 0; i < bones; ++i) m.insert(m.end(), &World[i].m[0][0], &World[i].m[0][0] + 16);
    std::vector<float> vp(16);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) vp[size_t(i * 4 + j)] += View.m[i][k] * Proj.m[k][j];
    // Draws in a row under one camera share a matrix. Only the latest is compared, so returning to
    // an earlier camera stores it again.
    if (viewProj_.empty() || viewProj_.back() != vp) viewProj_.push_back(std::move(vp));
    BenchDraw d{found->second, TextureIndex(Texture), bones, m.data()};
    d.viewProj = viewProj_.back().data();
    d.blend = States[D3DRS_ALPHABLENDENABLE] != 0;
    d.src = States[D3DRS_SRCBLEND], d.dst = States[D3DRS_DESTBLEND];
    d.depthTest = States[D3DRS_ZENABLE] != D3DZB_FALSE;
    d.depthWrite = States[D3DRS_ZWRITEENABLE] != 0;
    d.stencil = States[D3DRS_STENCILENABLE] != 0;
    d.stencilFunc = States[D3DRS_STENCILFUNC], d.stencilPass = States[D3DRS_STENCILPASS];
    Draws.push_back(d);
  }

  // The frame's light 0 and ambient, as the device lights with them (material included).
  void TakeLight() {
    // Light, material and ambient are asked of the real device, because their setters pass through
    // without being noted. The values at Present stand for the whole frame.
    D3DLIGHT8 l{};
    D3DMATERIAL8 mat{};
    DWORD ambient = 0;
    Real->GetLight(0, &l);
    Real->GetMaterial(&mat);
    Real->GetRenderState(D3DRS_AMBIENT, &ambient);
    const float len = std::sqrt(l.Direction.x * l.Direction.x + l.Direction.y * l.Direction.y +
                                l.Direction.z * l.Direction.z);
    const float d[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
    const float diffuse[3] = {l.Diffuse.r * mat.Diffuse.r, l.Diffuse.g * mat.Diffuse.g,
                              l.Diffuse.b * mat.Diffuse.b};
    const float amb[3] = {mat.Ambient.r, mat.Ambient.g, mat.Ambient.b};
    for (int i = 0; i < 3; ++i) {
      // Turned round to point towards the light and brought to length 1: (0, -2, 0) becomes (0, 1,
      // 0). A zero direction stays zero instead of dividing by 0.
      Light.dir[i] = len > 0 ? -d[i] / len : 0;
      Light.diffuse[i] = diffuse[i];
      // The shifts 16, 8 and 0 pick red, green and blue: an ambient of 0x804020 gives red 128 /
      // 255, about 0.5, before the material's share.
      Light.ambient[i] = ((ambient >> (16 - 8 * i)) & 0xFF) / 255.0f * amb[i];
    }
  }

  IDirect3DDevice8* Real;
  DWORD States[D3D8_RENDERSTATE_COUNT] = {};
  D3DMATRIX World[D3D8_MAX_WORLD_MATRICES], View, Proj;
  // This and Stream are borrowed: the recorder takes no reference on either.
  IDirect3DBaseTexture8* Texture = nullptr;
  IDirect3DVertexBuffer8* Stream = nullptr;
  UINT Stride = 0;
  DWORD Fvf = 0;
  tsprite sprite_;
  int batch_ = -1;  // the draw of the open sprite batch
  bool counting_ = false;
  std::map<std::tuple<IDirect3DVertexBuffer8*, UINT, UINT, DWORD>, int> meshOf_;
  std::map<IDirect3DBaseTexture8*, int> textureOf_;
  std::deque<std::vector<float>> matrices_, viewProj_;  // the draws point into them
};

}  // namespace bench
