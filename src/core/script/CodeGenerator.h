#pragma once

#include <memory>

class ScriptHost;
struct BlockCode;

// Translates the host's module body and functions for the machine. Names
// resolve as a run would find them: a local where one is in scope, else the
// host's cell of that name, so the host's ports and globals must be complete
// (a block's TIME and DTIME included).
std::unique_ptr<BlockCode> GenerateCode(const ScriptHost& host);
