#pragma once

// Compiling a block's script into it and running it, with the block as the
// script's host (model/BlockScriptHost.h).

class CBlockUnit;

int CompileBlock(CBlockUnit* pBlock);
int ExecuteBlock(CBlockUnit* pBlock);

// Translates the block's trees for the machine, once the block's variables
// are complete.
void LinkBlock(CBlockUnit* pBlock);
