#pragma once

#include <cstdint>
#include <vector>

#include "script/Code.h"

// Code as the generator leaves it, before cells have addresses.

// Where a value lives while code is generated; cells get their addresses once
// every routine's slot count is known.
struct Ref {
    enum Space : uint8_t { kNone, kConst, kStatic, kSlot };
    Space space = kNone;
    bool bTemp = false;  // a temporary: only the instruction computing it writes it
    int32_t nIndex = 0;  // constant or slot number
    Cell* pStatic = nullptr;

    // A variable, which code run before the value is used could change.
    bool IsVariable() const { return space == kStatic || (space == kSlot && !bTemp); }
    bool operator==(const Ref& other) const
    {
        return space == other.space && nIndex == other.nIndex && pStatic == other.pStatic;
    }
};

struct Draft {
    Opcode op;
    int32_t n;
    Ref d, a, b;
};

struct DraftCall {
    int nCallee;
    int nTooDeep;
    size_t nFirstArg;  // in the routine's vCallArgs
    size_t nArgs;
    Ref dest;
};

// The routine being generated; reset and reused for the next one, so its
// room is taken once.
struct DraftRoutine {
    std::vector<Draft> vCode;
    std::vector<DraftCall> vCalls;  // the call sites this routine's code uses
    std::vector<Ref> vCallArgs;     // their arguments, one site after the other
    int32_t nSlots = 0;
    std::vector<int32_t> vTemps;    // temporary slots, taken and given back last in, first out
    size_t nTempsInUse = 0;
    std::vector<int32_t> vParams;
    Ref result;

    void Reset()
    {
        vCode.clear();
        vCalls.clear();
        vCallArgs.clear();
        nSlots = 0;
        vTemps.clear();
        nTempsInUse = 0;
        vParams.clear();
        result = Ref();
    }
};
