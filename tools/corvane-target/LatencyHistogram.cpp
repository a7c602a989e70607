/*
 * Puts each duration in a log-spaced bucket and answers a percentile by summing bucket counts
 * until the wanted rank is reached.
 */
#include "LatencyHistogram.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLowest = 1e-6;

}  // namespace

void LatencyHistogram::Add(double dSeconds)
{
    dSeconds = std::max(dSeconds, 0.0);
    std::atomic<std::uint64_t>& nBucket = m_vCounts[BucketOf(dSeconds)];
    // Only one thread adds, so a load and a store make no increment get lost.
    nBucket.store(nBucket.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    m_nCount.store(m_nCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (dSeconds > m_dMax.load(std::memory_order_relaxed)) m_dMax.store(dSeconds, std::memory_order_relaxed);
}

double LatencyHistogram::Percentile(double dFraction) const
{
    const std::uint64_t nCount = Count();
    if (nCount == 0) return 0;
    // The rank of the duration asked for, counted from 1.
    const auto nRank = static_cast<std::uint64_t>(std::max(1.0, std::ceil(dFraction * static_cast<double>(nCount))));
    std::uint64_t nSeen = 0;
    for (int n = 0; n < kBuckets; n++) {
        nSeen += m_vCounts[n].load(std::memory_order_relaxed);
        // Capped at the largest seen; the last bucket's edge is infinite.
        if (nSeen >= nRank) return std::min(UpperEdge(n), Max());
    }
    return Max();
}

double LatencyHistogram::UpperEdge(int nBucket)
{
    if (nBucket >= kBuckets - 1) return HUGE_VAL;
    return kLowest * std::pow(10.0, static_cast<double>(nBucket) / kPerDecade);
}

int LatencyHistogram::BucketOf(double dSeconds)
{
    if (!(dSeconds > kLowest)) return 0;
    // The bucket is the first whose edge is at least the duration: 2.5 µs gives ceil(3.98) = 4,
    // whose edge is about 2.51 µs; the small subtraction keeps a duration on an edge from rounding
    // up into the next bucket.
    const double dStep = std::ceil(std::log10(dSeconds / kLowest) * kPerDecade - 1e-9);
    return static_cast<int>(std::min(dStep, static_cast<double>(kBuckets - 1)));
}
