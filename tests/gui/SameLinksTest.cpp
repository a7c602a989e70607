// corvane-sim, which never paints, and the desktop program, which paints,
// lay a file out alike and so connect the same links: blocks stored narrower
// than their titles, long titles, CJK titles and long port names.
#include <QProcess>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CVariable.h"
#include "windows/Commands.h"

namespace {

struct Case {
    const char* pName;
    const char* pTitle;  // of the subsystem in the middle
    const char* pInput;  // its input port
    const char* pOutput;  // its output port
    int nStoredWidth;  // the subsystem's width in the file
};

CBlockUnit* Added(CModelDoc& doc, unsigned nType, int x, int y, const char* pName)
{
    doc.AddBlock(nType, x, y);
    doc.RenameBlock(doc.m_pBlockCurr, pName);
    return doc.m_pBlockCurr;
}

void Link(CModelDoc& doc, const CVariable* pFrom, const CVariable* pTo)
{
    doc.AddLink(pFrom->m_nPortX, pFrom->m_nPortY);
    doc.AddCurrLinkPoint(pTo->m_nPortX, pTo->m_nPortY);
}

// An input port block feeding a subsystem of one input and one output, which
// feeds an output port block. The links end where the layout puts the
// subsystem's ports; the file keeps the subsystem at its stored width.
void WriteNetwork(const Case& c, const std::string& sPath)
{
    CModelDoc doc;
    const CBlockUnit* pSource = Added(doc, BLOCK_INPUT, 20, 40, "source");
    CBlockUnit* pMiddle = Added(doc, BLOCK_SUBSYSTEM, 160, 40, c.pTitle);
    Added(*pMiddle->m_pSubDoc, BLOCK_INPUT, 20, 20, c.pInput);
    Added(*pMiddle->m_pSubDoc, BLOCK_OUTPUT, 200, 20, c.pOutput);
    const CBlockUnit* pSink = Added(doc, BLOCK_OUTPUT, 900, 40, "sink");
    // Laid out from the stored width, as a program that loads the file will.
    pMiddle->m_rcBlock.width = c.nStoredWidth;
    doc.Update();
    Link(doc, pSource->m_vOutput[0], pMiddle->m_vInput[0]);
    Link(doc, pMiddle->m_vOutput[0], pSink->m_vInput[0]);
    pMiddle->m_rcBlock.width = c.nStoredWidth;
    const FileResult saved = doc.Save(sPath.c_str());
    ASSERT_TRUE(saved.Ok()) << c.pName << ": " << saved.sWhy;
}

// Block sizes and link ends, one a line, as corvane-sim info writes them for
// the root document.
std::string ToolLayout(const std::string& sPath)
{
    QProcess sim;
    sim.start(CORVANE_SIM, {"info", QString::fromStdString(sPath)});
    if (!sim.waitForFinished(60000) || sim.exitCode() != 0) return "corvane-sim info failed";
    std::istringstream lines(sim.readAllStandardOutput().toStdString());
    std::string sLine, sLayout;
    while (std::getline(lines, sLine)) {
        if (sLine.rfind("  block ", 0) == 0) sLayout += sLine.substr(sLine.rfind(" size ") + 1) + "\n";
        if (sLine.rfind("    start: ", 0) == 0 || sLine.rfind("    end: ", 0) == 0) sLayout += sLine.substr(4) + "\n";
    }
    return sLayout;
}

std::string EndOf(const CModelDoc& doc, const CVariable* pPort)
{
    if (pPort == nullptr) return "free";
    for (const CBlockUnit* pBlock : doc.m_lBlockLst)
        for (const std::vector<CVariable*>* pList : {&pBlock->m_vInput, &pBlock->m_vOutput})
            for (const CVariable* pVar : *pList)
                if (pVar == pPort)
                    return (pPort->m_nKind == VAR_OUTPUT ? "output " : "input ") + pBlock->m_sName + "." +
                           pPort->m_sName;
    return "a port of no block";
}

// The same, read from the desktop program's document.
std::string DesktopLayout(const CModelDoc& doc)
{
    std::string sLayout;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst)
        sLayout += "size " + std::to_string(pBlock->m_rcBlock.width) + "x" +
                   std::to_string(pBlock->m_rcBlock.height) + "\n";
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        sLayout += "start: " + EndOf(doc, pLink->m_pPortStart) + "\n";
        sLayout += "end: " + EndOf(doc, pLink->m_pPortEnd) + "\n";
    }
    return sLayout;
}

class SameLinksTest : public FrameTest {};

TEST_F(SameLinksTest, TheToolAndTheDesktopProgramConnectTheSameLinks)
{
    const Case cases[] = {
        {"narrow block, short title", "Gain", "u", "y", 10},
        {"long title", "A very long block title indeed", "in", "out", 20},
        {"CJK title and ports", "\xE6\x8E\xA7\xE5\x88\xB6\xE5\x99\xA8 PID", "\xE8\xBE\x93\xE5\x85\xA5",
         "\xE8\xBE\x93\xE5\x87\xBA", 20},
        {"long port names", "S", "reference_signal_in", "actuator_command_out", 30},
        {"title of invalid UTF-8", "\xFF\xFE broken \xE6\x8E", "u", "y", 10},
        {"wide enough as stored", "Sum", "a", "b", 300},
    };
    for (const Case& c : cases) {
        const std::string sPath = TempPath("same-links.crv");
        WriteNetwork(c, sPath);
        const std::string sTool = ToolLayout(sPath);

        StartFrame({sPath});
        ASSERT_NE(RootDoc(), nullptr) << c.pName;
        // Painting, then connecting again after it, must leave the layout as
        // the file's load made it.
        QApplication::processEvents();
        m_pFrame->m_pRootView->m_hWnd->grab();
        Command(ID_COMPILE);
        m_pFrame->m_pRootView->m_hWnd->grab();
        const std::string sDesktop = DesktopLayout(*RootDoc());

        EXPECT_EQ(sTool, sDesktop) << c.pName;
        EXPECT_EQ(sDesktop.find("free"), std::string::npos) << c.pName << ":\n" << sDesktop;
        EXPECT_EQ(std::count(sDesktop.begin(), sDesktop.end(), '\n'), 3 + 4) << c.pName;
        TearDown();
        m_pFrame = nullptr;
    }
}

}  // namespace
