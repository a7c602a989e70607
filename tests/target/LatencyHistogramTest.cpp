// The latency histogram's buckets and percentiles.
#include <gtest/gtest.h>

#include <cmath>

#include "LatencyHistogram.h"

namespace {

TEST(LatencyHistogram, PutsEachDurationInTheBucketWhoseEdgeHoldsIt)
{
    struct Case {
        double dSeconds;
        int nBucket;
    };
    const Case kCases[] = {
        {-1, 0},         {0, 0},          {1e-6, 0},        {1.1e-6, 1},    {1.2589e-6, 1},
        {1.26e-6, 2},    {1e-5, 10},      {1.0001e-5, 11},  {1e-3, 30},     {0.5, 57},
        {10, 70},        {10.5, 71},      {1e300, 71},      {NAN, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(LatencyHistogram::BucketOf(c.dSeconds), c.nBucket) << c.dSeconds;
    EXPECT_DOUBLE_EQ(LatencyHistogram::UpperEdge(10), 1e-5);
    EXPECT_DOUBLE_EQ(LatencyHistogram::UpperEdge(70), 10);
    EXPECT_EQ(LatencyHistogram::UpperEdge(71), HUGE_VAL);
}

// Ninety-nine cycles of 10 µs and one of 5 ms: the median and the 99th
// percentile are the short ones' bucket, the tail the long one itself.
TEST(LatencyHistogram, PercentilesAreBucketEdgesNeverAboveTheLargest)
{
    LatencyHistogram histogram;
    EXPECT_EQ(histogram.Percentile(0.5), 0);
    for (int i = 0; i < 99; i++) histogram.Add(1e-5);
    histogram.Add(5e-3);
    EXPECT_EQ(histogram.Count(), 100u);
    EXPECT_DOUBLE_EQ(histogram.Percentile(0.5), 1e-5);
    EXPECT_DOUBLE_EQ(histogram.Percentile(0.99), 1e-5);
    EXPECT_EQ(histogram.Percentile(0.999), 5e-3);
    EXPECT_EQ(histogram.Percentile(1), 5e-3);
    EXPECT_EQ(histogram.Max(), 5e-3);
}

}  // namespace
