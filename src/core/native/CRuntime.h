#pragma once

#include <cstddef>

// The fixed parts of a network written as C, around the parts generated from
// the network. Between head and tail the generated text defines the blocks'
// and documents' functions, cv_doc_root (the root document's cycle),
// CV_CELLS (the number of values), cv_initial (the values that do not start
// as +0.0), cv_text, cv_nodes and cv_vars (every block and variable by its
// part of the path), CV_LENGTH and CV_STEP (the
// model's run parameters) and CV_FRAME_BYTES (the largest stack frame of a
// script function).

// Types, the helpers generated code calls and the declarations it completes.
extern const char* const kCRuntimeHead;

// The engine's fixed-step clock, the text of model/FixedStepClock.h.
extern const char* const kFixedStepClockText;

// The API over the network, and a main that runs it when CORVANE_MAIN is
// defined.
extern const char* const kCRuntimeTail;

// What generated code is compiled with besides -O2 and the output options:
// C99 with IEEE arithmetic kept (no contraction into fused multiply-adds, no
// fast math), and no compile-time evaluation of the math functions, whose
// results must be the library's, as the interpreter gets them.
extern const char* const kCFlags[];
extern const size_t kCFlagCount;
