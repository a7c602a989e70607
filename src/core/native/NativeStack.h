#pragma once

#include <cstddef>
#include <string>

class CModelDoc;

// The largest stack frame the C of a network's script functions may take,
// nested calls of which the generated API multiplies by the depth limit to
// size a run's stack (corvane_stack_size). A function's frame holds its
// slots and, passed on the stack, the arguments of its calls; and since the
// C compiler may inline any routine of a block into another, the bound takes
// every slot and parameter of the block's routines at twice their size, for
// the compiler's own spills, and room for saved registers and the return
// address.
size_t ScriptFrameBytes(const CModelDoc& doc);

// "#define NAMESPACECV_FRAME_BYTES N", with a line break.
std::string FrameBytesDefine(const CModelDoc& doc, const std::string& sNamespace);
