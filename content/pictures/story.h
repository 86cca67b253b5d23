#pragma once
// The story pages intro1.png to intro4.png: comic panels on paper, cut by the intro and the
// epilogue into the pictures listed in StoryPieces.
#include <string>

namespace content {

struct storypiece {
  int Picture;  // the cutscene's picture number
  int File;     // 1 to 4: introN.png
  int Left, Top, Width, Height;
};
extern const storypiece StoryPieces[33];
constexpr int StoryPageSize = 1024;
constexpr int StoryPanelPatch = 33, StoryFadePatch = 34;  // the 2 x 2 plain-colour patches
constexpr int StoryPatchMargin = 3;  // plain colour reaches this far round each patch

void WriteStoryPages(const std::string& dir);

}  // namespace content
