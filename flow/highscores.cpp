#include "flow/highscores.h"

#include "engine/storagepath.h"
#include "engine/xmlparser.h"
#include "flow/savetext.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "world/players.h"

ttopten ScoreTable;
ttopten MoneyTable;

namespace {
// The high-score file that LoadHighScores found could not be read whole; set aside before it
// is written over.
bool g_file_damaged = false;

void ResetTable(ttopten& table) {
  for (int r = 1; r <= TopTenRows; ++r) table[size_t(r)] = tscore{"unknown", "", 0};
}

void WriteTable(std::string& s, const char* list, const ttopten& table) {
  s += '<';
  s += list;
  s += '>';
  for (int r = 1; r <= TopTenRows; ++r) {
    const tscore& row = table[size_t(r)];
    s += "<Player>";
    SaveTag(s, "Name", SaveText(row.Name));
    SaveTag(s, "Id", SaveText(row.Id));
    SaveTag(s, list, std::to_string(row.Value));
    s += "</Player>";
  }
  s += "</";
  s += list;
  s += '>';
}

// Rows are taken one field at a time, so a fault keeps what came before it.
void ReadTable(const tnode* top, const char* list, ttopten& table) {
  const tnode* rows = NeedChild(top, list);
  for (int r = 1; r <= TopTenRows; ++r) {
    const tnode* p = NeedChild(rows, "Player", r - 1);
    tscore& row = table[size_t(r)];
    row.Name = NeedChild(p, "Name")->Text;
    row.Id = NeedChild(p, "Id")->Text;
    row.Value = NeedChild(p, list)->AsInt64();
  }
}
}  // namespace

void ResetHighScores() {
  ResetTable(ScoreTable);
  ResetTable(MoneyTable);
}

int32_t FindPlayerEntry(const ttopten& table) {
  const std::string& id = Players[size_t(CurrentPlayer)].Id;
  int32_t found = -1;
  for (int r = 1; r <= TopTenRows; ++r)
    if (table[size_t(r)].Id == id) found = r;
  return found;
}

int32_t EnterTopTen(ttopten& table, int32_t value) {
  const int64_t v = value;
  if (v <= table[TopTenRows].Value) return -1;
  const int32_t i = FindPlayerEntry(table);
  if (i >= 1) {
    // Take the old row out; the spare comes back into row 10 (and stays in row 11 too).
    for (int k = i; k <= TopTenRows; ++k) table[size_t(k)] = table[size_t(k + 1)];
  }
  int32_t r = i;
  for (int k = TopTenRows; k >= 1; --k) {
    if (v > table[size_t(k)].Value) {
      table[size_t(k + 1)] = table[size_t(k)];
      r = k;
    } else {
      break;
    }
  }
  // Without an old row the entry test guarantees that row 10 moved, so r is a row here.
  if (r < 1) return -1;
  const tplayer& p = Players[size_t(CurrentPlayer)];
  table[size_t(r)] = tscore{p.Name, p.Id, v};
  return r;
}

void SaveHighScores() {
  std::string s = "<Top>";
  WriteTable(s, "Score", ScoreTable);
  WriteTable(s, "Money", MoneyTable);
  s += "</Top>";
  const std::string path = StorageFolder + "highscore.dat";
  if (g_file_damaged) {
    SetAsideDamaged(path);
    g_file_damaged = false;
  }
  SaveScrambled(path, s);
}

void LoadHighScores() {
  g_file_damaged = false;
  const std::string path = StorageFolder + "highscore.dat";
  if (!FileExists(path)) return;
  tnode* root = nullptr;
  bool whole = false;
  try {
    root = LoadScrambled(path, HighScoreFileCap);
    if (root) {
      const tnode* top = NeedChild(root, "Top");
      ReadTable(top, "Score", ScoreTable);
      ReadTable(top, "Money", MoneyTable);
      whole = true;
    }
  } catch (const EMissingElement&) {
  } catch (const EConvertError&) {
  } catch (const EInOutError&) {
  }
  g_file_damaged = !whole;
  tnode::FreeTree(root);
}
