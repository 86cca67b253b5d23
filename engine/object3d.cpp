/*
 * Loads textures, sprites and .exp models and draws them through one shared Direct3D device.
 * Loading a model decodes its bytes, checks them, takes its picture from the shared texture cache
 * and fills a vertex buffer; posing then changes the bones' angles, and drawing turns those into
 * one matrix per bone. The module remembers the states its last model draw set and sends only what
 * differs, so other code that changes the same states must allow for that. The device and the
 * caches must be set up before anything is loaded, and freeing the caches invalidates the models
 * and texture entries taken from them.
 */
#include "engine/object3d.h"

#include <algorithm>
#include <cstring>

#include "engine/matrix.h"
#include "engine/wrapint.h"
#include "platform/win32/msgbox.h"

t3dobjects* Objects3D = nullptr;
// Owns the entries that sprites and models point to. AddSprite and LoadExp use it without a null
// test, so CreateObjectCaches must have run.
ttextures* TextureCache = nullptr;
IDirect3DDevice8* ObjectDevice = nullptr;
// Shifted left by 4 when a buffer is created: 1 becomes 0x10, which is
// D3DUSAGE_SOFTWAREPROCESSING.
int32_t VertexBufferUsage = 0;
ID3DXSprite* SpriteObject = nullptr;

// The values the last Draw left in the device. Zero is no D3DTOP operation, so the first Draw
// after a reset sends both the colour and the alpha operation.
int32_t CachedColorOp = 0, CachedColorArg1 = 0, CachedColorArg2 = 0, CachedAlphaOp = 0;
bool CachedSkinned = false;
// Borrowed from TextureCache and only compared, never read through.
ttexture* CachedTexture = nullptr;
// Holds a reference of its own. Without it a freed buffer's address could be reused by a new one,
// and Draw would take the new buffer for the one already set.
IDirect3DVertexBuffer8* CachedVertexBuffer = nullptr;

namespace {

// Gives up one reference and clears the pointer, so a second call does nothing. The object itself
// lives on while others hold it.
template <typename T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Keeps a reference on q in p, letting go of what p held.
template <typename T>
void Hold(T*& p, T* q) {
  // The new reference is taken first: if p and q are the same object and p holds the last
  // reference, releasing first would destroy it.
  if (q) q->AddRef();
  if (p) p->Release();
  p = q;
}

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// A static inside the function is built on first use, so a loader can be installed from another
// file's start-up code whatever the initialisation order.
TextureFileLoader& FileLoader() {
  static TextureFileLoader loader;
  return loader;
}

// Loads a picture into entry->Texture; returns the result of the loading call.
HRESULT LoadTexture(ttexture* entry, const std::string& fileName) {
  IDirect3DTexture8* texture = nullptr;
  const TextureFileLoader& load = FileLoader();
  const HRESULT hr = load ? load(ObjectDevice, fileName.c_str(), &texture)
                          : D3DXCreateTextureFromFileA(ObjectDevice, fileName.c_str(), &texture);
  // Overwrites the field without releasing it, so the caller must have let go of an earlier
  // picture, as ReplaceSprite does. On failure the entry stays usable with a null picture.
  entry->Texture = SUCCEEDED(hr) ? texture : nullptr;
  return hr;
}

}  // namespace

// An empty loader brings back loading through D3DX.
void SetTextureFileLoader(TextureFileLoader loader) { FileLoader() = std::move(loader); }

// ---------------------------------------------------------------------------------------------
// Textures

ttextures::~ttextures() {
  for (ttexture* t : Items) {
    Release(t->Texture);
    delete t;
  }
  Items.clear();
}

// Finds an entry by exact name, letter case included, or loads a new one. A failed load is cached
// too, so its message appears once and later calls return the same entry without trying again. The
// cache keeps ownership of the result.
ttexture* ttextures::Get(const std::string& fileName) {
  for (ttexture* t : Items)
    if (t->Name == fileName) return t;
  ttexture* entry = new ttexture;
  Items.push_back(entry);
  const HRESULT hr = LoadTexture(entry, fileName);
  if (FAILED(hr)) {
    const std::string text = "Create texture: " + fileName + " failed!";
    MessageBoxA(nullptr, text.c_str(), "Information", MB_OK | MB_ICONINFORMATION);
    const char* digit = nullptr;
    // HRESULT is signed and these codes have the top bit set, so the switch compares them as
    // unsigned. Codes not listed show only the first message.
    switch (static_cast<uint32_t>(hr)) {
      case 0x8876086Au:
        digit = "1";
        break;  // D3DERR_NOTAVAILABLE
      case 0x8876017Cu:
        digit = "2";
        break;  // D3DERR_OUTOFVIDEOMEMORY
      case 0x8876086Cu:
        digit = "3";
        break;  // D3DERR_INVALIDCALL
      case 0x88760B59u:
        digit = "4";
        break;  // D3DXERR_INVALIDDATA
      case 0x8007000Eu:
        digit = "5";
        break;  // E_OUTOFMEMORY
      default:
        break;
    }
    if (digit) MessageBoxA(nullptr, digit, "Error", MB_OK | MB_ICONERROR);
  }
  entry->Name = fileName;
  return entry;
}

void PreloadTextures(const std::vector<std::string>& fileNames) {
  std::vector<std::string> files;
  for (const std::string& name : fileNames) {
    // A cached name is never loaded again, so its picture would never be taken.
    const bool cached =
        TextureCache && std::any_of(TextureCache->Items.begin(), TextureCache->Items.end(),
                                    [&](const ttexture* t) { return t->Name == name; });
    if (!cached) files.push_back(name);
  }
  PreloadTextureFiles(files);
}

// ---------------------------------------------------------------------------------------------
// Sprites

tsprite::~tsprite() { delete Mask; }

// SpriteObject is shared by the whole module, so the object given to the newest list draws the
// sprites of every list.
td2dsprites::td2dsprites(ID3DXSprite* sprite) { Hold(SpriteObject, sprite); }

td2dsprites::~td2dsprites() {
  // Frees the sprites and their masks; the pictures stay in TextureCache.
  for (tsprite* s : Items) delete s;
  Items.clear();
}

// Appends a sprite and returns its index. Sprites are not removed one by one, so an index stays
// good for the life of the list. If the picture fails to load the sprite is still added, which
// keeps later indices in step.
int32_t td2dsprites::AddSprite(const std::string& fileName, int32_t left, int32_t top,
                               int32_t width, int32_t height, bool makeMask) {
  tsprite* s = new tsprite;
  s->Left = left;
  s->Top = top;
  s->Width = width;
  s->Height = height;
  // Right and Bottom lie just past the last pixel: left 64 and width 32 give 96.
  s->Right = WrapAdd(left, width);
  s->Bottom = WrapAdd(top, height);
  s->Texture = TextureCache->Get(fileName);
  s->Mask = new tspritemask;
  s->Mask->Width = width;
  s->Mask->Height = height;
  s->Mask->Valid = makeMask;
  Items.push_back(s);
  return static_cast<int32_t>(Items.size()) - 1;
}

void td2dsprites::ReplaceSprite(int32_t index, const std::string& fileName, int32_t left,
                                int32_t top, int32_t width, int32_t height) {
  if (index < 0 || index >= static_cast<int32_t>(Items.size())) return;
  tsprite* s = Items[static_cast<size_t>(index)];
  // The picture belongs to the cache entry, so every sprite or model that shares the entry changes
  // with this one, and a later Get of the old name returns the new picture.
  if (s->Texture) Release(s->Texture->Texture);
  delete s->Mask;
  s->Mask = nullptr;
  s->Left = left;
  s->Top = top;
  s->Width = width;
  s->Height = height;
  s->Right = WrapAdd(left, width);
  s->Bottom = WrapAdd(top, height);
  // Straight into the shared entry, which keeps its name; a failure stays silent.
  if (s->Texture) LoadTexture(s->Texture, fileName);
}

void td2dsprites::DrawSprite(int32_t index, int32_t alpha, float x, float y, uint32_t colour,
                             const D3DXVECTOR2* scaling) {
  if (index < 0 || index >= static_cast<int32_t>(Items.size()) || !SpriteObject) return;
  const tsprite* s = Items[static_cast<size_t>(index)];
  RECT source{s->Left, s->Top, s->Right, s->Bottom};
  const D3DXVECTOR2 translation{x, y};
  // Alpha goes in the top byte and the colour is added: 128 with 0xFFFFFF gives 0x80FFFFFF. A
  // colour that already has bits in its top byte would alter the alpha.
  const D3DCOLOR argb = (static_cast<uint32_t>(alpha) << 24) + colour;
  SpriteObject->Begin();
  SpriteObject->Draw(s->Texture ? s->Texture->Texture : nullptr, &source, scaling, nullptr, 0.0f,
                     &translation, argb);
  SpriteObject->End();
}

void td2dsprites::Draw(int32_t index, int32_t alpha, float x, float y, uint32_t colour) {
  DrawSprite(index, alpha, x, y, colour, nullptr);
}

void td2dsprites::DrawScaled(int32_t index, int32_t alpha, float x, float y, uint32_t colour,
                             float sx, float sy) {
  const D3DXVECTOR2 scaling{sx, sy};
  DrawSprite(index, alpha, x, y, colour, &scaling);
}

// ---------------------------------------------------------------------------------------------
// The .exp format

namespace {

[[noreturn]] void Broken(const std::string& why) { throw EReadError("Damaged model file: " + why); }

// The checks the reader makes on the skeleton and poses, shared with the writer.
void CheckSkeleton(const texpfile& f, bool skinned) {
  const size_t b = f.Bones.size();
  if (b == 0) Broken("no bones");
  if (b > static_cast<size_t>(MaxBoneCount)) Broken("too many bones");
  // A parent must come before its children because PoseSkeleton builds the matrices in one forward
  // pass. Bone 0 can therefore only be a root, which is marked by a negative parent.
  for (size_t i = 0; i < b; ++i)
    if (f.Bones[i].Parent >= static_cast<int32_t>(i)) Broken("a bone's parent comes after it");
  for (const tskeleton& p : f.Poses)
    if (p.Rotations.size() != b) Broken("a key pose's rotations do not match the bones");
  // Rigid models drop the bone numbers when their vertices are copied, so only skinned ones need
  // them in range.
  if (skinned)
    for (const tskinvertex& v : f.Vertices)
      if (v.Bones[0] >= b || v.Bones[1] >= b) Broken("a vertex names a bone that is not there");
}

// Reads a count of records of recordSize bytes that must fit in what is left.
size_t ReadCount(tfaststream& s, size_t recordSize, const char* what) {
  int32_t n = 0;
  ReadInt(s, n);
  // Dividing the bytes left avoids an overflowing product, and testing before the caller resizes
  // stops a false count from asking for huge memory. With 100 bytes left and 8-byte records, 12
  // passes and 13 throws.
  if (n < 0 || static_cast<size_t>(n) > s.Left() / recordSize)
    Broken(std::string("the ") + what + " count does not fit the file");
  return static_cast<size_t>(n);
}

}  // namespace

// Reads the texture name, vertices, bones and key poses in that fixed order, which EncodeExp
// mirrors. Bytes after the last pose are ignored.
texpfile DecodeExp(const uint8_t* data, size_t size, bool skinned) {
  texpfile f;
  tfaststream s{data, size, 0};
  ReadString(s, f.TextureName);
  const size_t v = ReadCount(s, sizeof(tskinvertex), "vertex");
  f.Vertices.resize(v);
  // Records are copied straight into the structs, so the memory layout of tskinvertex, and of
  // tbone below, is the file format; changing a field would make existing files unreadable.
  ReadBytes(s, f.Vertices.data(), v * sizeof(tskinvertex));
  const size_t b = ReadCount(s, sizeof(tbone), "bone");
  f.Bones.resize(b);
  ReadBytes(s, f.Bones.data(), b * sizeof(tbone));
  // A key pose takes at least its name's length and its rotation count.
  const size_t poses = ReadCount(s, 8, "key pose");
  f.Poses.resize(poses);
  for (tskeleton& p : f.Poses) {
    ReadString(s, p.Name);
    const size_t n = ReadCount(s, sizeof(D3DVECTOR), "rotation");
    // Tested before the resize as well as in CheckSkeleton, so a wrong count stops the load at the
    // pose that has it.
    if (n != b) Broken("a key pose's rotations do not match the bones");
    p.Rotations.resize(n);
    ReadBytes(s, p.Rotations.data(), n * sizeof(D3DVECTOR));
  }
  CheckSkeleton(f, skinned);
  return f;
}

std::string EncodeExp(const texpfile& f) {
  // Checked by the stricter skinned rules, because the file does not record which way it will be
  // loaded.
  CheckSkeleton(f, true);
  std::string out;
  WriteString(out, f.TextureName);
  WriteInt(out, static_cast<int32_t>(f.Vertices.size()));
  WriteBytes(out, f.Vertices.data(), f.Vertices.size() * sizeof(tskinvertex));
  WriteInt(out, static_cast<int32_t>(f.Bones.size()));
  WriteBytes(out, f.Bones.data(), f.Bones.size() * sizeof(tbone));
  WriteInt(out, static_cast<int32_t>(f.Poses.size()));
  for (const tskeleton& p : f.Poses) {
    WriteString(out, p.Name);
    WriteInt(out, static_cast<int32_t>(p.Rotations.size()));
    WriteBytes(out, p.Rotations.data(), p.Rotations.size() * sizeof(D3DVECTOR));
  }
  return out;
}

void SaveExp(const std::string& path, const texpfile& file) {
  // The encoding finishes first, so a model that fails the checks throws before the file is
  // touched.
  SaveFileBytes(path, EncodeExp(file));
}

// ---------------------------------------------------------------------------------------------
// Models

t3dobject::t3dobject(IDirect3DDevice8* device) : AttachMatrix(Identity()) {
  // Tools pose models without a device; they leave the game's device alone.
  if (device && device != ObjectDevice) Hold(ObjectDevice, device);
}

t3dobject::~t3dobject() {
  // The texture entry belongs to TextureCache and is only forgotten here. The vertex buffer can
  // outlive the model through CachedVertexBuffer until another one is drawn or the caches are
  // freed.
  Texture = nullptr;
  Release(VertexBuffer);
}

// Fills the model's own data from a decoded file and needs no device, so a tool can pose a model
// and read its bones without drawing.
void t3dobject::AssignExp(const texpfile& f, bool skinned) {
  Skinned = skinned;
  TextureName = f.TextureName;
  VertexCount = static_cast<int32_t>(f.Vertices.size());
  RigidVertices.clear();
  SkinnedVertices.clear();
  if (skinned) {
    SkinnedVertices = f.Vertices;
  } else {
    RigidVertices.resize(f.Vertices.size());
    for (size_t i = 0; i < f.Vertices.size(); ++i) {
      const tskinvertex& s = f.Vertices[i];
      RigidVertices[i] = tvertex{s.x, s.y, s.z, s.nx, s.ny, s.nz, s.u, s.v};
    }
  }
  BoneCount = static_cast<int32_t>(f.Bones.size());
  Bones = f.Bones;
  BoneWorld.assign(f.Bones.size(), Identity());
  BoneModel.assign(f.Bones.size(), Identity());
  Poses = f.Poses;
  // One extra pose goes after the file's own as the slot SaveCurrentPose writes to. A file with 5
  // poses gives 6, and index 5 is the spare.
  tskeleton spare;
  spare.Rotations.assign(f.Bones.size(), D3DVECTOR{0, 0, 0});
  Poses.push_back(spare);
}

void t3dobject::LoadRigidExp(const std::string& fileName) { LoadExp(fileName, false); }

void t3dobject::LoadSkinnedExp(const std::string& fileName) { LoadExp(fileName, true); }

void t3dobject::LoadExp(const std::string& fileName, bool skinned) {
  Skinned = skinned;
  const std::vector<uint8_t> bytes = LoadFileBytes(fileName);
  // Decoding comes before the texture and the buffer are made, so a damaged file throws while the
  // model still has its old geometry.
  const texpfile f = DecodeExp(bytes.data(), bytes.size(), skinned);
  // The picture is looked up in the model's own folder: "gfx1024\guide.exp" naming "guide.bmp"
  // loads "gfx1024\guide.bmp". The joined path is also the cache key, so models naming the same
  // file share one picture.
  const size_t slash = fileName.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash);
  TextureName = f.TextureName;
  Texture = TextureCache->Get(folder + "\\" + f.TextureName);

  const size_t stride = skinned ? sizeof(tskinvertex) : sizeof(tvertex);
  const UINT length = static_cast<UINT>(f.Vertices.size() * stride);
  IDirect3DVertexBuffer8* buffer = nullptr;
  // Without a device this counts as a failed call and ends in EAbort. The default pool means the
  // buffer must be released before the device can be reset.
  const HRESULT hr = ObjectDevice ? ObjectDevice->CreateVertexBuffer(
                                        length, static_cast<DWORD>(VertexBufferUsage) << 4,
                                        skinned ? FVFSkinned : FVFRigid, D3DPOOL_DEFAULT, &buffer)
                                  : D3DERR_INVALIDCALL;
  if (FAILED(hr) || !buffer) throw EAbort("Operation aborted");
  // The old buffer goes only once the new one exists, so a failed creation leaves it in place.
  Release(VertexBuffer);
  VertexBuffer = buffer;
  AssignExp(f, skinned);
  BYTE* target = nullptr;
  if (SUCCEEDED(VertexBuffer->Lock(0, length, &target, 0)) && target) {
    if (length > 0)
      std::memcpy(target,
                  skinned ? static_cast<const void*>(SkinnedVertices.data())
                          : static_cast<const void*>(RigidVertices.data()),
                  length);
    VertexBuffer->Unlock();
  }
}

// Copies only the angles; offsets and parents stay as loaded. The matrices do not follow until
// PoseSkeleton or Draw runs. An index outside the list changes nothing.
void t3dobject::SetPose(int32_t k) {
  if (k < 0 || k >= static_cast<int32_t>(Poses.size())) return;
  const std::vector<D3DVECTOR>& r = Poses[static_cast<size_t>(k)].Rotations;
  for (size_t i = 0; i < Bones.size() && i < r.size(); ++i) {
    Bones[i].rx = r[i].x;
    Bones[i].ry = r[i].y;
    Bones[i].rz = r[i].z;
  }
}

// Mixes two poses over a range of bones, leaving the others alone, so parts of a body can move
// separately. Each angle is mixed linearly: at t 0.25, 0.4 and 0.8 give 0.75 * 0.4 + 0.25 * 0.8 =
// 0.5. It does not look for the shorter way round, so 3.0 to -3.0 passes through 0.
void t3dobject::BlendPoses(int32_t first, int32_t last, int32_t from, int32_t to, float t) {
  const int32_t b = static_cast<int32_t>(Bones.size());
  const int32_t highest = static_cast<int32_t>(Poses.size()) - 1;
  // A negative last means up to the final bone.
  if (last < 0) last = b - 1;
  // Written as a negated range so that a NaN t is refused as well.
  if (!(t >= 0.0 && t <= 1.0) || first < 0 || last < 0 || first >= b || last >= b || from < 0 ||
      to < 0 || from > highest || to > highest)
    return;
  if (last < first) std::swap(first, last);
  const std::vector<D3DVECTOR>& a = Poses[static_cast<size_t>(from)].Rotations;
  const std::vector<D3DVECTOR>& c = Poses[static_cast<size_t>(to)].Rotations;
  const double u = 1.0 - t;
  for (int32_t i = first; i <= last; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (k >= a.size() || k >= c.size()) break;
    Bones[k].rx = static_cast<float>(u * a[k].x + static_cast<double>(t) * c[k].x);
    Bones[k].ry = static_cast<float>(u * a[k].y + static_cast<double>(t) * c[k].y);
    Bones[k].rz = static_cast<float>(u * a[k].z + static_cast<double>(t) * c[k].z);
  }
}

// Stores the current angles in the spare last pose and returns its index, which BlendPoses can
// take as its start to leave from a half-finished movement. Each call overwrites the one before.
// Before a load it returns -1, which SetPose ignores.
int32_t t3dobject::SaveCurrentPose() {
  if (Poses.empty()) return -1;
  std::vector<D3DVECTOR>& r = Poses.back().Rotations;
  for (size_t i = 0; i < r.size() && i < Bones.size(); ++i)
    r[i] = D3DVECTOR{Bones[i].rx, Bones[i].ry, Bones[i].rz};
  return static_cast<int32_t>(Poses.size()) - 1;
}

// Works in two passes: the first joins each bone to its parent in the model's own space, the
// second places every bone in the world. In a single pass a child would multiply by a parent
// already placed, and the placement would be applied twice.
void t3dobject::PoseSkeleton(bool attach, float x, float y, float z, float rx, float ry, float rz,
                             float scale) {
  const size_t b = Bones.size() < BoneWorld.size() ? Bones.size() : BoneWorld.size();
  for (size_t i = 0; i < b; ++i) {
    const tbone& bone = Bones[i];
    D3DXMATRIX w;
    MatrixIdentity(w);
    MatrixRotate(w, bone.rx, bone.ry, bone.rz);
    // The file's z offsets are half of what is drawn.
    MatrixTranslate(w, bone.tx, bone.ty, 2 * bone.tz);
    // With row vectors the bone's own turn and offset come first and the parent's matrix after, so
    // the parent carries the child along.
    if (bone.Parent >= 0 && static_cast<size_t>(bone.Parent) < i)
      MatrixMultiply(w, BoneWorld[static_cast<size_t>(bone.Parent)]);
    BoneWorld[i] = w;
  }
  for (size_t i = 0; i < b; ++i) {
    D3DXMATRIX w = BoneWorld[i];
    MatrixRotate(w, rx, ry, rz);
    if (scale != 1.0) MatrixScale(w, scale);
    // Taken after turning and scaling but before moving, so BonePosition answers relative to the
    // model's position.
    BoneModel[i] = w;
    MatrixTranslate(w, x, y, z);
    // Applied last, so x, y and z are measured in the space of the attach matrix, for example a
    // bone of another model taken with BoneMatrix.
    if (attach) MatrixMultiply(w, AttachMatrix);
    BoneWorld[i] = w;
  }
}

// Returns true when nothing was drawn, false on success. The skeleton is posed even without a
// device or buffer, so the bone queries are up to date either way.
bool t3dobject::Draw(bool attach, float x, float y, float z, float rx, float ry, float rz,
                     float scale) {
  PoseSkeleton(attach, x, y, z, rx, ry, rz, scale);
  IDirect3DDevice8* d = ObjectDevice;
  if (!d || !VertexBuffer) return true;
  // A skinned vertex picks its matrices by bone number. With blending off the device uses only
  // matrix 0, so a rigid model follows its first bone.
  for (size_t i = 0; i < BoneWorld.size(); ++i)
    d->SetTransform(D3DTS_WORLDMATRIX(static_cast<UINT>(i)), &BoneWorld[i]);
  if (Skinned != CachedSkinned) {
    if (Skinned) {
      d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
      // One stored weight blends two bones: the second gets 1 minus the first, so 0.7 leaves 0.3.
      d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
    } else {
      d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
      d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    }
  }
  // Stride and vertex format depend on Skinned, but a buffer is filled for one format only, so
  // comparing the buffer covers them too.
  if (VertexBuffer != CachedVertexBuffer) {
    d->SetStreamSource(0, VertexBuffer, Skinned ? sizeof(tskinvertex) : sizeof(tvertex));
    d->SetVertexShader(Skinned ? FVFSkinned : FVFRigid);
  }
  if (Texture != CachedTexture) d->SetTexture(0, Texture ? Texture->Texture : nullptr);
  if (NextColorOp != CachedColorOp)
    d->SetTextureStageState(0, D3DTSS_COLOROP, static_cast<DWORD>(NextColorOp));
  if (NextColorArg1 != CachedColorArg1)
    d->SetTextureStageState(0, D3DTSS_COLORARG1, static_cast<DWORD>(NextColorArg1));
  if (NextColorArg2 != CachedColorArg2)
    d->SetTextureStageState(0, D3DTSS_COLORARG2, static_cast<DWORD>(NextColorArg2));
  if (NextAlphaOp != CachedAlphaOp)
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, static_cast<DWORD>(NextAlphaOp));
  CachedColorOp = NextColorOp;
  CachedColorArg1 = NextColorArg1;
  CachedColorArg2 = NextColorArg2;
  CachedAlphaOp = NextAlphaOp;
  CachedTexture = Texture;
  CachedSkinned = Skinned;
  Hold(CachedVertexBuffer, VertexBuffer);
  // Back to the defaults, so states given to SetStageStates last for one drawn model and do not
  // leak into its next draw.
  NextColorOp = D3DTOP_MODULATE;
  NextColorArg1 = D3DTA_TEXTURE;
  NextColorArg2 = D3DTA_DIFFUSE;
  NextAlphaOp = D3DTOP_DISABLE;
  // Vertices are not indexed: three in a row make a triangle, and a remainder of one or two is not
  // drawn.
  return FAILED(d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(VertexCount / 3)));
}

// Sends the bone's origin through its unplaced matrix. Bones hold identity until the first pose,
// so the answer is then 0, 0, 0, as it is for an index out of range.
void t3dobject::BonePosition(int32_t i, float& x, float& y, float& z) const {
  x = y = z = 0;
  if (i < 0 || i >= static_cast<int32_t>(BoneModel.size())) return;
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &origin, &BoneModel[static_cast<size_t>(i)]);
  x = p.x;
  y = p.y;
  z = p.z;
}

// The full world matrix from the last posing, placement and attachment included; identity for an
// index out of range.
void t3dobject::BoneMatrix(int32_t i, D3DXMATRIX& m) const {
  if (i < 0 || i >= static_cast<int32_t>(BoneWorld.size())) {
    D3DXMatrixIdentity(&m);
    return;
  }
  m = BoneWorld[static_cast<size_t>(i)];
}

void t3dobject::SetAttachMatrix(const D3DXMATRIX& m) { AttachMatrix = m; }

void t3dobject::SetStageStates(int32_t colorOp, int32_t colorArg1, int32_t colorArg2,
                               int32_t alphaOp) {
  NextColorOp = colorOp;
  NextColorArg1 = colorArg1;
  NextColorArg2 = colorArg2;
  NextAlphaOp = alphaOp;
}

t3dobjects::~t3dobjects() {
  for (t3dobject* o : Items) delete o;
  Items.clear();
}

int32_t t3dobjects::LoadRigid(IDirect3DDevice8* device, const std::string& fileName) {
  // The list owns the model before it loads, so a load that throws does not leak it. Models are
  // only appended, so returned indices hold until the caches are freed.
  Items.push_back(new t3dobject(device));
  Items.back()->LoadRigidExp(fileName);
  return static_cast<int32_t>(Items.size()) - 1;
}

int32_t t3dobjects::LoadSkinned(IDirect3DDevice8* device, const std::string& fileName) {
  Items.push_back(new t3dobject(device));
  Items.back()->LoadSkinnedExp(fileName);
  return static_cast<int32_t>(Items.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Module state

void SetDevice(IDirect3DDevice8* device, int32_t usage) {
  // Must come before models load, because the usage is read when each buffer is created; changing
  // it later does not affect buffers already made.
  Hold(ObjectDevice, device);
  VertexBufferUsage = usage;
}

// Keeps caches that already exist, so calling it again loses nothing.
void CreateObjectCaches() {
  if (!TextureCache) TextureCache = new ttextures;
  if (!Objects3D) Objects3D = new t3dobjects;
}

void FreeObjectCaches() {
  delete Objects3D;
  Objects3D = nullptr;
  delete TextureCache;
  TextureCache = nullptr;
  // The entry it pointed to is gone. A new entry could get the same address, and Draw would then
  // skip setting its texture.
  CachedTexture = nullptr;
  Release(SpriteObject);
  Release(CachedVertexBuffer);
  // Goes last, after the models, textures and buffers that were made from the device.
  Release(ObjectDevice);
}

// Leaves empty caches but no device or sprite object, so both must be supplied again before
// loading or drawing. Model indices and texture entries handed out earlier are no longer valid.
void EmptyObjectCaches() {
  FreeObjectCaches();
  CreateObjectCaches();
  CachedColorOp = CachedColorArg1 = CachedColorArg2 = CachedAlphaOp = 0;
  CachedSkinned = false;
}
