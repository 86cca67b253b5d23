#pragma once
// Small helpers shared by the readers of the saved files and by their savers at quit (the
// writers' SaveText and SaveTag come with the tag-tree document).
#include <cstdint>
#include <string>

#include "engine/xmlparser.h"

// Ends the reading of a saved file that lacks an element its reader asks for.
struct EMissingElement {};

// The index-th child of node named name; throws EMissingElement when there is none.
tnode* NeedChild(const tnode* node, const char* name, int32_t index = 0);

// Called inside a catch block of a save of file (a logical path): the line the quit's box
// gives it. An input/output error's own message (it names its file); anything else thrown,
// a std::exception or not, as the file's host path and what is known of it.
std::string SaveFailureText(const std::string& file);
