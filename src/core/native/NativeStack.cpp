/*
 * Bounds the stack frame that any block's script code in a model may take, searching subsystems
 * recursively. The bound is the largest single block's frame, not a sum over blocks. The result is
 * written as a C define for the generated file.
 */
#include "native/NativeStack.h"

#include <algorithm>

#include "script/Code.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"

namespace {

// Each slot or parameter counts at twice a double. For example, a block with 10 slots and 2
// parameters plus one function holding 4 values has 16 values, so 16 × 16 + 512 = 768 bytes.
const size_t kBytesPerValue = 2 * sizeof(double);
// Saved registers, the return address, alignment and the runtime's helpers.
const size_t kBytesPerCall = 512;

size_t Values(const Routine& routine) { return routine.vSlots.size() + routine.vParams.size(); }

size_t BlockFrameBytes(const BlockCode& code)
{
    size_t nValues = Values(code.module);
    for (const Routine& function : code.vFunctions) nValues += Values(function);
    return nValues * kBytesPerValue + kBytesPerCall;
}

}  // namespace

size_t ScriptFrameBytes(const CModelDoc& doc)
{
    // Starting at kBytesPerCall means a model with no compiled block still reports room for one
    // call.
    size_t nBytes = kBytesPerCall;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        if (pBlock->m_pCode != nullptr) nBytes = std::max(nBytes, BlockFrameBytes(*pBlock->m_pCode));
        if (pBlock->m_pSubDoc != nullptr) nBytes = std::max(nBytes, ScriptFrameBytes(*pBlock->m_pSubDoc));
    }
    return nBytes;
}

std::string FrameBytesDefine(const CModelDoc& doc, const std::string& sNamespace)
{
    return "#define " + sNamespace + "CV_FRAME_BYTES " + std::to_string(ScriptFrameBytes(doc)) + "\n";
}
