/*
 * Routes the core's message and message-box hooks into two file-level vectors while a MessageLog
 * lives, and offers helpers that build, compile and run function blocks and wire them into a
 * document. The constructor clears the vectors, resets the core hooks and installs the two
 * recorders; the destructor resets the hooks again, so a log must outlive the code it watches. The
 * vectors are shared by every MessageLog, so two logs alive at once see one record.
 */
#include "TestHooks.h"

#include <gtest/gtest.h>

#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"

namespace {

std::vector<RecordedMessage> s_vMessages;
std::vector<std::string> s_vBoxes;

void Record(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    s_vMessages.push_back(RecordedMessage{pBlock, nLine, nColumn, pText});
}

void RecordBox(const char* pText, const char* pCaption, unsigned)
{
    // Each box is kept as "caption: text"; the third argument is ignored.
    s_vBoxes.push_back(std::string(pCaption) + ": " + pText);
}

}  // namespace

MessageLog::MessageLog()
{
    Clear();
    ResetCoreHooks();
    g_hooks.AddMessage = Record;
    g_hooks.MessageBox = RecordBox;
}

MessageLog::~MessageLog() { ResetCoreHooks(); }

const std::vector<RecordedMessage>& MessageLog::Messages() const { return s_vMessages; }
const std::vector<std::string>& MessageLog::Boxes() const { return s_vBoxes; }

void MessageLog::Clear()
{
    s_vMessages.clear();
    s_vBoxes.clear();
}

std::unique_ptr<CBlockUnit> CompileScript(const std::string& sScript)
{
    auto pBlock = std::make_unique<CBlockUnit>(BLOCK_FUNCTION, 0, 0);
    pBlock->m_sName = "Function";
    pBlock->m_sScript = sScript;
    pBlock->Compile();
    return pBlock;
}

int RunOnce(CBlockUnit& block, double dTime, double dDTime)
{
    // TIME and DTIME are set to the same values that Execute receives.
    block.GetVariable("TIME")->m_dValue = dTime;
    block.GetVariable("DTIME")->m_dValue = dDTime;
    return block.Execute(dTime, dDTime);
}

double ValueOf(const CBlockUnit& block, const char* pName)
{
    CVariable* pVar = block.GetVariable(pName);
    // A missing variable fails the test, and 0 is returned so the test can carry on.
    EXPECT_NE(pVar, nullptr) << pName;
    return pVar != nullptr ? pVar->m_dValue : 0;
}

CBlockUnit* AddFunctionBlock(CModelDoc& doc, int x, const std::string& sScript)
{
    doc.AddBlock(BLOCK_FUNCTION, x, 40);
    // AddBlock leaves the new block in m_pBlockCurr, which is how it is found here.
    CBlockUnit* pBlock = doc.m_pBlockCurr;
    pBlock->m_sScript = sScript;
    pBlock->Compile();
    // The width is set after compiling and before InitBlock.
    pBlock->m_rcBlock.width = 100;
    pBlock->InitBlock();
    return pBlock;
}

void Connect(CModelDoc& doc, const CVariable* pFrom, const CVariable* pTo)
{
    // The link starts at pFrom's port and its current point is added at pTo's port.
    doc.AddLink(pFrom->m_nPortX, pFrom->m_nPortY);
    doc.AddCurrLinkPoint(pTo->m_nPortX, pTo->m_nPortY);
}
