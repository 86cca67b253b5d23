// The .exp reader and writer: round trips, what the reader keeps of rigid and skinned files,
// and the damaged files it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "engine/object3d.h"
#include "expfixture.h"
#include "fakedevice.h"
#include "platform/win32/msgbox.h"

namespace {

using namespace drawingtest;

// Loads models through the object caches onto a fake device that logs calls and can be told to
// fail. Test files are written under the host path and loaded by the logical path, which puts a
// backslash before the file name.
class ExpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateObjectCaches();
    SetDevice(&Device, 1);
    SetMessageBoxHook([this](const MessageBoxRecord& r) { Boxes.push_back(r); });
  }
  void TearDown() override {
    // Device is a member, so it is still alive while the models made on it are freed.
    FreeObjectCaches();
    SetMessageBoxHook(nullptr);
  }
  // Keeps the cache from loading a picture: the entry already exists.
  void KnownTexture(const std::string& name) {
    // The name has to be the full logical path, the model's folder plus the name stored in the
    // file, because that is the name the loaded model's texture carries.
    ttexture* t = new ttexture;
    t->Name = name;
    TextureCache->Items.push_back(t);
  }
  FakeDevice Device;
  std::vector<MessageBoxRecord> Boxes;
  TempFolder Folder{"exp"};
};

TEST_F(ExpTest, WriterAndReaderRoundTripEveryField) {
  texpfile f = TwoBoneFixture();
  // The explicit length is needed: built from the literal alone, the string would stop at the zero
  // byte and hold just "sk".
  f.TextureName = std::string("sk\0in.png", 9);  // zero bytes are kept
  const std::string bytes = EncodeExp(f);
  // 4 + 9 name, 4 + 7 x 40 vertices, 4 + 2 x 28 bones, 4 + two poses of 4 + 4 + 4 + 2 x 12.
  EXPECT_EQ(bytes.size(), 13u + 284u + 60u + 4u + (8 + 24 + 4) + (8 + 24 + 4));
  const texpfile g = DecodeExp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
  EXPECT_EQ(g.TextureName, f.TextureName);
  ASSERT_EQ(g.Vertices.size(), 7u);
  EXPECT_EQ(std::memcmp(g.Vertices.data(), f.Vertices.data(), 7 * sizeof(tskinvertex)), 0);
  ASSERT_EQ(g.Bones.size(), 2u);
  EXPECT_EQ(std::memcmp(g.Bones.data(), f.Bones.data(), 2 * sizeof(tbone)), 0);
  ASSERT_EQ(g.Poses.size(), 2u);
  EXPECT_EQ(g.Poses[1].Name, "bend");
  // Exact comparison is right here, as the float's four bytes are stored and read back without
  // conversion.
  EXPECT_EQ(g.Poses[1].Rotations[0].y, HalfPi);
  EXPECT_EQ(g.Poses[1].Rotations[1].x, HalfPi);
  // Encoding the decoded model again catches a change in any stored field that the checks above do
  // not name.
  EXPECT_EQ(EncodeExp(g), bytes);
}

TEST_F(ExpTest, SkinnedLoadFillsTheModelAndItsVertexBuffer) {
  texpfile f = TwoBoneFixture();
  f.TextureName = "skins\\hero.png";
  SaveExp(Folder.Host("hero.exp"), f);
  KnownTexture(Folder.Logical("skins\\hero.png"));
  const int32_t index = Objects3D->LoadSkinned(&Device, Folder.Logical("hero.exp"));
  EXPECT_EQ(index, 0);
  const t3dobject& m = *Objects3D->Items[0];
  EXPECT_TRUE(m.Skinned);
  EXPECT_EQ(m.TextureName, "skins\\hero.png");
  ASSERT_NE(m.Texture, nullptr);
  EXPECT_EQ(m.Texture->Name, Folder.Logical("skins\\hero.png"));  // below the model's folder
  EXPECT_EQ(m.VertexCount, 7);
  EXPECT_EQ(m.BoneCount, 2);
  EXPECT_EQ(m.Bones.size(), 2u);
  EXPECT_EQ(m.BoneWorld.size(), 2u);
  EXPECT_EQ(m.BoneModel.size(), 2u);
  // The key poses and then the spare: no name, one zero rotation per bone.
  ASSERT_EQ(m.Poses.size(), 3u);
  EXPECT_EQ(m.Poses[2].Name, "");
  ASSERT_EQ(m.Poses[2].Rotations.size(), 2u);
  EXPECT_EQ(m.Poses[2].Rotations[1].x, 0.0f);
  EXPECT_EQ(Device.Log.front(), "VB 280 16 4376");  // V x 40, software processing, 0x1118
  ASSERT_NE(Device.LastBuffer, nullptr);
  // The skinned buffer takes the file's 40-byte vertices unchanged, weights and bone indices
  // included.
  EXPECT_EQ(std::memcmp(Device.LastBuffer->Bytes.data(), f.Vertices.data(), 280), 0);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ExpTest, RigidLoadDropsWeightsAndBoneIndices) {
  texpfile f = TwoBoneFixture();
  SaveExp(Folder.Host("tile.exp"), f);
  // A rigid file may carry any bone indices; the rigid reader never looks at them.
  std::string bytes = EncodeExp(f);
  // Skips the name's length (4), "skin.png" (8), the vertex count (4) and the first vertex's
  // position and weight (16), which lands on its first bone index. 200 is far outside the two
  // bones of this file.
  bytes[4 + 8 + 4 + 16] = static_cast<char>(200);
  SaveFileBytes(Folder.Host("odd.exp"), bytes);
  KnownTexture(Folder.Logical("skin.png"));
  Objects3D->LoadRigid(&Device, Folder.Logical("tile.exp"));
  Objects3D->LoadRigid(&Device, Folder.Logical("odd.exp"));
  // The list holds pointers, so this reference stays good when the third load below makes the list
  // grow.
  const t3dobject& m = *Objects3D->Items[0];
  EXPECT_FALSE(m.Skinned);
  ASSERT_EQ(m.RigidVertices.size(), 7u);
  EXPECT_TRUE(m.SkinnedVertices.empty());
  EXPECT_FLOAT_EQ(m.RigidVertices[3].x, 0.3f);
  EXPECT_FLOAT_EQ(m.RigidVertices[3].ny, 1.0f);
  EXPECT_FLOAT_EQ(m.RigidVertices[3].v, 0.6f);
  EXPECT_EQ(Device.Log.front(), "VB 224 16 274");  // V x 32, 0x112
  // LastBuffer belongs to odd.exp, the second load, while m is tile.exp. The bytes still agree
  // because the two files differ in nothing but a bone index, and the rigid layout drops it: 40
  // bytes less 4 of weight and 4 of indices gives 32.
  EXPECT_EQ(std::memcmp(Device.LastBuffer->Bytes.data(), m.RigidVertices.data(), 224), 0);
  // The same file loaded twice gives two independent models.
  Objects3D->LoadRigid(&Device, Folder.Logical("tile.exp"));
  ASSERT_EQ(Objects3D->Items.size(), 3u);
  EXPECT_NE(Objects3D->Items[2]->VertexBuffer, m.VertexBuffer);
  Objects3D->Items[2]->Bones[0].rx = 1;
  EXPECT_EQ(m.Bones[0].rx, 0);
  // The models share the one texture entry; the texture was never loaded again.
  EXPECT_EQ(Objects3D->Items[1]->Texture, m.Texture);
  EXPECT_EQ(TextureCache->Items.size(), 1u);
}

TEST_F(ExpTest, NoKeyPoseGivesASpareWithOneRotationPerBone) {
  texpfile f = TwoBoneFixture();
  f.Poses.clear();
  t3dobject m(&Device);
  const std::string bytes = EncodeExp(f);
  m.AssignExp(DecodeExp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true), true);
  ASSERT_EQ(m.Poses.size(), 1u);
  EXPECT_EQ(m.Poses[0].Rotations.size(), 2u);
  m.Bones[1].rx = 0.25f;
  // With no key pose before it the spare is pose 0, and saving copies the bones' present rotations
  // into it. That is why the spare needs a rotation for each bone from the start.
  EXPECT_EQ(m.SaveCurrentPose(), 0);
  EXPECT_EQ(m.Poses[0].Rotations[1].x, 0.25f);
}

TEST_F(ExpTest, MissingFileAndLetterCase) {
  // Saved as Guide.exp and asked for as guide.EXP, so on a host that tells letter case apart the
  // loader has to find the match itself.
  SaveExp(Folder.Host("Guide.exp"), TwoBoneFixture());
  KnownTexture(Folder.Logical("skin.png"));
  // The game was made for a file system that ignores letter case.
  EXPECT_NO_THROW(Objects3D->LoadRigid(&Device, Folder.Logical("guide.EXP")));
  EXPECT_THROW(Objects3D->LoadRigid(&Device, Folder.Logical("nothere.exp")), EInOutError);
  // The failed load's entry stays in the list, unread.
  ASSERT_EQ(Objects3D->Items.size(), 2u);
  // The entry joins the list before the file is read, so a caller that catches the error must
  // expect an empty model at the end.
  EXPECT_EQ(Objects3D->Items[1]->VertexCount, 0);
}

TEST_F(ExpTest, VertexBufferFailureAbortsSilentlyAndLockFailureIsIgnored) {
  SaveExp(Folder.Host("m.exp"), TwoBoneFixture());
  KnownTexture(Folder.Logical("skin.png"));
  Device.FailBuffers = true;
  EXPECT_THROW(Objects3D->LoadSkinned(&Device, Folder.Logical("m.exp")), EAbort);
  Device.FailBuffers = false;
  Device.FailLocks = true;
  EXPECT_NO_THROW(Objects3D->LoadSkinned(&Device, Folder.Logical("m.exp")));
  // Index 1, because the aborted load left its own entry at index 0. The model's data is complete
  // even though the buffer could not be locked to receive it.
  EXPECT_EQ(Objects3D->Items[1]->VertexCount, 7);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ExpTest, WriterRefusesWhatTheReaderWouldRefuse) {
  texpfile f = TwoBoneFixture();
  // A parent must come earlier in the list than its child, so bone 1 may name bone 0 or -1 but not
  // itself. Each case starts from a new fixture to keep one fault from hiding another.
  f.Bones[1].Parent = 1;
  EXPECT_THROW(EncodeExp(f), EReadError);
  f = TwoBoneFixture();
  f.Poses[0].Rotations.pop_back();
  EXPECT_THROW(EncodeExp(f), EReadError);
  f = TwoBoneFixture();
  // Two bones leave 0 and 1 as the valid indices, so 2 is the first one out of range.
  f.Vertices[2].Bones[1] = 2;
  EXPECT_THROW(EncodeExp(f), EReadError);
  f = TwoBoneFixture();
  f.Bones.clear();
  // The poses go too, so that their rotation counts cannot be the reason for the refusal.
  f.Poses.clear();
  EXPECT_THROW(EncodeExp(f), EReadError);
}

// Each damaged file ends the load with the read error, allocating nothing from a forged count.
TEST_F(ExpTest, DamagedFilesEndTheLoadWithTheReadError) {
  // Writes a valid name and vertices that use bones 0 and 1; a case appends its faulty part after
  // this.
  const auto head = [](int vertices) {
    RawExp r;
    r.Str("t.png").Int(vertices);
    for (int i = 0; i < vertices; ++i) r.Vertex(0, 1);
    return r;
  };
  const auto twoBones = [&](int vertices) {
    RawExp r = head(vertices);
    r.Int(2).Bone(-1).Bone(0);
    return r;
  };
  struct Case {
    const char* what;
    std::function<RawExp()> make;
  };
  // Apart from the named fault the data is kept plausible where it can be. The count of 5 vertices
  // claims 200 bytes where 76 follow, and the pose with fewer rotations still carries bytes for
  // two, so its count of 1 is what must be refused, not a short file.
  const Case cases[] = {
      {"empty file", [] { return RawExp(); }},
      {"texture name longer than the file", [] { return RawExp().Int(1000).Int(0); }},
      {"negative texture name length", [] { return RawExp().Int(-1); }},
      {"vertex count past the data",
       [] { return RawExp().Str("t").Int(5).Vertex(0, 1).Int(1).Bone(-1).Int(0); }},
      {"forged vertex count", [] { return RawExp().Str("t").Int(0x7FFFFFFF).Vertex(0, 0); }},
      {"negative vertex count", [] { return RawExp().Str("t").Int(-3); }},
      {"file ends after the vertices", [&] { return head(3); }},
      {"no bones", [&] { return head(3).Int(0).Int(0); }},
      {"forged bone count", [&] { return head(3).Int(1 << 30).Bone(-1).Int(0); }},
      {"more bones than the palette",
       [&] {
         // No vertices, and a proper chain in which bone i hangs from bone i - 1, so the count,
         // one above the limit, is the sole fault.
         RawExp r = head(0);
         r.Int(MaxBoneCount + 1);
         for (int i = 0; i <= MaxBoneCount; ++i) r.Bone(i - 1);
         return r.Int(0);
       }},
      {"bone is its own parent", [&] { return head(3).Int(2).Bone(-1).Bone(1).Int(0); }},
      {"parent after its child", [&] { return head(3).Int(2).Bone(1).Bone(-1).Int(0); }},
      {"vertex names bone B",
       [] { return RawExp().Str("t").Int(1).Vertex(0, 2).Int(2).Bone(-1).Bone(0).Int(0); }},
      {"file ends after the bones", [&] { return twoBones(3); }},
      {"forged pose count", [&] { return twoBones(3).Int(0x10000000).Str("a").Int(2); }},
      {"pose with fewer rotations than bones",
       [&] { return twoBones(3).Int(1).Str("a").Int(1).Rotations(1).Rotations(1); }},
      {"pose with more rotations than bones",
       [&] { return twoBones(3).Int(1).Str("a").Int(3).Rotations(3); }},
      {"pose name longer than the file", [&] { return twoBones(3).Int(1).Int(500).Int(2); }},
      {"pose rotations past the data",
       [&] { return twoBones(3).Int(1).Str("a").Int(2).Rotations(1); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "broken" + std::to_string(n++) + ".exp";
    SaveFileBytes(Folder.Host(name), c.make().Bytes);
    const size_t before = Objects3D->Items.size();
    // Uses the skinned load because the rigid one ignores bone indices and would accept the vertex
    // that names bone 2 of two bones.
    EXPECT_THROW(Objects3D->LoadSkinned(&Device, Folder.Logical(name)), EReadError);
    EXPECT_EQ(Objects3D->Items.size(), before + 1);
  }
  // The same skeleton with valid bone indices loads: the table's faults are the only ones.
  SaveFileBytes(Folder.Host("good.exp"), twoBones(3).Int(1).Str("a").Int(2).Rotations(2).Bytes);
  // The file meant to load needs its texture entry first, or the load would go looking for a
  // picture that is not in the folder.
  KnownTexture(Folder.Logical("t.png"));
  EXPECT_NO_THROW(Objects3D->LoadSkinned(&Device, Folder.Logical("good.exp")));
  EXPECT_TRUE(Boxes.empty());
}

}  // namespace
