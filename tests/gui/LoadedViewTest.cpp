// A view on a document whose file held extreme scroll offsets and window
// placement: it paints a canvas and turns mouse points into document points.
#include <cstring>
#include <sstream>

#include "ViewTestSupport.h"

namespace {

constexpr int32_t kMaxCoordinate = CModelDoc::kMaxCoordinate;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kTextFill = 0xFFFFFFE6;

// A file of one text block at 20,20 of 100x60, with the given header values.
std::string File(int32_t nScrollX, int32_t nScrollY, const Rect& rcView)
{
    std::string s("DaDod", 6);
    auto Int = [&s](int32_t n) {
        for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(static_cast<uint32_t>(n) >> (8 * i)));
    };
    auto Dbl = [&Int](double d) {
        uint64_t n;
        std::memcpy(&n, &d, sizeof n);
        Int(static_cast<int32_t>(n & 0xFFFFFFFFu));
        Int(static_cast<int32_t>(n >> 32));
    };
    Int(100);
    Int(nScrollX);
    Int(nScrollY);
    for (int32_t n : {0, 0, 1}) Int(n);
    Dbl(10.0);
    Dbl(0.001);
    for (int32_t n : {rcView.x, rcView.y, rcView.width, rcView.height}) Int(n);
    for (int32_t n : {2, int32_t(BLOCK_TEXT), 2}) Int(n);
    s += std::string("T\0", 2);
    Int(1);
    s.push_back('\0');
    for (int32_t n : {20, 20, 100, 60}) Int(n);
    for (int i = 0; i < 2; i++)
        for (int32_t n : {INT32_MIN, INT32_MIN, 640, 480}) Int(n);
    Int(4);
    return s;
}

class LoadedViewTest : public ViewTest {
protected:
    void Open(const std::string& sFile)
    {
        auto* pDoc = new CModelDoc;
        std::istringstream in(sFile);
        ASSERT_EQ(pDoc->Load(&in).sWhy, "");
        OpenRoot(pDoc);
    }
};

TEST_F(LoadedViewTest, OffsetsNearTheLimitPaintAndFollowTheMouse)
{
    Open(File(INT32_MAX, INT32_MAX - 1, Rect{0, 0, 100000, 200}));
    EXPECT_EQ(Doc()->m_nScrollX, kMaxCoordinate);
    Move(10, 10);
    Move(-30000, 30000);
    QImage image = Grab();
    ASSERT_FALSE(image.isNull()) << "the canvas got its paint device";
    EXPECT_LE(image.width(), 8192);
    EXPECT_EQ(image.pixel(5, 5), kWhite);
    // The wheel takes the offset back into what the scroll bar shows.
    Mouse(WM_MOUSEWHEEL, 10, 10, MAKEWPARAM(0, 120));
    EXPECT_GE(Doc()->m_nScrollY, 0);
    EXPECT_LT(Doc()->m_nScrollY, kMaxCoordinate);
}

TEST_F(LoadedViewTest, NegativeOffsetsShowTheDocumentFromItsOrigin)
{
    Open(File(INT32_MIN, -5, Rect{INT32_MAX, -100000, 400, 300}));
    QImage image = Grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(50, 50), kTextFill) << "the block is drawn where the document has it";
    Click(50, 50);
    EXPECT_EQ(Doc()->m_pBlockCurr, Doc()->m_lBlockLst.front()) << "the click lands on the block";
}

}  // namespace
