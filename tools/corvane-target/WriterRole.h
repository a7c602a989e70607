#pragma once

#include <cstdint>
#include <mutex>

// Which connection may change the target: the first to write, start, stop or
// erase holds the role until it disconnects; the others are told "busy".
class WriterRole {
public:
    // Whether nSession holds the role now, taking it when free.
    bool Claim(std::uint64_t nSession);
    void Release(std::uint64_t nSession);

private:
    std::mutex m_mutex;
    std::uint64_t m_nHolder = 0;  // 0: nobody
};
