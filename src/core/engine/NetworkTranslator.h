#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/BlockTranslator.h"

class CBlockUnit;
class CModelDoc;
class CVariable;

// Writes a compiled and checked network as one self-contained C99 file: the
// cycle of every document (links, then blocks, in list order) with each
// function block's code, the engine's fixed-step time sequence, and a small
// API to create, step, run, stop and probe the network and read its failure
// (see CRuntime.cpp for the API).
class NetworkTranslator {
public:
    // The whole file; sOrigin names the model in its first comment. False,
    // with the reason in sWhy, when the network holds what no code can stand
    // for.
    bool Translate(const CModelDoc& doc, const std::string& sOrigin, std::string& sSource, std::string& sWhy);

    // Several networks share one file when each comes with a namespace
    // prepended to the names it defines (its API is then
    // NAMESPACEcorvane_create and so on): the file's head once, then the
    // networks.
    static std::string FileHead(const std::string& sOrigin);
    bool AppendNetwork(const CModelDoc& doc, const std::string& sNamespace, std::string& sSource, std::string& sWhy);

    // The path the generated corvane_probe knows the variable by; empty when
    // it is no port or global of the last network translated.
    std::string ProbePath(const CVariable* pVar) const;

private:
    std::string m_sNamespace;
    CellNames m_cells;
    std::unordered_map<const CVariable*, std::string> m_mapProbePaths;
    std::string m_sInitial;  // the initial values, in cell order
    std::string m_sProbes;   // the entries of cv_probes
    std::set<std::string> m_setProbePaths;
    std::set<std::string> m_setNamesUsed;  // the C names given out
    struct SharedCode {
        std::string sFunction;
        std::string sText;  // its functions, named by a mark
        const CBlockUnit* pBlock;  // the first block that runs it
        std::string sPaths;  // for the comment: the blocks that run it
        int nBlocks;
    };
    std::vector<SharedCode> m_vShared;  // in the order of first use
    std::unordered_map<std::string, size_t> m_mapShared;  // by text
    std::string m_sWhy;

    void AddCells(const CModelDoc& doc, const std::string& sPath);
    void AddCell(const CVariable* pVar, const std::string& sBlockPath);
    std::string UniqueName(const std::string& sBase);
    std::string Document(const CModelDoc& doc, const std::string& sPath, const std::string& sFunction,
                         std::string& sOut);
    void Links(const CModelDoc& doc, std::string& sBody);
    void Blocks(const CModelDoc& doc, const std::string& sPath, std::string& sBody, std::string& sOut);
    // A function block as the block pass calls it.
    struct FunctionRun {
        std::string sFunction;
        int nBase;
        const CBlockUnit* pBlock;
    };
    void FlushRun(std::vector<FunctionRun>& vRun, std::string& sBody);
    std::string BlockFunction(const CBlockUnit& block, int nBase, const std::string& sPath);
    int IndexOf(const CVariable* pVar);
    std::string Cell(const CVariable* pVar);
};
