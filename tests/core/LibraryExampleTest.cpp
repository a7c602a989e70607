// The example networks built on the script library, run by corvane-sim from
// the build tree: their includes are found in the Library folder beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CsvRows.h"
#include "ProcessRunner.h"

namespace {

std::string Example(const char* pName) { return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName; }

std::vector<std::vector<double>> Probe(const char* pExample, std::vector<std::string> vProbes)
{
    std::vector<std::string> vArgs = {"run", Example(pExample), "--quiet", "--csv", "-"};
    for (const std::string& sProbe : vProbes) vArgs.insert(vArgs.end(), {"--probe", sProbe});
    ProcessResult result = RunProcess(CORVANE_SIM, vArgs);
    EXPECT_EQ(result.nStatus, 0) << pExample << ": " << result.sErr;
    EXPECT_EQ(result.sErr, "") << pExample;
    return CsvRows(result.sOut);
}

// The first row at or after time t.
const std::vector<double>& RowAt(const std::vector<std::vector<double>>& vRows, double t)
{
    for (const std::vector<double>& vRow : vRows)
        if (vRow[0] >= t - 1e-9) return vRow;
    return vRows.back();
}

// The amplitude of the frequency f in column nColumn over the rows from
// tFrom on, a whole number of its periods long, sampled evenly.
double Amplitude(const std::vector<std::vector<double>>& vRows, size_t nColumn, double f, double tFrom)
{
    std::complex<double> sum;
    int nCount = 0;
    for (const std::vector<double>& vRow : vRows) {
        if (vRow[0] < tFrom - 1e-9) continue;
        sum += vRow[nColumn] * std::polar(1.0, -2 * M_PI * f * vRow[0]);
        nCount++;
    }
    return 2 * std::abs(sum) / nCount;
}

// The mean and standard deviation of a column.
std::pair<double, double> MeanAndDeviation(const std::vector<std::vector<double>>& vRows, size_t nColumn)
{
    double dSum = 0, dSquares = 0;
    for (const std::vector<double>& vRow : vRows) dSum += vRow[nColumn];
    double dMean = dSum / vRows.size();
    for (const std::vector<double>& vRow : vRows) dSquares += (vRow[nColumn] - dMean) * (vRow[nColumn] - dMean);
    return {dMean, std::sqrt(dSquares / (vRows.size() - 1))};
}

TEST(LibraryExample, EveryNetworkLoadsChecksAndRuns)
{
    for (const char* pExample :
         {"library-pid.crv", "library-sources.crv", "library-thermostat.crv", "library-tracking.crv",
          "library-filters.crv", "library-signals.crv", "library-logic.crv", "library-sampling.crv"}) {
        ProcessResult result = RunProcess(CORVANE_SIM, {"run", Example(pExample), "--quiet"});
        EXPECT_EQ(result.nStatus, 0) << pExample << ": " << result.sErr;
        EXPECT_EQ(result.sErr, "") << pExample;
    }
}

TEST(LibraryExample, PidBringsThePlantToTheSetpoint)
{
    // Columns: time, setpoint, plant output.
    auto vRows = Probe("library-pid.crv", {"Setpoint.r", "Plant.y"});
    ASSERT_GT(vRows.size(), 9000u);
    for (const std::vector<double>& vRow : vRows) {
        ASSERT_EQ(vRow.size(), 3u);
        // Dead time and a lag: nothing moves before the step, and the loop
        // overshoots by a few percent at most.
        if (vRow[0] < 1) {
            EXPECT_EQ(vRow[2], 0) << "at t = " << vRow[0];
        }
        EXPECT_LT(vRow[2], 1.05) << "at t = " << vRow[0];
    }
    EXPECT_EQ(vRows.back()[1], 1);
    EXPECT_NEAR(vRows.back()[2], 1, 0.001);
}

// By hand until 2 s, then automatic from near the manual value; held at the
// limit while the setpoint asks too much, and off it at once when it asks
// less: no windup.
TEST(LibraryExample, TrackingPidTakesOverSmoothlyAndDoesNotWindUp)
{
    // Columns: time, setpoint, controller output, plant output.
    auto vRows = Probe("library-tracking.crv", {"Setpoint.r", "PID.u", "Plant.y"});
    ASSERT_GT(vRows.size(), 19000u);
    auto at = [&vRows](double t) {
        for (const std::vector<double>& vRow : vRows)
            if (vRow[0] >= t - 1e-9) return vRow;
        return vRows.back();
    };
    EXPECT_EQ(at(1.5)[2], 0.5);
    EXPECT_NEAR(at(2.0)[2], 0.5, 0.1);
    EXPECT_NEAR(at(7.9)[3], 1, 0.01);
    EXPECT_EQ(at(13.9)[2], 1.2);
    EXPECT_LT(at(14.1)[2], 1.2);
    EXPECT_NEAR(vRows.back()[3], 1, 0.01);
}

TEST(LibraryExample, ThermostatHoldsTheRoomAroundTheSetpoint)
{
    // Columns: time, setpoint, heater, room temperature.
    auto vRows = Probe("library-thermostat.crv", {"Setpoint.sp", "Thermostat.heat", "Room.temp"});
    ASSERT_GT(vRows.size(), 29000u);
    int nSwitches = 0;
    for (size_t n = 1; n < vRows.size(); n++) {
        const std::vector<double>& vRow = vRows[n];
        const std::vector<double>& vBefore = vRows[n - 1];
        ASSERT_EQ(vRow.size(), 4u);
        EXPECT_TRUE(vRow[2] == 0 || vRow[2] == 1) << "at t = " << vRow[0];
        // The links hand the thermostat the values of the cycle before: it
        // switches on only 0.5 below the setpoint, off only 0.5 above.
        if (vRow[2] != vBefore[2]) {
            nSwitches++;
            double dBelow = vBefore[1] - vBefore[3];
            if (vRow[2] == 1) EXPECT_GE(dBelow, 0.5) << "switched on at t = " << vRow[0];
            else EXPECT_LE(dBelow, -0.5) << "switched off at t = " << vRow[0];
        }
        // Once warm, the room stays within the band widened by the heater's
        // dead time.
        if (vRow[0] > 60 && vRow[0] < 150) {
            EXPECT_NEAR(vRow[3], 18, 2) << "at t = " << vRow[0];
        }
        if (vRow[0] > 200) {
            EXPECT_NEAR(vRow[3], 21, 2) << "at t = " << vRow[0];
        }
    }
    EXPECT_GT(nSwitches, 10);
}

// The notch takes the hum off and keeps the slow wave; the pulses show the
// second-order low-pass's overshoot and ring frequency, the lead's kick of
// T1 / T2 and the washout's decay.
TEST(LibraryExample, FiltersTakeTheHumOffAndShapeThePulses)
{
    // Columns: time, hum, pulses, notched, smooth, lead, washed.
    auto vRows = Probe("library-filters.crv", {"Filters.hum", "Filters.steps", "Filters.notched", "Filters.smooth",
                                               "Filters.lead", "Filters.washed"});
    ASSERT_GT(vRows.size(), 5000u);
    // Past the notch's start, four seconds: two periods of the wave, 20 of the hum.
    EXPECT_NEAR(Amplitude(vRows, 1, 5, 2), 0.5, 0.01);
    EXPECT_LT(Amplitude(vRows, 3, 5, 2), 0.05 * Amplitude(vRows, 1, 5, 2));
    EXPECT_GT(Amplitude(vRows, 3, 0.5, 2), 0.95 * Amplitude(vRows, 1, 0.5, 2));

    double tRise = 0;
    for (const std::vector<double>& vRow : vRows)
        if (tRise == 0 && vRow[2] == 1) tRise = vRow[0];
    ASSERT_NEAR(tRise, 0.5, 0.002);
    // A step into w^2 / (s^2 + 2 zeta w s + w^2), w = 18.85, zeta = 0.3: the
    // peak of 1 + exp(-pi zeta / sqrt(1 - zeta^2)) at pi / (w sqrt(1 - zeta^2)).
    const double dZeta = 0.3, dRoot = std::sqrt(1 - dZeta * dZeta);
    std::vector<double> vPeak = vRows.front();
    for (const std::vector<double>& vRow : vRows)
        if (vRow[0] < tRise + 1 && vRow[4] > vPeak[4]) vPeak = vRow;
    EXPECT_NEAR(vPeak[4], 1 + std::exp(-M_PI * dZeta / dRoot), 0.002);
    EXPECT_NEAR(vPeak[0] - tRise, M_PI / (18.85 * dRoot), 0.002);
    // (0.3 s + 1) / (0.1 s + 1) kicks to 3 and falls back with 0.1 s;
    // s / (s + 5) passes the step and forgets it with 0.2 s.
    EXPECT_NEAR(RowAt(vRows, tRise)[5], 3, 0.03);
    EXPECT_NEAR(RowAt(vRows, tRise + 0.1)[5], 1 + 2 / M_E, 0.03);
    EXPECT_NEAR(RowAt(vRows, tRise)[6], 1, 0.01);
    EXPECT_NEAR(RowAt(vRows, tRise + 0.2)[6], 1 / M_E, 0.01);
}

// The pulses, the chirp's frequency and the spread of both noises.
TEST(LibraryExample, SignalsHaveTheirTimingAndSpread)
{
    // Columns: time, pulses, sweep, uniform, gauss.
    auto vRows = Probe("library-signals.crv", {"Signals.pulses", "Signals.sweep", "Signals.uniform", "Signals.gauss"});
    ASSERT_GT(vRows.size(), 590u);
    const double dStep = 0.01;
    std::vector<double> vRises, vFalls, vUpCrossings;
    for (size_t n = 1; n < vRows.size(); n++) {
        const std::vector<double>& vRow = vRows[n];
        const std::vector<double>& vBefore = vRows[n - 1];
        if (vRow[1] > vBefore[1]) vRises.push_back(vRow[0]);
        if (vRow[1] < vBefore[1]) vFalls.push_back(vRow[0]);
        if (vBefore[2] < 0 && vRow[2] >= 0)
            vUpCrossings.push_back(vBefore[0] + dStep * vBefore[2] / (vBefore[2] - vRow[2]));
    }
    // 0.25 s high every second from 0.5 s.
    ASSERT_EQ(vRises.size(), 6u);
    ASSERT_EQ(vFalls.size(), 6u);
    for (size_t n = 0; n < vRises.size(); n++) {
        EXPECT_NEAR(vRises[n], 0.5 + n, dStep / 2);
        EXPECT_NEAR(vFalls[n] - vRises[n], 0.25, dStep / 2);
    }
    // A linear chirp's phase is quadratic in time, so one whole cycle between
    // two upward crossings lasts exactly 1 / f at its middle, f running from
    // 0.5 Hz to 4 Hz over 6 s: 0.5 * 6 + 3.5 * 6 / 2 = 13.5 cycles.
    ASSERT_EQ(vUpCrossings.size(), 13u);
    for (size_t n = 1; n < vUpCrossings.size(); n++) {
        double tMiddle = (vUpCrossings[n - 1] + vUpCrossings[n]) / 2;
        EXPECT_NEAR((vUpCrossings[n] - vUpCrossings[n - 1]) * (0.5 + 3.5 * tMiddle / 6), 1, 0.01) << "at " << tMiddle;
    }
    // Uniform over -0.5..0.5: deviation 1 / sqrt(12). Gaussian of deviation
    // 0.2: 68 % within one deviation and 4.6 % beyond two, where a uniform
    // spread of the same deviation has 58 % and none. Bounds of four
    // standard errors of 600 draws.
    auto [dUniformMean, dUniformDeviation] = MeanAndDeviation(vRows, 3);
    auto [dGaussMean, dGaussDeviation] = MeanAndDeviation(vRows, 4);
    EXPECT_NEAR(dUniformMean, 0, 0.05);
    EXPECT_NEAR(dUniformDeviation, 1 / std::sqrt(12.0), 0.03);
    EXPECT_NEAR(dGaussMean, 0, 0.035);
    EXPECT_NEAR(dGaussDeviation, 0.2, 0.02);
    int nWithinOne = 0, nBeyondTwo = 0;
    for (const std::vector<double>& vRow : vRows) {
        EXPECT_TRUE(vRow[3] >= -0.5 && vRow[3] < 0.5) << "at t = " << vRow[0];
        if (std::abs(vRow[4]) < 0.2) nWithinOne++;
        if (std::abs(vRow[4]) > 0.4) nBeyondTwo++;
    }
    EXPECT_NEAR(static_cast<double>(nWithinOne) / vRows.size(), 0.683, 0.075);
    EXPECT_NEAR(static_cast<double>(nBeyondTwo) / vRows.size(), 0.0455, 0.034);
}

// Edges, the count and both timers against the input the Logic block saw:
// the on-delay rises exactly 0.3 s after u and only for pulses that long, the
// off-delay falls exactly 0.3 s after u.
TEST(LibraryExample, LogicCountsEdgesAndDelaysThePulses)
{
    // Columns: time, u, clear, up, down, count, on, off.
    auto vRows = Probe("library-logic.crv", {"Logic.u", "Logic.clear", "Logic.up", "Logic.down", "Logic.count",
                                             "Logic.on", "Logic.off"});
    ASSERT_GT(vRows.size(), 790u);
    const double dHalfStep = 0.005;
    double dBefore = 0, dCount = 0, dMostCounted = 0, tRise = -1, tFall = -1;
    int nShortPulses = 0, nDelayedRises = 0;
    double dOnBefore = 0;
    for (const std::vector<double>& vRow : vRows) {
        const double t = vRow[0], u = vRow[1];
        if (u != dBefore && u == 1) tRise = t;
        if (u != dBefore && u == 0) {
            tFall = t;
            if (t - tRise < 0.3 - dHalfStep) nShortPulses++;
        }
        double dUp = u == 1 && dBefore == 0;
        dCount = vRow[2] != 0 ? 0 : dCount + dUp;
        dMostCounted = std::max(dMostCounted, dCount);
        EXPECT_EQ(vRow[3], dUp) << "at t = " << t;
        EXPECT_EQ(vRow[4], u == 0 && dBefore == 1) << "at t = " << t;
        EXPECT_EQ(vRow[5], dCount) << "at t = " << t;
        EXPECT_EQ(vRow[6], u == 1 && t - tRise >= 0.3 - dHalfStep) << "at t = " << t;
        EXPECT_EQ(vRow[7], u == 1 || (tFall >= 0 && t - tFall < 0.3 - dHalfStep)) << "at t = " << t;
        if (vRow[6] == 1 && dOnBefore == 0) nDelayedRises++;
        dOnBefore = vRow[6];
        dBefore = u;
    }
    // The example shows both: short pulses the on-delay hides, long ones it
    // passes, and a count cleared on its way.
    EXPECT_GT(nShortPulses, 0);
    EXPECT_GT(nDelayedRises, 0);
    EXPECT_GT(dMostCounted, dCount);
}

// The held value changes only at the 0.2 s instants, to the input of that
// cycle, and the PWM of the same period is high for its duty of each period.
TEST(LibraryExample, SampleAndHoldSetsThePwmDutyOfEachPeriod)
{
    // Columns: time, sine, held, pulses.
    auto vRows = Probe("library-sampling.crv", {"Sampling.sn", "Sampling.held", "Sampling.pulses"});
    ASSERT_GT(vRows.size(), 5900u);
    const double dPeriod = 0.2;
    auto period = [dPeriod](double t) { return std::floor(t / dPeriod + 1e-6); };
    int nChecked = 0;
    // From the second row: the second cycle at TIME 0 samples again.
    for (size_t nFirst = 1; nFirst < vRows.size();) {
        const double dIndex = period(vRows[nFirst][0]);
        const double dHeld = vRows[nFirst][2];
        EXPECT_EQ(dHeld, vRows[nFirst][1]) << "sampled at t = " << vRows[nFirst][0];
        size_t nEnd = nFirst;
        int nHigh = 0;
        for (; nEnd < vRows.size() && period(vRows[nEnd][0]) == dIndex; nEnd++) {
            EXPECT_EQ(vRows[nEnd][2], dHeld) << "at t = " << vRows[nEnd][0];
            nHigh += vRows[nEnd][3] == 1;
        }
        // Whole periods only: the first holds a second cycle at TIME 0.
        const size_t nCycles = nEnd - nFirst;
        if (dIndex > 0 && nEnd < vRows.size()) {
            EXPECT_NEAR(static_cast<double>(nHigh) / nCycles, (dHeld + 1) / 2, 1.5 / nCycles)
                << "period from t = " << vRows[nFirst][0];
            nChecked++;
        }
        nFirst = nEnd;
    }
    EXPECT_GT(nChecked, 25);
}

// The quantiser's levels, the backlash's play and the integral within its
// limits and after its reset, against the sine they are fed.
TEST(LibraryExample, QuantiserBacklashAndIntegratorShapeTheSine)
{
    // Columns: time, sine, clear, levels, play, area.
    auto vRows = Probe("library-sampling.crv",
                       {"Sampling.sn", "Sampling.clear", "Sampling.levels", "Sampling.play", "Sampling.area"});
    ASSERT_GT(vRows.size(), 5900u);
    bool bAtTop = false, bAtBottom = false;
    for (size_t n = 1; n < vRows.size(); n++) {
        const std::vector<double>& vRow = vRows[n];
        const double t = vRow[0], u = vRow[1];
        EXPECT_NEAR(vRow[3] / 0.25, std::round(vRow[3] / 0.25), 1e-9) << "at t = " << t;
        EXPECT_LE(std::abs(vRow[3] - u), 0.125 + 1e-12) << "at t = " << t;
        // The play lets the output lag 0.25 behind and moves it only when pushed.
        EXPECT_LE(std::abs(vRow[4] - u), 0.25 + 1e-12) << "at t = " << t;
        if (vRow[4] != vRows[n - 1][4]) {
            EXPECT_NEAR(std::abs(vRow[4] - u), 0.25, 1e-12) << "at t = " << t;
        }
        EXPECT_TRUE(vRow[5] >= 0 && vRow[5] <= 1) << "at t = " << t;
        if (vRow[2] != 0) {
            EXPECT_EQ(vRow[5], 0) << "at t = " << t;
        }
        bAtTop = bAtTop || vRow[5] == 1;
        bAtBottom = bAtBottom || (t > 2 && t < 4 && vRow[5] == 0);
    }
    EXPECT_TRUE(bAtTop);
    EXPECT_TRUE(bAtBottom);
    // The integral of sin(pi t / 2) from 0, before it reaches the top, and
    // from the end of the reset at 5.5 s.
    auto integral = [](double tFrom, double t) {
        return 2 / M_PI * (std::cos(M_PI * tFrom / 2) - std::cos(M_PI * t / 2));
    };
    EXPECT_NEAR(RowAt(vRows, 1)[5], integral(0, 1), 0.005);
    EXPECT_NEAR(vRows.back()[5], integral(5.5, vRows.back()[0]), 0.005);
}

}  // namespace
