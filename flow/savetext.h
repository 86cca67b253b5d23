#pragma once
// Small helpers shared by the readers of the saved files (the writers' SaveText and SaveTag
// come with the tag-tree document).
#include <cstdint>
#include <string>

#include "engine/xmlparser.h"

// Ends the reading of a saved file that lacks an element its reader asks for.
struct EMissingElement {};

// The index-th child of node named name; throws EMissingElement when there is none.
tnode* NeedChild(const tnode* node, const char* name, int32_t index = 0);
