#pragma once

struct BlockCode;
class ScriptHost;

// Runs the module body of a block's code; 1 when it ran to its end, 0 after a
// run-time error, reported through the host's messages, or once the run was
// stopped.
int RunBlockCode(BlockCode& code, ScriptHost& host);
