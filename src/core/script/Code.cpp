/*
 * Finds an opcode by expression kind and flow, scanning the opcode table.
 */
#include "script/Code.h"

#include "script/Assert.h"

Opcode OpcodeApplying(int kind, Flow flow)
{
    for (int op = 0; op < OP_COUNT; op++)
        if (kOpcodeInfo[op].nApplies == kind && kOpcodeInfo[op].flow == flow) return static_cast<Opcode>(op);
    FATAL_IF(true);
}
