// A main frame as the program creates it, with the core's hooks pointing at
// it, started with a chosen command line.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/RunFlag.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "windows/CMessageWnd.h"
#include "windows/CModelView.h"
#include "app/CMainFrame.h"
#include "app/CModelApp.h"
#include "app/ProgramSettings.h"
#include "WindowTestSupport.h"

inline std::string ExamplePath(const char* pName)
{
    return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName;
}

inline std::string TempPath(const char* pName)
{
    return ::testing::TempDir() + pName;
}

// The bytes of a file; empty when there is none.
inline std::string ReadFile(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A copy of an example in the test's folder, for tests that edit what they open.
inline std::string CopyOfExample(const char* pName)
{
    const std::string sCopy = TempPath(pName);
    std::ifstream in(ExamplePath(pName), std::ios::binary);
    std::ofstream(sCopy, std::ios::binary) << in.rdbuf();
    return sCopy;
}

class FrameTest : public WindowTest {
protected:
    // Every test's frame opens as on the first run.
    void SetUp() override
    {
        WindowTest::SetUp();
        std::remove(ProgramSettings::UserFile().c_str());
    }

    // At one place and size for every test.
    CMainFrame* StartFrame(const std::vector<std::string>& vArgs = {})
    {
        OpenFrame(vArgs);
        MoveWindow(m_pFrame->m_hWnd, 0, 0, 800, 600, TRUE);
        return m_pFrame;
    }

    // Where the frame's settings place it.
    CMainFrame* OpenFrame(const std::vector<std::string>& vArgs = {})
    {
        SetCommandLineArgs(vArgs);
        InstallFrameHooks();
        theApp.m_pMainFrame = new CMainFrame;
        SetFrameServices(theApp.m_pMainFrame);
        theApp.m_pMainFrame->Create("Corvane R2005");
        m_pFrame = theApp.m_pMainFrame;
        return m_pFrame;
    }

    void TearDown() override
    {
        if (m_pFrame) {
            DestroyWindow(m_pFrame->m_hWnd);
            delete m_pFrame;
        }
        theApp.m_pMainFrame = nullptr;
        SetFrameServices(nullptr);
        // A cut or copy stays on the clipboard; the next test starts without it.
        g_clipboard.Clear();
        g_bRun = false;
        ResetCoreHooks();
        SetCommandLineArgs({});
        WindowTest::TearDown();
    }

    LRESULT Command(UINT nId) { return SendMessage(m_pFrame->m_hWnd, WM_COMMAND, nId, 0); }

    std::string Status() { return StatusBar_GetText(m_pFrame->m_hStatusBar, 0); }

    CModelDoc* RootDoc() { return m_pFrame->m_pRootView ? m_pFrame->m_pRootView->m_pDocument : nullptr; }
    // The root document's subsystem block (the last, where there are several); null when none.
    CBlockUnit* RootSubsystem()
    {
        CBlockUnit* pSubsystem = nullptr;
        for (CBlockUnit* pBlock : RootDoc()->m_lBlockLst)
            if (pBlock->m_pSubDoc) pSubsystem = pBlock;
        return pSubsystem;
    }

    int Height(HWND hWnd)
    {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        return rc.bottom - rc.top;
    }

    // Message boxes shown so far with their texts.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> v;
        for (const Modal::Shown& s : Modal::Log())
            if (s.nKind == Modal::Kind::MessageBox) v.push_back(s.sCaption + ": " + s.sText);
        return v;
    }

    CMainFrame* m_pFrame = nullptr;
};
