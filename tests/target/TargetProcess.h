// corvane-target run as a program by the tests.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

inline std::string ReadAll(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program in the background, its output in files of the folder, ended
// by a signal once its standard error shows a line.
class Target {
public:
    Target(const TempFolder& folder, const std::vector<std::string>& vArgs)
        : m_sOut(folder.Path() + "/out" + m_sSerial), m_sErr(folder.Path() + "/err" + m_sSerial)
    {
        m_nPid = fork();
        if (m_nPid != 0) return;
        if (!freopen(m_sOut.c_str(), "w", stdout) || !freopen(m_sErr.c_str(), "w", stderr)) _exit(127);
        std::vector<char*> vArgv = {const_cast<char*>(CORVANE_TARGET)};
        for (const std::string& sArg : vArgs) vArgv.push_back(const_cast<char*>(sArg.c_str()));
        vArgv.push_back(nullptr);
        execv(CORVANE_TARGET, vArgv.data());
        _exit(127);
    }
    ~Target()
    {
        if (m_nPid > 0 && waitpid(m_nPid, nullptr, WNOHANG) == 0) {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, nullptr, 0);
        }
    }

    // Waits up to a minute for the text on standard error.
    bool Says(const std::string& sText) const
    {
        for (int i = 0; i < 6000; i++) {
            if (Err().find(sText) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Sends the signal and returns the exit status; -1 when a signal ended it.
    int StopWith(int nSignal)
    {
        kill(m_nPid, nSignal);
        int nStatus = 0;
        waitpid(m_nPid, &nStatus, 0);
        m_nPid = -1;
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }
    // The port it listens on, once it says so; 0 when it never does.
    std::uint16_t Port() const
    {
        const std::string sMark = " port ";
        if (!Says(sMark)) return 0;
        const std::string sErr = Err();
        return static_cast<std::uint16_t>(std::atoi(sErr.c_str() + sErr.find(sMark) + sMark.size()));
    }
    pid_t Pid() const { return m_nPid; }
    std::string Out() const { return ReadAll(m_sOut); }
    std::string Err() const { return ReadAll(m_sErr); }

private:
    // Each program started in one folder writes files of its own, so a
    // restarted target's output is never read from its predecessor's.
    static int NextSerial()
    {
        static int s_nStarted = 0;
        return s_nStarted++;
    }

    const std::string m_sSerial = std::to_string(NextSerial());
    std::string m_sOut, m_sErr;
    pid_t m_nPid = -1;
};
