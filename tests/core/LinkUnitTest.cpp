/*
 * Tests a single link on its own: hit testing, point editing, grid snapping, box selection,
 * port-kind checks, value copying and destructor cleanup. Links come either from MakeLink, which
 * adds points one by one, or from default construction with port and link pointers set by hand to
 * stack CVariables from Ports. Since the destructor clears the link pointer of a port that points
 * back at the dying link, the tests null those pointers before a link goes out of scope.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "model/CLinkUnit.h"
#include "model/CVariable.h"

namespace {

// Returns a heap link that the caller must delete.
CLinkUnit* MakeLink(const std::vector<Point>& vPoints)
{
    CLinkUnit* pLink = new CLinkUnit();
    for (const Point& pt : vPoints) pLink->AddPoint(pt.x, pt.y);
    return pLink;
}

TEST(LinkUnit, SelectLinkHitsNearSegmentsAndVertices)
{
    struct Case {
        const char* pName;
        std::vector<Point> vPoints;
        Point query;
        bool bHit;
        int nCurrPoint;
    };
    const std::vector<Point> kStraight = {{0, 0}, {100, 0}};
    // The slack is under 3: distance 2 hits and 3 misses. A vertex hit sets m_nCurrPoint to the
    // 1-based vertex number (first 1, second 2), while a hit along a segment leaves it 0; so (2,
    // 2) picks vertex 1 but (3, 0) picks none. The last case puts its ends INT_MIN and INT_MAX
    // apart.
    const Case kCases[] = {
        {"alongside within slack", kStraight, {50, 2}, true, 0},
        {"alongside at slack", kStraight, {50, 3}, false, 0},
        {"near first vertex", kStraight, {1, 1}, true, 1},
        {"diagonal near first vertex", kStraight, {2, 2}, true, 1},
        {"on the line at 3 from the start", kStraight, {3, 0}, true, 0},
        {"beyond last vertex within slack", kStraight, {102, 0}, true, 2},
        {"beyond last vertex at slack", kStraight, {103, 0}, false, 0},
        {"corner of two segments", {{0, 0}, {100, 0}, {100, 100}}, {100, 1}, true, 2},
        {"single point is never hit", {{10, 10}}, {10, 10}, false, 0},
        {"far apart ends do not overflow", {{INT_MIN, 0}, {INT_MAX, 0}}, {0, 1 << 30}, false, 0},
    };
    for (const Case& c : kCases) {
        CLinkUnit* pLink = MakeLink(c.vPoints);
        EXPECT_EQ(pLink->SelectLink(c.query.x, c.query.y), c.bHit) << c.pName;
        EXPECT_EQ(pLink->m_nCurrPoint, c.nCurrPoint) << c.pName;
        delete pLink;
    }
}

TEST(LinkUnit, PointEditing)
{
    // Building from one point makes that point current, numbered 1.
    CLinkUnit link(5, 6);
    EXPECT_EQ(link.GetPointCount(), 1);
    EXPECT_EQ(link.m_nCurrPoint, 1);

    EXPECT_EQ(link.AddPoint(50, 6), 2);
    // Deleting on a two-point link does nothing.
    link.DelCurrPoint();
    EXPECT_EQ(link.GetPointCount(), 2) << "a link keeps at least two points";

    link.AddPoint(50, 60);
    ASSERT_TRUE(link.SelectLink(50, 6));
    EXPECT_EQ(link.m_nCurrPoint, 2);
    // Selecting (50, 6) made point 2 current, and point 2 is m_vPoint[1].
    link.MoveCurrPoint(40, 6);
    EXPECT_EQ(link.m_vPoint[1].x, 40);
    // Removing the middle point leaves the ends (5, 6) and (50, 60) and clears the current point.
    link.DelCurrPoint();
    ASSERT_EQ(link.GetPointCount(), 2);
    EXPECT_EQ(link.m_vPoint[0].x, 5);
    EXPECT_EQ(link.GetLastPoint().y, 60);
    EXPECT_FALSE(link.PointSelected());
}

TEST(LinkUnit, RoundLinkSnapsWithoutClamping)
{
    CLinkUnit* pLink = MakeLink({{14, 15}, {-7, -16}});
    // Negative coordinates stay negative: 14 becomes 10, 15 becomes 20, -7 becomes 0 and -16
    // becomes -10.
    pLink->RoundLink();
    EXPECT_EQ(pLink->m_vPoint[0].x, 10);
    EXPECT_EQ(pLink->m_vPoint[0].y, 20);
    EXPECT_EQ(pLink->m_vPoint[1].x, 0);
    EXPECT_EQ(pLink->m_vPoint[1].y, -10);
    delete pLink;
}

TEST(LinkUnit, BoxSelectionNeedsOnePointInside)
{
    CLinkUnit* pLink = MakeLink({{0, 0}, {100, 0}});
    pLink->BoxSelection(Rect{90, -5, 20, 10});
    EXPECT_TRUE(pLink->m_bSelected);
    pLink->BoxSelection(Rect{20, -5, 60, 10});
    EXPECT_FALSE(pLink->m_bSelected) << "crossing the box without a point in it";
    delete pLink;
}

struct Ports {
    CVariable out1{"o1"}, out2{"o2"}, in1{"i1"}, in2{"i2"};
    Ports()
    {
        out1.m_nKind = out2.m_nKind = VAR_OUTPUT;
        in1.m_nKind = in2.m_nKind = VAR_INPUT;
    }
};

TEST(LinkUnit, CheckAcceptsOutputToInputOnly)
{
    Ports ports;
    struct Case {
        const char* pName;
        CVariable* pStart;
        CVariable* pEnd;
        int nValid;
    };
    // An end may be free, but an input joined to a free end fails, while a free end joined to an
    // output passes. Check sets m_bError to the opposite of its result.
    const Case kCases[] = {
        {"output to input", &ports.out1, &ports.in1, 1},
        {"input to output", &ports.in1, &ports.out1, 1},
        {"input to input", &ports.in1, &ports.in2, 0},
        {"output to output", &ports.out1, &ports.out2, 0},
        {"output to free end", &ports.out1, nullptr, 1},
        {"free end to output", nullptr, &ports.out1, 1},
        {"input to free end", &ports.in1, nullptr, 0},
        {"free to free", nullptr, nullptr, 1},
    };
    for (const Case& c : kCases) {
        CLinkUnit link;
        link.m_pPortStart = c.pStart;
        link.m_pPortEnd = c.pEnd;
        EXPECT_EQ(link.Check(), c.nValid) << c.pName;
        EXPECT_EQ(link.m_bError, !c.nValid) << c.pName;
        // Nulling the ports keeps the destructor from changing the shared stack ports.
        link.m_pPortStart = link.m_pPortEnd = nullptr;
    }
}

TEST(LinkUnit, BranchInheritsTheErrorOfItsHost)
{
    Ports ports;
    CLinkUnit host;
    host.m_pPortStart = &ports.in1;
    host.m_pPortEnd = &ports.in2;
    EXPECT_EQ(host.Check(), 0);

    CLinkUnit branch;
    branch.m_pLinkStart = &host;
    branch.m_pPortStart = &ports.out1;
    branch.m_pPortEnd = &ports.in1;
    // The host's failed check left its m_bError at 1, and the branch takes that error on.
    EXPECT_EQ(branch.Check(), 0) << "its own ends are right";
    EXPECT_EQ(branch.m_bError, 1);

    host.m_bError = 0;
    EXPECT_EQ(branch.Check(), 1);
    host.m_pPortStart = host.m_pPortEnd = nullptr;
    branch.m_pPortStart = branch.m_pPortEnd = nullptr;
    branch.m_pLinkStart = nullptr;
}

TEST(LinkUnit, ExecuteCopiesFromTheOutputWhicheverEndItIs)
{
    Ports ports;
    ports.out1.m_dValue = 2.5;
    for (bool bOutputFirst : {true, false}) {
        ports.in1.m_dValue = 0;
        CLinkUnit link;
        link.m_pPortStart = bOutputFirst ? &ports.out1 : &ports.in1;
        link.m_pPortEnd = bOutputFirst ? &ports.in1 : &ports.out1;
        // The output's value reaches the input whichever end holds the output, and the output
        // keeps its value.
        EXPECT_EQ(link.Execute(), 1);
        EXPECT_EQ(ports.in1.m_dValue, 2.5) << (bOutputFirst ? "drawn from output" : "drawn from input");
        EXPECT_EQ(ports.out1.m_dValue, 2.5);
        link.m_pPortStart = link.m_pPortEnd = nullptr;
    }
    CLinkUnit bad;
    bad.m_pPortStart = &ports.in1;
    bad.m_pPortEnd = &ports.in2;
    // With no output end there is nothing to copy, so Execute returns 0.
    EXPECT_EQ(bad.Execute(), 0);
    bad.m_pPortStart = bad.m_pPortEnd = nullptr;
}

TEST(LinkUnit, DestructorReleasesOnlyItsOwnPorts)
{
    Ports ports;
    CLinkUnit host;
    CLinkUnit* pBranch = new CLinkUnit();
    pBranch->m_pPortStart = &ports.out1;  // borrowed from the host
    pBranch->m_pLinkStart = &host;
    pBranch->m_pPortEnd = &ports.in1;
    ports.out1.m_pLink = &host;
    ports.in1.m_pLink = pBranch;
    // Only in1 points back at the branch, so only in1 is cleared; out1 still names the host.
    delete pBranch;
    EXPECT_EQ(ports.out1.m_pLink, &host);
    EXPECT_EQ(ports.in1.m_pLink, nullptr);
    ports.out1.m_pLink = nullptr;
}

}  // namespace
