#pragma once

#include <string>

class CBlockUnit;
class CModelDoc;
class CVariable;

// Loads a model file of at most kMaxModelBytes; on failure says why on stderr.
bool LoadNetwork(const char* pPath, CModelDoc& doc);

// What the start command does before a run: compile, update and check the
// root document. Messages go through the core's hooks; check failures that
// leave no message (unconnected inputs, invalid links) are named on stderr.
bool CompileAndCheck(CModelDoc& doc);

// "Controller/PID.u": block names down through subsystems, then a variable of
// the last block. Null when any part is missing.
CVariable* FindProbe(const CModelDoc& doc, const std::string& sPath);

const char* BlockTypeName(unsigned nType);
