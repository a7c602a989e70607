// A network whose names read alike when written carelessly, for the tests
// of block paths and of the names in generated C.
#pragma once

class CModelDoc;

// At the root, in list order: two blocks named A, the modules X (with a
// script function) and X_f0, and subsystems named A#2, P/Q, P (holding Q),
// S.a (its port named b), S (its port a.b), B\ and q"uote,comma (its port
// c#2\). Every subsystem but P holds a block K. Each function block puts out
// a number of its own: A 1 and 2, X 3, X_f0 4, then K 5 to 11 in the order
// above; every port passes on the number of the block behind it.
void BuildNamedNetwork(CModelDoc& doc);
