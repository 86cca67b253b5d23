/*
 * Holds the player slots and turns them into tagged text and back. Loading walks the parsed tree
 * and writes straight into the slots, so a fault leaves everything read before it in place and
 * marks the file as damaged. Saving builds the complete text in memory and hands it over in one
 * call, after moving a damaged file out of the way. The tag names and the order of the guns must
 * agree between ReadPlayer and SavePlayers.
 */
#include "world/players.h"

#include "engine/storagepath.h"
#include "engine/wrapint.h"
#include "engine/xmlparser.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

std::array<tplayer, MaxPlayers + 1> Players;
int32_t CurrentPlayer = 1;
int32_t HighestLevelPassed = 0;

namespace {
// The player file that LoadPlayers found could not be read whole; set aside before it is
// written over.
bool g_file_damaged = false;

// Ends the reading of a file that lacks an element the reader asks for.
struct MissingElement {};

// The index counts children of that name from 0. Throwing spares the callers a null test and ends
// the whole reading at the first gap, since LoadPlayers catches outside its loop.
tnode* Need(const tnode* node, const char* name, int32_t index = 0) {
  tnode* child = node->FindChild(name, index);
  if (!child) throw MissingElement{};
  return child;
}

int32_t Number(const tnode* node, const char* name) { return Low32(Need(node, name)->AsInt64()); }

// A text that SaveText leaves as it is can stand between two tags of the scrambled line.
bool IsSafeText(const std::string& s) { return SaveText(s) == s; }

void Tag(std::string& out, const char* name, int32_t value) {
  SaveTag(out, name, std::to_string(value));
}

// Fields are stored one by one, so a fault halfway leaves the slot with new values before the
// fault and its former values after it.
void ReadPlayer(const tnode* p, tplayer& pl) {
  pl.Name = Need(p, "Name")->Text;
  pl.Id = Need(p, "Id")->Text;
  pl.Score = Number(p, "Score");
  pl.Lives = Number(p, "Lives");
  pl.Energy = Number(p, "Energy");
  pl.Gun = Number(p, "Gun");
  pl.Money = Number(p, "Money");
  pl.Jump = Number(p, "Jump");
  const tnode* guns = Need(p, "Guns");
  for (int g = 1; g <= 3; ++g) {
    // Gun elements carry no number: the first is gun 1, and SavePlayers writes them in the same
    // order.
    const tnode* gun = Need(guns, "Gun", g - 1);
    pl.AmmoCurrent[g] = Number(gun, "AmmoCurrent");
    pl.AmmoAll[g] = Number(gun, "AmmoAll");
    pl.Own[g] = Need(gun, "Own")->AsInt64() == 1;
  }
  const tnode* levels = Need(p, "Levels");
  // Gathered apart and moved in at the end, so the slot's former list is replaced as a whole.
  std::vector<std::string> list;
  for (const tnode* c : levels->Children)
    if (c->Name == "Name") list.push_back(c->Text);
  pl.Levels = std::move(list);
}
}  // namespace

// The name is read here and not set, so a caller must store it first. A number outside 1 to 10
// changes nothing.
void NewPlayer(int n) {
  if (n < 1 || n > MaxPlayers) return;
  tplayer& p = Players[n];
  p.Id = MakeTimestampId();
  p.Jump = 100;
  p.Energy = 100;
  p.Lives = 7;
  p.Score = 0;
  p.Gun = 0;
  p.Money = p.Name == "BROMDEV" ? 10000000 : 0;
  if (p.Name == "GRAVIMOSE") HighestLevelPassed = 100;
  p.Levels.clear();
  p.Own = {true, false, false, false};
  p.AmmoCurrent = {};
  p.AmmoAll = {};
}

void ResetPlayers() {
  for (int n = 1; n <= MaxPlayers; ++n) {
    Players[n].Name = "PLAYER " + std::to_string(n);
    NewPlayer(n);
    // Has to follow NewPlayer, which gives 7 lives and would make the slot count as in use.
    Players[n].Lives = 0;
    Players[n].AmmoCurrent = {};
    Players[n].AmmoAll = {};
  }
}

void LoadPlayers() {
  g_file_damaged = false;
  std::string path = StorageFolder + "players.dat";
  // A missing file is not damage: the slots keep what they hold and the next save has nothing to
  // set aside.
  if (!FileExists(path)) return;
  tnode* root = nullptr;
  bool whole = false;
  try {
    root = LoadScrambled(path, PlayerFileCap);
    if (root) {
      const tnode* players = Need(root, "Players");
      HighestLevelPassed = Number(players, "HighestLevelPassed");
      for (int i = 1; i <= MaxPlayers; ++i) ReadPlayer(Need(players, "Player", i - 1), Players[i]);
      whole = true;
    }
  } catch (const MissingElement&) {
  } catch (const EConvertError&) {
  } catch (const EInOutError&) {
  }
  // Stays false only when the last slot was read to its end; a null root counts as damage like the
  // caught errors do.
  g_file_damaged = !whole;
  tnode::FreeTree(root);
  // The gun in hand indexes the gun tables: keep it only when it is a gun the player owns.
  for (int i = 1; i <= MaxPlayers; ++i) {
    tplayer& p = Players[i];
    // The range is tested first because Gun then indexes Own. Gun 2 with Own[2] false becomes 0.
    // This runs after a broken reading too, when gun and ownership may come from different states.
    if (p.Gun < 0 || p.Gun > 3 || !p.Own[size_t(p.Gun)]) p.Gun = 0;
  }
}

void SavePlayers() {
  std::string s = "<Players>";
  Tag(s, "HighestLevelPassed", HighestLevelPassed);
  for (int i = 1; i <= MaxPlayers; ++i) {
    const tplayer& p = Players[i];
    s += "<Player>";
    SaveTag(s, "Name", SaveText(p.Name));
    SaveTag(s, "Id", SaveText(p.Id));
    Tag(s, "Score", p.Score);
    Tag(s, "Lives", p.Lives);
    Tag(s, "Energy", p.Energy);
    Tag(s, "Gun", p.Gun);
    Tag(s, "Money", p.Money);
    Tag(s, "Jump", p.Jump);
    s += "<Guns>";
    for (int g = 1; g <= 3; ++g) {
      s += "<Gun>";
      s += p.Own[g] ? "<Own>1</Own>" : "<Own>0</Own>";
      Tag(s, "AmmoCurrent", p.AmmoCurrent[g]);
      Tag(s, "AmmoAll", p.AmmoAll[g]);
      s += "</Gun>";
    }
    s += "</Guns><Levels>";
    for (const std::string& id : p.Levels)
      if (IsSafeText(id)) SaveTag(s, "Name", id);
    s += "</Levels></Player>";
  }
  s += "</Players>";
  const std::string path = StorageFolder + "players.dat";
  if (g_file_damaged) {
    SetAsideDamaged(path);
    // Cleared only once the old file has been set aside, so an exception there leaves the mark for
    // the next save.
    g_file_damaged = false;
  }
  SaveScrambled(path, s);
}
