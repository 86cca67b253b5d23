// The .exp reader on any bytes, rigid and skinned, and posing of whatever it accepts: no crash,
// no read outside the data, no huge allocation from a forged count.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/object3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool skinned : {false, true}) {
    texpfile file;
    try {
      file = DecodeExp(data, size, skinned);
    } catch (const EReadError&) {
      continue;
    }
    t3dobject model(nullptr);
    model.AssignExp(file, skinned);
    // Pose arguments from the file's last bytes, in and out of range.
    int8_t args[4] = {0, -1, 0, 1};
    std::memcpy(args, data + size - (size < 4 ? size : 4), size < 4 ? size : 4);
    const int32_t poses = static_cast<int32_t>(model.Poses.size());
    model.SetPose(args[0]);
    model.SetPose(poses - 1);
    model.BlendPoses(args[0], args[1], args[2], args[3], 0.5f);
    model.BlendPoses(0, -1, 0, poses - 1, 1.0f);
    model.SaveCurrentPose();
    model.PoseSkeleton(false, 1, 2, 3, 0.1f, 0.2f, 0.3f, 1.5f);
    model.PoseSkeleton(true, 0, 0, 0, 0, 0, 0, 1.0f);
    float x, y, z;
    model.BonePosition(args[0], x, y, z);
    D3DXMATRIX m;
    model.BoneMatrix(args[1], m);
  }
  return 0;
}
