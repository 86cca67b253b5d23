#pragma once
// Little-endian binary reading and writing for the game's own file formats (.exp models).
// A file is read whole into memory, and every read is checked against the bytes left, so a
// short or forged file ends its load with EReadError instead of reading past the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/errors.h"

// A file whose contents are not what its reader expects (short, or counts that do not fit): a
// file error like one that cannot be opened, so it reaches the same handlers.
class EReadError : public EInOutError {
 public:
  explicit EReadError(const std::string& message) : EInOutError(message, 0) {}
};

// Reads the whole file named by a logical game path ("gfx1024\guide.exp"), matched in letter
// case as the file layer does. Throws EInOutError when it cannot be opened or read.
std::vector<uint8_t> LoadFileBytes(const std::string& fileName);

// A read position in a file's bytes; the bytes must outlive the stream.
struct tfaststream {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Position = 0;
  size_t Left() const { return Size - Position; }
};

// Copies count bytes to target and advances; throws EReadError when fewer are left.
void ReadBytes(tfaststream& stream, void* target, size_t count);
// Reads a 4-byte little-endian integer.
void ReadInt(tfaststream& stream, int32_t& value);
// Reads a length-prefixed string (Int32 n, then n bytes, zero bytes kept); a negative n or
// one larger than the bytes left throws EReadError before anything is allocated.
void ReadString(tfaststream& stream, std::string& value);

// Appending writers, the exact counterparts of the readers above.
void WriteBytes(std::string& out, const void* data, size_t count);
void WriteInt(std::string& out, int32_t value);
void WriteString(std::string& out, const std::string& value);

// Writes bytes to a real path (the generator's output); throws EInOutError on failure.
void SaveFileBytes(const std::string& path, const std::string& bytes);
