#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/Expression.h"

// A block's scripts translated for the machine: straight-line three-address
// instructions over value cells, with jumps for the statements. Every name is
// resolved once, so a run looks nothing up.

// One value: a port, a global, a local, a temporary or a constant.
using Cell = double;

// How an instruction goes on.
enum class Flow : uint8_t {
    kNext,         // to the next instruction, unless it fails or the run stopped
    kJump,         // to instruction n
    kJumpIfFalse,  // to n unless a is true
    kJumpIfTrue,   // to n when a is true
    kJumpUnless,   // to n unless a op b holds
    kJumpIf,       // to n when a op b holds
    kLeave,        // out of the routine
};

// Every opcode once, in opcode order: its name, how it goes on, the
// expression kind whose expr_apply it computes (-1 for none) and the C
// operator that writes that kind between a and b (null for none). The
// machine's dispatch table is made from the same list.
#define CODE_OPCODES(X)                                                                             \
    X(MOVE, kNext, -1, nullptr)               /* d = a */                                           \
    X(ADD, kNext, EXPR_ADD, "+")              /* d = a op b */                                      \
    X(SUB, kNext, EXPR_SUB, "-")                                                                    \
    X(MUL, kNext, EXPR_MUL, "*")                                                                    \
    X(DIV, kNext, EXPR_DIV, "/")                                                                    \
    X(POW, kNext, EXPR_POW, nullptr)                                                                \
    X(LT, kNext, EXPR_LT, "<")                                                                      \
    X(GT, kNext, EXPR_GT, ">")                                                                      \
    X(EQ, kNext, EXPR_EQ, "==")                                                                     \
    X(LE, kNext, EXPR_LE, "<=")                                                                     \
    X(GE, kNext, EXPR_GE, ">=")                                                                     \
    X(AND, kNext, EXPR_AND, nullptr)                                                                \
    X(OR, kNext, EXPR_OR, nullptr)                                                                  \
    X(NOT, kNext, EXPR_NOT, nullptr)          /* d = op a */                                        \
    X(NEG, kNext, EXPR_NEG, nullptr)                                                                \
    X(BUILTIN, kNext, -1, nullptr)            /* d = built-in n of a */                             \
    X(JUMP, kJump, -1, nullptr)                                                                     \
    X(JUMP_IF_FALSE, kJumpIfFalse, -1, nullptr)                                                     \
    X(JUMP_IF_TRUE, kJumpIfTrue, -1, nullptr)                                                       \
    X(JUMP_UNLESS_LT, kJumpUnless, EXPR_LT, "<")                                                    \
    X(JUMP_UNLESS_GT, kJumpUnless, EXPR_GT, ">")                                                    \
    X(JUMP_UNLESS_EQ, kJumpUnless, EXPR_EQ, "==")                                                   \
    X(JUMP_UNLESS_LE, kJumpUnless, EXPR_LE, "<=")                                                   \
    X(JUMP_UNLESS_GE, kJumpUnless, EXPR_GE, ">=")                                                   \
    X(JUMP_IF_LT, kJumpIf, EXPR_LT, "<")                                                            \
    X(JUMP_IF_GT, kJumpIf, EXPR_GT, ">")                                                            \
    X(JUMP_IF_EQ, kJumpIf, EXPR_EQ, "==")                                                           \
    X(JUMP_IF_LE, kJumpIf, EXPR_LE, "<=")                                                           \
    X(JUMP_IF_GE, kJumpIf, EXPR_GE, ">=")                                                           \
    X(CHECK_STOP, kNext, -1, nullptr)         /* fails without a message once the run is stopped */ \
    /* a call generated in place: fails as CHECK_STOP, or with message n when nested too deeply */  \
    X(ENTER, kNext, -1, nullptr)                                                                    \
    X(CALL, kNext, -1, nullptr)               /* call site n */                                     \
    X(FAIL, kLeave, -1, nullptr)              /* reports message n and fails */                     \
    /* the same for a call, which first fails silently on a stopped run */                          \
    X(FAIL_CALL, kLeave, -1, nullptr)                                                               \
    X(END, kLeave, -1, nullptr)               /* the routine succeeded */

#define CODE_OPCODE_ENUM(NAME, FLOW, APPLIES, C_OPERATOR) OP_##NAME,
enum Opcode : uint8_t { CODE_OPCODES(CODE_OPCODE_ENUM) OP_COUNT };
#undef CODE_OPCODE_ENUM

struct OpcodeInfo {
    Flow flow;
    int8_t nApplies;
    const char* pCOperator;
};

#define CODE_OPCODE_INFO(NAME, FLOW, APPLIES, C_OPERATOR) OpcodeInfo{Flow::FLOW, APPLIES, C_OPERATOR},
inline constexpr OpcodeInfo kOpcodeInfo[OP_COUNT] = {CODE_OPCODES(CODE_OPCODE_INFO)};
#undef CODE_OPCODE_INFO

// Whether n is the instruction the opcode may go on at.
constexpr bool IsJump(Opcode op)
{
    const Flow flow = kOpcodeInfo[op].flow;
    return flow != Flow::kNext && flow != Flow::kLeave;
}

// The opcode that computes expression kind and goes on by flow; fails the
// program when there is none.
Opcode OpcodeApplying(int kind, Flow flow);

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

// A run-time message, formatted only when it is reported. Each failing
// instruction has one of its own, so it also keeps where in the script the
// name or call that fails there stands: the instructions stay as small as
// they are.
struct RunMessage {
    const char* pFormat;  // with one %s for the name
    std::string sName;
    int nLine;
    int nColumn;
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
