#include "script/CodeOptimizer.h"

namespace {

bool IsSlot(const Ref& ref, int32_t nSlot) { return ref.space == Ref::kSlot && ref.nIndex == nSlot; }

bool Reads(const Draft& d, int32_t nSlot) { return IsSlot(d.a, nSlot) || IsSlot(d.b, nSlot); }

// Every place a slot is read: instruction operands, call arguments, the result.
template <typename Visit>
void ForEachRead(DraftRoutine& routine, Visit visit)
{
    for (Draft& d : routine.vCode) {
        visit(d.a);
        visit(d.b);
    }
    for (Ref& arg : routine.vCallArgs) visit(arg);
    visit(routine.result);
}

}  // namespace

void CodeOptimizer::Optimize(DraftRoutine& routine)
{
    m_vDrop.assign(routine.vCode.size(), false);
    PropagateConstants(routine);
    DropOverwrittenMoves(routine);
    Compact(routine);
}

// The one instruction writing each slot, or -1 for none, -2 for several or
// for a write by a call or a parameter binding.
void CodeOptimizer::FindSoleWriters(const DraftRoutine& routine)
{
    m_vWriter.assign(static_cast<size_t>(routine.nSlots), -1);
    auto note = [this](const Ref& ref, int32_t nWriter) {
        if (ref.space != Ref::kSlot) return;
        int32_t& nSeen = m_vWriter[static_cast<size_t>(ref.nIndex)];
        nSeen = nSeen == -1 ? nWriter : -2;
    };
    for (size_t i = 0; i < routine.vCode.size(); i++) note(routine.vCode[i].d, static_cast<int32_t>(i));
    for (const DraftCall& call : routine.vCalls) note(call.dest, -2);
    for (int32_t nParam : routine.vParams) m_vWriter[static_cast<size_t>(nParam)] = -2;
}

// A local is in scope only after its definition ran, so one that only its
// definition writes, with a constant, holds that constant wherever it is read.
void CodeOptimizer::PropagateConstants(DraftRoutine& routine)
{
    FindSoleWriters(routine);
    m_vConstant.assign(m_vWriter.size(), Ref());
    for (size_t nSlot = 0; nSlot < m_vWriter.size(); nSlot++) {
        if (m_vWriter[nSlot] < 0) continue;
        const Draft& d = routine.vCode[static_cast<size_t>(m_vWriter[nSlot])];
        if (d.op != OP_MOVE || d.a.space != Ref::kConst) continue;
        m_vConstant[nSlot] = d.a;
        m_vDrop[static_cast<size_t>(m_vWriter[nSlot])] = true;
    }
    ForEachRead(routine, [this](Ref& ref) {
        if (ref.space == Ref::kSlot && m_vConstant[static_cast<size_t>(ref.nIndex)].space == Ref::kConst)
            ref = m_vConstant[static_cast<size_t>(ref.nIndex)];
    });
}

// A move into a slot that the next instruction overwrites without reading.
void CodeOptimizer::DropOverwrittenMoves(const DraftRoutine& routine)
{
    const std::vector<Draft>& vCode = routine.vCode;
    for (size_t i = 0; i + 1 < vCode.size(); i++) {
        const Draft& d = vCode[i];
        if (d.op != OP_MOVE || d.d.space != Ref::kSlot) continue;
        const Draft& next = vCode[i + 1];
        if (IsSlot(next.d, d.d.nIndex) && !Reads(next, d.d.nIndex)) m_vDrop[i] = true;
    }
}

// Removes the dropped instructions in place; a jump to one lands on what
// follows it.
void CodeOptimizer::Compact(DraftRoutine& routine)
{
    std::vector<Draft>& vCode = routine.vCode;
    m_vNewIndex.resize(vCode.size() + 1);
    int32_t nKept = 0;
    for (size_t i = 0; i < vCode.size(); i++) {
        m_vNewIndex[i] = nKept;
        if (!m_vDrop[i]) nKept++;
    }
    m_vNewIndex[vCode.size()] = nKept;
    size_t nTo = 0;
    for (size_t i = 0; i < vCode.size(); i++) {
        if (m_vDrop[i]) continue;
        Draft d = vCode[i];
        if (IsJump(d.op)) d.n = m_vNewIndex[static_cast<size_t>(d.n)];
        vCode[nTo++] = d;
    }
    vCode.resize(nTo);
}
