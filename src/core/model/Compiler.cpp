/*
 * Bridges a block and the script machinery: each function wraps the block in a BlockScriptHost to
 * parse its script, generate code, run that code at a time, or warn of undeclared names.
 */
#include "model/Compiler.h"

#include "script/Code.h"
#include "script/CodeGenerator.h"
#include "script/Machine.h"
#include "script/UndeclaredNames.h"
#include "model/BlockScriptHost.h"
#include "model/CBlockUnit.h"
#include "Syntax.hpp"

int CompileBlock(CBlockUnit* pBlock)
{
    // The previous parse is freed before the script is parsed again.
    if (pBlock->m_pStmt != nullptr) {
        stmt_free(pBlock->m_pStmt);
        pBlock->m_pStmt = nullptr;
    }
    BlockScriptHost host(*pBlock);
    return ParseScript(pBlock->m_sScript.c_str(), host);
}

int ExecuteBlock(CBlockUnit* pBlock, double dTime)
{
    BlockScriptHost host(*pBlock, dTime);
    // A block without code counts as run.
    return pBlock->m_pCode != nullptr ? RunBlockCode(*pBlock->m_pCode, host) : 1;
}

void LinkBlock(CBlockUnit* pBlock) { pBlock->m_pCode = GenerateCode(BlockScriptHost(*pBlock)); }

void WarnUnknownNames(CBlockUnit* pBlock)
{
    BlockScriptHost host(*pBlock);
    WarnUndeclaredNames(host);
}
