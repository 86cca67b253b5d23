/*
 * Keeps a pixel buffer in memory and writes it out as an uncompressed BMP. SetSize discards
 * earlier contents, so pixels are filled in through ScanLine after it and before SaveToFile.
 * Saving builds the 54-byte header first, then appends the rows.
 */
#include "platform/win32/bitmap.h"

#include <cstdio>

#include "platform/win32/files.h"

void TBitmap::SetSize(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

namespace {
// Low byte first whatever the host's byte order, as BMP requires: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
}  // namespace

bool TBitmap::SaveToFile(const std::string& fileName) const {
  std::string path = ResolvePath(fileName);
  const uint32_t imageSize = static_cast<uint32_t>(width_) * height_ * 4;
  std::vector<uint8_t> head;
  head.reserve(54);
  head.push_back('B');
  head.push_back('M');
  put32(head, 54 + imageSize);
  put32(head, 0);
  put32(head, 54);
  put32(head, 40);  // BITMAPINFOHEADER
  put32(head, static_cast<uint32_t>(width_));
  put32(head, static_cast<uint32_t>(height_));  // positive: bottom row stored first
  put16(head, 1);
  put16(head, 32);
  put32(head, 0);  // BI_RGB
  put32(head, imageSize);
  put32(head, 2835);  // 72 dpi
  put32(head, 2835);
  put32(head, 0);
  put32(head, 0);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
  for (int y = height_ - 1; ok && y >= 0; --y) {
    // Four bytes per pixel keep rows at a multiple of four, so BMP's row padding is not needed.
    const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
    ok = std::fwrite(row, 1, static_cast<size_t>(width_) * 4, f) == static_cast<size_t>(width_) * 4;
  }
  // Closing flushes buffered bytes and can itself fail, so it comes before the verdict and runs
  // even after a failed write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}
