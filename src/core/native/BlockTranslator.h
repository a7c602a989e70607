#pragma once

#include <string>
#include <unordered_map>

#include "script/Code.h"

class CBlockUnit;

// A port or global as generated code names it: its place in the network's
// value array and, for the reader, its name in its block as a comment shows
// it.
struct CellName {
    int nIndex;
    std::string sComment;
};

// Every port and global of a network by the address of its value.
using CellNames = std::unordered_map<const Cell*, CellName>;

// Writes a compiled function block as C, instruction by instruction: one
// function for the module body and one for each script function that is
// not generated in place of its calls. A block's code reaches only its own
// ports and globals, which lie side by side in the value array: the code
// reads them from B, the first of them, and names the block in its messages
// by its entry in the table of paths, so blocks of one script share one
// function.
class BlockTranslator {
public:
    explicit BlockTranslator(const CellNames& cells) : m_cells(cells) {}

    // Appends the block's functions to sOut; its module body becomes
    // int sFunction(struct cv_net *net, double *B, int node), which
    // returns 1 when the body ran to its end. nBase is the place of the
    // block's first value. False with the reason in sWhy when the code uses
    // a value the network does not hold.
    bool Translate(const CBlockUnit& block, int nBase, const std::string& sFunction, std::string& sOut,
                   std::string& sWhy);

    // The script with its line numbers, so that code can be read against it;
    // sBlocks names the blocks that run it.
    static void Script(const CBlockUnit& block, const std::string& sBlocks, std::string& sOut);

private:
    const CellNames& m_cells;
    const BlockCode* m_pCode = nullptr;
    const Routine* m_pRoutine = nullptr;  // the routine being written
    std::string m_sFunction;              // the module's function
    int m_nBase = 0;                      // the place of the block's first value
    std::string m_sWhy;

    std::string FunctionName(size_t nIndex) const;
    std::string Signature(size_t nIndex) const;
    void WriteRoutine(const Routine& routine, const std::string& sHeader, std::string& sOut);
    void Locals(std::string& sOut) const;
    void Instruction(const Instr& instr, std::string& sOut);
    void Call(const CallSite& site, std::string& sOut);
    std::string Fail(int nMessage) const;
    std::string Value(const Cell* pCell);
};
