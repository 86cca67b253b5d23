/*
 * Moves whole files between disk and memory, and codes integers and strings in a fixed byte order
 * whatever the machine's own order is. Every read goes through ReadBytes or ReadString, which
 * compare the request with Left() before touching Data, so Position stays within Size. The writers
 * append to a string in memory, and SaveFileBytes puts it on disk in one go.
 */
#include "engine/fastdisk.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/win32/files.h"

std::vector<uint8_t> LoadFileBytes(const std::string& fileName) {
  const std::string path = ResolvePath(fileName);
  if (!FileExists(path)) throw EInOutError("Cannot open file \"" + fileName + "\".", ENOENT);
  // Opening at the end makes tellg give the size; seekg must then return to the start before the
  // read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw EInOutError("Cannot open file \"" + fileName + "\".", errno);
  const std::streamoff size = in.tellg();
  if (size < 0) throw EInOutError("Cannot read file \"" + fileName + "\".", errno);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw EInOutError("Cannot read file \"" + fileName + "\".", errno);
  return bytes;
}

void ReadBytes(tfaststream& stream, void* target, size_t count) {
  // Comparing with Left() avoids the sum Position + count, which could overflow for a huge count.
  if (count > stream.Left()) throw EReadError("Stream read error");
  if (count > 0) std::memcpy(target, stream.Data + stream.Position, count);
  stream.Position += count;
}

void ReadInt(tfaststream& stream, int32_t& value) {
  uint8_t b[4];
  ReadBytes(stream, b, 4);
  // The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
  value =
      static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

void ReadString(tfaststream& stream, std::string& value) {
  int32_t n = 0;
  ReadInt(stream, n);
  // The length prefix is already consumed when this throws.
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
  // Closing flushes the buffered bytes, so the test below also catches a write that fails only
  // now.
  out.close();
  if (!out) throw EInOutError("Cannot create file \"" + path + "\".", errno);
}
