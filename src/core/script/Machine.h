#pragma once

struct BlockCode;

// Runs the module body of the current block (g_pBlock); 1 when it ran to its
// end, 0 after a run-time error, reported through Message.
int RunBlockCode(BlockCode& code);
