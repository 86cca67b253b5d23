#include "engine/fastdisk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The logical path with "/" separators; falls back to a same-folder name that differs only
// in letter case when the exact one is missing.
std::filesystem::path FindOnDisk(const std::string& fileName) {
  std::string p = fileName;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::filesystem::path path(p);
  std::error_code ec;
  if (std::filesystem::exists(path, ec) || p.empty()) return path;
  std::filesystem::path folder = path.parent_path();
  const std::string wanted = LowerCase(path.filename().string());
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
  std::filesystem::path best;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The sorted-first match, so the choice is the same on every machine.
    if (LowerCase(name) == wanted && (best.empty() || name < best.filename().string()))
      best = it->path();
  }
  return best.empty() ? path : (folder.empty() ? best.filename() : folder / best.filename());
}

}  // namespace

std::string DiskPath(const std::string& fileName) { return FindOnDisk(fileName).string(); }

std::vector<uint8_t> LoadFileBytes(const std::string& fileName) {
  const std::filesystem::path path = FindOnDisk(fileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw EFOpenError("Cannot open file \"" + fileName + "\".");
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\".");
  const std::streamoff size = in.tellg();
  if (size < 0) throw EFOpenError("Cannot read file \"" + fileName + "\".");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw EFOpenError("Cannot read file \"" + fileName + "\".");
  return bytes;
}

void ReadBytes(tfaststream& stream, void* target, size_t count) {
  if (count > stream.Left()) throw EReadError("Stream read error");
  if (count > 0) std::memcpy(target, stream.Data + stream.Position, count);
  stream.Position += count;
}

void ReadInt(tfaststream& stream, int32_t& value) {
  uint8_t b[4];
  ReadBytes(stream, b, 4);
  value =
      static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

void ReadString(tfaststream& stream, std::string& value) {
  int32_t n = 0;
  ReadInt(stream, n);
  if (n < 0 || static_cast<size_t>(n) > stream.Left()) throw EReadError("Stream read error");
  value.assign(reinterpret_cast<const char*>(stream.Data + stream.Position),
               static_cast<size_t>(n));
  stream.Position += static_cast<size_t>(n);
}

void WriteBytes(std::string& out, const void* data, size_t count) {
  out.append(static_cast<const char*>(data), count);
}

void WriteInt(std::string& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  out.append(b, 4);
}

void WriteString(std::string& out, const std::string& value) {
  WriteInt(out, static_cast<int32_t>(value.size()));
  out += value;
}

void SaveFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw EFOpenError("Cannot create file \"" + path + "\".");
}
