// The compiled-code cache of corvane-sim run --native, run as whole
// processes: it runs only what it compiled from the network's own C text,
// keeps to a private folder and to its size bound, cleans up after failed
// and killed compiles, and leaves no compiler running when it is stopped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/CModelDoc.h"
#include "native/NativeLibrary.h"
#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "TestHooks.h"
#include "../../bench/ChainNetwork.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// Two networks that differ in one statement, as two whose keys collided
// under a weak hash would.
const char kOne[] = "module [y] = Stage(u) { y = 1; }";
const char kOther[] = "module [y] = Stage(u) { y = 666; }";

// A compiler that writes its output, leaves a child of its own running and
// notes both pids, then waits. The pids file appears whole, so a test never
// reads it empty.
const char kLingeringCompiler[] =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
    ": > \"$out\"\n"
    "sleep 60 &\n"
    "echo $$ $! > \"$0.pids.new\" && mv \"$0.pids.new\" \"$0.pids\"\n"
    "wait\n";

ino_t Inode(const fs::path& file)
{
    struct stat st;
    return lstat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool IsGone(pid_t nPid) { return kill(nPid, 0) != 0 && errno == ESRCH; }

class CompiledCache : public testing::Test {
protected:
    void SetUp() override
    {
        char szDir[] = "/tmp/corvane-cache-test-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_dir = szDir;
        m_pCacheHome = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", (m_dir / "cache").c_str());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Folder() const { return m_dir / "cache" / "corvane"; }

    // The names of the files in the cache folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> vNames;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
            vNames.push_back(entry.path().filename().string());
        std::sort(vNames.begin(), vNames.end());
        return vNames;
    }

    // The one library in the cache of the network run last on an empty cache.
    fs::path OnlyLibrary() const
    {
        for (const std::string& sName : Files())
            if (fs::path(sName).extension() == ".so") return Folder() / sName;
        ADD_FAILURE() << "no library in the cache";
        return {};
    }

    // A ring of one stage of the script, saved under the name.
    std::string Network(const char* pScript, const char* pName) const
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.m_dSimLength = 0.005;
        BuildChain(doc, 1, pScript, true);
        const std::string sPath = (m_dir / pName).string();
        EXPECT_EQ(doc.Save(sPath.c_str()).sWhy, "");
        return sPath;
    }

    static ProcessResult Sim(const std::string& sModel, bool bNative)
    {
        std::vector<std::string> vArgs{"run", sModel, "--probe", "Stage.y"};
        if (bNative) vArgs.push_back("--native");
        return RunProcess(CORVANE_SIM, vArgs);
    }

    // A shell script as the compiler from here on.
    void UseCompiler(const char* pName, const std::string& sScript)
    {
        const fs::path compiler = m_dir / pName;
        std::ofstream(compiler) << sScript;
        fs::permissions(compiler, fs::perms::owner_all);
        m_pCompiler = std::make_unique<ScopedEnv>("CC", compiler.c_str());
    }

    // The compiler's pid and its child's, once it has started.
    std::vector<pid_t> CompilerPids(const char* pName) const
    {
        const fs::path pids = m_dir / (std::string(pName) + ".pids");
        for (int i = 0; i < 1500 && !fs::exists(pids); i++) usleep(20000);
        std::vector<pid_t> vPids;
        std::ifstream file(pids);
        for (pid_t nPid; file >> nPid;) vPids.push_back(nPid);
        return vPids;
    }

    fs::path m_dir;
    std::unique_ptr<ScopedEnv> m_pCacheHome;
    std::unique_ptr<ScopedEnv> m_pCompiler;
};

bool HaveCompiler() { return NativeLibrary::CompilerPresent(); }

// Each case leaves in the other network's place something that is not its
// library; the run must compile its own and give its own values, and leave
// an entry that loads with no compiler at all.
TEST_F(CompiledCache, RunsOnlyWhatItCompiledFromThisText)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sOne = Network(kOne, "one.crv"), sOther = Network(kOther, "other.crv");
    const std::string sExpected = Sim(sOther, false).sOut;
    ASSERT_NE(sExpected.find("\n0,666\n"), std::string::npos) << sExpected;
    ASSERT_EQ(Sim(sOne, true).nStatus, 0);
    const fs::path one = OnlyLibrary();
    const fs::path oneRecord = fs::path(one).replace_extension(".sum");

    struct Case {
        const char* pWhat;
        std::function<void(const fs::path& library, const fs::path& record)> tamper;
    };
    const Case kCases[] = {
        {"the other network's library in its place",
         [&](const fs::path& library, const fs::path&) { fs::copy_file(one, library, fs::copy_options::overwrite_existing); }},
        {"the other network's library and record in their place, as a colliding key would have put them",
         [&](const fs::path& library, const fs::path& record) {
             fs::copy_file(one, library, fs::copy_options::overwrite_existing);
             fs::copy_file(oneRecord, record, fs::copy_options::overwrite_existing);
         }},
        {"a link to the other network's library",
         [&](const fs::path& library, const fs::path&) {
             fs::remove(library);
             fs::create_symlink(one, library);
         }},
        {"the library cut short, as by a crash",
         [](const fs::path& library, const fs::path&) { fs::resize_file(library, fs::file_size(library) / 2); }},
        {"no record", [](const fs::path&, const fs::path& record) { fs::remove(record); }},
        {"a library others may write to",
         [](const fs::path& library, const fs::path&) { fs::permissions(library, fs::perms::all); }},
    };
    for (const Case& c : kCases) {
        fs::remove_all(Folder());
        ASSERT_EQ(Sim(sOther, true).nStatus, 0) << c.pWhat;
        const fs::path library = OnlyLibrary();
        ASSERT_EQ(Sim(sOne, true).nStatus, 0) << c.pWhat;
        c.tamper(library, fs::path(library).replace_extension(".sum"));
        ProcessResult run = Sim(sOther, true);
        EXPECT_EQ(run.nStatus, 0) << c.pWhat << "\n" << run.sErr;
        EXPECT_TRUE(run.sOut == sExpected) << c.pWhat << ":\n" << run.sOut;
        const ino_t nRepaired = Inode(library);
        EXPECT_TRUE(Sim(sOther, true).sOut == sExpected) << c.pWhat;
        EXPECT_EQ(Inode(library), nRepaired) << c.pWhat << ": the entry was not made whole again";
    }
}

// A broken entry is compiled once more, and when that does not load either,
// the run says so instead of compiling on.
TEST_F(CompiledCache, ADamagedEntryIsCompiledOnceThenReported)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    std::string sCompiler;
    for (const std::string& sWord : NativeLibrary::CompilerCommand()) sCompiler += sWord + " ";
    // The real compiler the first time, a damaged library after.
    UseCompiler("worn-cc", "#!/bin/sh\n"
                           "echo run >> \"$0.log\"\n"
                           "[ \"$(wc -l < \"$0.log\")\" -eq 1 ] && exec " + sCompiler + "\"$@\"\n"
                           "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
                           "echo 'not a library' > \"$out\"\n");
    const std::string sModel = Network(kOne, "one.crv");
    ASSERT_EQ(Sim(sModel, true).nStatus, 0);
    const fs::path library = OnlyLibrary();
    fs::resize_file(library, fs::file_size(library) / 2);
    ProcessResult run = Sim(sModel, true);
    EXPECT_EQ(run.nStatus, 6);
    EXPECT_EQ(run.sErr, "corvane-sim run: --native: cannot load '" + library.string() + "': file too short\n");
    std::ifstream log(m_dir / "worn-cc.log");
    std::stringstream compiles;
    compiles << log.rdbuf();
    EXPECT_EQ(compiles.str(), "run\nrun\n");
    EXPECT_EQ(Files(), std::vector<std::string>{}) << "what does not load stays behind";
}

// A folder someone else may have put a library in is not used at all.
TEST_F(CompiledCache, RefusesAFolderOthersMayWriteTo)
{
    ScopedEnv noCompiler("CC", "/nowhere/cc");
    struct Case {
        const char* pWhat;
        std::function<bool(const fs::path& folder)> make;
        const char* pReason;
    };
    auto made = [](const fs::path& folder) { return mkdir(folder.c_str(), 0700) == 0; };
    const Case kCases[] = {
        {"open to all", [&](const fs::path& folder) { return made(folder) && chmod(folder.c_str(), 0777) == 0; },
         "others may write to it (mode 0777)"},
        {"open to its group", [&](const fs::path& folder) { return made(folder) && chmod(folder.c_str(), 0770) == 0; },
         "others may write to it (mode 0770)"},
        {"another user's",
         // Only the superuser can give a folder away.
         [&](const fs::path& folder) { return made(folder) && chown(folder.c_str(), 65534, 65534) == 0; },
         "it belongs to another user"},
        {"a link to a private folder",
         [this](const fs::path& folder) {
             fs::create_directory(m_dir / "elsewhere");
             fs::permissions(m_dir / "elsewhere", fs::perms::owner_all);
             return symlink((m_dir / "elsewhere").c_str(), folder.c_str()) == 0;
         },
         "it is a symbolic link"},
    };
    const std::string sModel = Network(kOne, "one.crv");
    for (const Case& c : kCases) {
        fs::remove_all(m_dir / "cache");
        fs::create_directories(Folder().parent_path());
        if (c.make(Folder())) {
            ProcessResult run = Sim(sModel, true);
            EXPECT_EQ(run.nStatus, 6) << c.pWhat;
            EXPECT_EQ(run.sErr, "corvane-sim run: --native: refusing the cache folder '" + Folder().string() + "': " +
                                    c.pReason + "\n");
        } else {
            std::printf("skipped the folder %s: cannot make one here\n", c.pWhat);
        }
    }
}

// Missing folders are made private whatever the umask, as the base
// directory rules ask.
TEST_F(CompiledCache, MakesMissingFoldersPrivate)
{
    ScopedEnv cacheHome("XDG_CACHE_HOME", (m_dir / "deep" / "cache").c_str());
    ScopedEnv noCompiler("CC", "/nowhere/cc");
    const mode_t nOldMask = umask(0);
    ProcessResult run = Sim(Network(kOne, "one.crv"), true);
    umask(nOldMask);
    EXPECT_EQ(run.nStatus, 6);
    EXPECT_NE(run.sErr.find("no C compiler"), std::string::npos) << run.sErr;
    for (const fs::path& folder : {m_dir / "deep", m_dir / "deep" / "cache", m_dir / "deep" / "cache" / "corvane"}) {
        struct stat st;
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
}

// What failed or killed compiles left goes on the next run; what a run still
// under way is writing stays.
TEST_F(CompiledCache, LeftoversOfFailedAndKilledCompilesGo)
{
    const pid_t nDead = fork();
    if (nDead == 0) _exit(0);
    waitpid(nDead, nullptr, 0);
    const std::string sDead = std::to_string(nDead), sLive = std::to_string(getpid());
    const std::string sKey(64, 'a');
    const std::vector<std::string> vLeftovers = {
        "net-" + sKey + ".partial-" + sDead + ".c",
        "net-" + sKey + ".partial-" + sDead + ".so",
        "net-" + sKey + ".partial-" + sDead + ".sum",
        // As older versions left them: the C text of a failed compile, a
        // killed compiler's half library.
        "net-0123456789abcdef.c",
        "net-0123456789abcdef.so.partial-" + sDead,
    };
    const std::vector<std::string> vKept = {
        "net-" + sKey + ".partial-" + sLive + ".so",
        "net-" + sKey + ".so",
        "net-" + sKey + ".sum",
        "notes.txt",
    };
    fs::create_directories(Folder());
    fs::permissions(Folder(), fs::perms::owner_all);
    for (const auto* pNames : {&vLeftovers, &vKept})
        for (const std::string& sName : *pNames) std::ofstream(Folder() / sName) << "x";
    UseCompiler("failing-cc", "#!/bin/sh\n"
                              "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
                              "echo half > \"$out\"\n"
                              "exit 1\n");
    ProcessResult run = Sim(Network(kOne, "one.crv"), true);
    EXPECT_EQ(run.nStatus, 6);
    EXPECT_NE(run.sErr.find("failed with status 1"), std::string::npos) << run.sErr;
    std::vector<std::string> vExpected = vKept;
    std::sort(vExpected.begin(), vExpected.end());
    EXPECT_EQ(Files(), vExpected);
}

// After a compile the cache keeps to its bound: the networks run least
// recently go first, the one just built stays.
TEST_F(CompiledCache, KeepsToItsSizeLeastRecentlyUsedFirst)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    fs::create_directories(Folder());
    fs::permissions(Folder(), fs::perms::owner_all);
    struct Planted {
        std::string sName;
        uintmax_t nBytes;
        time_t tUsed;
        bool bKept;
    };
    const Planted kPlanted[] = {
        {"net-0123456789abcdef.so", 1024, 900000000, false},
        {"net-" + std::string(64, 'a') + ".so", 200u << 20, 950000000, false},
        {"net-" + std::string(64, 'a') + ".sum", 130, 950000000, false},
        {"net-" + std::string(64, 'b') + ".so", 100u << 20, 1000000000, true},
        {"net-" + std::string(64, 'b') + ".sum", 130, 1000000000, true},
    };
    for (const Planted& planted : kPlanted) {
        const fs::path file = Folder() / planted.sName;
        std::ofstream{file};
        // Sparse: the size counts, the disk is spared.
        fs::resize_file(file, planted.nBytes);
        const timespec aTimes[2] = {{planted.tUsed, 0}, {planted.tUsed, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), aTimes, 0), 0);
    }
    ASSERT_EQ(Sim(Network(kOne, "one.crv"), true).nStatus, 0);
    const std::vector<std::string> vFiles = Files();
    for (const Planted& planted : kPlanted)
        EXPECT_EQ(std::count(vFiles.begin(), vFiles.end(), planted.sName), planted.bKept ? 1 : 0) << planted.sName;
    EXPECT_EQ(vFiles.size(), 4u) << "the network just built is not there whole";
}

// A timeout, Ctrl+C or a SIGTERM during the compile ends every process the
// compiler started and removes what it wrote; a signal ends corvane-sim as
// it would have without the cache.
TEST_F(CompiledCache, StoppingACompileLeavesNoCompilerRunning)
{
    UseCompiler("lingering-cc", kLingeringCompiler);
    const std::string sModel = Network(kOne, "one.crv");
    struct Case {
        const char* pWhat;
        int nSignal;
    };
    for (const Case& c : {Case{"--timeout", 0}, Case{"SIGINT", SIGINT}, Case{"SIGTERM", SIGTERM}}) {
        fs::remove(m_dir / "lingering-cc.pids");
        int nStatus = 0;
        if (c.nSignal == 0) {
            ProcessResult run = RunProcess(CORVANE_SIM, {"run", sModel, "--native", "--timeout", "1"});
            EXPECT_EQ(run.nStatus, 3) << run.sErr;
            EXPECT_EQ(run.sErr, "corvane-sim: timed out: stopped after 1 s, before the run started\n");
        } else {
            // Started as a shell starts a job, the signals' default actions in place.
            posix_spawnattr_t attributes;
            posix_spawnattr_init(&attributes);
            sigset_t signals;
            sigemptyset(&signals);
            posix_spawnattr_setsigmask(&attributes, &signals);
            sigaddset(&signals, SIGINT);
            sigaddset(&signals, SIGTERM);
            posix_spawnattr_setsigdefault(&attributes, &signals);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
            std::vector<std::string> vArgs{CORVANE_SIM, "run", sModel, "--native"};
            std::vector<char*> vArgv;
            for (std::string& sArg : vArgs) vArgv.push_back(sArg.data());
            vArgv.push_back(nullptr);
            pid_t nSim = 0;
            ASSERT_EQ(posix_spawn(&nSim, CORVANE_SIM, nullptr, &attributes, vArgv.data(), environ), 0);
            posix_spawnattr_destroy(&attributes);
            ASSERT_EQ(CompilerPids("lingering-cc").size(), 2u) << c.pWhat << ": the compiler did not start";
            kill(nSim, c.nSignal);
            waitpid(nSim, &nStatus, 0);
            EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == c.nSignal) << c.pWhat << ": status " << nStatus;
        }
        const std::vector<pid_t> vPids = CompilerPids("lingering-cc");
        ASSERT_EQ(vPids.size(), 2u) << c.pWhat;
        for (pid_t nPid : vPids) EXPECT_TRUE(IsGone(nPid)) << c.pWhat << ": process " << nPid << " lives on";
        EXPECT_EQ(Files(), std::vector<std::string>{}) << c.pWhat;
    }
}

}  // namespace
