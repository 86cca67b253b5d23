#pragma once
// The errors that the game raises and catches across modules: a file that cannot be opened,
// read, created or written, and a text that is not a number.
#include <stdexcept>
#include <string>

// Raised by every file operation that fails; code is the system's errno (0 when none applies).
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int code)
      : std::runtime_error(message), ErrorCode(code) {}
  int ErrorCode;
};

// Raised when a text is not a valid decimal integer.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
