// The tag-tree parser on any text: a tree or nil, never a crash or a leak.
#include <cstdint>
#include <cstdlib>

#include "engine/xmlparser.h"
#include "platform/win32/errors.h"

namespace {
// Every node's parent is the node that holds it.
void Check(const tnode* root) {
  std::vector<const tnode*> pending{root};
  while (!pending.empty()) {
    const tnode* n = pending.back();
    pending.pop_back();
    for (const tnode* c : n->Children) {
      if (c->Parent != n || c->Name.find('>') != std::string::npos) abort();
      pending.push_back(c);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseBuffer.assign(reinterpret_cast<const char*>(data), size);
  tnode* root = Parse();
  if (root) {
    Check(root);
    for (const tnode* c : root->Children) (void)c->FindChild("", 0), (void)c->CountChildren("a");
    if (!root->Children.empty()) {
      try {
        (void)root->Children[0]->AsInt64();
      } catch (const EConvertError&) {
      }
    }
  }
  tnode::FreeTree(root);
  return 0;
}
