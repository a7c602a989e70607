// make-examples DIR: writes the example networks into DIR.
// make-examples --chain N FILE: writes a ring of N PID stages, the benchmark network.
// make-examples --worst KIND MEGABYTES FILE: writes a file of that size that costs loading the most memory or
// re-linking the most time, e.g.
//   make-examples --worst one-point-links 40 big.crv && /usr/bin/time -f %M corvane-sim info big.crv >/dev/null
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "../../bench/WorstCaseFiles.h"

namespace {

const int kBlockWidth = 100;

// Scripts as the editor stores them, with CR LF line ends.
std::string Script(const char* pText)
{
    std::string sOut;
    for (const char* p = pText; *p != '\0'; p++) {
        if (*p == '\n') sOut += '\r';
        sOut += *p;
    }
    return sOut;
}

CBlockUnit* Function(CModelDoc& doc, int x, int y, const char* pScript)
{
    doc.AddBlock(BLOCK_FUNCTION, x, y);
    CBlockUnit* pBlock = doc.m_pBlockCurr;
    pBlock->m_sScript = Script(pScript);
    pBlock->Compile();
    pBlock->m_rcBlock.width = kBlockWidth;
    pBlock->m_rcBlock.height = pBlock->GetMinHeight();
    pBlock->InitBlock();
    return pBlock;
}

CBlockUnit* Port(CModelDoc& doc, unsigned nType, int x, int y, const char* pName)
{
    doc.AddBlock(nType, x, y);
    CBlockUnit* pBlock = doc.m_pBlockCurr;
    pBlock->m_sName = pName;
    pBlock->m_vInput[0]->m_sName = pName;
    pBlock->m_vOutput[0]->m_sName = pName;
    pBlock->m_rcBlock.width = 60;
    pBlock->InitBlock();
    return pBlock;
}

void Comment(CModelDoc& doc, int x, int y, int nWidth, int nHeight, const char* pText)
{
    doc.AddBlock(BLOCK_TEXT, x, y);
    doc.m_pBlockCurr->m_sName = Script(pText);
    doc.m_pBlockCurr->m_rcBlock = Rect{x, y, nWidth, nHeight};
}

Point At(const CVariable* pPort) { return Point{pPort->m_nPortX, pPort->m_nPortY}; }

// A wire from one point to another with square corners at the column xTurn.
CLinkUnit* Wire(CModelDoc& doc, Point from, Point to, int xTurn)
{
    doc.AddLink(from.x, from.y);
    if (from.y != to.y) {
        if (xTurn != from.x) doc.AddCurrLinkPoint(xTurn, from.y);
        doc.AddCurrLinkPoint(xTurn, to.y);
    }
    doc.AddCurrLinkPoint(to.x, to.y);
    return doc.m_pLinkCurr;
}

CLinkUnit* Wire(CModelDoc& doc, const CVariable* pFrom, const CVariable* pTo)
{
    return Wire(doc, At(pFrom), At(pTo), (At(pFrom).x + At(pTo).x) / 2 / 10 * 10);
}

// A wire back to an input further left, along the free row at yCorridor.
void WireBack(CModelDoc& doc, const CVariable* pFrom, const CVariable* pTo, int yCorridor)
{
    Point from = At(pFrom);
    Point to = At(pTo);
    doc.AddLink(from.x, from.y);
    doc.AddCurrLinkPoint(from.x + 20, from.y);
    doc.AddCurrLinkPoint(from.x + 20, yCorridor);
    doc.AddCurrLinkPoint(to.x - 20, yCorridor);
    doc.AddCurrLinkPoint(to.x - 20, to.y);
    doc.AddCurrLinkPoint(to.x, to.y);
}

void Finish(CModelDoc& doc)
{
    doc.CleanSelection();
    doc.m_pBlockCurr = nullptr;
    doc.m_pLinkCurr = nullptr;
}

bool SaveTo(CModelDoc& doc, const std::string& sPath)
{
    if (doc.Save(sPath.c_str())) return true;
    std::fprintf(stderr, "make-examples: cannot write %s\n", sPath.c_str());
    return false;
}

const char kPid[] = R"(module [u:0xFF0000] = PID(r, y)
{
    var kp = 4, ki = 2, kd = 0.1;
    e = r - y;
    integral += e * DTIME;
    var d = 0;
    if (DTIME > 0) d = (e - last) / DTIME;
    last = e;
    u = limit(kp * e + ki * integral + kd * d, -10, 10);
}

function v = limit(x, lo, hi)
{
    v = x;
    if (v > hi) v = hi;
    if (v < lo) v = lo;
}

var e, integral, last;
)";

// A PID loop: a setpoint step, the controller and a second-order plant, the
// measured value fed back.
bool PidLoop(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    CBlockUnit* pSetpoint = Function(doc, 40, 60, R"(module [r] = Setpoint()
{
    r = 0;
    if (TIME >= 1) r = 1;
}
)");
    CBlockUnit* pPid = Function(doc, 220, 60, kPid);
    CBlockUnit* pPlant = Function(doc, 400, 60, R"(module [y:0x0000FF] = Plant(u)
{
    var tau1 = 0.5, tau2 = 0.2;
    x += (u - x) * DTIME / tau1;
    y += (x - y) * DTIME / tau2;
}

var x;
)");
    Wire(doc, pSetpoint->m_vOutput[0], pPid->m_vInput[0]);
    Wire(doc, pPid->m_vOutput[0], pPlant->m_vInput[0]);
    // Feedback: out of the plant, under the blocks, back into the controller.
    WireBack(doc, pPlant->m_vOutput[0], pPid->m_vInput[1], 160);
    Comment(doc, 40, 200, 460, 60,
            "A PID controller drives a second-order plant to the setpoint,\n"
            "a unit step at 1 s. Open a scope on Plant to watch y follow r.");
    Finish(doc);
    return SaveTo(doc, sDir + "/pid-loop.crv");
}

// A first-order filter wrapped in a subsystem with one input and one output.
bool Subsystem(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 5;
    CBlockUnit* pSource = Function(doc, 40, 60, R"(module [s] = Wave()
{
    s = sin(2 * 3.14159265358979 * TIME);
    if (sin(31 * TIME) > 0.7) s += 0.5;
}
)");
    doc.AddBlock(BLOCK_SUBSYSTEM, 220, 60);
    CBlockUnit* pFilter = doc.m_pBlockCurr;
    pFilter->m_sName = "Filter";
    CModelDoc& inner = *pFilter->m_pSubDoc;
    CBlockUnit* pIn = Port(inner, BLOCK_INPUT, 40, 60, "u");
    CBlockUnit* pLag = Function(inner, 180, 50, R"(module [y] = Lag(u)
{
    var tau = 0.1;
    y += (u - y) * DTIME / tau;
}
)");
    CBlockUnit* pOut = Port(inner, BLOCK_OUTPUT, 360, 60, "y");
    Wire(inner, pIn->m_vOutput[0], pLag->m_vInput[0]);
    Wire(inner, pLag->m_vOutput[0], pOut->m_vInput[0]);
    Finish(inner);
    pFilter->m_rcBlock.width = kBlockWidth;
    pFilter->m_rcBlock.height = pFilter->GetMinHeight();
    pFilter->InitBlock();
    CBlockUnit* pShow = Function(doc, 400, 60, R"(module [peak] = Peak(x)
{
    if (x > peak) peak = x;
}
)");
    Wire(doc, pSource->m_vOutput[0], pFilter->m_vInput[0]);
    Wire(doc, pFilter->m_vOutput[0], pShow->m_vInput[0]);
    Comment(doc, 40, 160, 460, 40, "Double-click Filter to open the network inside it.");
    Finish(doc);
    return SaveTo(doc, sDir + "/subsystem.crv");
}

// One output feeding three inputs: a main link and two branches off it.
bool Branches(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 2;
    CBlockUnit* pRamp = Function(doc, 40, 140, R"(module [x] = Ramp()
{
    x = TIME;
}
)");
    const char* kGains[] = {
        "module [y] = Double(x)\n{\n    y = 2 * x;\n}\n",
        "module [y] = Square(x)\n{\n    y = x * x;\n}\n",
        "module [y] = Negate(x)\n{\n    y = -x;\n}\n",
    };
    CBlockUnit* pSinks[3];
    for (int i = 0; i < 3; i++) pSinks[i] = Function(doc, 320, 60 + 80 * i, kGains[i]);
    Point ptFrom = At(pRamp->m_vOutput[0]);
    const int xTrunk = 220;
    Wire(doc, ptFrom, At(pSinks[1]->m_vInput[0]), xTrunk);
    // The branches start on the main link's straight part, past its source.
    Wire(doc, Point{xTrunk - 40, ptFrom.y}, At(pSinks[0]->m_vInput[0]), xTrunk - 40);
    Wire(doc, Point{xTrunk - 60, ptFrom.y}, At(pSinks[2]->m_vInput[0]), xTrunk - 60);
    Comment(doc, 40, 320, 480, 40, "Ramp feeds three blocks through one link and two branches of it.");
    Finish(doc);
    return SaveTo(doc, sDir + "/branches.crv");
}

const char kStage[] = R"(module [y] = Stage(u)
{
    var kp = 0.8, ki = 0.5, kd = 0.01;
    e = sin(TIME) - u;
    integral += e * DTIME;
    var d = 0;
    if (DTIME > 0) d = (e - last) / DTIME;
    last = e;
    y = sat(kp * e + ki * integral + kd * d, -1, 1);
}

function v = sat(x, lo, hi)
{
    v = x;
    if (v > hi) v = hi;
    if (v < lo) v = lo;
}

var e, integral, last;
)";

// N PID stages, each feeding the next; the last feeds the first.
bool Chain(int nStages, const char* pPath)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    const int kPerRow = 10;
    std::vector<CBlockUnit*> vStages;
    for (int i = 0; i < nStages; i++)
        vStages.push_back(Function(doc, 40 + 160 * (i % kPerRow), 40 + 80 * (i / kPerRow), kStage));
    // Each row ends in a wire along the gap below it to the next row's start.
    for (int i = 0; i < nStages; i++) {
        CBlockUnit* pFrom = vStages[i];
        CBlockUnit* pTo = vStages[(i + 1) % nStages];
        bool bRowEnd = (i + 1) % kPerRow == 0 || i + 1 == nStages;
        if (!bRowEnd) Wire(doc, pFrom->m_vOutput[0], pTo->m_vInput[0]);
        else WireBack(doc, pFrom->m_vOutput[0], pTo->m_vInput[0], pFrom->m_rcBlock.y + 60);
    }
    Finish(doc);
    return SaveTo(doc, pPath);
}

bool WorstCase(int nKind, int nMegabytes, const char* pPath)
{
    std::ofstream file(pPath, std::ios::binary);
    file << worst_case::Build(nKind, static_cast<size_t>(nMegabytes) << 20);
    file.close();
    if (file) return true;
    std::fprintf(stderr, "make-examples: cannot write '%s'\n", pPath);
    return false;
}

int Usage()
{
    std::fprintf(stderr, "usage: make-examples DIR\n       make-examples --chain N FILE\n"
                         "       make-examples --worst KIND MEGABYTES FILE\nkinds:");
    for (int nKind = 0; nKind < worst_case::KIND_COUNT; nKind++)
        std::fprintf(stderr, " %s", worst_case::KindName(nKind));
    std::fprintf(stderr, "\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--chain") == 0) {
        int nStages = std::atoi(argv[2]);
        if (nStages < 1) return Usage();
        return Chain(nStages, argv[3]) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--worst") == 0) {
        int nKind = worst_case::KindByName(argv[2]);
        int nMegabytes = std::atoi(argv[3]);
        if (nKind < 0 || nMegabytes < 1 || nMegabytes > 1024) return Usage();
        return WorstCase(nKind, nMegabytes, argv[4]) ? 0 : 1;
    }
    if (argc != 2) return Usage();
    std::string sDir = argv[1];
    bool bOk = PidLoop(sDir) && Subsystem(sDir) && Branches(sDir);
    return bOk ? 0 : 1;
}
