#pragma once
// The tag-tree documents that every saved and level file holds, their three file forms
// (plain; one scrambled line; a plain header line and a scrambled line), and the small string
// operations their readers share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One element of a document. A node owns its children; the root of a parsed document is
// named "Root" and has no parent.
class tnode {
 public:
  // A node with these values and no children; it does not enter itself in parent's Children.
  tnode(std::string name, std::string text, tnode* parent);
  // Frees the whole subtree without recursion, so any depth is safe. Children are not
  // taken out of their parent: free only roots (or use FreeTree).
  virtual ~tnode();
  tnode(const tnode&) = delete;
  tnode& operator=(const tnode&) = delete;

  // Creates a child with these values, appends it to Children and returns it.
  tnode* AddChild(const std::string& name, const std::string& text);
  // Number of children named name exactly; all children for an empty name.
  int32_t CountChildren(const std::string& name) const;
  // The index-th child (from 0) named name exactly, or the index-th child for an empty name;
  // nullptr when there are not that many.
  tnode* FindChild(const std::string& name, int32_t index) const;
  // Text as a strict decimal integer (optional sign, digits, within 64 bits); anything else
  // throws EConvertError.
  int64_t AsInt64() const;
  // Frees node and its subtree; nothing for nullptr.
  static void FreeTree(tnode* node);

  std::vector<tnode*> Children;
  std::string Name;  // the whole text between "<" and ">" of the opening tag
  std::string Text;  // the characters between the opening tag's ">" and the next "<"
  tnode* Parent;     // not owned
};

// Working text of the parser: the loaders put the document here; Parse appends a NUL.
extern std::string ParseBuffer;

// What one parse may build, far above what any file of the game needs (a level file, the
// largest, holds about 20,000 elements, a full player file about a thousand, both at most 5
// deep below the root), so that no file can make its tree outgrow memory: a node costs a
// hundred bytes and more for as little as three bytes of text.
constexpr int32_t MaxParseDepth = 256;
constexpr int32_t MaxParseNodes = 500000;

// The most each file is read to, by file and form: far above any real one, so that a damaged
// or hostile file is refused before memory is spent on it. Every reader of a file passes its
// cap; the game and the data generator's level checker read with the same ones.
// Plain:
constexpr size_t SetupFileCap = size_t(1) << 20;  // setup.xml: about 400 bytes
// One scrambled line:
constexpr size_t HighScoreFileCap = size_t(1) << 20;  // highscore.dat: about 1.5 KB
constexpr size_t TimesFileCap = size_t(1) << 20;      // <Id>.tim: about 250 bytes
// players.dat: a full file with every built-in level passed in every slot is about 33 KB, and
// even ten thousand user levels passed in all ten slots stay below 8 MB.
constexpr size_t PlayerFileCap = size_t(16) << 20;
// A plain header line and a scrambled line: level files, built-in and user levels alike (the
// largest built-in one is about 165 KB), and their header line alone, which the level list
// reads for the title and the Id (some 60 bytes).
constexpr size_t LevelFileCap = size_t(4) << 20;
constexpr size_t LevelHeaderLineCap = size_t(64) << 10;

// Parses ParseBuffer. Returns the root of a new tree (the caller frees it), or nullptr when
// the text is not a well-formed document or would build more than MaxParseNodes elements or
// nest them deeper than MaxParseDepth (whatever was built is freed). Never throws.
tnode* Parse();
// Every line of the file joined without breaks, parsed. Throws EInOutError naming the file when
// it cannot be read, holds more than maxBytes (its file's cap, above), or its document is beyond
// the parser's limits; nullptr when it does not parse.
tnode* LoadPlain(const std::string& filename, size_t maxBytes);
// The first line of the file, unscrambled and parsed. Errors as LoadPlain.
tnode* LoadScrambled(const std::string& filename, size_t maxBytes);
// The first line as it stands followed by the unscrambled second line, parsed; later lines
// are not read. Errors as LoadPlain.
tnode* LoadHeaderAndScrambled(const std::string& filename, size_t maxBytes);
// Replaces the file atomically with text scrambled, then CR LF; the old file survives any
// failure, which throws EInOutError. text itself is not changed.
void SaveScrambled(const std::string& filename, const std::string& text);
// SaveScrambled to a host path that names the file exactly (WriteHostFileAtomic).
void SaveScrambledToHostPath(const std::string& hostPath, const std::string& text);
// s with every byte dropped that cannot stand between two tags of a scrambled line: "<" (it
// would end the text; a ">" is read as part of it) and bytes outside 32..126 (a control or
// high byte can scramble into a line break).
std::string SaveText(const std::string& s);
// Appends "<name>" + text + "</name>".
void SaveTag(std::string& out, const char* name, const std::string& text);

// Shifts byte i (from 1) by (i mod ScramblePeriod) + ScrambleOffset, modulo 256.
void Scramble(std::string& s);
// The exact inverse of Scramble, for every byte string.
void Unscramble(std::string& s);

// The local time now as 17 digits: year(4) month day hour minute second(2 each) ms(3).
std::string MakeTimestampId();
// The text after the first start mark up to the first end mark after it; empty when either
// mark is missing.
std::string Between(const std::string& s, const std::string& startmark, const std::string& endmark);
