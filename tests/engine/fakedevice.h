/*
 * Replaces Direct3D 8 with plain memory so a test can compare calls as text. State, texture,
 * stream, format, draw and buffer-creation calls each append a line to Log in call order, while
 * world matrices go to World and leave no line. Vertex data written through a lock stays in the
 * created buffer's Bytes, reachable through LastBuffer. Log and World grow until the test clears
 * them, so a test empties Log just before the calls it wants to compare.
 */
#pragma once
// A device that records what the model drawer sends, for tests that need no GL.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

// Helpers of the drawing tests, kept apart from other tests' helpers in the same program.
namespace drawingtest {

class FakeVertexBuffer final : public IDirect3DVertexBuffer8 {
 public:
  explicit FakeVertexBuffer(UINT length) : Bytes(length) {}
  ULONG AddRef() override { return ++Refs; }
  // The count starts at 1 for the creator, so one Release without an AddRef frees the buffer. The
  // result is copied first because Refs is gone after the delete.
  ULONG Release() override {
    const ULONG left = --Refs;
    if (left == 0) delete this;
    return left;
  }
  // The size and flags are ignored; the pointer leads straight into Bytes, so offset 40 gives the
  // address of byte 40. On failure *data is left untouched.
  HRESULT Lock(UINT offset, UINT, BYTE** data, DWORD) override {
    if (FailLock) return D3DERR_INVALIDCALL;
    *data = Bytes.data() + offset;
    return D3D_OK;
  }
  HRESULT Unlock() override { return D3D_OK; }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }
  std::vector<BYTE> Bytes;
  ULONG Refs = 1;
  bool FailLock = false;
};

class FakeDevice final : public IDirect3DDevice8 {
 public:
  ULONG AddRef() override { return ++Refs; }
  ULONG Release() override { return --Refs; }  // lives on the test's stack
  // Like the other getters here that return D3D_OK, this leaves the output as the caller passed
  // it, so nothing can be read back.
  HRESULT GetDeviceCaps(D3DCAPS8*) override { return D3D_OK; }
  HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return D3D_OK; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3D_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override {
    // World matrices start at state 256 in Direct3D 8, so state 257 is matrix 1 and grows World to
    // two entries. View and projection have lower numbers and are dropped.
    if (state >= 256) {
      const size_t i = static_cast<size_t>(state - 256);
      if (World.size() <= i) World.resize(i + 1);
      World[i] = *m;
    }
    return D3D_OK;
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3D_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    Log.push_back("RS " + std::to_string(state) + "=" + std::to_string(value));
    return D3D_OK;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3D_OK; }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    Log.push_back("TSS " + std::to_string(stage) + ":" + std::to_string(type) + "=" +
                  std::to_string(value));
    return D3D_OK;
  }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return D3D_OK; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return D3D_OK; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return D3D_OK; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return D3D_OK; }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return D3D_OK; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return D3D_OK; }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* t) override {
    Log.push_back("TEX " + std::to_string(stage) + (t ? "=set" : "=none"));
    return D3D_OK;
  }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return D3D_OK; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT stride) override {
    Log.push_back("STREAM " + std::to_string(stride));
    return D3D_OK;
  }
  HRESULT SetVertexShader(DWORD fvf) override {
    Log.push_back("FVF " + std::to_string(fvf));
    return D3D_OK;
  }
  HRESULT GetVertexShader(DWORD*) override { return D3D_OK; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT start, UINT count) override {
    // The second number counts primitives, not vertices: two triangles from vertex 0 give "DRAW
    // 0,2".
    Log.push_back("DRAW " + std::to_string(start) + "," + std::to_string(count));
    return D3D_OK;
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL,
                             IDirect3DVertexBuffer8** out) override {
    // Logged before the failure check, so a refused request shows up too.
    Log.push_back("VB " + std::to_string(length) + " " + std::to_string(usage) + " " +
                  std::to_string(fvf));
    if (FailBuffers) {
      *out = nullptr;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    LastBuffer = new FakeVertexBuffer(length);
    // Copied at creation: changing FailLocks later affects new buffers only; an existing one has
    // its own FailLock.
    LastBuffer->FailLock = FailLocks;
    *out = LastBuffer;
    return D3D_OK;
  }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetFrontBuffer(IDirect3DSurface8*) override { return D3DERR_INVALIDCALL; }

  std::vector<std::string> Log;
  std::vector<D3DMATRIX> World;
  FakeVertexBuffer* LastBuffer = nullptr;  // not owned
  bool FailBuffers = false;
  bool FailLocks = false;
  ULONG Refs = 1;
};

}  // namespace drawingtest
