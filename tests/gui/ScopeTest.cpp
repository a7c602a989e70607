// The data scope: histories and their times, repaint rate, plot geometry,
// limits, read-outs, legend and colours, placement, and a scope fed by a real
// run, whose export equals corvane-sim's rows.
#include <gtest/gtest.h>

#include <QImage>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <chrono>
#include <thread>

#include "FrameFixture.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "engine/RunPause.h"
#include "platform/Graphics.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CDataScope.h"
#include "windows/ScopeCsv.h"
#include "windows/TracePalette.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00C000;
constexpr float kLeftAxis = 50.0f;

// The scope's window as painted.
QImage Shot(CDataScope* pScope)
{
    return pScope->m_hWnd->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

struct DrawnText {
    std::string sText;
    RectF rc;
};

// The strings one paint of the scope draws, with the rectangles they cover.
std::vector<DrawnText> DrawnTexts(CDataScope* pScope)
{
    std::vector<DrawnText> vDrawn;
    Graphics::SetTextSink([&](const std::string& sText, const RectF& rc) { vDrawn.push_back({sText, rc}); });
    Shot(pScope);
    Graphics::SetTextSink(nullptr);
    return vDrawn;
}

bool Overlap(const RectF& a, const RectF& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Counts the paints a scope receives.
class CCountingScope : public CDataScope {
public:
    using CDataScope::CDataScope;
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_PAINT) ++m_nPaints;
        return CDataScope::MsgProc(nMessage, wParam, lParam);
    }
    int m_nPaints = 0;
};

class ScopeTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartFrame();
        Command(40020);
        m_pBlock = new CBlockUnit(BLOCK_FUNCTION, 10, 10);
        m_pBlock->m_sName = "Probe";
        for (const char* pName : {"a", "b"}) {
            CVariable* pVar = new CVariable(pName);
            pVar->m_nColor = pName[0] == 'a' ? kRed : kGreen;
            m_pBlock->AddInput(pVar);
        }
        CVariable* pOut = new CVariable("c");
        m_pBlock->AddOutput(pOut);
        RootDoc()->AddBlock(m_pBlock);
    }

    CDataScope* Open(int nClientWidth, int nClientHeight)
    {
        OpenBlockScope(m_pBlock);
        CDataScope* pScope = BlockWindowsOpen().Scope(m_pBlock);
        ResizeClient(pScope->m_hWnd, nClientWidth, nClientHeight);
        return pScope;
    }

    static void ResizeClient(HWND hWnd, int nWidth, int nHeight)
    {
        RECT rcOuter, rcClient;
        GetWindowRect(hWnd, &rcOuter);
        GetClientRect(hWnd, &rcClient);
        MoveWindow(hWnd, 0, 0, rcOuter.right - rcOuter.left + nWidth - rcClient.right,
                   rcOuter.bottom - rcOuter.top + nHeight - rcClient.bottom, TRUE);
    }

    // Some pixel of the rectangle leans to the colour: text and lines are
    // anti-aliased, so a thin stroke may be half blended with the white ground.
    static bool HasColour(const QImage& img, int x0, int y0, int x1, int y1, uint32_t argb)
    {
        QColor want = QColor::fromRgba(argb);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                QColor c = img.pixelColor(x, y);
                if (std::abs(c.red() - want.red()) < 140 && std::abs(c.green() - want.green()) < 140 &&
                    std::abs(c.blue() - want.blue()) < 140)
                    return true;
            }
        return false;
    }

    static bool AllWhite(const QImage& img, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.pixel(x, y) != 0xFFFFFFFFu) return false;
        return true;
    }

    // Samples in the first (red) history only, 0.01 s apart from TIME 0;
    // the others draw nothing.
    static void Fill(CDataScope* pScope, size_t nSamples, double (*fn)(size_t))
    {
        for (std::deque<double>& history : pScope->m_vHistory) history.clear();
        pScope->m_vTime.clear();
        for (size_t k = 0; k < nSamples; ++k) {
            pScope->m_vHistory[0].push_back(fn(k));
            pScope->m_vTime.push_back(k / 100.0);
        }
    }

    CBlockUnit* m_pBlock = nullptr;
};

TEST_F(ScopeTest, HistoriesFollowInputsThenOutputsAndStayBounded)
{
    CDataScope* pScope = Open(400, 300);
    ASSERT_EQ(pScope->m_vHistory.size(), 3u);
    m_pBlock->m_vInput[1]->m_dValue = 7.0;
    m_pBlock->m_vOutput[0]->m_dValue = -1.5;
    pScope->Update(1, 3.25);
    EXPECT_EQ(pScope->m_vHistory[1].back(), 7.0);
    EXPECT_EQ(pScope->m_vHistory[2].back(), -1.5);
    EXPECT_EQ(pScope->m_vTime.back(), 3.25);

    struct Case {
        const char* pName;
        size_t nBefore;
        int bAppend;
        size_t nAfter;
    } cases[] = {
        {"append to 10,000", 10000, 1, 10001},
        {"append to 10,001 trims first", 10001, 1, 10001},
        {"trim only", 10001, 0, 10000},
        {"below the bound", 5, 1, 6},
    };
    for (const Case& c : cases) {
        for (std::deque<double>* pSamples : {&pScope->m_vHistory[0], &pScope->m_vHistory[2], &pScope->m_vTime}) {
            pSamples->assign(c.nBefore, 0.0);
            pSamples->front() = 42.0;  // the oldest sample
        }
        pScope->Update(c.bAppend, 100.0);
        for (const std::deque<double>* pSamples : {&pScope->m_vHistory[0], &pScope->m_vTime}) {
            EXPECT_EQ(pSamples->size(), c.nAfter) << c.pName;
            EXPECT_EQ(pSamples->front() == 42.0, c.nBefore < 10001) << c.pName;
        }
    }
}

TEST_F(ScopeTest, RepaintsOnTheFirstUpdateAfterReloadThenEveryThird)
{
    auto* pScope = new CCountingScope(m_pBlock);
    {
        std::lock_guard<std::mutex> lock(CDataScope::s_mtxAttach);
        BlockWindowsOpen().SetScope(m_pBlock, pScope);
    }
    pScope->Create(m_pFrame->m_hMDIClient);
    pScope->Reload();
    QApplication::processEvents();
    std::vector<int> vPainted;
    for (int i = 0; i < 7; ++i) {
        int nBefore = pScope->m_nPaints;
        pScope->Update(1, i / 100.0);
        QApplication::processEvents();
        vPainted.push_back(pScope->m_nPaints > nBefore);
    }
    EXPECT_EQ(vPainted, (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
}

// The plot spans (W - 70) / 100 seconds at zoom 1 and ends at the last
// sample; the wheel turned away from the user zooms in.
TEST_F(ScopeTest, VisibleWindowFollowsClientWidthAndZoom)
{
    CDataScope* pScope = Open(570, 300);
    // A step at 7 s, the last sample at 9.99 s: the step's edge is drawn at
    // 50 + (7 - (9.99 - span)) * pixels per second.
    Fill(pScope, 1000, [](size_t k) { return k < 700 ? 0.0 : 1.0; });
    struct Case {
        const char* pName;
        int nWheel;
        double dScale;
        int nEdgeX;
    } cases[] = {
        {"zoom 1: the last 5 s", 0, 1.0, 251},
        {"turned away: the last 4.5 s", 120, 1 / 0.9, 50 + int((7 - 5.49) * 100 / 0.9)},
        {"turned back: the last 5 s", -120, 1.0, 251},
        {"turned towards the user: the last 5.56 s", -120, 0.9, 50 + int((7 - (9.99 - 500 / 90.0)) * 90)},
    };
    for (const Case& c : cases) {
        if (c.nWheel) SendMessage(pScope->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(c.nWheel)), 0);
        EXPECT_DOUBLE_EQ(pScope->m_dXScale, c.dScale) << c.pName;
        QImage img = Shot(pScope);
        EXPECT_TRUE(HasColour(img, c.nEdgeX - 1, 140, c.nEdgeX + 2, 160, kRed)) << c.pName;
        EXPECT_FALSE(HasColour(img, c.nEdgeX - 12, 140, c.nEdgeX - 4, 160, kRed)) << c.pName;
        EXPECT_FALSE(HasColour(img, c.nEdgeX + 4, 140, c.nEdgeX + 12, 160, kRed)) << c.pName;
    }
}

// Samples taken at uneven times, as in a real-time run, lie where their time
// puts them, not a pixel apart.
TEST_F(ScopeTest, SamplesArePlacedByTheirTime)
{
    CDataScope* pScope = Open(400, 300);
    Fill(pScope, 0, nullptr);
    // 1 until 1.2 s, 0 from 2.5 s: the fall runs from (170, 20) to (300, 280).
    for (double dTime : {0.0, 0.4, 1.2, 2.5, 3.0}) {
        pScope->m_vTime.push_back(dTime);
        pScope->m_vHistory[0].push_back(dTime < 2.0 ? 1.0 : 0.0);
    }
    QImage img = Shot(pScope);
    EXPECT_TRUE(HasColour(img, 100, 15, 160, 25, kRed)) << "at 1 until 1.2 s";
    EXPECT_FALSE(HasColour(img, 100, 30, 160, 270, kRed)) << "at 1 until 1.2 s";
    EXPECT_TRUE(HasColour(img, 233, 145, 237, 155, kRed)) << "half way down at 1.85 s";
    EXPECT_FALSE(HasColour(img, 200, 145, 225, 155, kRed)) << "half way down at 1.85 s";
    EXPECT_TRUE(HasColour(img, 305, 274, 335, 283, kRed)) << "at 0 from 2.5 s";
}

// An empty or flat trace gets limits of a tenth of its value either side,
// or 1 about zero, whatever the window's size, and lies at mid-height.
TEST_F(ScopeTest, FlatOrEmptyTracesGetLimitsOfTheirOwn)
{
    struct Case {
        const char* pName;
        size_t nSamples;
        double (*fn)(size_t);
        const char* pMax;
        const char* pMin;
    } cases[] = {
        {"empty", 0, nullptr, "1.000000", "-1.000000"},
        {"constant 0", 50, [](size_t) { return 0.0; }, "1.000000", "-1.000000"},
        {"constant 5", 50, [](size_t) { return 5.0; }, "5.500000", "4.500000"},
        {"constant -3", 50, [](size_t) { return -3.0; }, "-2.700000", "-3.300000"},
        {"a trace that varies keeps its range", 50, [](size_t k) { return k % 2 ? 2.0 : -1.0; }, "2.000000", "-1.000000"},
    };
    for (const Case& c : cases) {
        for (const auto& [W, H] : {std::pair{400, 240}, std::pair{600, 452}}) {
            CDataScope* pScope = Open(W, H);
            Fill(pScope, c.nSamples, c.fn);
            // Without the pointer over the plot the maximum is drawn first, then the minimum.
            std::vector<std::string> vValues;
            for (const DrawnText& drawn : DrawnTexts(pScope))
                if (drawn.sText.find_first_of("0123456789") != std::string::npos) vValues.push_back(drawn.sText);
            vValues.resize(2);
            EXPECT_EQ(vValues, (std::vector<std::string>{c.pMax, c.pMin})) << c.pName << " in " << W << "x" << H;
            if (c.nSamples > 0 && c.fn(0) == c.fn(1)) {
                QImage img = Shot(pScope);
                EXPECT_TRUE(HasColour(img, 60, H / 2 - 1, 90, H / 2 + 2, kRed)) << c.pName;
                EXPECT_FALSE(HasColour(img, 60, 25, 90, H / 2 - 4, kRed)) << c.pName;
                EXPECT_FALSE(HasColour(img, 60, H / 2 + 5, 90, H - 25, kRed)) << c.pName;
            }
            SendMessage(pScope->m_hWnd, WM_CLOSE, 0, 0);
        }
    }
}

TEST_F(ScopeTest, CrossHairOnlyInsideThePlot)
{
    const int W = 400, H = 300;
    CDataScope* pScope = Open(W, H);
    struct Case {
        int x, y;
        bool bShown;
    } cases[] = {
        {49, 100, false}, {50, 100, true}, {W - 20, 100, true}, {W - 19, 100, false},
        {200, 19, false}, {200, 20, true}, {200, H - 20, true}, {200, H - 19, false},
    };
    for (const Case& c : cases) {
        SendMessage(pScope->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        QImage img = Shot(pScope);
        // The vertical line, away from the horizontal one and from the labels.
        int yProbe = c.y < H / 2 ? H - 60 : 60;
        EXPECT_EQ(img.pixel(c.x, yProbe) == 0xFF646464u, c.bShown) << c.x << "," << c.y;
    }
}

TEST_F(ScopeTest, LegendRowsSitAtTheirIndexEvenAfterABlankOne)
{
    const int W = 400;
    CDataScope* pScope = Open(W, 300);
    pScope->m_vHistory[0].clear();  // variable a: no samples, blank row
    pScope->m_vHistory[1].assign(3, 1.0);
    pScope->m_vHistory[2].assign(3, 2.0);
    pScope->m_vHistory[0].clear();
    QImage img = Shot(pScope);
    EXPECT_TRUE(AllWhite(img, W - 200, 25, W - 20, 45));
    EXPECT_TRUE(HasColour(img, W - 200, 45, W - 20, 65, kGreen));
    EXPECT_FALSE(HasColour(img, W - 200, 45, W - 20, 65, kRed));
}

// Numbers of every width, in the states a scope goes through: each label is
// drawn whole on one line inside the window, where it was anchored, and no
// two strings cover each other.
TEST_F(ScopeTest, LabelsShowWholeNumbersWithoutOverlapInEveryState)
{
    struct Case {
        const char* pName;
        int W, H;
        size_t nSamples;
        double (*fn)(size_t);
        int nWheel;                  // wheel messages, positive zooms in
        int nMouseX, nMouseY;        // 0, 0: pointer outside the plot
        std::vector<std::string> vLabels;  // read-outs, max, min, first time, last time
    } cases[] = {
        {"empty", 400, 452, 0, nullptr, 0, 0, 0, {"1.000000", "-1.000000", "0.000000", "3.300000"}},
        // 3.3 s across the plot, ending at the last sample, 9.99 s.
        {"after a 10 s run", 400, 300, 1000, [](size_t k) { return k / 1000.0; }, 0, 0, 0,
         {"0.999000", "0.669000", "6.690000", "9.990000"}},
        // 3.3 s * 0.9 * 0.9 = 2.673 s up to 14.72 s.
        {"zoomed in", 400, 300, 1473, [](size_t k) { return k * 0.01; }, 2, 0, 0,
         {"14.720000", "12.050000", "12.047000", "14.720000"}},
        // 3.3 s / 0.9 = 3.667 s up to 9.99 s.
        {"zoomed out", 400, 300, 1000, [](size_t k) { return 1.0 - k % 2; }, -1, 0, 0,
         {"1.000000", "0.000000", "6.323333", "9.990000"}},
        {"large and negative", 400, 300, 400, [](size_t k) { return k < 200 ? -123456.75 : 2.5e9; }, 0, 0, 0,
         {"2.500000e+09", "-123456.750000", "0.690000", "3.990000"}},
        {"huge", 400, 300, 2, [](size_t k) { return k ? 1e300 : -1e300; }, 0, 0, 0,
         {"1.000000e+300", "-1.000000e+300", "0.000000", "3.300000"}},
        // -999000 + 5 / 260 * 330000 at 6.69 + 3.2 s under the pointer; the
        // read-outs win over the minimum and both times, whose boxes they
        // would cover.
        {"cross-hair in a corner", 400, 300, 1000, [](size_t k) { return -1000.0 * k; }, 0, 370, 275,
         {"-992653.846154", "9.890000", "-669000.000000"}},
    };
    for (const Case& c : cases) {
        CDataScope* pScope = Open(c.W, c.H);
        for (std::deque<double>& history : pScope->m_vHistory) history.clear();
        if (c.fn) Fill(pScope, c.nSamples, c.fn);
        for (int i = 0; i < std::abs(c.nWheel); ++i)
            SendMessage(pScope->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, c.nWheel > 0 ? 120 : -120), 0);
        SendMessage(pScope->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(c.nMouseX, c.nMouseY));
        std::vector<DrawnText> vDrawn = DrawnTexts(pScope);

        std::vector<std::string> vLabels;
        for (const DrawnText& drawn : vDrawn) {
            const RectF& rc = drawn.rc;
            EXPECT_LE(rc.height, 20.0f) << c.pName << ": wrapped " << drawn.sText;
            EXPECT_TRUE(rc.x >= 0 && rc.y >= 0 && rc.x + rc.width <= c.W && rc.y + rc.height <= c.H)
                << c.pName << ": cut " << drawn.sText << " at " << rc.x << "," << rc.y << " " << rc.width;
            for (const DrawnText& other : vDrawn) {
                if (&other == &drawn) continue;
                EXPECT_FALSE(Overlap(rc, other.rc)) << c.pName << ": " << drawn.sText << " on " << other.sText;
            }
            if (drawn.sText.find_first_of("0123456789") != std::string::npos) vLabels.push_back(drawn.sText);
        }
        EXPECT_EQ(vLabels, c.vLabels) << c.pName;
        SendMessage(pScope->m_hWnd, WM_CLOSE, 0, 0);
    }
}

// Where the axis labels sit: values left of the axis beside the top and the
// bottom of the plot, times under the axis from its start and up to its end.
TEST_F(ScopeTest, AxisLabelsKeepTheirAnchors)
{
    const int W = 400, H = 300;
    CDataScope* pScope = Open(W, H);
    Fill(pScope, 1000, [](size_t k) { return k < 800 ? -123456.75 : 1.0; });
    std::vector<DrawnText> vDrawn = DrawnTexts(pScope);
    auto Find = [&](const std::string& sText) {
        for (const DrawnText& drawn : vDrawn)
            if (drawn.sText == sText) return drawn.rc;
        ADD_FAILURE() << sText << " not drawn";
        return RectF{};
    };
    auto CentreY = [](const RectF& rc) { return rc.y + rc.height / 2; };
    const RectF rcMax = Find("1.000000"), rcMin = Find("-123456.750000");
    const RectF rcFirst = Find("6.690000"), rcLast = Find("9.990000");
    EXPECT_NEAR(CentreY(rcMax), 20.0f, 2.0f);
    EXPECT_NEAR(CentreY(rcMin), H - 30.0f, 2.0f);
    EXPECT_NEAR(CentreY(rcFirst), H - 10.0f, 2.0f);
    EXPECT_NEAR(CentreY(rcLast), H - 10.0f, 2.0f);
    // Wider than their 45-pixel boxes, the values start at the window edge.
    EXPECT_NEAR(rcMax.x, 0.0f, 1.0f);
    EXPECT_NEAR(rcMin.x, 0.0f, 1.0f);
    EXPECT_GT(rcMin.width, 45.0f);
    EXPECT_GE(rcFirst.x, kLeftAxis - 1.0f);
    EXPECT_LE(rcLast.x + rcLast.width, W - 5.0f + 1.0f);

    // The wide minimum reaches over the value axis; the axis must not strike
    // it through, so the axis's column is mostly paper along the number.
    const QImage img = Shot(pScope);
    int nRows = 0, nPaper = 0;
    for (int y = static_cast<int>(rcMin.y) + 2; y < static_cast<int>(rcMin.y + rcMin.height) - 2; ++y, ++nRows)
        nPaper += img.pixel(static_cast<int>(kLeftAxis), y) == 0xFFFFFFFFu;
    EXPECT_GT(nPaper, nRows / 2) << "of " << nRows << " rows";
}

TEST_F(ScopeTest, MinimizedFlagFollowsTheSizeType)
{
    CDataScope* pScope = Open(300, 200);
    struct Case {
        WPARAM nType;
        int bMinimized;
    } cases[] = {{SIZE_MINIMIZED, 1}, {3, 1}, {SIZE_RESTORED, 0}, {SIZE_MINIMIZED, 1}, {SIZE_MAXIMIZED, 0}};
    for (const Case& c : cases) {
        SendMessage(pScope->m_hWnd, WM_SIZE, c.nType, 0);
        EXPECT_EQ(pScope->m_bMinimized, c.bMinimized) << c.nType;
    }
}

TEST_F(ScopeTest, PlacementIsKeptInTheBlockAcrossReopening)
{
    CDataScope* pScope = Open(300, 200);
    MoveWindow(pScope->m_hWnd, 33, 44, 321, 234, TRUE);
    Rect rc = m_pBlock->m_rcScope;
    EXPECT_EQ(rc.x, 33);
    EXPECT_EQ(rc.y, 44);
    EXPECT_EQ(rc.width, 321);
    EXPECT_EQ(rc.height, 234);
    SendMessage(pScope->m_hWnd, WM_COMMAND, 40024, 0);  // the exit command closes the scope
    EXPECT_EQ(BlockWindowsOpen().Scope(m_pBlock), nullptr);
    OpenBlockScope(m_pBlock);
    RECT rcNow, rcParent;
    GetWindowRect(BlockWindowsOpen().Scope(m_pBlock)->m_hWnd, &rcNow);
    GetWindowRect(m_pFrame->m_hMDIClient, &rcParent);
    EXPECT_EQ(rcNow.left - rcParent.left, 33);
    EXPECT_EQ(rcNow.top - rcParent.top, 44);
    EXPECT_EQ(rcNow.right - rcNow.left, 321);
}

TEST_F(ScopeTest, DeletingTheBlockClosesItsScope)
{
    Open(300, 200);
    HWND hScope = BlockWindowsOpen().Scope(m_pBlock)->m_hWnd;
    size_t nWindows = g_lWndLst.size();
    RootDoc()->m_pBlockCurr = m_pBlock;
    m_pBlock->m_bSelected = 1;
    RootDoc()->DelSelection();
    EXPECT_FALSE(IsWindow(hScope));
    EXPECT_EQ(g_lWndLst.size(), nWindows - 1);
}

TEST(ScopeCsvTest, RowsLeadWithTheirTimeAndNumbersAreShortest)
{
    struct Case {
        const char* pName;
        std::vector<std::string> vNames;
        std::vector<std::deque<double>> vHistory;
        std::deque<double> vTime;
        std::string sCsv;
    } cases[] = {
        {"no variables", {}, {}, {}, "time\n"},
        {"no samples", {"u"}, {{}}, {}, "time,u\n"},
        {"shortest forms", {"u", "y"}, {{0.1, -2.5e-300}, {1.0 / 3, 1e300}}, {0, 0.01},
         "time,u,y\n0,0.1,0.3333333333333333\n0.01,-2.5e-300,1e+300\n"},
        {"times as taken, not counted", {"u"}, {{1, 2, 3}}, {0.1 + 0.2, 3.2, 3.2300000000000004},
         "time,u\n0.30000000000000004,1\n3.2,2\n3.2300000000000004,3\n"},
        {"a shorter history leaves blanks", {"u", "y"}, {{}, {7, 8}}, {0, 0.01}, "time,u,y\n0,,7\n0.01,,8\n"},
        {"NaN without its sign", {"u"}, {{std::nan(""), std::copysign(std::nan(""), -1.0)}}, {0, 0.01},
         "time,u\n0,nan\n0.01,nan\n"},
        {"names quoted as the tool quotes probes", {"a,b", "say \"hi\""}, {{1}, {2}}, {0},
         "time,\"a,b\",\"say \"\"hi\"\"\"\n0,1,2\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScopeCsv(c.vNames, c.vHistory, c.vTime), c.sCsv) << c.pName;
}

// Colours a script gives stay; the others are taken from a palette so that
// no two traces of a block look alike.
TEST(TracePaletteTest, OwnColoursWinAndTheRestAreDistinct)
{
    constexpr uint32_t kBlue = 0xFF0000FF;
    struct Case {
        const char* pName;
        std::vector<uint32_t> vOwn;
    } cases[] = {
        {"one trace", {kNoColor}},
        {"none of their own", {kNoColor, kNoColor, kNoColor}},
        {"ten of none", std::vector<uint32_t>(10, kNoColor)},
        {"own colours only", {kRed, kGreen}},
        {"an own blue among others", {kNoColor, kBlue, kNoColor, kNoColor}},
        {"black of its own", {0xFF000000, kNoColor}},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> vColor = TraceColors(c.vOwn);
        ASSERT_EQ(vColor.size(), c.vOwn.size()) << c.pName;
        for (size_t i = 0; i < vColor.size(); ++i) {
            if (c.vOwn[i] != kNoColor) {
                EXPECT_EQ(vColor[i], c.vOwn[i]) << c.pName << " " << i;
            }
            EXPECT_EQ(vColor[i] >> 24, 0xFFu) << c.pName << " " << i << ": not opaque";
            for (size_t j = 0; j < i; ++j) {
                EXPECT_NE(vColor[i], vColor[j]) << c.pName << " " << j << " and " << i;
            }
        }
    }
    // Past the palette colours come round again, still drawable.
    for (uint32_t nColor : TraceColors(std::vector<uint32_t>(25, kNoColor))) {
        EXPECT_EQ(nColor >> 24, 0xFFu);
    }
}

class ScopeRunTest : public FrameTest {
protected:
    CBlockUnit* Plant()
    {
        for (CBlockUnit* pBlock : RootDoc()->m_lBlockLst)
            if (pBlock->m_sName == "Plant") return pBlock;
        return nullptr;
    }

    // A scope of the plant of a copy of the example after its ten-second run.
    CDataScope* RunPlantScope()
    {
        m_sNetwork = CopyOfExample("pid-loop.crv");
        StartFrame({m_sNetwork});
        CBlockUnit* pPlant = Plant();
        OpenBlockScope(pPlant);
        CDataScope* pScope = BlockWindowsOpen().Scope(pPlant);
        // The start command, not F6: a key reads the held modifiers, which
        // synthetic key events of earlier tests may leave set.
        Command(40006);
        RootDoc()->WaitForWorker();
        return pScope;
    }

    // Right-click, choose the menu item, answer the file dialog with sPath.
    static void ChooseAndSave(CDataScope* pScope, int nCommand, const std::string& sPath)
    {
        Modal::Push({nCommand, "", {}});
        Modal::Push({0, sPath, {}});
        SendMessage(pScope->m_hWnd, WM_RBUTTONDOWN, 0, MAKELPARAM(100, 100));
    }

    static std::vector<std::string> Lines(const std::string& sText)
    {
        std::vector<std::string> vLines;
        std::istringstream in(sText);
        for (std::string sLine; std::getline(in, sLine);) vLines.push_back(sLine);
        return vLines;
    }

    // What corvane-sim run writes as CSV for the probes, one line each.
    static std::vector<std::string> ToolCsv(const std::string& sNetwork, const std::vector<std::string>& vProbes)
    {
        QStringList args{"run", QString::fromStdString(sNetwork), "--quiet", "--csv", "-"};
        for (const std::string& sProbe : vProbes) args << "--probe" << QString::fromStdString(sProbe);
        QProcess sim;
        sim.start(CORVANE_SIM, args);
        if (!sim.waitForFinished(120000) || sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0) {
            ADD_FAILURE() << "corvane-sim run failed: " << sim.readAllStandardError().toStdString();
            return {};
        }
        return Lines(sim.readAllStandardOutput().toStdString());
    }

    // The rows a scope takes of a run's rows: the first cycle's, then each one
    // whose TIME is more than 0.00999 s (single precision, as the engine
    // compares) past the last one taken.
    static std::vector<std::string> SampledRows(const std::vector<std::string>& vRows)
    {
        std::vector<std::string> vSampled;
        double dLast = 0;
        for (const std::string& sRow : vRows) {
            double dTime = 0;
            const auto result = std::from_chars(sRow.data(), sRow.data() + sRow.find(','), dTime);
            EXPECT_TRUE(result.ec == std::errc()) << sRow;
            if (!vSampled.empty() && !(dTime - dLast > 0.00999f)) continue;
            vSampled.push_back(sRow);
            dLast = dTime;
        }
        return vSampled;
    }

    std::string m_sNetwork;
};

// Each exported row is the tool's row of the cycle the sample was taken at,
// character for character: its TIME and the values, from TIME 0 to the end.
TEST_F(ScopeRunTest, ExportEqualsTheToolsRowsAtTheSampledCycles)
{
    CDataScope* pScope = RunPlantScope();
    const std::string sPath = TempPath("scope-export.csv");
    std::remove(sPath.c_str());
    ChooseAndSave(pScope, 40036, sPath);

    ASSERT_EQ(Modal::Log().size(), 2u);
    EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::PopupMenu);
    EXPECT_EQ(Modal::Log()[0].vItems, (std::vector<std::string>{"导出数据(&E)…", "保存图像(&I)…"}));
    EXPECT_EQ(Modal::Log()[1].nKind, Modal::Kind::SaveFile);
    EXPECT_TRUE(Boxes().empty());

    std::ifstream in(sPath);
    std::vector<std::string> vScope = Lines(std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<std::string> vTool = ToolCsv(m_sNetwork, {"Plant.u", "Plant.y"});
    ASSERT_GT(vScope.size(), 1u);
    ASSERT_GT(vTool.size(), 1u);
    EXPECT_EQ(vScope.front(), "time,u,y");
    EXPECT_EQ(vTool.front(), "time,Plant.u,Plant.y");
    vScope.erase(vScope.begin());
    vTool.erase(vTool.begin());
    const std::vector<std::string> vSampled = SampledRows(vTool);
    EXPECT_EQ(vScope.front().substr(0, 2), "0,");
    EXPECT_NEAR(static_cast<double>(vScope.size()), 1001.0, 1.0);  // ten seconds, a sample per 10 ms
    ASSERT_EQ(vScope.size(), vSampled.size());
    for (size_t k = 0; k < vScope.size(); ++k) {
        ASSERT_EQ(vScope[k], vSampled[k]) << "row " << k + 1;
    }
}

// A scope opened while a real-time run goes on starts at the run's TIME then
// and keeps the engine's TIME of every sample.
TEST_F(ScopeRunTest, AScopeOpenedDuringARunStartsAtTheRunsTime)
{
    StartFrame({CopyOfExample("pid-loop.crv")});
    RootDoc()->m_nSimMode = 0;  // real time: runs until stopped
    Command(40006);
    ASSERT_TRUE(g_bRun);
    // Read between two cycles: the simulation thread writes it.
    auto SimTime = [this] {
        RunPause pause;
        return RootDoc()->m_dSimTime;
    };
    auto WaitForSimTime = [&](double dTime) {
        const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (SimTime() <= dTime && std::chrono::steady_clock::now() < tGiveUp) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return SimTime() > dTime;
    };
    ASSERT_TRUE(WaitForSimTime(0.3));
    const double dOpened = SimTime();
    OpenBlockScope(Plant());
    CDataScope* pScope = BlockWindowsOpen().Scope(Plant());
    ASSERT_TRUE(WaitForSimTime(dOpened + 0.2));
    Command(40018);
    RootDoc()->WaitForWorker();

    ASSERT_GT(pScope->m_vTime.size(), 2u);
    EXPECT_GE(pScope->m_vTime.front(), dOpened);
    EXPECT_LE(pScope->m_vTime.back(), RootDoc()->m_dSimTime);
    for (size_t k = 1; k < pScope->m_vTime.size(); ++k) {
        EXPECT_GT(pScope->m_vTime[k] - pScope->m_vTime[k - 1], 0.00999f) << k;
    }
    // The time axis starts there too.
    char szFirst[64];
    std::snprintf(szFirst, sizeof szFirst, "%f", pScope->m_vTime.front());
    const std::vector<DrawnText> vDrawn = DrawnTexts(pScope);
    EXPECT_TRUE(std::any_of(vDrawn.begin(), vDrawn.end(), [&](const DrawnText& d) { return d.sText == szFirst; }))
        << szFirst;
}

// The PID example's plant leaves u without a colour and gives y the blue
// that all traces once had: the two must not look alike.
TEST_F(ScopeRunTest, TracesWithoutColoursOfTheirOwnDifferInColour)
{
    StartFrame({CopyOfExample("pid-loop.crv")});
    OpenBlockScope(Plant());
    CDataScope* pScope = BlockWindowsOpen().Scope(Plant());
    pScope->Update(1, 0.0);  // one sample: the legend shows, no trace crosses it
    const QImage img = Shot(pScope);
    // The darkest pixel of each legend row is its ink.
    auto Ink = [&](int nRow) {
        QColor ink = Qt::white;
        for (int y = 25 + 20 * nRow; y < 45 + 20 * nRow; ++y)
            for (int x = img.width() - 200; x < img.width() - 20; ++x)
                if (img.pixelColor(x, y).lightness() < ink.lightness()) ink = img.pixelColor(x, y);
        return ink;
    };
    const QColor u = Ink(0), y = Ink(1);
    ASSERT_LT(u.lightness(), 200);
    ASSERT_LT(y.lightness(), 200);
    const int nApart = std::abs(u.red() - y.red()) + std::abs(u.green() - y.green()) + std::abs(u.blue() - y.blue());
    EXPECT_GT(nApart, 150) << u.name().toStdString() << " and " << y.name().toStdString();
}

// The saved picture is the plot as drawn with the pointer away from it.
TEST_F(ScopeRunTest, SavedImageLeavesOutThePointersCrossHair)
{
    CDataScope* pScope = RunPlantScope();
    SendMessage(pScope->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(120, 80));
    const QImage withCrossHair = Shot(pScope);
    const std::string sPath = TempPath("scope-image.png");
    std::remove(sPath.c_str());
    ChooseAndSave(pScope, 40037, sPath);
    EXPECT_TRUE(Boxes().empty());

    QImage saved(QString::fromStdString(sPath));
    ASSERT_FALSE(saved.isNull());
    saved = saved.convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(saved, withCrossHair);
    SendMessage(pScope->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(saved, Shot(pScope));
}

TEST_F(ScopeRunTest, AFailedWriteNamesTheFileAndTheReason)
{
    CDataScope* pScope = RunPlantScope();
    const std::string sPath = TempPath("no-such-folder/scope.out");
    for (int nCommand : {40036, 40037}) {
        Modal::Reset();
        Modal::Script();
        ChooseAndSave(pScope, nCommand, sPath);
        std::vector<std::string> vBoxes = Boxes();
        ASSERT_EQ(vBoxes.size(), 1u) << nCommand;
        const std::string sPrefix = "Error: Cannot save '" + sPath + "': ";
        EXPECT_EQ(vBoxes[0].rfind(sPrefix, 0), 0u) << vBoxes[0];
        EXPECT_GT(vBoxes[0].size(), sPrefix.size()) << "no reason given";
        EXPECT_FALSE(std::ifstream(sPath).good());
    }
}

TEST_F(ScopeRunTest, CancellingTheFileDialogWritesNothing)
{
    CDataScope* pScope = RunPlantScope();
    ChooseAndSave(pScope, 40036, "");
    EXPECT_EQ(Modal::Log().size(), 2u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScopeRunTest, ARealRunFillsTheScopeAndARecompileLeavesItShowingTheLastRun)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    CBlockUnit* pPlant = Plant();
    ASSERT_NE(pPlant, nullptr);
    OpenBlockScope(pPlant);
    CDataScope* pScope = BlockWindowsOpen().Scope(pPlant);
    ASSERT_EQ(pScope->m_vHistory.size(), 2u);  // u in, y out
    SendMessage(pScope->m_hWnd, WM_KEYDOWN, VK_F6, 0);  // F6 in the scope starts through the frame
    RootDoc()->WaitForWorker();
    ASSERT_FALSE(g_bRun);
    // Ten seconds of simulated time, a sample per 10 ms.
    EXPECT_NEAR(static_cast<double>(pScope->m_vHistory[1].size()), 1000.0, 2.0);
    EXPECT_EQ(pScope->m_vHistory[0].size(), pScope->m_vHistory[1].size());
    EXPECT_NEAR(pScope->m_vHistory[1].back(), 1.0, 0.05);  // y settled at the set point
    Shot(pScope);

    // A recompile that drops the input: the scope still shows the last run.
    pPlant->m_sScript = "module [y] = Plant() { y = 1; }";
    SendMessage(pScope->m_hWnd, WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(pPlant->m_vInput.empty());
    QImage img = Shot(pScope);
    EXPECT_EQ(pScope->m_vHistory.size(), 2u);
    EXPECT_FALSE(img.isNull());
}

TEST_F(ScopeRunTest, ScopeClosedAndPaintedWhileTheSimulationFeedsIt)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    RootDoc()->m_nSimMode = 0;  // real time: runs until stopped
    RootDoc()->m_nCpuLoad = 0;
    CBlockUnit* pPlant = Plant();
    Command(40006);
    ASSERT_TRUE(g_bRun);
    for (int nRound = 0; nRound < 4; ++nRound) {
        OpenBlockScope(pPlant);
        CDataScope* pScope = BlockWindowsOpen().Scope(pPlant);
        ASSERT_NE(pScope, nullptr);
        for (int i = 0; i < 5; ++i) {
            SendMessage(pScope->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
            SendMessage(pScope->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(120, 80));
            pScope->m_hWnd->grab();
            QApplication::processEvents();
        }
        SendMessage(pScope->m_hWnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(BlockWindowsOpen().Scope(pPlant), nullptr) << nRound;
    }
    EXPECT_TRUE(g_bRun);
    Command(40018);
    RootDoc()->WaitForWorker();
}

}  // namespace
