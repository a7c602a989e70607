// Compiles that rebuild what the user has seen compiled already: a state an
// undo goes back to, a pasted copy. They add nothing to the message list the
// user has, though they do mark blocks in error again, and every block keeps
// the name the user left, whatever its module says.
#pragma once

class CBlockUnit;
class CModelDoc;

// Compile, Update and Check of doc, as a run prepares it.
void PrepareQuietly(CModelDoc& doc);
// The compile of block alone, with the networks nested in it.
void CompileQuietly(CBlockUnit& block);
