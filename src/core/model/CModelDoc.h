#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/FileResult.h"
#include "model/Geometry.h"
#include "model/Relaxed.h"
#include "model/SimHooks.h"

class CBlockUnit;
class CLinkUnit;
class CVariable;
class IncludeSource;
struct SimWorker;

// One network: its blocks and links, the editing state of its canvas, the
// placement of its view and, on the root document, the simulation parameters
// and statistics.
class CModelDoc {
public:
    CModelDoc();
    explicit CModelDoc(CBlockUnit* pParent);
    ~CModelDoc();

    CModelDoc(const CModelDoc&) = delete;
    CModelDoc& operator=(const CModelDoc&) = delete;

    // Creation.
    void AddBlock(unsigned nType, int x, int y);
    void AddBlock(CBlockUnit* pBlock);
    void AddLink(int x, int y);

    // Replaces the nested document of pBlock, a subsystem of this document,
    // with the network read from the file at pPath, or with an empty one when
    // that fails. Links here that ended on the old ports let go of them first.
    FileResult LoadSubsystem(CBlockUnit* pBlock, const char* pPath);

    // Lookup.
    CLinkUnit* GetLink(int x, int y, const CLinkUnit* pExclude) const;
    CVariable* GetIOPort(int x, int y) const;
    Size GetBound() const;

    // Selection. A click on a block also raises it to the end of the block
    // list, so it is drawn on top; during a run the caller clicks between two
    // cycles (RunPause), as for every other edit.
    int Selected(int x, int y, int bToggle);
    void CleanSelection();
    void BoxSelection(const Rect& rc);
    // Selects every block and link; none is current.
    void SelectAll();
    // The top left corner of what is selected; none when nothing is.
    std::optional<Point> SelectionCorner() const;
    void MoveSelection(int dx, int dy);
    void RoundSelection();
    void DelSelection();

    // Names a block of this document; a port block's ports carry its name.
    // The block is laid out anew, and so is the subsystem a port block's
    // outer port belongs to.
    void RenameBlock(CBlockUnit* pBlock, const std::string& sName);

    // Current block and link.
    void SizeCurrBlock(int x, int y);
    int OverCurrBlockSizeBox(int x, int y) const;
    int OverCurrBlockTitle(int x, int y) const;
    int DelCurrBlock();
    int AddCurrLinkPoint(int x, int y);
    Point GetCurrLinkLastPoint() const;
    void MoveCurrLinkPoint(int x, int y);
    int DelCurrLinkPoint();
    void CheckCurrLink();
    // Takes the current link back to its first nPoints points; with none,
    // the link goes.
    void TrimCurrLink(size_t nPoints);

    // Connectivity.
    void Update();
    // The wiring half of Update, with the lookups given: the port at a
    // point, and the link at a point other than the nSelf-th of the list.
    using PortAt = std::function<CVariable*(const Point&)>;
    using LinkAt = std::function<CLinkUnit*(const Point&, size_t nSelf)>;
    void Wire(const PortAt& portAt, const LinkAt& linkAt);

    // Whether the network changed since it was loaded or saved. The answer
    // lives on the root document: every edit of a nested one marks it there.
    // Only the edits a user makes mark it, through this one function, so the
    // passes that rebuild derived state (compile, connect) leave it alone.
    void MarkModified();
    bool IsModified() const;
    // An edit left the network as it was loaded or saved: a link begun and
    // abandoned, a drag back to where it started, an undo to the saved state.
    void MarkUnmodified();

    // Simulation passes and the run.
    int Compile();
    int Check();
    // Compile, Update and Check, as a run needs them, and the first of
    // Compile and Check that failed: its blocks and links are marked, and
    // the compiler said why where it has a message.
    enum class Failed { kNone, kCompile, kCheck };
    Failed Prepare();
    void PreExecute();
    int Execute(double dTime, double dDTime);
    int Start();
    void Stop();
    // Blocks until the worker of the last run has ended; at once when there
    // is none. The document may be deleted only after its worker ended.
    void WaitForWorker();

    // File form. Save to a path replaces the file only once the whole new
    // content is on disk, through a symbolic link the file it leads to. Save
    // to a path and Load return why they failed, for the caller to show.
    // Saved to a path or loaded, a document counts as unmodified.
    int Save(std::ostream* pFile) const;
    // The file form of a document holding block alone, nested network and
    // all: a copy of the block is loaded from it.
    static int SaveBlock(const CBlockUnit& block, std::ostream* pFile);
    FileResult Save(const char* pPath);
    FileResult Load(std::istream* pFile);
    // Only a regular file of at most kMaxFileBytes is read.
    FileResult Load(const char* pPath);
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
    // Each document remembers the file it was last loaded from or saved to
    // (empty for a new one); FilePath answers for the root document, the file
    // being compiled, in whose folder scripts also look for includes.
    const std::string& FilePath() const;
    void SetFilePath(const std::string& sPath) { m_sFilePath = sPath; }
    // Where scripts read their includes instead of the folder search, set on
    // the root document (answered for nested ones too); none by default.
    IncludeSource* Includes() const;
    void SetIncludes(std::shared_ptr<IncludeSource> pIncludes) { m_pIncludes = std::move(pIncludes); }
    // Beyond this the geometry arithmetic of blocks and links would overflow;
    // the program itself never makes such files.
    static constexpr int32_t kMaxCoordinate = int32_t{1} << 30;
    // Each level of nesting costs stack in every pass over the document.
    static constexpr int kMaxNesting = 100;
    // Finding link ends again still tests many links per end where long
    // links lie side by side within single-precision reach of each other: at
    // this many links such a file loads and connects in about two seconds.
    static constexpr std::size_t kMaxLinks = 20000;
    // The links of this document and of all nested ones.
    std::size_t CountLinks() const;
    // A fixed-step run of more cycles than this would not end in any
    // lifetime and would fill the disk with its CSV: the check refuses it. A
    // zero step is no such run: it stays at time 0 until stopped.
    static constexpr double kMaxFixedStepCycles = 1e12;
    // False for a fixed-step run with a zero length or step, which would end
    // at once or never advance.
    static bool ScheduleCanRun(int32_t nSimMode, double dSimLength, double dStepTime);
    bool ScheduleCanRun() const { return ScheduleCanRun(m_nSimMode, m_dSimLength, m_dStepTime); }
    bool TooManyCycles() const;

    Rect m_rcView;
    std::list<CBlockUnit*> m_lBlockLst;
    std::list<CLinkUnit*> m_lLinkLst;
    int32_t m_nScrollX = 0;
    int32_t m_nScrollY = 0;
    Relaxed<int32_t> m_nSimMode = 0;
    Relaxed<int32_t> m_nSleepTime = 0;
    Relaxed<int32_t> m_nCpuLoad = 1;
    Relaxed<double> m_dSimTime = 0.0;
    Relaxed<double> m_dCycleTime = 0.0;
    Relaxed<double> m_dSimLength = 10.0;
    Relaxed<double> m_dStepTime = 0.001;
    CBlockUnit* m_pBlockCurr = nullptr;
    CBlockUnit* m_pParentBlock = nullptr;
    CLinkUnit* m_pLinkCurr = nullptr;
    SimHooks m_simHooks = DefaultSimHooks();

private:
    void DetachFromParent(CBlockUnit* pBlock);
    void DetachAllFromParent();
    void AttachToParent(CBlockUnit* pBlock);
    void DestroyLink(CLinkUnit* pLink);
    void DropLinkReferences(const CLinkUnit* pLink);
    void ReleasePortsOf(const CBlockUnit* pBlock);
    void ReleaseLinksTo(const std::vector<CVariable*>& vPorts);
    CModelDoc* OuterDoc() const;
    void RaiseBlock(std::list<CBlockUnit*>::iterator itBlock);
    int ExecuteLinks();
    int ExecuteBlocks(double dTime, double dDTime);
    // Each returns why the file is refused, or null.
    const char* LoadDocument(std::istream& file, int nDepth, std::size_t& nLinks);
    const char* AdjustLoadedHeader();
    const char* LoadRecords(std::istream& file, int nDepth, std::size_t& nLinks);
    const char* LoadBlock(std::istream& file, int nDepth, std::size_t& nLinks);

    SimWorker* m_pWorker = nullptr;
    bool m_bModified = false;
    std::string m_sFilePath;
    std::shared_ptr<IncludeSource> m_pIncludes;
};

// The simulation thread's procedure; runs cycles of the root document pDoc
// until g_bRun clears. Exit code 0.
int SimuThread(CModelDoc* pDoc);
