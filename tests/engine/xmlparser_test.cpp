/*
 * Checks the path from stored bytes to a tree of tnode objects and back: parsing, tree lookup,
 * number conversion, scrambling and the file readers. Parse takes its input from the global
 * ParseBuffer and returns a tree that the caller releases with tnode::FreeTree, or null for text
 * it refuses. The readers differ in what they pass on: LoadPlain joins the lines, LoadScrambled
 * unscrambles the first line, and LoadHeaderAndScrambled puts a plain first line before an
 * unscrambled second one. They report a missing, oversized or too complex file by throwing
 * EInOutError. LimitCases feeds the same documents to Parse and to the readers, so both are held
 * to the same limits.
 */
#include "engine/xmlparser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/sharedvalues.h"
#include "memorylimit.h"
#include "platform/win32/clock.h"
#include "platform/win32/errors.h"
#include "tempfolder.h"

namespace {
// A tree as text: Name[Text]{children}; the root's own name is left out.
std::string Dump(const tnode* n) {
  // Works depth first, so a child's braces follow its own text: <A>before<B>in</B></A> gives
  // A[before]{B[in]}. The parent links are checked on the way, as the text form cannot show them.
  std::string s;
  for (const tnode* c : n->Children) {
    EXPECT_EQ(c->Parent, n);
    s += c->Name + "[" + c->Text + "]";
    if (!c->Children.empty()) s += "{" + Dump(c) + "}";
  }
  return s;
}

// Parses text; "nil" when the parse fails.
std::string ParseToDump(const std::string& text) {
  ParseBuffer = text;
  tnode* root = Parse();
  if (!root) return "nil";
  EXPECT_EQ(root->Name, "Root");
  EXPECT_EQ(root->Text, "");
  EXPECT_EQ(root->Parent, nullptr);
  std::string s = Dump(root);
  tnode::FreeTree(root);
  return s;
}
}  // namespace

TEST(Parse, Documents) {
  // A node's text is what stands before its first child; later text, such as "after" below, is
  // dropped. Attributes stay part of the name and entities are not decoded. One lone character
  // still gives an empty tree, while two give nil. The NUL case passes its length, 11, because a
  // plain literal would end at the NUL and lose the zz.
  struct Case {
    std::string text, tree;
  } cases[] = {
      {"", ""},
      {"x", ""},
      {"xy", "nil"},
      {"<A>x</A>", "A[x]"},
      {"<A></A>", "A[]"},
      {"junk before<A>x</A>", "A[x]"},
      {"<A>x</A><B>y</B>", "A[x]B[y]"},
      {"<A>before<B>in</B>after</A>", "A[before]{B[in]}"},
      {"<A>x</B>", "A[x]"},  // closing names are not compared
      {"<A b=\"1\" c>x</A>", "A b=\"1\" c[x]"},
      {"<A>a > b &amp; c</A>", "A[a > b &amp; c]"},
      {"<A> spaced\t</A>", "A[ spaced\t]"},
      {"<P><Q><R>1</R></Q><S>2</S></P>", "P[]{Q[]{R[1]}S[2]}"},
      {std::string("<A>x</A>\0zz", 11), "nil"},  // searches stop at a NUL
      {"<A>", "nil"},
      {"<A>x", "nil"},
      {"<A>x</A>y", "nil"},
      {"<A>x</A></A>", "nil"},
      {"</A>", "nil"},
      {"<A><B>x</A>", "nil"},
      {"<A>x</A", "nil"},
      {"<A", "nil"},
      {"<>", "nil"},
      {"<></>", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseToDump(c.text), c.tree) << "text: " << c.text;
}

TEST(Tree, DeepTreeIsFreedWithoutStack) {
  // Deeper than any parse may build: the destructor alone must cope with it.
  auto* root = new tnode("Root", "", nullptr);
  tnode* n = root;
  // AddChild returns the new child, so each round goes one level down. A destructor that recursed
  // once per level would need 200000 stack frames.
  for (int i = 0; i < 200000; ++i) n = n->AddChild("a", "");
  tnode::FreeTree(root);  // the leak check sees anything left
}

namespace {
// depth nested elements, each closed.
std::string Nested(int depth) {
  // Opening tags take 3 bytes and closing tags 4, with all the openings first: depth 2 gives
  // <a><a></a></a>.
  std::string doc;
  for (int i = 0; i < depth; ++i) doc += "<a>";
  for (int i = 0; i < depth; ++i) doc += "</a>";
  return doc;
}

// count elements side by side, under one outer element when outer is set.
std::string Flat(int count, bool outer = false) {
  std::string doc = outer ? "<o>" : "";
  for (int i = 0; i < count; ++i) doc += "<a></a>";
  return outer ? doc + "</o>" : doc;
}

struct LimitCase {
  std::string what, doc;
  bool parses;
};

std::vector<LimitCase> LimitCases() {
  // The outer element counts as a node too: MaxParseNodes children inside it make one node too
  // many, though the same children side by side are accepted, so the root itself is not counted.
  // The unclosed document keeps the first 3 bytes for each of its MaxParseDepth * 4 levels, which
  // is exactly the opening tags.
  return {
      {"nested to the depth limit", Nested(MaxParseDepth), true},
      {"nested one deeper", Nested(MaxParseDepth + 1), false},
      {"the node limit side by side", Flat(MaxParseNodes), true},
      {"one node more", Flat(MaxParseNodes + 1), false},
      {"the node limit counts every level", Flat(MaxParseNodes, true), false},
      {"nested deep, unclosed", Nested(MaxParseDepth * 4).substr(0, MaxParseDepth * 4 * 3), false},
  };
}
}  // namespace

TEST(Parse, LimitsOnDepthAndNodes) {
  for (const LimitCase& c : LimitCases()) {
    ParseBuffer = c.doc;
    tnode* root = Parse();
    EXPECT_EQ(root != nullptr, c.parses) << c.what;
    // Root is null for the refused documents; FreeTree accepts that.
    tnode::FreeTree(root);
  }
  // The limits stand far above what the game's files need: a level has 2500 cells of 7 values.
  EXPECT_GE(MaxParseNodes, 20 * 2500 * 8);
  // The product is 250 levels.
  EXPECT_GE(MaxParseDepth, 50 * 5);
}

TEST(FileForms, ADocumentBeyondTheLimitsIsAFileThatCannotBeRead) {
  TempFolder t;
  // Has to be large enough for the documents that parse, or the size cap would refuse them first.
  const size_t cap = size_t(16) << 20;
  struct Loader {
    std::string file;
    std::function<tnode*(const std::string&)> load;
  } loaders[] = {
      {"p.dat", [&](const std::string& f) { return LoadScrambled(f, cap); }},
      {"setup.xml", [&](const std::string& f) { return LoadPlain(f, cap); }},
      {"01.dat", [&](const std::string& f) { return LoadHeaderAndScrambled(f, cap); }},
  };
  for (const LimitCase& c : LimitCases()) {
    // Scramble works in place, so the copy leaves c.doc readable for setup.xml.
    std::string line = c.doc;
    Scramble(line);
    WriteBytes(t / "p.dat", line + "\r\n");
    WriteBytes(t / "setup.xml", c.doc);
    WriteBytes(t / "01.dat", "\r\n" + line + "\r\n");  // an empty header line
    for (const Loader& l : loaders) {
      const std::string path = t / l.file;
      try {
        tnode* root = l.load(path);
        // Fails on a null root as well: where Parse returns null for a document beyond the limits,
        // a reader has to throw.
        EXPECT_TRUE(c.parses && root) << c.what << " in " << l.file;
        tnode::FreeTree(root);
      } catch (const EInOutError& e) {
        EXPECT_FALSE(c.parses) << c.what << " in " << l.file;
        // The message must name the full path, so that the user can tell which file was refused.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      }
    }
  }
}

TEST(FileForms, EachFileIsReadUpToItsCapAndRefusedBeyondIt) {
  TempFolder t;
  std::string line = "<A>x</A>", body = "x</A>";
  Scramble(line);
  // Scrambled apart from the header, because the shift counts from the start of the scrambled
  // line.
  Scramble(body);
  // What each reader reads, then a line of blanks that fills the file to size bytes.
  auto fill = [&](const std::string& name, const std::string& first, size_t size) {
    // The 2 is the line break after first: with the 8 bytes of <A>x</A>, size - 10 blanks bring
    // the file to exactly size bytes.
    const std::string path = t / name;
    WriteBytes(path, first + "\r\n" + std::string(size - first.size() - 2, ' '));
    return path;
  };
  struct Case {
    const char* file;
    size_t cap;
    std::function<tnode*(const std::string&, size_t)> load;
    std::string first;
  } cases[] = {
      {"setup.xml", SetupFileCap, LoadPlain, "<A>x</A>"},
      {"highscore.dat", HighScoreFileCap, LoadScrambled, line},
      {"1.tim", TimesFileCap, LoadScrambled, line},
      {"players.dat", PlayerFileCap, LoadScrambled, line},
      {"01.dat", LevelFileCap, LoadHeaderAndScrambled, "<A>\r\n" + body},
  };
  // A sparse file far beyond memory is refused by every cap.
  WriteBytes(t / "huge.dat", "");
  std::filesystem::resize_file(t / "huge.dat", uint64_t(64) << 30);
  for (const Case& c : cases) {
    // The prefix keeps this file apart from the one written below with one byte more.
    const std::string at = fill(std::string("at-") + c.file, c.first, c.cap);
    EXPECT_NO_THROW(tnode::FreeTree(c.load(at, c.cap))) << c.file;
    // One byte over the cap is the tightest refusal; the huge file shows that the size is judged
    // without reading the content into memory.
    for (const std::string& over : {fill(c.file, c.first, c.cap + 1), t / "huge.dat"}) {
      try {
        tnode::FreeTree(c.load(over, c.cap));
        ADD_FAILURE() << over << " was read";
      } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(over), std::string::npos) << e.what();
      }
    }
    std::filesystem::remove(at);
  }
  // The level checker of the data generator reads with the same caps as the game: a level the
  // game plays fits its header line's cap as well.
  EXPECT_LT(LevelHeaderLineCap, LevelFileCap);
}

TEST(FileForms, ReadingAnyFileAtItsCapStaysWithinTheMemoryGoal) {
  if (SanitizerBuild()) GTEST_SKIP() << "address-space limits do not apply under the sanitizer";
  TempFolder t;
  const size_t cap = PlayerFileCap;  // the largest cap a saved file has
  // Leaves space for the \r\n written after the line, so the file never exceeds the cap.
  const size_t room = cap - 2;       // the line break is read too
  // The cheapest elements: three bytes each when nested, five when side by side; long names
  // and texts, which cost a heap block each.
  std::string nested, flat, wordy;
  while (nested.size() + 3 <= room) nested += "<a>";
  while (flat.size() + 5 <= room) flat += "<></>";
  // Each element takes 85 bytes (1 + 40 + 1 + 40 + 3), so asking for 100 free bytes cannot overrun
  // room. The bare </> closes it because closing names are not compared.
  const std::string word(40, 'w');
  while (wordy.size() + 100 <= room) wordy += "<" + word + ">" + word + "</>";
  for (const std::string* doc : {&nested, &flat, &wordy}) {
    std::string line = *doc;
    Scramble(line);
    WriteBytes(t / "p.dat", line + "\r\n");
    // An empty result means that the load and the release stayed within 256 MiB. Errors other than
    // "too large" are swallowed inside, since being refused by the parser is an acceptable outcome
    // for these documents.
    std::string failed = WithinMemory(size_t(256) << 20, [&] {
      try {
        tnode::FreeTree(LoadScrambled(t / "p.dat", cap));
      } catch (const EInOutError& e) {
        // Refused by a limit of the parser, not by the cap.
        if (std::string(e.what()).find("too large") != std::string::npos) throw;
      }
    });
    EXPECT_EQ(failed, "") << doc->substr(0, 20);
  }
}

TEST(Tree, FindAndCountChildren) {
  // On the stack, so its destructor has to release the children that AddChild made.
  tnode root("Root", "", nullptr);
  tnode* a0 = root.AddChild("A", "0");
  root.AddChild("B", "b");
  tnode* a1 = root.AddChild("A", "1");
  // An empty name matches any child, and names are compared by case. The index of FindChild counts
  // the matches alone: ("A", 1) skips B and finds a1, which is also ("", 2). An index outside the
  // matches, negative included, gives null.
  EXPECT_EQ(root.CountChildren(""), 3);
  EXPECT_EQ(root.CountChildren("A"), 2);
  EXPECT_EQ(root.CountChildren("a"), 0);
  EXPECT_EQ(root.FindChild("A", 0), a0);
  EXPECT_EQ(root.FindChild("A", 1), a1);
  EXPECT_EQ(root.FindChild("A", 2), nullptr);
  EXPECT_EQ(root.FindChild("", 2), a1);
  EXPECT_EQ(root.FindChild("", 3), nullptr);
  EXPECT_EQ(root.FindChild("", -1), nullptr);
  tnode::FreeTree(nullptr);
}

TEST(Tree, AsInt64IsStrictDecimal) {
  // The whole text must be a number: blanks, hex prefixes and trailing characters are refused. The
  // accepted extremes are the exact int64 limits, and one step beyond either is an error, not a
  // wrapped value. INT64_MIN has a magnitude one above INT64_MAX, so it cannot be read as a
  // positive int64 and then negated. The value is not looked at where ok is false.
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-7", true, -7},
      {"+7", true, 7},
      {"007", true, 7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"$FF", false, 0},
      {"0x10", false, 0},
      {"1.5", false, 0},
      {"12a", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    tnode n("N", c.text, nullptr);
    if (c.ok)
      EXPECT_EQ(n.AsInt64(), c.value) << c.text;
    else
      EXPECT_THROW(n.AsInt64(), EConvertError) << c.text;
  }
}

TEST(Scrambler, UnscrambleUndoesScrambleForEveryByte) {
  std::string all;
  // Gives 768 bytes, with every byte value at three positions, zero and the line breaks included.
  for (int rep = 0; rep < 3; ++rep)
    for (int b = 0; b < 256; ++b) all += char(b);
  std::string s = all;
  Scramble(s);
  EXPECT_NE(s, all);
  Unscramble(s);
  EXPECT_EQ(s, all);
  // The shift depends on the position only, with period P.
  std::string same(3 * ScramblePeriod, 'Q');
  Scramble(same);
  // Equal input bytes one period apart must come out equal.
  for (size_t i = 0; i + ScramblePeriod < same.size(); ++i)
    EXPECT_EQ(same[i], same[i + ScramblePeriod]);
}

TEST(Scrambler, PrintableTextNeverBecomesLineBreak) {
  for (int c = 32; c <= 126; ++c) {
    // One copy more than the period puts the character at every shift there is. A line break among
    // the results would cut the saved line short, as LoadScrambled stops at the first one.
    std::string s(ScramblePeriod + 1, char(c));
    Scramble(s);
    for (char b : s) EXPECT_TRUE(b != '\n' && b != '\r') << c;
  }
}

TEST(FileForms, ScrambledRoundTrip) {
  TempFolder t;
  const std::string text = "<Players><Name>Ann Lee 7</Name><Id>20040307090501042</Id></Players>";
  std::string copy = text;
  SaveScrambled(t / "p.dat", copy);
  EXPECT_EQ(copy, text);  // the caller's string is untouched
  std::string bytes = ReadBytes(t / "p.dat");
  // Scrambling keeps the length; the two extra bytes are the line break.
  ASSERT_EQ(bytes.size(), text.size() + 2);
  EXPECT_EQ(bytes.substr(text.size()), "\r\n");
  EXPECT_EQ(bytes.find('<'), std::string::npos);
  // Saved as p.dat but opened as P.dat behind a backslash: the reader has to find the file in
  // spite of letter case and separator.
  tnode* root = LoadScrambled(t.Path + "\\P.dat", PlayerFileCap);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Dump(root), "Players[]{Name[Ann Lee 7]Id[20040307090501042]}");
  tnode::FreeTree(root);
  // Only the first line counts.
  WriteBytes(t / "two.dat", bytes + "garbage\n");
  root = LoadScrambled(t / "two.dat", PlayerFileCap);
  ASSERT_NE(root, nullptr);
  tnode::FreeTree(root);
}

TEST(FileForms, HeaderAndScrambledRoundTrip) {
  TempFolder t;
  // Level opens in the header and closes in the body, so neither line parses alone. The 23 digits
  // of Id are too many for int64, and the tree keeps them as text.
  std::string header = "<Level><Na>Deep Cellar</Na><Id>12345678901234567890123</Id>";
  std::string body = "<Cells><C>1</C></Cells></Level>";
  std::string scrambled = body;
  Scramble(scrambled);
  WriteBytes(t / "01.dat", header + "\r\n" + scrambled + "\r\nmore lines\r\n");
  tnode* root = LoadHeaderAndScrambled(t / "01.dat", LevelFileCap);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Dump(root), "Level[]{Na[Deep Cellar]Id[12345678901234567890123]Cells[]{C[1]}}");
  tnode::FreeTree(root);
  // The header alone is enough for the title and the Id, with no unscrambling or parsing.
  EXPECT_EQ(Between(header, "<Na>", "</"), "Deep Cellar");
  EXPECT_EQ(Between(header, "<Id>", "</"), "12345678901234567890123");
}

TEST(FileForms, PlainJoinsLines) {
  TempFolder t;
  // Mixes \r\n and \n on purpose: neither may show up in the tree, so the text of Setup is just
  // the two blanks before Zoom.
  WriteBytes(t / "setup.xml", "<Setup>\r\n  <Zoom>3</Zoom>\n  <Volume>80</Volume>\n</Setup>\n");
  tnode* root = LoadPlain(t / "setup.xml", SetupFileCap);
  ASSERT_NE(root, nullptr);
  // Indentation after the opening tag ends the parent's text; after a closing tag it is lost.
  EXPECT_EQ(Dump(root), "Setup[  ]{Zoom[3]Volume[80]}");
  tnode::FreeTree(root);
}

TEST(FileForms, EmptyFilesAndMissingFiles) {
  TempFolder t;
  // A file with nothing in its first line is not an error: it gives a root without children, as
  // Parse does for empty text. In blank.dat the word on the second line is ignored.
  WriteBytes(t / "empty.dat", "");
  WriteBytes(t / "blank.dat", "\r\nsecond");
  for (const char* name : {"empty.dat", "blank.dat"}) {
    tnode* root = LoadScrambled(t / name, TimesFileCap);
    ASSERT_NE(root, nullptr) << name;
    EXPECT_TRUE(root->Children.empty());
    tnode::FreeTree(root);
  }
  EXPECT_THROW(LoadPlain(t / "none.xml", SetupFileCap), EInOutError);
  EXPECT_THROW(LoadScrambled(t / "none.dat", TimesFileCap), EInOutError);
  EXPECT_THROW(LoadHeaderAndScrambled(t / "none.dat", LevelFileCap), EInOutError);
  // Saving does not create a missing folder.
  EXPECT_THROW(SaveScrambled(t / "nofolder/x.dat", "<A></A>"), EInOutError);
}

TEST(Strings, Between) {
  // A missing mark and an empty value both give "", so a caller cannot tell them apart.
  struct Case {
    const char* s;
    const char* start;
    const char* end;
    const char* result;
  } cases[] = {
      {"<Level><Id>123</Id></Level>", "<Id>", "</", "123"},
      {"<Na>Title</Na><Id>9</Id>", "<Na>", "</", "Title"},
      {"<Id>no end", "<Id>", "</", ""},
      {"no start</", "<Id>", "</", ""},
      {"</x><Id>5</Id>", "<Id>", "</", "5"},  // the end mark is looked for after the start
      {"<Id></Id>", "<Id>", "</", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Between(c.s, c.start, c.end), c.result) << c.s;
}

TEST(Strings, MakeTimestampId) {
  SetLocalTimeSource([] {
    SYSTEMTIME t{};
    // Values with fewer digits than their field show the zero padding: 2004 03 07 09 05 01 042,
    // with three digits for the milliseconds.
    t.wYear = 2004, t.wMonth = 3, t.wDay = 7, t.wHour = 9, t.wMinute = 5, t.wSecond = 1;
    t.wMilliseconds = 42;
    return t;
  });
  EXPECT_EQ(MakeTimestampId(), "20040307090501042");
  // An empty source brings back the real clock, whose Id can be checked by length alone: 4 + 5 * 2
  // + 3 = 17.
  SetLocalTimeSource({});
  EXPECT_EQ(MakeTimestampId().size(), 17u);
}
