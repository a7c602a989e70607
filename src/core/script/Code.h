#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A block's scripts translated for the machine: straight-line three-address
// instructions over value cells, with jumps for the statements. Every name is
// resolved once, so a run looks nothing up.

// One value: a port, a global, a local, a temporary or a constant.
using Cell = double;

enum Opcode : uint8_t {
    OP_MOVE,  // d = a
    // d = a op b, as expr_apply computes it
    OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_POW, OP_LT, OP_GT, OP_EQ, OP_LE, OP_GE, OP_AND, OP_OR,
    OP_NOT, OP_NEG,  // d = op a
    OP_BUILTIN,      // d = built-in n of a
    OP_JUMP,         // to n
    OP_JUMP_IF_FALSE, OP_JUMP_IF_TRUE,  // on the truth of a
    // to n unless a op b holds
    OP_JUMP_UNLESS_LT, OP_JUMP_UNLESS_GT, OP_JUMP_UNLESS_EQ, OP_JUMP_UNLESS_LE, OP_JUMP_UNLESS_GE,
    // to n when a op b holds
    OP_JUMP_IF_LT, OP_JUMP_IF_GT, OP_JUMP_IF_EQ, OP_JUMP_IF_LE, OP_JUMP_IF_GE,
    OP_CHECK_STOP,   // fails without a message once the run is stopped
    OP_ENTER,        // a call generated in place: fails as OP_CHECK_STOP, or with message n when nested too deeply
    OP_CALL,         // call site n
    OP_FAIL,         // reports message n and fails
    OP_FAIL_CALL,    // the same for a call, which first fails silently on a stopped run
    OP_END,          // the routine succeeded
    OP_COUNT
};

struct Instr {
    Opcode op = OP_END;
    int32_t n = 0;
    Cell* d = nullptr;
    const Cell* a = nullptr;
    const Cell* b = nullptr;
};

// The module body or one script function.
struct Routine {
    std::vector<Instr> vCode;
    std::vector<Cell> vSlots;          // locals and temporaries
    std::vector<Cell*> vParams;        // in declaration order
    const Cell* pResult = nullptr;     // the function's result once its body ran
    int nActive = 0;                   // activations under way
};

struct CallSite {
    int nCallee = 0;
    int nTooDeep = 0;  // message of a call nested too deeply
    std::vector<const Cell*> vArgs;
    Cell* pDest = nullptr;
};

// A run-time message, formatted only when it is reported.
struct RunMessage {
    const char* pFormat;  // with one %s for the name
    std::string sName;
};

struct BlockCode {
    Routine module;
    std::vector<Routine> vFunctions;
    std::vector<Cell> vConsts;
    std::vector<CallSite> vCalls;
    std::vector<RunMessage> vMessages;
    // Slots of recursive activations set aside while a deeper one runs;
    // kept between runs, so recursion allocates nothing once warm.
    std::vector<double> vSaved;
};
