#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Durations of many cycles, counted in log-spaced buckets from 1 µs to 10 s
// (ten to a decade), for percentiles without keeping every value. One thread
// adds while others may read: the counts are relaxed atomics, so a reader
// sees each count whole, though not all from the same instant.
class LatencyHistogram {
public:
    static constexpr int kPerDecade = 10;
    static constexpr int kDecades = 7;
    // One bucket below 1 µs, one at 10 s and beyond.
    static constexpr int kBuckets = kPerDecade * kDecades + 2;

    // From the one thread that measures; a negative duration counts as 0.
    void Add(double dSeconds);

    std::uint64_t Count() const { return m_nCount.load(std::memory_order_relaxed); }
    double Max() const { return m_dMax.load(std::memory_order_relaxed); }
    // The upper edge of the bucket that holds the fraction dFraction (0 to 1)
    // of the durations, at most the largest seen; 0 when none was added.
    double Percentile(double dFraction) const;

    // The upper edge of bucket n, in seconds.
    static double UpperEdge(int nBucket);
    static int BucketOf(double dSeconds);

private:
    std::array<std::atomic<std::uint64_t>, kBuckets> m_vCounts{};
    std::atomic<std::uint64_t> m_nCount{0};
    std::atomic<double> m_dMax{0};
};
