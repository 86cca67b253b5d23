/*
 * Reads tagged text into a tree of tnode objects and writes tagged text out as one scrambled line.
 * Each loader fills the global ParseBuffer from a file, undoing the scrambling where the form has
 * it, and one parser then goes down a level at an opening tag and up at a closing tag. The tree
 * copies its strings and outlives the buffer, but all loads share that buffer, so they must not
 * overlap.
 */
#include "engine/xmlparser.h"

#include <cstdio>

#include "engine/sharedvalues.h"
#include "platform/win32/clock.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

std::string ParseBuffer;

tnode::tnode(std::string name, std::string text, tnode* parent)
    : Name(std::move(name)), Text(std::move(text)), Parent(parent) {}

tnode::~tnode() {
  // Detach each subtree before deleting its top, so every destructor below sees no children.
  std::vector<tnode*> pending = std::move(Children);
  Children.clear();
  while (!pending.empty()) {
    tnode* n = pending.back();
    pending.pop_back();
    for (tnode* c : n->Children) pending.push_back(c);
    n->Children.clear();
    delete n;
  }
}

tnode* tnode::AddChild(const std::string& name, const std::string& text) {
  Children.push_back(new tnode(name, text, this));
  return Children.back();
}

int32_t tnode::CountChildren(const std::string& name) const {
  if (name.empty()) return int32_t(Children.size());
  int32_t n = 0;
  for (const tnode* c : Children) n += c->Name == name;
  return n;
}

tnode* tnode::FindChild(const std::string& name, int32_t index) const {
  if (index < 0) return nullptr;
  if (name.empty()) return size_t(index) < Children.size() ? Children[size_t(index)] : nullptr;
  // index-- runs only on a name match, so it counts matches, not positions: for index 1 among A,
  // B, A the first A lowers it to 0, B leaves it and the second A is returned.
  for (tnode* c : Children)
    if (c->Name == name && index-- == 0) return c;
  return nullptr;
}

int64_t tnode::AsInt64() const {
  const std::string& s = Text;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) throw EConvertError("'" + s + "' is not a valid integer value");
  // Accumulate as a negative number so the most negative value fits.
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') throw EConvertError("'" + s + "' is not a valid integer value");
    int d = s[i] - '0';
    // Tests before multiplying, so nothing overflows: with v at -922337203685477580 a digit 8
    // gives exactly INT64_MIN and passes, while a 9 raises the bound to -922337203685477579 and
    // throws.
    if (v < (INT64_MIN + d) / 10) throw EConvertError("'" + s + "' is not a valid integer value");
    v = v * 10 - d;
  }
  if (!negative) {
    // 9223372036854775808 without a minus gets this far, but has no positive 64-bit form to negate
    // into.
    if (v == INT64_MIN) throw EConvertError("'" + s + "' is not a valid integer value");
    v = -v;
  }
  return v;
}

void tnode::FreeTree(tnode* node) { delete node; }

namespace {
// Parse with its limits; refusal names the limit a document went past (nullptr when none).
tnode* ParseWithin(const char*& refusal) {
  refusal = nullptr;
  tnode* root = new tnode("Root", "", nullptr);
  tnode* current = root;
  // The NUL stays in the buffer, so the text must be set anew before another parse; a second NUL
  // would count as trailing text and fail the document.
  ParseBuffer.push_back('\0');
  const std::string& b = ParseBuffer;
  const size_t len = b.size();
  // Every search stops at the first NUL.
  const size_t limit = b.find('\0');
  auto find = [&](char c, size_t from) {
    size_t at = b.find(c, from);
    return at < limit ? at : std::string::npos;
  };
  size_t a = 0;  // 0-based; the text ends before len - 1, the appended NUL
  int32_t depth = 0, nodes = 0;
  bool ok = true;
  // After a closing tag a rests on its ">", which at the end of the text is index len - 2. An
  // element A holding 5 is eight characters, so len is 9 and a goes 0, 4, 7 and stops. Trailing
  // text starts another round, finds no "<" and fails the document. An empty buffer gives a bare
  // root.
  while (ok && ((len >= 2 && a < len - 2) || current != root)) {
    ok = false;
    size_t p = find('<', a);
    if (p == std::string::npos) break;
    size_t q = find('>', p);
    if (q == std::string::npos) break;
    if (b[p + 1] == '/') {
      if (current == root) break;  // a closing tag with no open element
      // The tag's name is not compared: a closing tag ends whichever element is open.
      current = current->Parent;
      --depth;
      a = q;
    } else {
      // The text ends at the next "<", which must exist since a closing tag has to follow. Text
      // after a child's closing tag is skipped.
      size_t n = find('<', q + 1);
      if (n == std::string::npos) break;
      if (depth == MaxParseDepth) {
        refusal = "elements nested too deep";
        break;
      }
      if (nodes == MaxParseNodes) {
        refusal = "too many elements";
        break;
      }
      tnode* child =
          new tnode(std::string(b, p + 1, q - p - 1), std::string(b, q + 1, n - q - 1), current);
      current->Children.push_back(child);
      current = child;
      ++depth;
      ++nodes;
      a = n;
    }
    ok = true;
  }
  if (!ok) {
    tnode::FreeTree(root);
    return nullptr;
  }
  return root;
}

// Parses ParseBuffer for a loader: a document beyond the limits is a file that cannot be read.
tnode* ParseFile(const std::string& filename) {
  const char* refusal = nullptr;
  tnode* root = ParseWithin(refusal);
  if (refusal) throw EInOutError("Cannot read " + ResolvePath(filename) + ": " + refusal, EFBIG);
  return root;
}
}  // namespace

tnode* Parse() {
  const char* refusal = nullptr;
  return ParseWithin(refusal);
}

tnode* LoadPlain(const std::string& filename, size_t maxBytes) {
  ParseBuffer.clear();
  {
    TTextReader f(filename, maxBytes);
    while (!f.Eof()) ParseBuffer += f.ReadLine();
  }
  return ParseFile(filename);
}

tnode* LoadScrambled(const std::string& filename, size_t maxBytes) {
  ParseBuffer.clear();
  std::string line = TTextReader(filename, maxBytes).ReadLine();
  Unscramble(line);
  // Room for the NUL the parser appends, so that a large text is not copied once more.
  ParseBuffer.reserve(line.size() + 1);
  ParseBuffer += line;
  line = std::string();
  return ParseFile(filename);
}

tnode* LoadHeaderAndScrambled(const std::string& filename, size_t maxBytes) {
  ParseBuffer.clear();
  std::string header, body;
  {
    TTextReader f(filename, maxBytes);
    header = f.ReadLine();
    body = f.ReadLine();
  }
  // The shifts count from the body's own first byte, so it is unscrambled before it is joined to
  // the plain header.
  Unscramble(body);
  ParseBuffer = std::move(header);
  ParseBuffer.reserve(ParseBuffer.size() + body.size() + 1);
  ParseBuffer += body;
  body = std::string();
  return ParseFile(filename);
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

namespace {
// CR LF is added after scrambling because the loaders find the line's end by it. Printable text
// cannot imitate it: shifts of 42 to 58 take 32..126 to 74..184.
std::string ScrambledLine(const std::string& text) {
  std::string line = text;
  Scramble(line);
  line += "\r\n";
  return line;
}
}  // namespace

void SaveScrambled(const std::string& filename, const std::string& text) {
  WriteFileAtomic(filename, ScrambledLine(text));
}

void SaveScrambledToHostPath(const std::string& hostPath, const std::string& text) {
  WriteHostFileAtomic(hostPath, ScrambledLine(text));
}

// An "A" (65) in first place is shifted by 43 to 108; byte 16 is shifted by 58, and byte 17 starts
// over at 42.
void Scramble(std::string& s) {
  unsigned step = 1 % ScramblePeriod;  // i mod P for i = 1, 2, ...
  for (char& c : s) {
    c = char(uint8_t(uint8_t(c) + step + ScrambleOffset));
    if (++step == ScramblePeriod) step = 0;
  }
}

// Takes the same steps, so s must begin at the first scrambled byte. The 8-bit cast undoes a wrap:
// 250 became 37, and 37 - 43 gives 250 again.
void Unscramble(std::string& s) {
  unsigned step = 1 % ScramblePeriod;
  for (char& c : s) {
    c = char(uint8_t(uint8_t(c) - step - ScrambleOffset));
    if (++step == ScramblePeriod) step = 0;
  }
}

std::string MakeTimestampId() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4d%.2d%.2d%.2d%.2d%.2d%.3d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return buf;
}

std::string Between(const std::string& s, const std::string& startmark,
                    const std::string& endmark) {
  if (startmark.empty() || endmark.empty()) return {};
  size_t p = s.find(startmark);
  if (p == std::string::npos) return {};
  size_t from = p + startmark.size();
  // Searching from behind the start mark lets both marks be the same: with a comma for both,
  // "a,b,c" gives "b".
  size_t q = s.find(endmark, from);
  if (q == std::string::npos) return {};
  return s.substr(from, q - from);
}
