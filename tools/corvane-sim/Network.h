#pragma once

#include <string>

class CModelDoc;

// Loads a model file of at most kMaxModelBytes; on failure says why on
// stderr in the desktop program's words, then a line with more when there is
// more.
bool LoadNetwork(const char* pPath, CModelDoc& doc);

// What the start command does before a run: compile, update and check the
// root document. Compile messages go to stderr with the block's path; check
// failures that leave no message (unconnected inputs, invalid links) are
// named on stderr, at every depth.
bool CompileAndCheck(CModelDoc& doc);

const char* BlockTypeName(unsigned nType);
