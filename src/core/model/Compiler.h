#pragma once

// Compiling a block's script into it and running it, with the block as the
// script's host (model/BlockScriptHost.h).

class CBlockUnit;

int CompileBlock(CBlockUnit* pBlock);
// Runs the block's code in the cycle at simulated time dTime, which its
// messages name.
int ExecuteBlock(CBlockUnit* pBlock, double dTime);

// Translates the block's trees for the machine, once the block's variables
// are complete.
void LinkBlock(CBlockUnit* pBlock);

// Warns about the names of the block's script that nothing provides, once
// the script parsed and the block's variables are complete.
void WarnUnknownNames(CBlockUnit* pBlock);
