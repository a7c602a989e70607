// 帮助内容 and F1: the user's guide found where the program is installed or
// built, opened by the desktop, else in the program's own window, else a
// message box that says why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>

#include "FrameFixture.h"
#include "app/UserGuide.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceGuide = std::string(CORVANE_SOURCE_DIR) + "/docs/guide.md";

class UserGuideTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_prefix = fs::path(TempPath("guide-prefix"));
        fs::remove_all(m_prefix);
        fs::create_directories(m_prefix / "bin");
    }

    void TearDown() override
    {
        FrameTest::TearDown();
        fs::remove_all(m_prefix);
    }

    // An installed guide under the scratch prefix.
    std::string Install(const char* pText)
    {
        const fs::path docs = m_prefix / "share/doc/corvane";
        fs::create_directories(docs);
        std::ofstream(docs / "guide.md") << pText;
        return (docs / "guide.md").string();
    }

    std::vector<std::string> Places() { return UserGuidePlaces((m_prefix / "bin").string()); }

    std::vector<std::string> Opened()
    {
        std::vector<std::string> v;
        for (const Modal::Shown& s : Modal::Log())
            if (s.nKind == Modal::Kind::OpenUrl) v.push_back(s.sText);
        return v;
    }

    fs::path m_prefix;
};

QTextBrowser* HelpWindowShown()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (auto* pBrowser = qobject_cast<QTextBrowser*>(pWidget); pBrowser && pBrowser->isVisible()) return pBrowser;
    return nullptr;
}

TEST_F(UserGuideTest, MenuAndF1OpenTheSourceTreesGuideFromTheBuildTree)
{
    StartFrame();
    Modal::Push({TRUE, "", {}});
    Command(40047);
    Modal::Push({TRUE, "", {}});
    SendMessage(m_pFrame->m_hWnd, WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(Opened(), std::vector<std::string>(2, kSourceGuide));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(UserGuideTest, AnInstalledGuideComesBeforeTheSourceTrees)
{
    StartFrame();
    const std::string sInstalled = Install("# Installed\n");
    Modal::Push({TRUE, "", {}});
    OpenUserGuide(m_pFrame->m_hWnd, Places());
    EXPECT_EQ(Opened(), std::vector<std::string>{sInstalled});
}

// The guide's pictures and its link to the language guide are files beside
// it, which the window finds from the guide's own place.
TEST_F(UserGuideTest, WithoutADesktopHandlerTheProgramsOwnWindowShowsTheGuide)
{
    StartFrame();
    Modal::Push({FALSE, "", {}});
    OpenUserGuide(m_pFrame->m_hWnd, Places());
    EXPECT_EQ(Opened(), std::vector<std::string>{kSourceGuide});
    QTextBrowser* pWindow = HelpWindowShown();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->isReadOnly());
    EXPECT_EQ(pWindow->source(), QUrl::fromLocalFile(QString::fromStdString(kSourceGuide)));
    EXPECT_TRUE(pWindow->toPlainText().startsWith("Using Corvane R2005"));
    EXPECT_FALSE(pWindow->loadResource(QTextDocument::ImageResource, QUrl("guide-canvas.png")).isNull());
    EXPECT_FALSE(pWindow->loadResource(QTextDocument::MarkdownResource, QUrl("language.md")).isNull());
    EXPECT_TRUE(Boxes().empty());

    // A second request shows the same window again.
    Modal::Push({FALSE, "", {}});
    OpenUserGuide(m_pFrame->m_hWnd, Places());
    EXPECT_EQ(HelpWindowShown(), pWindow);
    pWindow->close();
}

TEST_F(UserGuideTest, AGuideThatCannotBeShownIsSaidInAMessageBox)
{
    struct Case {
        const char* pName;
        bool bUnreadable;  // a folder in the guide's place
        std::string sBox;
    } cases[] = {
        {"nowhere", false, "找不到用户指南 guide.md。已找过:\n"},
        {"unreadable", true, "无法打开用户指南 "},
    };
    for (const Case& c : cases) {
        StartFrame();
        const fs::path place = m_prefix / "share/doc/corvane/guide.md";
        if (c.bUnreadable) fs::create_directories(place);
        const std::vector<std::string> vPlaces = {place.string(), (m_prefix / "docs/guide.md").string()};
        Modal::Push({FALSE, "", {}});
        OpenUserGuide(m_pFrame->m_hWnd, vPlaces);
        EXPECT_EQ(HelpWindowShown(), nullptr) << c.pName;
        const std::vector<std::string> vBoxes = Boxes();
        ASSERT_EQ(vBoxes.size(), 1u) << c.pName;
        EXPECT_EQ(vBoxes[0].rfind("帮助: " + c.sBox, 0), 0u) << c.pName << ": " << vBoxes[0];
        // Either box names the place, so the user can look there.
        EXPECT_NE(vBoxes[0].find(vPlaces[0]), std::string::npos) << c.pName;
        TearDown();
        m_pFrame = nullptr;
        SetUp();
    }
}

}  // namespace
