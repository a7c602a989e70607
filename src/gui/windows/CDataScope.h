// The scope of one block: histories of its inputs and outputs, recorded by
// the simulation and plotted as time traces.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/CWnd.h"
#include "windows/MdiOpener.h"

class Bitmap;
class CBlockUnit;
class Font;
class Graphics;

class CDataScope : public CWnd {
public:
    explicit CDataScope(CBlockUnit* pBlock);

    HWND Create(HWND hMDIClient);
    void Reload();
    // Shows pBlock from now on, which an undo or redo put in place of the
    // block shown; the last run's traces stay until the next start.
    void Rebind(CBlockUnit* pBlock);
    // Trims the histories and, with bAppend set, appends one sample of every
    // variable, taken at the simulated time dTime. The simulation thread
    // appends; a resize only trims.
    void Update(int bAppend, double dTime);
    // The probe paths of the histories' variables, in the histories' order.
    std::vector<std::string> ProbePaths() const;
    // One sample of every history that comes from elsewhere than a local run
    // (a target's monitor), on the user-interface thread: one value per
    // history, or the sample is left out.
    void AppendSample(double dTime, const double* pValues, size_t nValues);
    // The caption says whether the traces are a target's and how many of its
    // samples were lost on the way.
    void ShowMonitored(bool bMonitored, std::uint64_t nLost);
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    void OnCreate(WPARAM wParam, LPARAM lParam);
    void OnDestroy(WPARAM wParam, LPARAM lParam);
    void OnMove(WPARAM wParam, LPARAM lParam);
    void OnSize(WPARAM wParam, LPARAM lParam);
    void OnPaint(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(WPARAM wParam, LPARAM lParam);
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnRButtonDown(WPARAM wParam, LPARAM lParam);

    // Held by the simulation thread while it looks a block's scope up and
    // feeds it, and over every change of the scopes in the table of block
    // windows, so that a scope never goes away under the simulation.
    static std::mutex s_mtxAttach;

    CBlockUnit* m_pBlock;
    int m_nUpdateCount = 0;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    HICON m_hIcon = nullptr;
    MdiOpener m_opener;
    HMENU m_hMenu = nullptr;
    int m_bMinimized = 0;
    double m_dXScale = 1.0;
    double m_dYScale = 1.0;
    std::vector<std::deque<double>> m_vHistory;
    std::deque<double> m_vTime;  // the simulated time of each sample, one for all histories

private:
    // Name and colour of a history's variable as of the last Reload: a
    // recompile replaces the block's variables, and the scope keeps showing
    // the last run under the names it had until the next start reloads it.
    struct Trace {
        std::string sName;
        uint32_t nColor;
    };

    // What the plot shows across its width: the samples from nFirst on,
    // from dStart for dSpan seconds of simulated time, between dMin and dMax.
    struct View {
        size_t nFirst;
        double dStart, dSpan;
        double dMin, dMax;
    };

    // The client area as drawn; bPointer adds the cross-hair and its read-outs.
    Bitmap Render(bool bPointer);
    void Draw(Graphics& g, int nWidth, int nHeight, bool bPointer);
    View Visible(int nWidth) const;
    void DrawTraces(Graphics& g, int nHeight, const View& view) const;
    void DrawLegend(Graphics& g, const Font& font, int nWidth) const;
    void StorePlacement();
    double SampleOf(size_t nHistory) const;
    void ExportData();
    void SaveImage();
    void WriteOrSay(const std::string& sPath, const std::string& sContent) const;
    std::string Caption() const;

    std::vector<Trace> m_vTrace;
    std::mutex m_mtxHistory;  // m_vHistory and m_nUpdateCount
};
