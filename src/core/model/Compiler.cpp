#include "model/Compiler.h"

#include "script/Code.h"
#include "script/CodeGenerator.h"
#include "script/Lexical.h"
#include "script/Machine.h"
#include "model/BlockScriptHost.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "Syntax.hpp"

CBlockUnit* g_pBlock = nullptr;

int CompileBlock(CBlockUnit* pBlock)
{
    FATAL_IF(g_pBlock != NULL);
    g_pBlock = pBlock;
    if (pBlock->m_pStmt != nullptr) {
        stmt_free(pBlock->m_pStmt);
        pBlock->m_pStmt = nullptr;
    }
    BlockScriptHost host(*pBlock);
    lex_start(pBlock->m_sScript.c_str(), host);
    int nResult = yyparse(host);
    g_pBlock = nullptr;
    return nResult == 0 && !lex_include_failed();
}

int ExecuteBlock(CBlockUnit* pBlock)
{
    FATAL_IF(g_pBlock != NULL);
    g_pBlock = pBlock;
    BlockScriptHost host(*pBlock);
    int nResult = pBlock->m_pCode != nullptr ? RunBlockCode(*pBlock->m_pCode, host) : 1;
    g_pBlock = nullptr;
    return nResult;
}

void LinkBlock(CBlockUnit* pBlock) { pBlock->m_pCode = GenerateCode(BlockScriptHost(*pBlock)); }

void Message(unsigned nLine, unsigned nColumn, const char* pText)
{
    FATAL_IF(g_pBlock == NULL);
    g_hooks.AddMessage(g_pBlock->m_sName.c_str(), nLine, nColumn, pText);
}

void AddModuleInput(const char* pName)
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->AddInput(new CVariable(pName));
}

void AddModuleOutput(const char* pName)
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->AddOutput(new CVariable(pName));
}

void AddGlobal(const char* pName)
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->AddGlobal(new CVariable(pName));
}

void AddStack(const char* pName, double dValue)
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->AddStack(new CVariable(pName), dValue);
}

void PshStack()
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->PshStack();
}

void PopStack()
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->PopStack();
}

void PshHeap()
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->PshHeap();
}

void PopHeap()
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->PopHeap();
}

CVariable* GetVariable(const char* pName, int nLocal)
{
    FATAL_IF(pName == NULL);
    FATAL_IF(g_pBlock == NULL);
    return g_pBlock->GetVariable(pName, nLocal);
}

int ChkVariable(const char* pName, int nLocal) { return GetVariable(pName, nLocal) != nullptr; }

int SetModuleIOColor(const char* pName, int nColor)
{
    FATAL_IF(g_pBlock == NULL);
    CVariable* pVar = g_pBlock->GetVariable(pName, 0);
    if (pVar == nullptr) return 0;
    pVar->m_nColor = static_cast<uint32_t>(nColor) | 0xFF000000u;
    return 1;
}

int SetModule(const char* pName, stmt* pBody)
{
    FATAL_IF(g_pBlock == NULL);
    if (g_pBlock->m_pStmt != nullptr) return 0;
    g_pBlock->m_sName = pName;
    g_pBlock->m_pStmt = pBody;
    return 1;
}

void SetFunction(const char* pName, stmt* pBody)
{
    FATAL_IF(g_pBlock == NULL);
    g_pBlock->AddLibrary(pName, pBody);
}

stmt* GetFunction(const char* pName)
{
    FATAL_IF(g_pBlock == NULL);
    return g_pBlock->GetLibrary(pName);
}
