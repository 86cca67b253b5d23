#include "flow/savetext.h"

tnode* NeedChild(const tnode* node, const char* name, int32_t index) {
  tnode* child = node->FindChild(name, index);
  if (!child) throw EMissingElement{};
  return child;
}

std::string SaveText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s)
    if (c >= 32 && c <= 126 && c != '<') out += char(c);
  return out;
}

void SaveTag(std::string& out, const char* name, const std::string& text) {
  out += '<';
  out += name;
  out += '>';
  out += text;
  out += "</";
  out += name;
  out += '>';
}
