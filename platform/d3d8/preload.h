#pragma once
// Picture files read and decoded for their textures, also ahead of time on worker threads:
// the game names the pictures it will ask for soon, they are decoded in that order while it
// goes on, and the texture made from a file later takes its decoded picture. Only files and
// memory are touched off the calling thread; textures are made where they are asked for.
#include <string>
#include <vector>

// A picture file's bytes and pixels, or why there are none.
struct tpicture {
  enum tresult { Missing, Damaged, Decoded } Result = Missing;
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgba;  // top row first
};

// The picture of a file (a host path, as ResolvePath gives it) decoded, of at most maxSide
// pixels each way: the one preloaded for it, waited for when its decode is under way, when the
// file is still the one that was read (same file, size and modification time), else read and
// decoded now. Missing: the file is not a regular file of at most 64 MB or cannot be read;
// Damaged: it is not a PNG or JPEG that decodes, or the picture is larger than maxSide.
tpicture LoadPicture(const std::string& hostPath, int maxSide);

// Sets the pictures to decode ahead (logical paths, resolved now, in the order they will be
// asked for), at most maxSide each way: files not preloaded yet are queued for the worker
// threads; preloaded files that are not named are dropped (a decode under way is thrown away
// when it ends). An empty list drops them all. maxSide 0 or less preloads nothing.
void PreloadPictures(const std::vector<std::string>& files, int maxSide);

// For tests and benchmarks: picture files decoded since the program started (preloaded or
// not), and preloaded pictures not yet taken or dropped (queued, being decoded or waiting).
struct tpicturecounts {
  int Decoded = 0;
  int Preloaded = 0;
};
tpicturecounts PictureCounts();
// Waits until no preloaded picture is queued or being decoded.
void WaitForPreloadedPictures();
