#pragma once
// Small helpers shared by the readers and writers of the saved files.
#include <cstdint>
#include <string>

#include "engine/xmlparser.h"

// Ends the reading of a saved file that lacks an element its reader asks for.
struct EMissingElement {};

// The index-th child of node named name; throws EMissingElement when there is none.
tnode* NeedChild(const tnode* node, const char* name, int32_t index = 0);
// s with every byte dropped that cannot stand between two tags of a scrambled line: "<" (it
// would end the text; a ">" is read as part of it) and bytes outside 32..126 (a control or
// high byte can scramble into a line break).
std::string SaveText(const std::string& s);
// Appends "<name>" + text + "</name>".
void SaveTag(std::string& out, const char* name, const std::string& text);
