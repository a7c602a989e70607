// The desktop program's connection to one target. A thread of its own does
// all the network work, each call with a timeout, so the user interface never
// waits on the network: commands queue to the thread, and what became of them
// queues back, announced by a message posted to a window whose handler takes
// the events. While connected the thread asks the target's status about once
// a second and, while monitoring, reads the samples as they come.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/WindowTypes.h"
#include "target/TargetClient.h"

class TargetLink {
public:
    enum class Command { kConnect, kWrite, kVerify, kErase, kStart, kStop, kMonitor };

    struct Event {
        enum class Kind {
            kDone,     // a command's answer: sWhy empty, or the refusal
            kStatus,   // the target's status
            kSamples,  // monitored samples
            kLost,     // the connection ended by itself, sWhy says why
        };
        Kind nKind = Kind::kDone;
        Command nCommand = Command::kConnect;
        std::string sWhy;
        TargetStatus status;
        bool bEqual = false;       // verify: the target holds the network asked about
        std::string sStoredHash;   // verify: what it holds; empty when none
        MonitorBatch batch;
    };

    // nMessage goes to hNotify, from the link's thread, when events wait.
    TargetLink(HWND hNotify, UINT nMessage);
    // Ends the connection; a command under way finishes or times out first.
    ~TargetLink();
    TargetLink(const TargetLink&) = delete;
    TargetLink& operator=(const TargetLink&) = delete;

    // The key is read from sKeyFile on the link's thread, never here.
    void Connect(const std::string& sAddress, std::uint16_t nPort, const std::string& sKeyFile);
    void Write(NetworkBundle bundle, bool bStopFirst);
    void Verify(const std::string& sHash);
    void Erase();
    void Start();
    void Stop();
    // A sample every nEvery-th cycle; no probes end monitoring.
    void Monitor(const std::vector<std::string>& vProbes, std::uint32_t nEvery);

    std::vector<Event> TakeEvents();

private:
    struct Job {
        explicit Job(Command nWhat = Command::kConnect) : nCommand(nWhat) {}

        Command nCommand;
        std::string sAddress;
        std::uint16_t nPort = 0;
        std::string sText;  // the key file, or the hash to verify
        NetworkBundle bundle;
        bool bStopFirst = false;
        std::vector<std::string> vProbes;
        std::uint32_t nEvery = 1;
    };

    void Queue(Job job);
    void Serve();
    bool RunNextJob();
    void Run(const Job& job);
    std::string RunCommand(const Job& job, Event& event);
    std::string ConnectTo(const Job& job);
    void AskStatus();
    void ReadSamples();
    void Post(Event event);
    // A failed call either refused (the connection stays) or lost the connection.
    bool Lost(const std::string& sWhy);

    HWND m_hNotify;
    UINT m_nMessage;
    TargetClient m_client;  // the link's thread only
    bool m_bMonitoring = false;  // the link's thread only
    std::chrono::steady_clock::time_point m_tNextStatus;  // the link's thread only

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_qJobs;
    std::vector<Event> m_vEvents;
    bool m_bQuit = false;
    std::thread m_thread;  // last: started once everything above is in place
};
