#pragma once

// The compilation services that compile a block's script into it and run it;
// BlockScriptHost offers them to the script layer. Every service acts on
// g_pBlock.

class CBlockUnit;
class CVariable;
struct stmt;

extern CBlockUnit* g_pBlock;

int CompileBlock(CBlockUnit* pBlock);
int ExecuteBlock(CBlockUnit* pBlock);

// Translates the block's trees for the machine, once the block's variables
// are complete.
void LinkBlock(CBlockUnit* pBlock);

void Message(unsigned nLine, unsigned nColumn, const char* pText);
void AddModuleInput(const char* pName);
void AddModuleOutput(const char* pName);
void AddGlobal(const char* pName);
void AddStack(const char* pName, double dValue);
void PshStack();
void PopStack();
void PshHeap();
void PopHeap();
CVariable* GetVariable(const char* pName, int nLocal);
int ChkVariable(const char* pName, int nLocal);
int SetModuleIOColor(const char* pName, int nColor);
int SetModule(const char* pName, stmt* pBody);
void SetFunction(const char* pName, stmt* pBody);
stmt* GetFunction(const char* pName);
