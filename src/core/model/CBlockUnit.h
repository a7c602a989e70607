#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Geometry.h"
#include "model/Relaxed.h"

class BlockNames;
class CVariable;
class CModelDoc;
struct stmt;
struct BlockCode;

enum {
    BLOCK_FUNCTION = 0,
    BLOCK_SUBSYSTEM = 1,
    BLOCK_TEXT = 2,
    BLOCK_INPUT = 3,
    BLOCK_OUTPUT = 4,
};

// One entry of a block's function library.
struct Function {
    std::string m_sName;
    stmt* m_pBody = nullptr;
};

// One box of the diagram.
class CBlockUnit {
public:
    static constexpr int kTitleHeight = 20;
    static constexpr int kPortPitch = 20;
    static constexpr int kPortHalf = 5;

    CBlockUnit();
    CBlockUnit(unsigned nType, unsigned x, unsigned y);
    ~CBlockUnit();

    CBlockUnit(const CBlockUnit&) = delete;
    CBlockUnit& operator=(const CBlockUnit&) = delete;

    // Geometry and hit tests, in document coordinates.
    void MoveBlock(int dx, int dy);
    void SizeBlock(int x2, int y2);
    void RoundBlock();
    int GetMinWidth() const;
    int GetMinHeight() const;
    bool IsPortBlock() const { return m_nType == BLOCK_INPUT || m_nType == BLOCK_OUTPUT; }
    // Places the shown ports on the edges of the block as it stands;
    // LayOutBlock (model/BlockLayout) sizes the block to its text first.
    void InitBlock();
    bool SelectBlock(int px, int py) const;
    bool OverTitle(int px, int py) const;
    bool OverSizeBox(int px, int py) const;
    void BoxSelection(const Rect& rc);
    CVariable* GetIOPort(int px, int py) const;

    // Variable lists.
    void AddInput(CVariable* pVar);
    void AddOutput(CVariable* pVar);
    void AddGlobal(CVariable* pVar);
    void DelInput(CVariable* pVar);
    void DelOutput(CVariable* pVar);
    void DelGlobal(CVariable* pVar);
    // Removes each of vPorts from the inputs or outputs, in one pass.
    void DelPorts(std::vector<const CVariable*> vPorts);
    void ClrInput();
    void ClrOutput();
    void ClrGlobal();
    // The global, input or output of that name: globals first, then inputs,
    // then outputs, the first of each list.
    CVariable* GetVariable(const char* pName) const;
    // The same by interned name.
    CVariable* FindStatic(int nSym) const;
    // Points m_pTime and m_pDTime at the TIME and DTIME the script reads: its
    // own globals of those names come before the pair compiling appends.
    void FindTimeVariables();

    // Function library; the first of two functions of one name is found.
    void AddLibrary(const char* pName, stmt* pBody);
    stmt* GetLibrary(const char* pName) const;
    // The position in m_vLibrary of the function of that interned name, or -1.
    int FindLibrary(int nSym) const;
    void ClrLibrary();

    // Passes of the document over its blocks.
    int Compile();
    int Check();
    void PreExecute();
    int Execute(double dTime, double dDTime);

    // What every simulation step reads comes first, in one cache line.
    uint32_t m_nType = BLOCK_FUNCTION;
    Relaxed<int32_t> m_bError = 0;  // the canvas draws it while a run sets it
    std::unique_ptr<BlockCode> m_pCode;  // the module body and library as the machine runs them
    double m_dScopeTime = 0.0;
    // The TIME and DTIME the engine sets before every step, found by
    // FindTimeVariables.
    CVariable* m_pTime = nullptr;
    CVariable* m_pDTime = nullptr;

    std::string m_sName;
    std::string m_sScript;
    Rect m_rcBlock;
    Rect m_rcEditor;
    Rect m_rcScope;
    int32_t m_nTitleWidth = 0;
    stmt* m_pStmt = nullptr;
    int32_t m_bSelected = 0;
    CModelDoc* m_pSubDoc = nullptr;
    CModelDoc* m_pParentDoc = nullptr;
    std::vector<CVariable*> m_vInput;
    std::vector<CVariable*> m_vOutput;
    std::vector<CVariable*> m_vGlobal;
    std::vector<Function> m_vLibrary;
    // Tells a block apart from all others for as long as the program runs, so
    // that its windows find it again after an undo rebuilt the network; never
    // stored.
    uint64_t m_nSerial = NewSerial();
    static uint64_t NewSerial();

private:
    // Built on the first lookup, then kept in step by the Add, Del and Clr
    // functions.
    mutable std::unique_ptr<BlockNames> m_pNames;
    const BlockNames& Names() const;
    void List(std::vector<CVariable*>& vList, int nKind, CVariable* pVar);
    void Unlist(std::vector<CVariable*>& vList, int nKind, CVariable* pVar);
    void DeleteListed(std::vector<CVariable*>& vList, int nKind);
    int CompileSubsystem();
    int CompileFunction();
};
