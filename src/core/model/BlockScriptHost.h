#pragma once

#include "script/ScriptHost.h"

class CBlockUnit;

// A function block as the host of its script: declarations go into the
// block's lists, messages go out under the block, and code is generated from
// the block itself.
class BlockScriptHost final : public ScriptHost {
public:
    explicit BlockScriptHost(CBlockUnit& block) : m_block(block) {}
    // The host of a run at simulated time dRunTime: its messages say when.
    BlockScriptHost(CBlockUnit& block, double dRunTime) : m_block(block), m_bRun(true), m_dRunTime(dRunTime) {}

    bool NameTaken(const char* pName) const override;
    void AddModuleInput(const char* pName) override;
    void AddModuleOutput(const char* pName) override;
    void AddGlobal(const char* pName) override;
    bool SetPortColor(const char* pName, int nColor) override;
    bool SetModule(const char* pName, stmt* pBody) override;
    void SetFunction(const char* pName, stmt* pDefinition) override;
    const stmt* GetFunction(const char* pName) const override;

    const stmt* ModuleBody() const override;
    size_t FunctionCount() const override;
    const stmt* FunctionDefinition(size_t nIndex) const override;
    int FindFunction(int nSym) const override;
    double* FindCell(int nSym) const override;

    std::string ModelFolder() const override;
    void IncludeRead(const char* pName, const char* pPath) override;
    FileRead ReadInclude(const char* pName, std::size_t nMaxBytes, std::string& sText, std::string& sPath) override;

    void Message(unsigned nLine, unsigned nColumn, const char* pText) override;

private:
    CBlockUnit& m_block;
    bool m_bRun = false;
    double m_dRunTime = 0;
};
