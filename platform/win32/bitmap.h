#pragma once
// The bitmap object the game saves screenshots with: 32 bits per pixel, rows top first.
#include <cstdint>
#include <string>
#include <vector>

class TBitmap {
 public:
  // Sizes the bitmap (contents zero); negative sizes count as 0.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row y (0 = top), Width x 4 bytes: B, G, R, A per pixel. y must be 0 .. Height - 1.
  uint8_t* ScanLine(int y) { return pixels_.data() + static_cast<size_t>(y) * width_ * 4; }
  // Writes a 32-bit BMP file (a logical path, see files.h). False when the file cannot be
  // written; then no file is left behind.
  bool SaveToFile(const std::string& fileName) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};
