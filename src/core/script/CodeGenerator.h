#pragma once

#include <memory>

class CBlockUnit;
struct BlockCode;

// Translates the block's module body and function library for the machine.
// Names resolve as a run would find them: a local where one is in scope,
// else the port or global of that name, so the block's variables must be
// complete (TIME and DTIME included).
std::unique_ptr<BlockCode> GenerateCode(const CBlockUnit& block);
