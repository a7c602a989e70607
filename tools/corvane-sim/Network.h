#pragma once

#include <string>

class CBlockUnit;
class CModelDoc;
class CVariable;

// Loads a model file of at most kMaxModelBytes; on failure says why on
// stderr: the loader's own text, then a line with more when there is more.
bool LoadNetwork(const char* pPath, CModelDoc& doc);

// What the start command does before a run: compile, update and check the
// root document. Compile messages go to stderr with the block's path; check
// failures that leave no message (unconnected inputs, invalid links) are
// named on stderr, at every depth.
bool CompileAndCheck(CModelDoc& doc);

// "Controller/PID.u": block names down through subsystems, then a variable of
// the last block; "Stage#3" is the third block named Stage in list order.
// Null, with the reason in sWhy, when the path names no variable or more
// than one block.
CVariable* FindProbe(const CModelDoc& doc, const std::string& sPath, std::string& sWhy);

const char* BlockTypeName(unsigned nType);
