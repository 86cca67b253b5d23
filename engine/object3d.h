#pragma once
// Textures, 2D sprites and 3D models: the texture cache shared by sprites and models, the
// sprite list, the .exp model format (reader and writer), the model list, and posing and
// drawing of rigid and skinned models.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/fastdisk.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8.h"

// ---------------------------------------------------------------------------------------------
// Textures

// The picture-file call that every texture is loaded with: D3DX's own unless a test puts
// another in (an empty function gives D3DX's back), so the cache's boxes can be seen for every
// result code without making a device fail.
using TextureFileLoader = std::function<HRESULT(IDirect3DDevice8*, LPCSTR, IDirect3DTexture8**)>;
void SetTextureFileLoader(TextureFileLoader loader);

class ttexture {
 public:
  virtual ~ttexture() = default;
  IDirect3DTexture8* Texture = nullptr;  // holds a reference; nil when loading failed
  std::string Name;                      // the file name exactly as requested
};

class ttextures {
 public:
  virtual ~ttextures();  // releases every entry's texture
  // The entry for this exact file name (case matters). The first request loads the picture on
  // ObjectDevice; a failure shows "Create texture: <name> failed!" and, for five known result
  // codes, a second box with one digit, and leaves an entry without texture that is never
  // loaded again. Entries live until the cache is freed.
  ttexture* Get(const std::string& fileName);
  std::vector<ttexture*> Items;  // owned, in the order of first request
};

// The pictures the game will soon ask the cache for, in that order: those not in the cache yet
// are read and decoded ahead on worker threads, and their first Get takes them decoded, with
// the same result and the same boxes at the same moment as without. Pictures named before and
// not now are let go; an empty list lets go of all that were not asked for.
void PreloadTextures(const std::vector<std::string>& fileNames);

// ---------------------------------------------------------------------------------------------
// Sprites

class tspritemask {
 public:
  virtual ~tspritemask() = default;
  int32_t Width = 0, Height = 0;
  bool Valid = false;
  std::vector<uint8_t> Data;  // never filled: the game builds no masks
};

class tsprite {
 public:
  virtual ~tsprite();  // frees the mask
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width = 0, Height = 0;
  ttexture* Texture = nullptr;  // owned by TextureCache, shared
  tspritemask* Mask = nullptr;  // owned
};

class td2dsprites {
 public:
  // An empty list; every sprite is drawn with this sprite object (kept in SpriteObject).
  explicit td2dsprites(ID3DXSprite* sprite);
  virtual ~td2dsprites();  // frees every sprite
  // Appends a sprite of that picture rectangle (texture from TextureCache); returns its index,
  // the first being 0. makeMask is only stored in the empty mask's Valid field.
  int32_t AddSprite(const std::string& fileName, int32_t left, int32_t top, int32_t width,
                    int32_t height, bool makeMask);
  // Gives sprite index another picture and rectangle: the file is loaded again straight into the
  // sprite's cache entry (which keeps its old name), silently; every sprite sharing the entry
  // shows the new picture. An index outside the list changes nothing.
  void ReplaceSprite(int32_t index, const std::string& fileName, int32_t left, int32_t top,
                     int32_t width, int32_t height);
  // Draws sprite index unscaled, top-left corner at (x, y) pixels, tinted by colour 0xRRGGBB
  // and faded by alpha 0..255. An index outside the list draws nothing.
  void Draw(int32_t index, int32_t alpha, float x, float y, uint32_t colour);
  // The same, scaled by (sx, sy) about the top-left corner.
  void DrawScaled(int32_t index, int32_t alpha, float x, float y, uint32_t colour, float sx,
                  float sy);
  std::vector<tsprite*> Items;  // owned; a sprite's index never changes

 private:
  void DrawSprite(int32_t index, int32_t alpha, float x, float y, uint32_t colour,
                  const D3DXVECTOR2* scaling);
};

// ---------------------------------------------------------------------------------------------
// The .exp model format

// A rigid model's vertex on the device (FVF XYZ | NORMAL | TEX1).
struct tvertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(tvertex) == 32);

// A skinned vertex, exactly the file's 40-byte record (FVF XYZB2 | LASTBETA_UBYTE4 | NORMAL |
// TEX1): Bones[0] gets Weight, Bones[1] gets 1 - Weight; the other two indices are unused.
struct tskinvertex {
  float x, y, z;
  float Weight;
  uint8_t Bones[4];
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(tskinvertex) == 40);

// A bone, exactly the file's 28-byte record. Rotation is the current one, changed by posing.
struct tbone {
  int32_t Parent;  // -1 (or any negative value): no parent; otherwise below the bone's index
  float tx, ty, tz;
  float rx, ry, rz;
};
static_assert(sizeof(tbone) == 28);

// A key pose: one rotation (radians about X, Y, Z) per bone.
struct tskeleton {
  std::vector<D3DVECTOR> Rotations;
  std::string Name;
};

constexpr uint32_t FVFRigid = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
constexpr uint32_t FVFSkinned =
    D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x1118

// The most bones a model may have: the device's bone palette holds this many world matrices.
constexpr int32_t MaxBoneCount = D3D8_MAX_WORLD_MATRICES;

// The contents of one .exp file, as the writer takes it and the decoder gives it.
struct texpfile {
  std::string TextureName;            // relative to the model file's folder
  std::vector<tskinvertex> Vertices;  // a triangle list
  std::vector<tbone> Bones;
  std::vector<tskeleton> Poses;  // the key poses, each with one rotation per bone
};

// Decodes .exp bytes and checks them: every count against the bytes left, at least one and at
// most MaxBoneCount bones, each parent below its bone, each key pose with exactly one rotation
// per bone, and (skinned only; the rigid reader ignores them) the two used bone indices of each
// vertex below the bone count. Throws EReadError naming the fault otherwise.
texpfile DecodeExp(const uint8_t* data, size_t size, bool skinned);
// The exact bytes the reader reads. Throws EReadError for a model the skinned reader would
// refuse (so every file it writes loads both ways).
std::string EncodeExp(const texpfile& file);
// EncodeExp written to a real path; throws EInOutError when the file cannot be written.
void SaveExp(const std::string& path, const texpfile& file);

// ---------------------------------------------------------------------------------------------
// Models

class t3dobject {
 public:
  // The device becomes ObjectDevice (a nil device, for posing without drawing, leaves it as it
  // is); no texture; the next-draw stage states at their defaults.
  explicit t3dobject(IDirect3DDevice8* device);
  virtual ~t3dobject();

  // Fill the model from an .exp file (a logical path) as a rigid or a skinned model. A file
  // that cannot be opened throws EInOutError, a damaged one EReadError, and a vertex buffer
  // that cannot be made EAbort; the texture is taken from TextureCache under the model's
  // folder + "\" + the stored name.
  void LoadRigidExp(const std::string& fileName);
  void LoadSkinnedExp(const std::string& fileName);
  // Takes a decoded file's data (no device work): vertices, bones, key poses and the spare
  // pose, which has one zero rotation per bone.
  void AssignExp(const texpfile& file, bool skinned);

  // Bone rotations := key pose k; nothing unless 0 <= k <= the spare's index.
  void SetPose(int32_t k);
  // Rotations of bones first..last (last -1: up to the last bone; swapped when last < first)
  // := (1 - t) x pose from + t x pose to, per Euler angle. Nothing unless 0 <= t <= 1 and the
  // bones and poses are in range.
  void BlendPoses(int32_t first, int32_t last, int32_t from, int32_t to, float t);
  // Copies the current rotations into the spare pose and returns the spare's index.
  int32_t SaveCurrentPose();
  // Computes BoneWorld and BoneModel for a draw at (x, y, z), rotated by (rx, ry, rz), scaled
  // by scale, and (attach) carried by AttachMatrix. No device work.
  void PoseSkeleton(bool attach, float x, float y, float z, float rx, float ry, float rz,
                    float scale);
  // Poses the skeleton, sends the bone matrices and the states that differ from the draw-state
  // cache, and draws the triangle list; the next-draw stage states then return to their
  // defaults. Returns true when the device's draw call failed.
  bool Draw(bool attach, float x, float y, float z, float rx, float ry, float rz, float scale);
  // Bone i's origin after the last pose, relative to the model's position, without the attach
  // matrix; (0, 0, 0) for an index outside the bones. Before the first Draw: the rest origin.
  void BonePosition(int32_t i, float& x, float& y, float& z) const;
  // Bone i's world matrix from the last Draw (identity before the first Draw and for an index
  // outside the bones, which is not read).
  void BoneMatrix(int32_t i, D3DXMATRIX& m) const;
  void SetAttachMatrix(const D3DXMATRIX& m);
  // The texture stage 0 states for the next Draw only (D3DTEXTUREOP and D3DTA values).
  void SetStageStates(int32_t colorOp, int32_t colorArg1, int32_t colorArg2, int32_t alphaOp);

  std::string TextureName;
  int32_t BoneCount = 0;
  int32_t VertexCount = 0;
  std::vector<tvertex> RigidVertices;
  std::vector<tskinvertex> SkinnedVertices;
  std::vector<tbone> Bones;
  std::vector<D3DXMATRIX> BoneWorld;  // identity from the load on
  std::vector<D3DXMATRIX> BoneModel;  // identity from the load on
  ttexture* Texture = nullptr;        // owned by TextureCache
  D3DXMATRIX AttachMatrix;            // identity until set
  std::vector<tskeleton> Poses;       // the key poses, then the spare
  bool Skinned = false;
  IDirect3DVertexBuffer8* VertexBuffer = nullptr;  // holds a reference
  int32_t NextColorOp = D3DTOP_MODULATE;
  int32_t NextColorArg1 = D3DTA_TEXTURE;
  int32_t NextColorArg2 = D3DTA_DIFFUSE;
  int32_t NextAlphaOp = D3DTOP_DISABLE;

 private:
  void LoadExp(const std::string& fileName, bool skinned);
};

class t3dobjects {
 public:
  virtual ~t3dobjects();  // frees every model
  // Appends a new model read from fileName and returns its index. A failing load throws and
  // leaves the new entry in the list, unread.
  int32_t LoadRigid(IDirect3DDevice8* device, const std::string& fileName);
  int32_t LoadSkinned(IDirect3DDevice8* device, const std::string& fileName);
  std::vector<t3dobject*> Items;  // owned
};

// A load that was abandoned without a message of its own (the vertex buffer could not be made).
class EAbort : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------------------------
// Module state

extern t3dobjects* Objects3D;           // the model list, for the whole run
extern ttextures* TextureCache;         // the texture cache, for the whole run
extern IDirect3DDevice8* ObjectDevice;  // holds a reference once SetDevice ran
extern int32_t VertexBufferUsage;
extern ID3DXSprite* SpriteObject;  // holds a reference

// What the last model Draw sent to the device; never reset while the game runs.
extern int32_t CachedColorOp, CachedColorArg1, CachedColorArg2, CachedAlphaOp;
extern bool CachedSkinned;
extern ttexture* CachedTexture;
extern IDirect3DVertexBuffer8* CachedVertexBuffer;  // holds a reference

// Stores the device (keeping a reference) on which textures and vertex buffers are made, and
// the vertex buffer usage flag (the game passes 1). Called once after the device exists.
void SetDevice(IDirect3DDevice8* device, int32_t usage);
// Program start: creates TextureCache, then Objects3D.
void CreateObjectCaches();
// Program end: frees Objects3D, then TextureCache, then lets go of SpriteObject,
// CachedVertexBuffer and ObjectDevice.
void FreeObjectCaches();
// After the device was given up in mid-run: frees every model and texture made on it, lets go
// of what still holds it, and starts with an empty model list, texture cache and draw-state
// cache, so that a new device is filled afresh.
void EmptyObjectCaches();
