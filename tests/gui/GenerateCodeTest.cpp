// 生成代码 (F8): the C file of corvane-sim generate, written where the user
// says, and the program built from it when asked.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../core/ScopedEnv.h"
#include "native/NativeLibrary.h"
#include "windows/Commands.h"
#include "FrameFixture.h"

namespace {

bool Exists(const std::string& sPath) { return std::filesystem::exists(sPath); }

// Each test pushes its dialog answers before pressing F8: first the save dialog's answer with the
// chosen path, then the build offer's answer when a build can be offered.
class GenerateCodeTest : public FrameTest {
protected:
    // The pid loop opened from a copy in the test's folder, F8 pressed on its canvas.
    void OpenAndPressF8()
    {
        // The copy lives in the test's folder, so the save dialog proposes the model's name with
        // ".c" there, such as TempPath("pid-loop.c") for "pid-loop.crv".
        m_sModel = CopyOfExample("pid-loop.crv");
        StartFrame({m_sModel});
        PressF8();
    }

    void PressF8()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        // The key goes straight to the root canvas's window, so keyboard focus does not matter,
        // and sendEvent returns only after the handler has run.
        QApplication::sendEvent(m_pFrame->m_pRootView->m_hWnd, &key);
    }

    // What corvane-sim generate writes for the model, byte for byte.
    static std::string ToolOutput(const std::string& sModel)
    {
        QProcess sim;
        // The command-line tool's standard output is the reference that the GUI's file must match.
        sim.start(CORVANE_SIM, {"generate", QString::fromStdString(sModel)});
        // Waits up to 120000 ms, that is two minutes; a timeout, crash or nonzero exit records a
        // failure and returns an empty string, so the caller's comparison fails as well.
        if (!sim.waitForFinished(120000) || sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0) {
            ADD_FAILURE() << "corvane-sim generate failed: " << sim.readAllStandardError().toStdString();
            return {};
        }
        return sim.readAllStandardOutput().toStdString();
    }

    std::vector<std::string> MessageRows() const
    {
        std::vector<std::string> vRows;
        // The frame may have no message window yet, and then there are no rows.
        if (m_pFrame->m_pMessageWnd)
            for (const auto& message : m_pFrame->m_pMessageWnd->m_vMessage) vRows.push_back(message.m_sText);
        return vRows;
    }

    static const Modal::Shown* Shown(Modal::Kind nKind)
    {
        // Returns the first dialog of that kind in the log, or null; the pointer points into
        // Modal::Log().
        for (const Modal::Shown& shown : Modal::Log())
            if (shown.nKind == nKind) return &shown;
        return nullptr;
    }

    std::string m_sModel;
};

TEST_F(GenerateCodeTest, F8WritesTheFileCorvaneSimGenerateWrites)
{
    const std::string sOut = TempPath("generated-pid.c");
    // A file left by an earlier run must not let the content check pass.
    std::remove(sOut.c_str());
    Modal::Push({IDOK, sOut, {}});
    Modal::Push({IDNO, "", {}});  // the build, offered where a compiler is found
    OpenAndPressF8();

    const Modal::Shown* pSave = Shown(Modal::Kind::SaveFile);
    ASSERT_NE(pSave, nullptr);
    EXPECT_EQ(pSave->sProposed, TempPath("pid-loop.c"));
    // The caption carries the extension filter, not a title.
    EXPECT_EQ(pSave->sCaption, ".c");
    const std::string sWritten = ReadFile(sOut);
    ASSERT_FALSE(sWritten.empty());
    EXPECT_EQ(sWritten, ToolOutput(m_sModel));
    EXPECT_EQ(Status(), "Generated " + sOut);
    // The build was declined, so no program named after the file without ".c" may exist.
    EXPECT_FALSE(Exists(TempPath("generated-pid")));
}

TEST_F(GenerateCodeTest, WithACompilerTheProgramIsBuiltWhenTheUserSaysYes)
{
    if (!NativeLibrary::CompilerPresent()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to build with";
    const std::string sOut = TempPath("built-pid.c");
    const std::string sProgram = TempPath("built-pid");
    std::remove(sProgram.c_str());
    Modal::Push({IDOK, sOut, {}});
    Modal::Push({IDYES, "", {}});
    OpenAndPressF8();

    const Modal::Shown* pOffer = Shown(Modal::Kind::MessageBox);
    ASSERT_NE(pOffer, nullptr);
    EXPECT_EQ(pOffer->sCaption, "生成代码");
    // The program's path is the C file's path without ".c": built-pid.c gives built-pid.
    EXPECT_NE(pOffer->sText.find(sProgram), std::string::npos) << pOffer->sText;
    EXPECT_EQ(Status(), "Generated " + sOut + " and built " + sProgram);
    QProcess program;
    // A short run of 0.05 must exit 0 and print something.
    program.start(QString::fromStdString(sProgram), {"--length", "0.05"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(program.readAllStandardOutput().isEmpty());
}

// The compiler's own complaints and the reason reach the message window, and
// no half-built program is left.
TEST_F(GenerateCodeTest, AFailedBuildSaysWhyInTheMessageWindow)
{
    const std::string sCompiler = TempPath("refusing-cc");
    std::ofstream(sCompiler) << "#!/bin/sh\necho 'net.c:1:1: error: refused' >&2\nexit 3\n";
    std::filesystem::permissions(sCompiler, std::filesystem::perms::owner_all);
    // $CC points the build at it only while this scope lasts.
    ScopedEnv cc("CC", sCompiler.c_str());
    const std::string sOut = TempPath("unbuilt-pid.c");
    Modal::Push({IDOK, sOut, {}});
    Modal::Push({IDYES, "", {}});
    OpenAndPressF8();

    EXPECT_TRUE(Exists(sOut));
    EXPECT_FALSE(Exists(TempPath("unbuilt-pid")));
    // The compiler's stderr comes first, then the reason with the exit status.
    EXPECT_EQ(MessageRows(), (std::vector<std::string>{"net.c:1:1: error: refused",
                                                       "Not built: the C compiler '" + sCompiler +
                                                           "' failed with status 3"}));
    EXPECT_EQ(Status(), "Generated " + sOut + "; the program was not built (see the messages)");
}

// A network that would not start is not written, and nothing is asked.
TEST_F(GenerateCodeTest, ANetworkThatDoesNotPassItsChecksWritesNothing)
{
    struct Case {
        const char* pName;
        const char* pScript;  // the first block's
        const char* pStatus;
    } cases[] = {
        {"compile error", "module [r] = Setpoint() { r = ; }", "Not generated: the compile failed (see the messages)"},
        {"unconnected input", "module [r] = Setpoint(q) { r = q; }",
         "Not generated: Setpoint: input 'q' is not connected"},
    };
    for (const Case& c : cases) {
        m_sModel = CopyOfExample("pid-loop.crv");
        StartFrame({m_sModel});
        // The script is swapped without compiling, so F8 itself must find the fault.
        RootDoc()->m_lBlockLst.front()->m_sScript = c.pScript;
        std::remove(TempPath("pid-loop.c").c_str());
        PressF8();
        EXPECT_EQ(Status(), c.pStatus) << c.pName;
        EXPECT_FALSE(MessageRows().empty()) << c.pName;
        // The checks run before any dialog, so not even the save dialog is shown.
        EXPECT_TRUE(Modal::Log().empty()) << c.pName;
        EXPECT_FALSE(Exists(TempPath("pid-loop.c"))) << c.pName;
        // Rebuilds the fixture so the next case starts with a fresh frame and an empty log.
        TearDown();
        m_pFrame = nullptr;
        SetUp();
    }
}

TEST_F(GenerateCodeTest, AFileThatCannotBeWrittenIsSaidOnceWithItsReason)
{
    // The folder does not exist, so the write fails.
    const std::string sOut = TempPath("no-such-folder/pid.c");
    Modal::Push({IDOK, sOut, {}});
    OpenAndPressF8();
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind at position 0 tests for a prefix, because the system's reason after ": " varies.
    EXPECT_EQ(Boxes()[0].rfind("Error: Cannot save '" + sOut + "': ", 0), 0u) << Boxes()[0];
    EXPECT_TRUE(MessageRows().empty());
    EXPECT_EQ(Status(), "Stopped");
}

// The canvas menu's item, in the root's or a subsystem's canvas, generates
// the whole network as the frame's command does.
TEST_F(GenerateCodeTest, TheCanvasMenuItemOfEveryCanvasGeneratesTheWholeNetwork)
{
    m_sModel = CopyOfExample("subsystem.crv");
    StartFrame({m_sModel});
    CBlockUnit* pSubsystem = RootSubsystem();
    ASSERT_NE(pSubsystem, nullptr);
    OpenSubsystemView(pSubsystem, m_pFrame->m_hMDIClient);
    // The subsystem view just opened is the active MDI child.
    HWND hSubsystemView = reinterpret_cast<HWND>(SendMessage(m_pFrame->m_hMDIClient, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(hSubsystemView, m_pFrame->m_pRootView->m_hWnd);
    for (HWND hCanvas : {m_pFrame->m_pRootView->m_hWnd, hSubsystemView}) {
        const std::string sOut = TempPath("from-canvas-menu.c");
        std::remove(sOut.c_str());
        Modal::Push({IDOK, sOut, {}});
        // The build offer appears only when a compiler is present; an answer pushed without an
        // offer would be left unused.
        if (NativeLibrary::CompilerPresent()) Modal::Push({IDNO, "", {}});
        SendMessage(hCanvas, WM_COMMAND, ID_GENERATE, 0);
        // Both canvases must give the tool's output for the whole model, not just the open
        // subsystem.
        EXPECT_EQ(ReadFile(sOut), ToolOutput(m_sModel));
    }
}

TEST_F(GenerateCodeTest, CancellingTheSaveDialogWritesNothing)
{
    Modal::Push({IDCANCEL, "", {}});
    OpenAndPressF8();
    EXPECT_NE(Shown(Modal::Kind::SaveFile), nullptr);
    // Cancelling ends the command, so no build offer follows the save dialog.
    EXPECT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Status(), "Stopped");
}

}  // namespace
