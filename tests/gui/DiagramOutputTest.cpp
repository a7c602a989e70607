// 文件 → 导出图 and 打印: the active canvas's whole document as SVG, PDF and
// PNG, and on a printed page.
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/Graphics.h"
#include "windows/Commands.h"
#include "windows/DiagramOutput.h"
#include "FrameFixture.h"

namespace {

// The text of every <text> element of an SVG file, entities resolved.
std::set<std::string> SvgTexts(const std::string& sSvg)
{
    std::set<std::string> setTexts;
    static const QRegularExpression kText(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    auto it = kText.globalMatch(QString::fromStdString(sSvg));
    while (it.hasNext())
        setTexts.insert(QTextDocumentFragment::fromHtml(it.next().captured(1)).toPlainText().trimmed().toStdString());
    return setTexts;
}

// What pdfinfo says of the file, a "Field: value" line each; empty when
// pdfinfo cannot read it.
std::map<std::string, std::string> PdfInfo(const std::string& sPath)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(sPath)});
    std::map<std::string, std::string> mapFields;
    if (!info.waitForFinished(60000) || info.exitCode() != 0) return mapFields;
    std::istringstream lines(info.readAllStandardOutput().toStdString());
    for (std::string sLine; std::getline(lines, sLine);) {
        const size_t nColon = sLine.find(':');
        if (nColon == std::string::npos) continue;
        mapFields[sLine.substr(0, nColon)] = QString::fromStdString(sLine.substr(nColon + 1)).trimmed().toStdString();
    }
    return mapFields;
}

bool HavePdfInfo() { return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(); }

class DiagramOutputTest : public FrameTest {
protected:
    // The example opened from a copy, its view too small to show it all and
    // scrolled away from its top left, so that what the window shows is not
    // what a picture shows.
    void OpenSmallView(const char* pExample)
    {
        m_sModel = CopyOfExample(pExample);
        StartFrame({m_sModel});
        MoveWindow(m_pFrame->m_pRootView->m_hWnd, 0, 0, 120, 90, TRUE);
        RootDoc()->m_nScrollX = 40;
        RootDoc()->m_nScrollY = 30;
    }

    void Export(const std::string& sPath)
    {
        std::remove(sPath.c_str());
        Modal::Push({IDOK, sPath, {}});
        Command(ID_EXPORT_DIAGRAM);
    }

    static std::vector<std::string> Titles(const CModelDoc& doc)
    {
        std::vector<std::string> vTitles;
        for (const CBlockUnit* pBlock : doc.m_lBlockLst)
            if (!pBlock->IsPortBlock()) vTitles.push_back(pBlock->m_sName);
        return vTitles;
    }

    // The lines of the titles: SVG holds a comment's text a line at a time.
    static std::vector<std::string> TitleLines(const CModelDoc& doc)
    {
        std::vector<std::string> vLines;
        for (const std::string& sTitle : Titles(doc)) {
            std::istringstream lines(sTitle);
            for (std::string sLine; std::getline(lines, sLine);) {
                if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
                vLines.push_back(sLine);
            }
        }
        return vLines;
    }

    std::string m_sModel;
};

TEST_F(DiagramOutputTest, SvgHoldsEveryBlocksTitleAsText)
{
    OpenSmallView("pid-loop.crv");
    const std::string sSvg = TempPath("pid-loop-diagram.svg");
    Export(sSvg);
    ASSERT_FALSE(Modal::Log().empty());
    EXPECT_EQ(Modal::Log()[0].sProposed, TempPath("pid-loop.svg"));
    EXPECT_EQ(Status(), "Exported the diagram to " + sSvg);
    const std::set<std::string> setTexts = SvgTexts(ReadFile(sSvg));
    const std::vector<std::string> vTitles = TitleLines(*RootDoc());
    ASSERT_GE(vTitles.size(), 3u);
    for (const std::string& sTitle : vTitles) EXPECT_EQ(setTexts.count(sTitle), 1u) << sTitle;
}

// The document's own size, not the window's: one page of it as PDF, every
// block inside the image at 1:1 as PNG.
TEST_F(DiagramOutputTest, PdfIsOnePageAndPngTheWholeDocumentAtOneToOne)
{
    OpenSmallView("pid-loop.crv");
    const Rect rcArea = DiagramArea(*RootDoc());
    ASSERT_GT(rcArea.width, 200);

    const std::string sPng = TempPath("pid-loop-diagram.png");
    Export(sPng);
    QImage image(QString::fromStdString(sPng));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), rcArea.width);
    EXPECT_EQ(image.height(), rcArea.height);
    for (const CBlockUnit* pBlock : RootDoc()->m_lBlockLst) {
        const Rect& rc = pBlock->m_rcBlock;
        // Just inside the bottom left corner: the block's fill, never paper.
        const int x = rc.x - rcArea.x + 3, y = rc.y + rc.height - rcArea.y - 3;
        ASSERT_TRUE(image.valid(x, y)) << pBlock->m_sName;
        EXPECT_NE(image.pixel(x, y), 0xFFFFFFFFu) << pBlock->m_sName;
    }

    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF is not checked";
    const std::string sPdf = TempPath("pid-loop-diagram.pdf");
    Export(sPdf);
    std::map<std::string, std::string> mapInfo = PdfInfo(sPdf);
    EXPECT_EQ(mapInfo["Pages"], "1");
    // In points, which the PDF rounds to whole ones.
    double dWidth = 0, dHeight = 0;
    ASSERT_EQ(std::sscanf(mapInfo["Page size"].c_str(), "%lf x %lf", &dWidth, &dHeight), 2) << mapInfo["Page size"];
    EXPECT_NEAR(dWidth, rcArea.width * 0.75, 1.0);
    EXPECT_NEAR(dHeight, rcArea.height * 0.75, 1.0);
}

TEST_F(DiagramOutputTest, TheActiveSubsystemCanvasIsWhatIsExported)
{
    m_sModel = CopyOfExample("subsystem.crv");
    StartFrame({m_sModel});
    CBlockUnit* pSubsystem = RootSubsystem();
    ASSERT_NE(pSubsystem, nullptr);
    OpenSubsystemView(pSubsystem, m_pFrame->m_hMDIClient);
    const std::string sSvg = TempPath("subsystem-inside.svg");
    Export(sSvg);
    const std::set<std::string> setTexts = SvgTexts(ReadFile(sSvg));
    for (const std::string& sTitle : TitleLines(*pSubsystem->m_pSubDoc))
        EXPECT_EQ(setTexts.count(sTitle), 1u) << sTitle;
    EXPECT_EQ(setTexts.count(pSubsystem->m_sName), 0u);
}

TEST_F(DiagramOutputTest, AnUnknownKindOfFileIsRefusedWithItsReason)
{
    OpenSmallView("pid-loop.crv");
    const std::string sJpeg = TempPath("pid-loop-diagram.jpg");
    Export(sJpeg);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Cannot export the diagram to '" + sJpeg +
                                                "': a diagram is written as .svg, .pdf or .png"});
    EXPECT_FALSE(std::filesystem::exists(sJpeg));
    EXPECT_EQ(Status(), "Stopped");
}

// Printing to a PDF file stands for a printer: one page, headed by the
// file's name and the date.
TEST_F(DiagramOutputTest, PrintingPutsTheDiagramOnOnePageUnderAHeader)
{
    OpenSmallView("pid-loop.crv");
    const std::string sPdf = TempPath("pid-loop-printed.pdf");
    std::remove(sPdf.c_str());
    std::vector<std::string> vDrawn;
    Graphics::SetTextSink([&](const std::string& sText, const RectF&) { vDrawn.push_back(sText); });
    Modal::Push({IDOK, sPdf, {}});
    Command(ID_PRINT);
    Graphics::SetTextSink(nullptr);

    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::Print);
    EXPECT_EQ(Modal::Log()[0].sCaption, "pid-loop.crv");
    EXPECT_EQ(Status(), "Printed the diagram");
    ASSERT_FALSE(vDrawn.empty());
    const QString sToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(vDrawn.front().rfind("pid-loop.crv    " + sToday.toStdString(), 0), 0u) << vDrawn.front();
    for (const std::string& sTitle : Titles(*RootDoc()))
        EXPECT_NE(std::find(vDrawn.begin(), vDrawn.end(), sTitle), vDrawn.end()) << sTitle;
    ASSERT_TRUE(std::filesystem::exists(sPdf));
    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF is not checked";
    EXPECT_EQ(PdfInfo(sPdf)["Pages"], "1");
}

TEST_F(DiagramOutputTest, CancellingThePrintDialogPrintsNothing)
{
    OpenSmallView("pid-loop.crv");
    Modal::Push({IDCANCEL, "", {}});
    Command(ID_PRINT);
    EXPECT_EQ(Modal::Log().size(), 1u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Status(), "Stopped");
}

}  // namespace
