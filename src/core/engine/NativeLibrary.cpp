#include "engine/NativeLibrary.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "engine/CRuntime.h"

extern char** environ;

namespace {

// The compile under way, so that StopCompiling can find it: the compiler's
// process and the file it writes. The compiler stays in this process's
// group, so that an interrupt from the terminal reaches it too.
std::mutex g_compileMutex;
pid_t g_nCompiler = 0;
std::string g_sCompilerOutput;

// Starts the command and waits for it; its exit status, or -1 with errno
// set when it could not start. sOutput is the file it writes.
int RunCommand(const std::vector<std::string>& vArgs, const std::string& sOutput)
{
    std::vector<char*> vArgv;
    for (const std::string& sArg : vArgs) vArgv.push_back(const_cast<char*>(sArg.c_str()));
    vArgv.push_back(nullptr);
    pid_t nPid;
    {
        std::lock_guard<std::mutex> lock(g_compileMutex);
        int nError = posix_spawnp(&nPid, vArgv[0], nullptr, nullptr, vArgv.data(), environ);
        if (nError != 0) {
            errno = nError;
            return -1;
        }
        g_nCompiler = nPid;
        g_sCompilerOutput = sOutput;
    }
    int nStatus = 0;
    int nWaited;
    while ((nWaited = waitpid(nPid, &nStatus, 0)) < 0 && errno == EINTR) {
    }
    const int nWaitError = errno;
    {
        // Waits for good once StopCompiling has run: the compiler it killed
        // is no failure to report.
        std::lock_guard<std::mutex> lock(g_compileMutex);
        g_nCompiler = 0;
    }
    if (nWaited < 0) {
        errno = nWaitError;
        return -1;
    }
    if (WIFEXITED(nStatus)) return WEXITSTATUS(nStatus);
    return 128 + (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
}

bool IsExecutable(const std::string& sPath) { return access(sPath.c_str(), X_OK) == 0; }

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

bool NativeLibrary::Compile(const std::vector<std::string>& vSources, const std::string& sOutput, std::string& sWhy)
{
    const std::vector<std::string> vArgs = BuildCommand(vSources, sOutput);
    const int nStatus = RunCommand(vArgs, sOutput);
    if (nStatus == 0) return true;
    const int nError = errno;
    std::remove(sOutput.c_str());
    if (nStatus < 0) sWhy = "cannot run the C compiler '" + vArgs.front() + "': " + std::strerror(nError) + " (set CC to one)";
    else sWhy = "the C compiler '" + vArgs.front() + "' failed with status " + std::to_string(nStatus);
    return false;
}

void NativeLibrary::StopCompiling()
{
    // Taken for good: the process ends next.
    g_compileMutex.lock();
    if (g_nCompiler == 0) return;
    kill(g_nCompiler, SIGKILL);
    // Gone before its file goes, so that it does not write the file again.
    waitpid(g_nCompiler, nullptr, 0);
    std::remove(g_sCompilerOutput.c_str());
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
