// The example networks built on the script library, run by corvane-sim from
// the build tree: their includes are found in the Library folder beside it.
#include <gtest/gtest.h>

#include <string>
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

TEST(LibraryExample, EveryNetworkLoadsChecksAndRuns)
{
    for (const char* pExample :
         {"library-pid.crv", "library-sources.crv", "library-thermostat.crv", "library-tracking.crv"}) {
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

}  // namespace
