#pragma once

#include <cstdint>
#include <vector>

#include "script/CodeDraft.h"

// Removes work whose outcome cannot be seen: locals that only ever hold the
// constant they are defined with are read as that constant, and a local's
// store overwritten by the very next instruction is dropped. Its scratch is
// kept between routines.
class CodeOptimizer {
public:
    void Optimize(DraftRoutine& routine);

private:
    std::vector<bool> m_vDrop;          // per instruction
    std::vector<int32_t> m_vWriter;     // per slot
    std::vector<Ref> m_vConstant;       // per slot: the constant it holds, or no cell
    std::vector<int32_t> m_vNewIndex;   // per instruction, and one for the end

    void FindSoleWriters(const DraftRoutine& routine);
    void PropagateConstants(DraftRoutine& routine);
    void DropOverwrittenMoves(const DraftRoutine& routine);
    void Compact(DraftRoutine& routine);
};
