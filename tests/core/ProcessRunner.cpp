/*
 * Runs a program in a forked child whose standard output and error go to temporary files, then
 * reads and deletes those files once the child has ended. TempPath creates each file under a
 * unique name before the fork, because the child opens them by path. WriteTempFile reuses TempPath
 * for input files.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A child that hangs is ended by SIGALRM instead of hanging the tests; no
// test's child comes anywhere near this.
constexpr unsigned kHangSeconds = 300;

std::string TempPath(const char* pSuffix)
{
    std::string sPath = std::string("/tmp/corvane-test-XXXXXX") + pSuffix;
    // The suffix length tells mkstemps how many trailing characters to keep after the six X's it
    // replaces.
    int fd = mkstemps(sPath.data(), static_cast<int>(std::char_traits<char>::length(pSuffix)));
    if (fd >= 0) close(fd);
    return sPath;
}

std::string Slurp(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::remove(sPath.c_str());
    return text.str();
}

}  // namespace

ProcessResult RunProcess(const std::string& sProgram, const std::vector<std::string>& vArgs)
{
    std::string sOut = TempPath(".out");
    std::string sErr = TempPath(".err");
    pid_t pid = fork();
    if (pid == 0) {
        // O_TRUNC without O_CREAT relies on TempPath having already created both files.
        int fdOut = open(sOut.c_str(), O_WRONLY | O_TRUNC);
        int fdErr = open(sErr.c_str(), O_WRONLY | O_TRUNC);
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        // The alarm survives execv, so a child still running after kHangSeconds dies of SIGALRM
        // and its status becomes -1.
        alarm(kHangSeconds);
        std::vector<char*> vArgv{const_cast<char*>(sProgram.c_str())};
        for (const std::string& sArg : vArgs) vArgv.push_back(const_cast<char*>(sArg.c_str()));
        vArgv.push_back(nullptr);
        execv(sProgram.c_str(), vArgv.data());
        // Only reached when execv fails; _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return ProcessResult{WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, Slurp(sOut), Slurp(sErr)};
}

std::string WriteTempFile(const std::string& sText, const char* pSuffix)
{
    std::string sPath = TempPath(pSuffix);
    std::ofstream(sPath, std::ios::binary) << sText;
    return sPath;
}
