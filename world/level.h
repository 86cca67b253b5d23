#pragma once
// The level file's tree and its loader: the header (identity test, creator, lights, song,
// start cell) and the 2500 cells with their creatures and items.
#include "engine/xmlparser.h"

// The tree of the level being played: loaded by the level driver before the first attempt,
// freed after the last. The loader only reads it.
extern tnode* LevelTree;

// True when tree holds every element a level needs, readable: the header's Id, Ag, Cr, Mu,
// start cell SX and SY within 0..49, the lights with finite decimal directions, and 2500 cell
// elements with numbers E, M, I, C, F, X, O whose O fits the cell's model family. A song name
// holding "\", "/", ".." or a NUL byte is refused. nullptr is not readable. A level that fails
// here is not played at all (the player loses nothing); the identity test is not part of it.
bool LevelReadable(const tnode* tree);

// Builds the world from LevelTree, right after the attempt's world reset: lights, creator,
// start position, every cell with its creature and item, the floor under traps and pillars,
// and the level's song. False, with nothing changed, when Id and Ag differ or the tree is not
// readable (see LevelReadable; the driver refuses such trees before the first attempt).
bool LoadLevel();
