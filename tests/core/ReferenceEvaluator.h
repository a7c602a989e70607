#pragma once

class CBlockUnit;

// Runs a compiled function block's module body as ExecuteBlock does, by a
// plain walk of the trees over the block's public stack services only: the
// oracle the evaluator's values, messages and results are checked against.
// Clears the block's stack first, as a function block's Execute does.
int ReferenceExecuteBlock(CBlockUnit* pBlock);
