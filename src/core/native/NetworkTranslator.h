#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "native/BlockTranslator.h"

class CBlockUnit;
class CModelDoc;
class CVariable;

// Writes a compiled and checked network as one self-contained C99 file: the
// cycle of every document (links, then blocks, in list order) with each
// function block's code, the engine's fixed-step time sequence, and a small
// API to create, step, run, stop and probe the network and read its failure
// (see CRuntime.cpp for the API). Its own names are numbered (cv_doc3,
// cv_blk12, cv_blk12_f0); the model's names appear in comments, cut short,
// and once each in the table of paths, so the file grows with the model.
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
    std::string m_sInitial;  // the cells whose value is not +0.0, with their value
    // The entries of cv_nodes: every block, its children after it. Blocks
    // whose variables have the same names at the same places from their
    // first share one run of cv_vars, so that table grows with the scripts.
    struct PathNode {
        int nParent;
        std::string sText;
        int nBase;  // the cell of its first variable
        size_t nFirstVar, nEndVar;
    };
    std::vector<PathNode> m_vNodes;
    struct VarName {
        std::string sText;
        int nOffset;  // from the block's first variable
    };
    std::vector<VarName> m_vVars;
    std::unordered_map<std::string, size_t> m_mapVarRuns;  // by the names and places they hold
    // The names of cv_text: each part of a path once.
    std::string m_sText;
    std::unordered_map<std::string, size_t> m_mapText;  // to its first byte
    size_t m_nTextBytes = 0;
    struct ProbeName {
        int nBlock;
        std::string sText;
    };
    std::unordered_map<const CVariable*, ProbeName> m_mapVariableNodes;  // of the variables a path finds
    std::unordered_map<const CBlockUnit*, int> m_mapBlockNodes;
    std::unordered_map<const CVariable*, int> m_mapVariableBlocks;  // of every port and global
    int m_nDocuments = 0;
    struct SharedCode {
        std::string sFunction;
        std::string sText;  // its functions, named by a mark
        const CBlockUnit* pBlock;  // the first block that runs it
        std::string sBlocks;  // for the comment: the blocks that run it
        int nBlocks;
    };
    std::vector<SharedCode> m_vShared;  // in the order of first use
    std::unordered_map<std::string, size_t> m_mapShared;  // by text
    std::string m_sWhy;

    void AddNodes(const CModelDoc& doc, int nParent);
    void AddVariable(const CVariable* pVar, int nBlock, std::unordered_set<std::string>& setNames,
                     std::vector<VarName>& vNames);
    void AddVarRun(PathNode& node, const std::vector<VarName>& vNames);
    size_t TextOffset(const std::string& sText);
    std::string NodeTable();
    std::string InitialTable() const;
    std::string Label(int nBlock) const;
    void Document(const CModelDoc& doc, const std::string& sWhat, const std::string& sFunction, std::string& sOut);
    void Links(const CModelDoc& doc, std::string& sBody);
    void LinkLoop(const std::string& sRows, size_t nRows, std::string& sBody) const;
    void Blocks(const CModelDoc& doc, const std::string& sFunction, std::string& sBody, std::string& sOut);
    // A function block as the block pass calls it.
    struct FunctionRun {
        std::string sFunction;
        int nBase;
        int nNode;
        const CBlockUnit* pBlock;
    };
    void FlushRun(std::vector<FunctionRun>& vRun, std::string& sBody);
    std::string BlockFunction(const CBlockUnit& block, int nBase, const std::string& sLabel);
    int IndexOf(const CVariable* pVar);
    std::string Cell(const CVariable* pVar);
    std::string CellComment(const CVariable* pVar) const;
};
