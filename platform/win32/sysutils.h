#pragma once
// The runtime library's letter-case helpers for byte strings. Only ASCII letters change case:
// the game's file names, Ids and sound names are single-byte text, and a byte above 127 has no
// case the game knows of.
#include <string>
#include <string_view>

inline char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// s with every ASCII capital made small.
inline std::string LowerCase(std::string s) {
  for (char& c : s) c = LowerCase(c);
  return s;
}

// True when a and b are equal ignoring ASCII letter case.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerCase(a[i]) != LowerCase(b[i])) return false;
  return true;
}
