#pragma once

class CBlockUnit;

// Runs a compiled function block's module body as ExecuteBlock does, by a
// plain walk of the trees with a stack of named locals of its own: the oracle
// the evaluator's values, messages and results are checked against.
int ReferenceExecuteBlock(CBlockUnit* pBlock);
