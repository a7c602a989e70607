#include "native/NativeLibrary.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "native/CRuntime.h"

extern char** environ;

namespace {

// The compile under way, for StopCompiling, which may run in a signal
// handler and so keeps to a lock-free atomic and a fixed buffer. The state
// is one of these or the pid of the compiler, which leads a process group
// of its own, and its output file.
constexpr pid_t kIdle = 0, kStarting = -1, kStopping = -2, kStopped = -3;
std::atomic<pid_t> g_nCompiler{kIdle};
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads it");
char g_szOutput[PATH_MAX];

// The signals whose handler stops a compile.
sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// For a compile that StopCompiling took over: the process ends any moment.
[[noreturn]] void WaitForTheEnd()
{
    for (;;) pause();
}

// A millisecond's sleep that is safe in a signal handler.
void Nap() { poll(nullptr, 0, 1); }

// Starts the command in a process group of its own and makes it known to
// StopCompiling; -1 with errno set when it cannot start. The stop signals
// wait meanwhile: their handler, run in this thread, would wait for this
// very start to end. Its stderr goes to nErrFile unless that is -1.
pid_t StartCompiler(std::vector<char*>& vArgv, int nErrFile)
{
    const sigset_t stop = StopSignals();
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &stop, &old);
    pid_t nState = kIdle;
    if (!g_nCompiler.compare_exchange_strong(nState, kStarting)) WaitForTheEnd();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &old);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (nErrFile >= 0) posix_spawn_file_actions_adddup2(&actions, nErrFile, STDERR_FILENO);
    pid_t nPid = 0;
    const int nError = posix_spawnp(&nPid, vArgv[0], &actions, &attributes, vArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    g_nCompiler = nError == 0 ? nPid : kIdle;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = nError;
    return nError == 0 ? nPid : -1;
}

// Waits for the compiler; its exit status, 128 + the signal that ended it,
// or -1 with errno set.
int WaitForCompiler(pid_t nPid)
{
    siginfo_t info{};
    int nWaited;
    // Left unreaped until it is no longer known, so that StopCompiling never
    // signals a group whose id has been given to another.
    while ((nWaited = waitid(P_PID, nPid, &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
    }
    const int nWaitError = errno;
    pid_t nState = nPid;
    if (!g_nCompiler.compare_exchange_strong(nState, kIdle)) WaitForTheEnd();
    if (nWaited != 0) {
        errno = nWaitError;
        return -1;
    }
    while (waitpid(nPid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

// Starts the command and waits for it; its exit status, or -1 with errno
// set when it could not start. sOutput is the file it writes.
int RunCommand(const std::vector<std::string>& vArgs, const std::string& sOutput, int nErrFile)
{
    if (sOutput.size() >= sizeof g_szOutput) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::vector<char*> vArgv;
    for (const std::string& sArg : vArgs) vArgv.push_back(const_cast<char*>(sArg.c_str()));
    vArgv.push_back(nullptr);
    // No stopper reads it before the compiler is known.
    std::memcpy(g_szOutput, sOutput.c_str(), sOutput.size() + 1);
    // What the compiler's driver leaves behind when it dies comes to this
    // process, so that StopCompiling can wait for all of it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t nPid = StartCompiler(vArgv, nErrFile);
    return nPid < 0 ? -1 : WaitForCompiler(nPid);
}

// Kills the compiler's whole group and waits for every process of it, so
// that none writes the output after it was removed.
void EndCompiler(pid_t nGroup)
{
    kill(-nGroup, SIGKILL);
    while (waitpid(-nGroup, nullptr, 0) > 0 || errno == EINTR) {
    }
    unlink(g_szOutput);
}

bool IsExecutable(const std::string& sPath) { return access(sPath.c_str(), X_OK) == 0; }

// Runs the compiler's command that writes sOutput; false with the reason in
// sWhy, and nothing left at sOutput.
bool RunCompiler(const std::vector<std::string>& vArgs, const std::string& sOutput, int nErrFile, std::string& sWhy)
{
    const int nStatus = RunCommand(vArgs, sOutput, nErrFile);
    if (nStatus == 0) return true;
    const int nError = errno;
    std::remove(sOutput.c_str());
    if (nStatus < 0) sWhy = "cannot run the C compiler '" + vArgs.front() + "': " + std::strerror(nError) + " (set CC to one)";
    else sWhy = "the C compiler '" + vArgs.front() + "' failed with status " + std::to_string(nStatus);
    return false;
}

// What was written to the temporary file from its start.
std::string ReadBack(FILE* pFile)
{
    std::string sText;
    std::rewind(pFile);
    char szBuffer[4096];
    for (size_t nRead; (nRead = std::fread(szBuffer, 1, sizeof szBuffer, pFile)) > 0;) sText.append(szBuffer, nRead);
    return sText;
}

}  // namespace

NativeLibrary::~NativeLibrary()
{
    if (m_hLibrary != nullptr) dlclose(m_hLibrary);
}

std::vector<std::string> NativeLibrary::CompilerCommand()
{
    std::vector<std::string> vCommand;
    const char* pCc = std::getenv("CC");
    std::istringstream words(pCc != nullptr ? pCc : "");
    for (std::string sWord; words >> sWord;) vCommand.push_back(sWord);
    if (vCommand.empty()) vCommand.push_back("cc");
    return vCommand;
}

bool NativeLibrary::CompilerPresent()
{
    const std::string sProgram = CompilerCommand().front();
    if (sProgram.find('/') != std::string::npos) return IsExecutable(sProgram);
    const char* pPath = std::getenv("PATH");
    std::istringstream dirs(pPath != nullptr ? pPath : "/usr/bin:/bin");
    for (std::string sDir; std::getline(dirs, sDir, ':');)
        if (IsExecutable((sDir.empty() ? "." : sDir) + "/" + sProgram)) return true;
    return false;
}

std::vector<std::string> NativeLibrary::BuildCommand(const std::vector<std::string>& vSources,
                                                     const std::string& sLibrary)
{
    std::vector<std::string> vArgs = CompilerCommand();
    vArgs.insert(vArgs.end(), {"-O2", "-fPIC", "-shared"});
    vArgs.insert(vArgs.end(), kCFlags, kCFlags + kCFlagCount);
    vArgs.insert(vArgs.end(), {"-o", sLibrary});
    vArgs.insert(vArgs.end(), vSources.begin(), vSources.end());
    vArgs.push_back("-lm");
    return vArgs;
}

std::vector<std::string> NativeLibrary::ProgramCommand(const std::string& sSource, const std::string& sProgram)
{
    std::vector<std::string> vArgs = CompilerCommand();
    vArgs.push_back("-O2");
    vArgs.insert(vArgs.end(), kCFlags, kCFlags + kCFlagCount);
    vArgs.insert(vArgs.end(), {"-pthread", "-DCORVANE_MAIN", sSource, "-o", sProgram, "-lm"});
    return vArgs;
}

bool NativeLibrary::Compile(const std::vector<std::string>& vSources, const std::string& sOutput, std::string& sWhy)
{
    return RunCompiler(BuildCommand(vSources, sOutput), sOutput, -1, sWhy);
}

bool NativeLibrary::CompileProgram(const std::string& sSource, const std::string& sProgram, std::string& sComplaints,
                                   std::string& sWhy)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pComplaints(std::tmpfile(), std::fclose);
    if (!pComplaints) {
        sWhy = std::string("cannot keep the C compiler's messages: ") + std::strerror(errno);
        return false;
    }
    const bool bBuilt = RunCompiler(ProgramCommand(sSource, sProgram), sProgram, fileno(pComplaints.get()), sWhy);
    sComplaints = ReadBack(pComplaints.get());
    return bBuilt;
}

void NativeLibrary::StopCompiling()
{
    // Held for good, the process ending next: a second stop, in another
    // thread, waits for the first to end.
    const sigset_t stop = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    for (;;) {
        pid_t nState = g_nCompiler;
        if (nState == kStopped) return;
        if (nState >= kIdle && g_nCompiler.compare_exchange_strong(nState, kStopping)) {
            if (nState != kIdle) EndCompiler(nState);
            g_nCompiler = kStopped;
            return;
        }
        Nap();
    }
}

bool NativeLibrary::Load(const std::string& sLibrary, std::string& sWhy)
{
    // A path without a slash would be looked for on the library path.
    const std::string sPath = sLibrary.find('/') == std::string::npos ? "./" + sLibrary : sLibrary;
    m_hLibrary = dlopen(sPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_hLibrary != nullptr) return true;
    const char* pError = dlerror();
    sWhy = pError != nullptr ? pError : "cannot load '" + sLibrary + "'";
    return false;
}

bool NativeLibrary::LoadOpen(int nFile, std::string& sWhy)
{
    // The descriptor's name under /proc opens the very file it holds.
    const std::string sPath = "/proc/self/fd/" + std::to_string(nFile);
    if (Load(sPath, sWhy)) return true;
    // The loader names the file by that path, which tells a reader nothing.
    if (sWhy.compare(0, sPath.size() + 2, sPath + ": ") == 0) sWhy.erase(0, sPath.size() + 2);
    return false;
}

void* NativeLibrary::Symbol(const std::string& sName) const
{
    return m_hLibrary != nullptr ? dlsym(m_hLibrary, sName.c_str()) : nullptr;
}
