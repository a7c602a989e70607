#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"

class CModelDoc;
class CVariable;

// One message as the message window would list it.
struct RecordedMessage {
    std::string sBlock;
    unsigned nLine;
    unsigned nColumn;
    std::string sText;
};

// Records the core's messages and message boxes while it lives.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();

    const std::vector<RecordedMessage>& Messages() const;
    const std::vector<std::string>& Boxes() const;
    void Clear();
};

// A function block holding the script, compiled once.
std::unique_ptr<CBlockUnit> CompileScript(const std::string& sScript);

// Runs the block as the engine runs one step of it.
int RunOnce(CBlockUnit& block, double dTime = 0, double dDTime = 0);

// The value of a block variable, which must exist.
double ValueOf(const CBlockUnit& block, const char* pName);

// A function block of the script at (x, 40), compiled and 100 wide.
CBlockUnit* AddFunctionBlock(CModelDoc& doc, int x, const std::string& sScript);

// A link from one port to another.
void Connect(CModelDoc& doc, const CVariable* pFrom, const CVariable* pTo);
