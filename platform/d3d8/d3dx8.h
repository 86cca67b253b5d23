#pragma once
// Our D3DX 8 stand-in beyond the math helpers: the sprite object and textures from files.
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8math.h"

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

struct D3DXVECTOR2 {
  float x, y;
};

// Draws textured rectangles in back-buffer pixels, (0, 0) the top-left corner. Between Begin
// and End, Draw may be called any number of times; consecutive draws with one texture are
// sent to GL together, before any other device call. The device's states are unchanged after.
struct ID3DXSprite : IUnknown8 {
  virtual HRESULT Begin() = 0;
  // Draws pSrcRect of the texture (null: the whole texture; a null texture draws in the plain
  // colour) scaled by pScaling about its top-left corner (null: 1, 1), rotated by Rotation
  // radians about pRotationCenter (null: the corner), then moved to pTranslation (null: 0, 0).
  // The texels are multiplied by Color (ARGB) and blended by their alpha (SRCALPHA,
  // INVSRCALPHA), with no depth test.
  virtual HRESULT Draw(IDirect3DTexture8* pSrcTexture, const RECT* pSrcRect,
                       const D3DXVECTOR2* pScaling, const D3DXVECTOR2* pRotationCenter,
                       float Rotation, const D3DXVECTOR2* pTranslation, D3DCOLOR Color) = 0;
  virtual HRESULT End() = 0;
};

// Makes the sprite object of a device (it holds a reference on the device).
HRESULT D3DXCreateSprite(IDirect3DDevice8* pDevice, ID3DXSprite** ppSprite);

// Makes a texture from a PNG or JPEG file, of the picture's own size, one level, A8R8G8B8.
// The name's '\\' are taken as '/'; when no file has the exact name, one whose name differs
// only in letter case in the same folder is used. A file that does not exist or cannot be
// read, is not a regular file (links followed) or is larger than 64 MB: D3DERR_NOTAVAILABLE;
// one that cannot be decoded, or a picture larger than the maximum texture size:
// D3DXERR_INVALIDDATA; no device: D3DERR_INVALIDCALL.
// *ppTexture is null on failure.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                   IDirect3DTexture8** ppTexture);

// Not D3DX's: the picture files (names as D3DXCreateTextureFromFileA takes them) that textures
// will soon be made from, in the order they will be, read and decoded ahead on worker threads
// while the caller goes on; D3DXCreateTextureFromFileA then takes a file's decoded picture, with
// the same result it would have had. Files named before and not now are let go; an empty list
// lets go of all. The size limit is the device's, or the adapter's before a device exists.
void PreloadTextureFiles(const std::vector<std::string>& files);
