#include <vector>

#include "Compiler/CodeDraft.h"

namespace {

bool IsJump(Opcode op) { return op >= OP_JUMP && op <= OP_JUMP_IF_GE; }

bool IsSlot(const Ref& ref, int32_t nSlot) { return ref.space == Ref::kSlot && ref.nIndex == nSlot; }

// Every place a slot is read: instruction operands, call arguments, the result.
template <typename Visit>
void ForEachRead(DraftRoutine& routine, Visit visit)
{
    for (Draft& d : routine.vCode) {
        visit(d.a);
        visit(d.b);
    }
    for (DraftCall& call : routine.vCalls)
        for (Ref& arg : call.vArgs) visit(arg);
    visit(routine.result);
}

// The one instruction writing each slot, or -1 for none, -2 for several or
// for a write by a call or a parameter binding.
std::vector<int32_t> SoleWriters(const DraftRoutine& routine)
{
    std::vector<int32_t> vWriter(static_cast<size_t>(routine.nSlots), -1);
    auto note = [&vWriter](const Ref& ref, int32_t nWriter) {
        if (ref.space != Ref::kSlot) return;
        int32_t& nSeen = vWriter[static_cast<size_t>(ref.nIndex)];
        nSeen = nSeen == -1 ? nWriter : -2;
    };
    for (size_t i = 0; i < routine.vCode.size(); i++) note(routine.vCode[i].d, static_cast<int32_t>(i));
    for (const DraftCall& call : routine.vCalls) note(call.dest, -2);
    for (int32_t nParam : routine.vParams) vWriter[static_cast<size_t>(nParam)] = -2;
    return vWriter;
}

// A local is in scope only after its definition ran, so one that only its
// definition writes, with a constant, holds that constant wherever it is read.
void PropagateConstants(DraftRoutine& routine, std::vector<bool>& vDrop)
{
    std::vector<int32_t> vWriter = SoleWriters(routine);
    std::vector<const Ref*> vConstant(vWriter.size(), nullptr);
    for (size_t nSlot = 0; nSlot < vWriter.size(); nSlot++) {
        if (vWriter[nSlot] < 0) continue;
        const Draft& d = routine.vCode[static_cast<size_t>(vWriter[nSlot])];
        if (d.op != OP_MOVE || d.a.space != Ref::kConst) continue;
        vConstant[nSlot] = &d.a;
        vDrop[static_cast<size_t>(vWriter[nSlot])] = true;
    }
    // Constants are copied out first: the writers themselves stay in place.
    std::vector<Ref> vValue(vConstant.size());
    for (size_t i = 0; i < vConstant.size(); i++)
        if (vConstant[i] != nullptr) vValue[i] = *vConstant[i];
    ForEachRead(routine, [&](Ref& ref) {
        if (ref.space == Ref::kSlot && vConstant[static_cast<size_t>(ref.nIndex)] != nullptr)
            ref = vValue[static_cast<size_t>(ref.nIndex)];
    });
}

bool Reads(const Draft& d, int32_t nSlot) { return IsSlot(d.a, nSlot) || IsSlot(d.b, nSlot); }

// A move into a slot that the next instruction overwrites without reading.
void DropOverwrittenMoves(const DraftRoutine& routine, std::vector<bool>& vDrop)
{
    const std::vector<Draft>& vCode = routine.vCode;
    for (size_t i = 0; i + 1 < vCode.size(); i++) {
        const Draft& d = vCode[i];
        if (d.op != OP_MOVE || d.d.space != Ref::kSlot) continue;
        const Draft& next = vCode[i + 1];
        if (IsSlot(next.d, d.d.nIndex) && !Reads(next, d.d.nIndex)) vDrop[i] = true;
    }
}

// Removes the dropped instructions; a jump to one lands on what follows it.
void Compact(DraftRoutine& routine, const std::vector<bool>& vDrop)
{
    std::vector<int32_t> vNewIndex(routine.vCode.size() + 1);
    int32_t nKept = 0;
    for (size_t i = 0; i < routine.vCode.size(); i++) {
        vNewIndex[i] = nKept;
        if (!vDrop[i]) nKept++;
    }
    vNewIndex[routine.vCode.size()] = nKept;
    std::vector<Draft> vKept;
    vKept.reserve(static_cast<size_t>(nKept));
    for (size_t i = 0; i < routine.vCode.size(); i++) {
        if (vDrop[i]) continue;
        Draft d = routine.vCode[i];
        if (IsJump(d.op)) d.n = vNewIndex[static_cast<size_t>(d.n)];
        vKept.push_back(d);
    }
    routine.vCode.swap(vKept);
}

}  // namespace

void OptimizeRoutine(DraftRoutine& routine)
{
    std::vector<bool> vDrop(routine.vCode.size(), false);
    PropagateConstants(routine, vDrop);
    DropOverwrittenMoves(routine, vDrop);
    Compact(routine, vDrop);
}
