// The script library run through corvane-sim script, which finds it in the
// Library folder beside itself. Each piece is held against values worked out
// here, by hand or from the closed form of the continuous system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ProcessRunner.h"

namespace {

const double kPi = 3.141592653589793;

// A block with one input u and one output y that includes one library file
// and declares the globals named.
std::string Block(const char* pLibrary, const char* pGlobals, const char* pBody)
{
    std::string sGlobals = *pGlobals != '\0' ? std::string("var ") + pGlobals + ";\n" : std::string();
    return std::string("include \"") + pLibrary + "\"\n" + sGlobals + "module [y] = Test(u)\n{\n" + pBody + "\n}\n";
}

std::string Number(double d)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.17g", d);
    return sz;
}

// Runs the block for n cycles of dStep seconds and returns what --print
// wrote, by name: y, TIME and the extra names. The script lies in a folder
// of its own, which includes search first, so no stray file beside it can
// stand in for the library's.
std::map<std::string, double> RunBlock(const std::string& sScript, long nCycles, double dStep,
                                       std::vector<std::string> vOptions = {})
{
    char szDir[] = "/tmp/corvane-library-XXXXXX";
    EXPECT_NE(mkdtemp(szDir), nullptr);
    const std::string sPath = std::string(szDir) + "/test.txt";
    std::ofstream(sPath, std::ios::binary) << sScript;
    std::vector<std::string> vArgs = {"script", sPath, "--cycles", std::to_string(nCycles), "--step", Number(dStep),
                                      "--print", "y", "--print", "TIME"};
    vArgs.insert(vArgs.end(), vOptions.begin(), vOptions.end());
    ProcessResult result = RunProcess(CORVANE_SIM, vArgs);
    std::remove(sPath.c_str());
    rmdir(szDir);
    EXPECT_EQ(result.nStatus, 0) << result.sErr << sScript;
    std::map<std::string, double> values;
    std::istringstream lines(result.sOut);
    for (std::string sLine; std::getline(lines, sLine);) {
        std::string::size_type nEqual = sLine.find('=');
        if (nEqual == std::string::npos) continue;
        values[sLine.substr(0, nEqual)] = std::strtod(sLine.c_str() + nEqual + 1, nullptr);
    }
    return values;
}

// The first two cycles of a run both stand at TIME 0, later ones one step on.
long CyclesUntil(double dTime, double dStep) { return std::lround(dTime / dStep) + 2; }

// One call, one cycle, the input u set from outside.
struct StaticCase {
    const char* pLibrary;
    const char* pCall;
    double dInput;
    double dExpected;
};

TEST(LibraryScript, StaticCurvesAndSingleCycles)
{
    const StaticCase cases[] = {
        {"deadzone.txt", "deadzone(u, -1, 2)", 0.5, 0},
        {"deadzone.txt", "deadzone(u, -1, 2)", 2, 0},
        {"deadzone.txt", "deadzone(u, -1, 2)", -1, 0},
        {"deadzone.txt", "deadzone(u, -1, 2)", 3.5, 1.5},
        {"deadzone.txt", "deadzone(u, -1, 2)", -4, -3},
        {"deadzone.txt", "saturate(u, -1, 2)", 0.5, 0.5},
        {"deadzone.txt", "saturate(u, -1, 2)", 3.5, 2},
        {"deadzone.txt", "saturate(u, -1, 2)", -4, -1},
        // Limits the wrong way round, as the header says: inside out.
        {"deadzone.txt", "saturate(u, 1, -1)", 0, 1},
        {"deadzone.txt", "saturate(u, 1, -1)", 2, -1},
        {"deadzone.txt", "saturate(u, -1, 2)", 1 / 0.0, 2},
        {"deadzone.txt", "deadzone(u, -1, 2)", 1 / 0.0, 1 / 0.0},
        {"deadzone.txt", "deadzone(u, -1, 2)", -1 / 0.0, -1 / 0.0},
        // A dead zone the wrong way round is a jump at lo: u - lo below it,
        // u - hi from it on.
        {"deadzone.txt", "deadzone(u, 2, -1)", 0, -2},
        {"deadzone.txt", "deadzone(u, 2, -1)", 2, 3},
        {"deadzone.txt", "deadzone(u, 2, -1)", -3, -5},
        {"hysteresis.txt", "hysteresis(1, u, 0.7, 0.3)", 0.5, 0},
        {"hysteresis.txt", "hysteresis(0, u, 0.7, 0.3)", 0.8, 1},
        {"hysteresis.txt", "hysteresis(0, u, 0.3, 0.7)", 0.5, 0},
        {"hysteresis.txt", "hysteresis(1, u, 0.3, 0.7)", 0.5, 1},
        {"hysteresis.txt", "hysteresis(0, u, 0.3, 0.7)", 0.7, 1},
        {"hysteresis.txt", "hysteresis(1, u, 0.3, 0.7)", 0.3, 0},
        {"hysteresis.txt", "hysteresis(0, u, 0.3, 0.7)", 2, 1},
        {"hysteresis.txt", "hysteresis(1, u, 0.3, 0.7)", -2, 0},
        // pid_output(e, i, f, y, kp, kd, tf, lo, hi)
        {"pid.txt", "pid_output(u, 0, 0, 0, 3, 0, 1, -2, 5)", 1, 3},
        {"pid.txt", "pid_output(u, 0.5, 0, 0, 3, 0, 1, -2, 5)", 1, 3.5},
        {"pid.txt", "pid_output(u, 0, 0, 0, 3, 0, 1, -2, 5)", 2, 5},
        {"pid.txt", "pid_output(u, 0, 0, 0, 3, 0, 1, -2, 5)", -1, -2},
        {"pid.txt", "pid_output(0, 0, 1, u, 0, 2, 0.5, -10, 10)", 0.5, 2},
        {"pid.txt", "pid_output(0, 0, 1, u, 0, 2, 0.5, -10, 10)", 3, -8},
        // The first cycle has DTIME 0: a filter with no lag passes its input.
        {"lowpass.txt", "lowpass(0, u, 0)", 1.5, 1.5},
        {"fopdt.txt", "fopdt(0, fopdt_delay(0, u, 0), u, 2, 0)", 1.5, 3},
    };
    for (const StaticCase& c : cases) {
        std::string sBody = std::string("y = ") + c.pCall + ";";
        auto values = RunBlock(Block(c.pLibrary, "", sBody.c_str()), 1, 0.001, {"--set", "u=" + Number(c.dInput)});
        EXPECT_DOUBLE_EQ(values["y"], c.dExpected) << c.pCall << " with u = " << c.dInput;
    }
}

TEST(LibraryScript, NaNStaysVisibleThroughTheStaticCurves)
{
    for (const char* pCall : {"deadzone(0 / 0, -1, 2)", "saturate(0 / 0, -1, 2)"}) {
        std::string sBody = std::string("y = ") + pCall + ";";
        EXPECT_TRUE(std::isnan(RunBlock(Block("deadzone.txt", "", sBody.c_str()), 1, 0.001)["y"])) << pCall;
    }
}

// A block run until a simulated time, its y against a formula of the time
// the run ended at.
struct TimedCase {
    const char* pWhat;
    const char* pLibrary;
    const char* pGlobals;
    const char* pBody;
    double dUntil;
    std::function<double(double)> expected;
    double dTolerance;
};

void CheckTimed(const std::vector<TimedCase>& cases, double dStep = 0.001)
{
    for (const TimedCase& c : cases) {
        auto values = RunBlock(Block(c.pLibrary, c.pGlobals, c.pBody), CyclesUntil(c.dUntil, dStep), dStep);
        ASSERT_NEAR(values["TIME"], c.dUntil, 1e-9) << c.pWhat;
        EXPECT_NEAR(values["y"], c.expected(values["TIME"]), c.dTolerance) << c.pWhat << " at t = " << c.dUntil;
    }
}

std::function<double(double)> Always(double dValue)
{
    return [dValue](double) { return dValue; };
}

// Step response of w^2 / (s^2 + 2 zeta w s + w^2).
double SecondOrderStep(double w, double zeta, double t)
{
    if (zeta == 1) return 1 - std::exp(-w * t) * (1 + w * t);
    double wd = w * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w * t) * (std::cos(wd * t) + zeta / std::sqrt(1 - zeta * zeta) * std::sin(wd * t));
}

TEST(LibraryScript, LowPassStepResponses)
{
    auto first = [](double t) { return 1 - std::exp(-t / 0.5); };
    auto second = [](double t) { return SecondOrderStep(5, 0.5, t); };
    auto critical = [](double t) { return SecondOrderStep(5, 1, t); };
    const char* pSecond = "v = lowpass2_rate(v, y, 1, 5, 0.5); y = lowpass2_output(y, v);";
    const char* pCritical = "v = lowpass2_rate(v, y, 1, 5, 1); y = lowpass2_output(y, v);";
    CheckTimed({
        {"first order", "lowpass.txt", "", "y = lowpass(y, 1, 0.5);", 0.3, first, 1e-12},
        {"first order", "lowpass.txt", "", "y = lowpass(y, 1, 0.5);", 2, first, 1e-12},
        {"no lag", "lowpass.txt", "", "y = lowpass(y, 1, 0);", 0.2, Always(1), 0},
        {"second order", "lowpass.txt", "v", pSecond, 0.3, second, 3e-3},
        {"second order", "lowpass.txt", "v", pSecond, 0.8, second, 3e-3},
        {"second order", "lowpass.txt", "v", pSecond, 3, second, 3e-3},
        {"critically damped", "lowpass.txt", "v", pCritical, 0.4, critical, 3e-3},
        {"critically damped", "lowpass.txt", "v", pCritical, 2, critical, 3e-3},
    });
}

TEST(LibraryScript, TwoFiltersInOneBlockKeepTheirOwnState)
{
    const char* pScript = "include \"lowpass.txt\"\nvar z;\nmodule [y] = Test()\n{\n"
                          "    y = lowpass(y, 1, 0.5);\n    z = lowpass(z, 2, 0.1);\n}\n";
    auto values = RunBlock(pScript, CyclesUntil(0.3, 0.001), 0.001, {"--print", "z"});
    EXPECT_NEAR(values["y"], 1 - std::exp(-0.3 / 0.5), 1e-12);
    EXPECT_NEAR(values["z"], 2 * (1 - std::exp(-0.3 / 0.1)), 1e-12);
}

TEST(LibraryScript, RateLimiterRisesAndFallsAtItsRates)
{
    CheckTimed({
        {"rising", "ratelimit.txt", "", "y = ratelimit(y, 1, 2, 4);", 0.3, Always(0.6), 1e-9},
        {"risen", "ratelimit.txt", "", "y = ratelimit(y, 1, 2, 4);", 1, Always(1), 0},
        {"falling", "ratelimit.txt", "", "y = ratelimit(y, -1, 2, 4);", 0.1, Always(-0.4), 1e-9},
        {"fallen", "ratelimit.txt", "", "y = ratelimit(y, -1, 2, 4);", 0.5, Always(-1), 0},
    });
}

TEST(LibraryScript, HysteresisFollowsATriangle)
{
    // x rises from 0 to 1 over the first second and falls back over the next.
    const char* pBody = "var x = TIME;\nif (TIME > 1) x = 2 - TIME;\ny = hysteresis(y, x, 0.3, 0.7);";
    CheckTimed({
        {"below hi, never on", "hysteresis.txt", "", pBody, 0.5, Always(0), 0},
        {"past hi", "hysteresis.txt", "", pBody, 0.8, Always(1), 0},
        {"falling, above hi", "hysteresis.txt", "", pBody, 1.2, Always(1), 0},
        {"falling, between", "hysteresis.txt", "", pBody, 1.5, Always(1), 0},
        {"past lo", "hysteresis.txt", "", pBody, 1.8, Always(0), 0},
    });
}

TEST(LibraryScript, SourcesFollowTime)
{
    auto sine = [](double t) { return 2 * std::sin(2 * kPi * 1.5 * t + 0.3); };
    // square(2, 0.4, 0.25) is high for 0.1 s at the start of every 0.4 s.
    const char* pSquare = "y = square(2, 0.4, 0.25);";
    CheckTimed({
        {"step before", "sources.txt", "", "y = step(0.5, 3);", 0.4, Always(0), 0},
        {"step after", "sources.txt", "", "y = step(0.5, 3);", 0.6, Always(3), 0},
        {"ramp before", "sources.txt", "", "y = ramp(0.5, 2);", 0.4, Always(0), 0},
        {"ramp after", "sources.txt", "", "y = ramp(0.5, 2);", 0.8, [](double t) { return 2 * (t - 0.5); }, 1e-12},
        {"sine", "sources.txt", "", "y = sine(2, 1.5, 0.3);", 0.37, sine, 1e-12},
        {"sine", "sources.txt", "", "y = sine(2, 1.5, 0.3);", 1.91, sine, 1e-12},
        {"square high", "sources.txt", "", pSquare, 0.05, Always(2), 0},
        {"square low", "sources.txt", "", pSquare, 0.2, Always(-2), 0},
        {"square high again", "sources.txt", "", pSquare, 0.45, Always(2), 0},
        {"square low again", "sources.txt", "", pSquare, 0.7, Always(-2), 0},
    });
}

// The shift register x^7 + x^6 + 1 from all ones: its top bit after n shifts.
std::vector<int> Prbs7Bits(int nCount)
{
    std::vector<int> vBits;
    unsigned nRegister = 0x7f;
    for (int n = 0; n < nCount; n++) {
        vBits.push_back(static_cast<int>(nRegister >> 6));
        unsigned nFeedback = ((nRegister >> 6) ^ (nRegister >> 5)) & 1u;
        nRegister = ((nRegister << 1) & 0x7fu) | nFeedback;
    }
    return vBits;
}

TEST(LibraryScript, PrbsIsTheSevenBitMaximalSequence)
{
    // A step of 1/8 s keeps TIME exact, so bit n is the one at cycle n + 1.
    // The block folds the bits of two periods into a number; the test folds
    // its own bits the same way.
    const char* pBody = "n += 1;\nif (n > 1) {\n"
                        "    var bit = prbs(1, 0.125) > 0;\n"
                        "    ones += bit;\n"
                        "    y = 2 * y + bit;\n"
                        "    y = y - 1000003 * floor(y / 1000003);\n}";
    const int nBits = 2 * 127;
    auto values = RunBlock(Block("sources.txt", "n, ones", pBody), nBits + 1, 0.125, {"--print", "ones"});
    long nFolded = 0;
    int nOnes = 0;
    for (int nBit : Prbs7Bits(nBits)) {
        nFolded = (2 * nFolded + nBit) % 1000003;
        nOnes += nBit;
    }
    EXPECT_EQ(nOnes, 128);
    EXPECT_EQ(values["ones"], nOnes);
    EXPECT_EQ(values["y"], nFolded);
}

TEST(LibraryScript, PrbsHoldsEachBitAndScales)
{
    const char* pBody = "y = prbs(3, 0.5);";
    std::vector<int> vBits = Prbs7Bits(10);
    for (double t : {0.25, 0.75, 2.25, 4.75}) {
        auto values = RunBlock(Block("sources.txt", "", pBody), CyclesUntil(t, 0.125), 0.125);
        EXPECT_EQ(values["y"], vBits[static_cast<size_t>(t / 0.5)] ? 3 : -3) << "at t = " << t;
    }
}

// One cycle of a PI controller (kp 1, ki 10, limits -3..3) on the error
// r - m; y shows the chosen value.
std::string PiBody(const char* pSetpoint, const char* pMeasurement, const char* pShow)
{
    return std::string("var r = ") + pSetpoint + ", m = " + pMeasurement +
           ";\nvar e = r - m;\nf = pid_filter(f, m, 0.1);\nout = pid_output(e, i, f, m, 1, 0, 0.1, -3, 3);\n"
           "i = pid_integral(i, e, 10, out, -3, 3);\ny = " +
           pShow + ";";
}

TEST(LibraryScript, PidIntegratesAndStopsWindingAtTheLimits)
{
    const std::string sFree = PiBody("0.1", "0", "i");
    const std::string sFreeOutput = PiBody("0.1", "0", "out");
    const std::string sUp = PiBody("1", "0", "i");
    const std::string sDown = PiBody("-1", "0", "i");
    // The error turns from +1 to -1 at 1 s.
    const std::string sBack = PiBody("1", "2 * (TIME > 1)", "i");
    CheckTimed({
        // i grows by ki * e = 1 per second; u sees the integral of the cycle before.
        {"free integral", "pid.txt", "i, f, out", sFree.c_str(), 0.5, [](double t) { return t; }, 1e-9},
        {"free output", "pid.txt", "i, f, out", sFreeOutput.c_str(), 0.5,
         [](double t) { return 0.1 + (t - 0.001); }, 1e-9},
        // Unclamped the integral would reach 10; it stops where u = e + i meets 3.
        {"wound up", "pid.txt", "i, f, out", sUp.c_str(), 1, Always(2), 0.011},
        {"wound down", "pid.txt", "i, f, out", sDown.c_str(), 1, Always(-2), 0.011},
        // Leaving the limit starts at once, from 2 rather than from 10.
        {"unwinding", "pid.txt", "i, f, out", sBack.c_str(), 1.1, Always(1), 0.021},
    });
    // One cycle of 1 ms from the integral 1 with ki 10 and limits -3..3: only
    // an error that drives a limited output further out is held back.
    CheckTimed({
        {"at hi, error out", "pid.txt", "", "y = pid_integral(1, 1, 10, 3, -3, 3);", 0.001, Always(1), 0},
        {"at hi, error in", "pid.txt", "", "y = pid_integral(1, -1, 10, 3, -3, 3);", 0.001,
         Always(0.99), 1e-12},
        {"at lo, error out", "pid.txt", "", "y = pid_integral(1, -1, 10, -3, -3, 3);", 0.001, Always(1), 0},
        {"at lo, error in", "pid.txt", "", "y = pid_integral(1, 1, 10, -3, -3, 3);", 0.001,
         Always(1.01), 1e-12},
    });
}

TEST(LibraryScript, PidDerivativeIsFilteredAndStartsWithoutAKick)
{
    // A measurement ramp of 3 per second, kd 2, tf 0.1: -kd * 3 * (1 - exp(-t / tf)).
    const char* pRamp = "var m = 3 * TIME;\nf = pid_filter(f, m, 0.1);\n"
                        "y = pid_output(0 - m, 0, f, m, 0, 2, 0.1, -100, 100);";
    auto ramp = [](double t) { return -6 * (1 - std::exp(-t / 0.1)); };
    // A measurement standing at 5 from the start: a filter starting at 0 would
    // give -kd * 5 / tf = -100.
    const char* pSteady = "f = pid_filter(f, 5, 0.1);\ny = pid_output(0, 0, f, 5, 0, 2, 0.1, -100, 100);";
    CheckTimed({
        {"ramp", "pid.txt", "f", pRamp, 0.05, ramp, 0.06},
        {"ramp", "pid.txt", "f", pRamp, 0.3, ramp, 0.06},
        {"ramp", "pid.txt", "f", pRamp, 1, ramp, 0.06},
        {"steady at start", "pid.txt", "f", pSteady, 0, Always(0), 0},
        {"steady later", "pid.txt", "f", pSteady, 0.5, Always(0), 0},
    });
}

// Step response of K (1 - L s / 2) / ((1 + L s / 2)(T s + 1)), the plant with
// its dead time as the library approximates it, by partial fractions.
double PadePlantStep(double K, double T, double L, double t)
{
    double a = 1 / T, b = 2 / L;
    return K * (1 - (a + b) / (b - a) * std::exp(-a * t) + 2 * a / (b - a) * std::exp(-b * t));
}

TEST(LibraryScript, FopdtStepResponse)
{
    const char* pPlant = "p = fopdt_delay(p, 1, 0.3);\ny = fopdt(y, p, 1, 2, 1);";
    const char* pNoDelay = "p = fopdt_delay(p, 1, 0);\ny = fopdt(y, p, 1, 2, 1);";
    auto plant = [](double t) { return PadePlantStep(2, 1, 0.3, t); };
    CheckTimed({
        // The approximation first moves the wrong way.
        {"dip", "fopdt.txt", "p", pPlant, 0.05, plant, 2e-3},
        {"rise", "fopdt.txt", "p", pPlant, 0.5, plant, 2e-3},
        {"rise", "fopdt.txt", "p", pPlant, 1.5, plant, 2e-3},
        {"settled", "fopdt.txt", "p", pPlant, 6, plant, 2e-3},
        {"no delay", "fopdt.txt", "p", pNoDelay, 0.7, [](double t) { return 2 * (1 - std::exp(-t)); }, 1e-12},
    });
    EXPECT_LT(plant(0.05), -0.05);
}

// Reverse-acting loops (ki < 0) unwind from a limit as direct-acting ones
// do: the integral holds only while ki * e drives it further out.
TEST(LibraryScript, PidAntiWindupFollowsTheSignOfKiTimesE)
{
    const double h = 0.01, ki = -2, i0 = 0.5;
    struct Case {
        const char* pWhat;
        double dOutput;  // the limited output handed in: at hi (1) or at lo (-1)
        double e;
    } const cases[] = {
        {"at hi, winding further", 1, -1}, {"at hi, unwinding", 1, 1},
        {"at lo, winding further", -1, 1}, {"at lo, unwinding", -1, -1},
    };
    for (const Case& c : cases) {
        const std::string sBody = "y = pid_integral(" + Number(i0) + ", u, " + Number(ki) + ", " + Number(c.dOutput) +
                                  ", -1, 1);";
        auto values = RunBlock(Block("pid.txt", "", sBody.c_str()), 3, h, {"--set", "u=" + Number(c.e)});
        const bool bFurtherOut = (c.dOutput > 0) == (ki * c.e > 0);
        EXPECT_DOUBLE_EQ(values["y"], bFurtherOut ? i0 : i0 + ki * c.e * h) << c.pWhat;
    }
}

// kd 0 or tf 0: a PI, never 0 / 0, from the first cycle on.
TEST(LibraryScript, PidWithoutADerivativeIsAPi)
{
    for (const char* pGains : {"2, 0, 0", "2, 0.5, 0", "2, 0, 0.02"}) {
        const std::string sBody = std::string("f = pid_filter(f, u, 0);\ny = pid_output(1 - u, 0, f, u, ") + pGains +
                                  ", -10, 10);";
        for (long nCycles : {1, 2, 5}) {
            auto values = RunBlock(Block("pid.txt", "f", sBody.c_str()), nCycles, 0.01, {"--set", "u=0.25"});
            EXPECT_DOUBLE_EQ(values["y"], 2 * 0.75) << pGains << ", " << nCycles << " cycles";
        }
    }
}

// A NaN input for a while: the limiter holds, then rises on from where it
// held, never jumping to the input.
TEST(LibraryScript, RateLimiterHoldsThroughANaNInput)
{
    const char* pBody =
        "var v = u;\nif ((TIME > 0.0105) && (TIME < 0.0155)) v = 0 / 0;\ns = ratelimit(s, v, 10, 10);\ny = s;";
    const double h = 0.001, dRise = 10 * h;
    struct Case {
        double dUntil;
        int nRisingCycles;  // cycles with DTIME h and an input to follow
    } const cases[] = {{0.010, 10}, {0.013, 10}, {0.015, 10}, {0.030, 25}};
    for (const Case& c : cases) {
        auto values = RunBlock(Block("ratelimit.txt", "s", pBody), CyclesUntil(c.dUntil, h), h, {"--set", "u=100"});
        EXPECT_NEAR(values["y"], c.nRisingCycles * dRise, 1e-12) << "until " << c.dUntil;
    }
}

// 1 - exp(-x) for x = DTIME / tau far below 1 keeps full precision: one step
// of each first-order piece against the library's value from std::expm1.
TEST(LibraryScript, SlowFirstOrderStepsKeepFullPrecision)
{
    const double h = 0.001;
    struct Case {
        const char* pLibrary;
        const char* pGlobals;
        const char* pBody;
        double dExpected;  // after the one cycle with DTIME h, input 1 from 0
    } const cases[] = {
        {"lowpass.txt", "s", "s = lowpass(s, u, 1000000);\ny = s;", -std::expm1(-h / 1e6)},
        {"lowpass.txt", "s", "s = lowpass(s, u, 1000);\ny = s;", -std::expm1(-h / 1e3)},
        {"pid.txt", "f", "var m = 0;\nif (TIME > 0) m = u;\nf = pid_filter(f, m, 1000000);\ny = f;",
         -std::expm1(-h / 1e6)},
        {"fopdt.txt", "p", "p = fopdt_delay(p, u, 2000000);\ny = p;", -std::expm1(-2 * h / 2e6)},
        {"fopdt.txt", "p", "p = fopdt_delay(p, u, 0);\ny = fopdt(y, p, u, 1, 1000000);", -std::expm1(-h / 1e6)},
    };
    for (const Case& c : cases) {
        auto values = RunBlock(Block(c.pLibrary, c.pGlobals, c.pBody), 3, h, {"--set", "u=1"});
        EXPECT_NEAR(values["y"] / c.dExpected, 1, 4e-16) << c.pBody;
    }
}

// The second-order filter's header: stable while w * DTIME stays below
// 2 (sqrt(zeta^2 + 1) - zeta), within about 0.4 w DTIME of the continuous
// step response below that.
TEST(LibraryScript, SecondOrderLowPassKeepsItsStabilityAndAccuracyBounds)
{
    const double w = 10;
    auto body = [](double zeta) {
        return "v = lowpass2_rate(v, y, 1, 10, " + Number(zeta) + ");\ny = lowpass2_output(y, v);";
    };
    for (double zeta : {0.0, 0.7, 1.0}) {
        const double dBound = 2 * (std::sqrt(zeta * zeta + 1) - zeta);
        for (double dShare : {0.95, 1.05}) {
            auto values = RunBlock(Block("lowpass.txt", "v", body(zeta).c_str()), 3000, dShare * dBound / w);
            if (dShare < 1 && zeta > 0) {
                EXPECT_NEAR(values["y"], 1, 1e-6) << "zeta " << zeta << " below the bound";
            } else if (dShare > 1) {
                EXPECT_FALSE(std::abs(values["y"]) < 1e3) << "zeta " << zeta << " beyond the bound";
            }
        }
    }
    const double dTolerance = 0.4 * w * 0.01 * 1.05;
    for (double t : {0.1, 0.2, 0.3, 0.5, 1.0}) {
        auto values = RunBlock(Block("lowpass.txt", "v", body(0.7).c_str()), CyclesUntil(t, 0.01), 0.01);
        EXPECT_NEAR(values["y"], SecondOrderStep(w, 0.7, values["TIME"]), dTolerance) << "at " << t;
    }
}

// The fopdt header's dips below zero, against the closed form's minimum.
TEST(LibraryScript, FopdtDipsAsItsHeaderSays)
{
    struct Case {
        double dRatio;  // L / T
        double dSaid;   // the header's share of K
    } const cases[] = {{0.1, -0.015}, {0.3, -0.04}, {1, -0.125}, {3, -0.28}};
    for (const Case& c : cases) {
        double dLowest = 0;
        for (double t = 0; t < 5 * c.dRatio; t += 1e-4) dLowest = std::min(dLowest, PadePlantStep(1, 1, c.dRatio, t));
        EXPECT_NEAR(dLowest, c.dSaid, 0.005) << "L / T = " << c.dRatio;
        const std::string sBody = "p = fopdt_delay(p, 1, " + Number(c.dRatio) + ");\ny = fopdt(y, p, 1, 1, 1);\n" +
                                  "if (y < low) low = y;";
        auto values = RunBlock(Block("fopdt.txt", "p, low", sBody.c_str()), CyclesUntil(5 * c.dRatio, 1e-4), 1e-4,
                               {"--print", "low"});
        EXPECT_NEAR(values["low"], dLowest, 2e-3) << "L / T = " << c.dRatio;
    }
}

// Started at the input as the headers show, a filter on a measurement of 20
// stays at 20.
TEST(LibraryScript, FiltersStartAtTheInputWithTheHeadersIdiom)
{
    const char* pBody = "if (TIME == 0) s = u;\ns = lowpass(s, u, 0.5);\ny = s;";
    for (long nCycles : {1, 2, 10, 1000}) {
        auto values = RunBlock(Block("lowpass.txt", "s", pBody), nCycles, 0.001, {"--set", "u=20"});
        EXPECT_EQ(values["y"], 20) << nCycles << " cycles";
    }
}

TEST(LibraryScript, IntegratorStartsAtItsInitialValueStaysInItsLimitsAndResets)
{
    const char* pFree = "y = integrator(y, 2, 0.5, 1, 0, 0 - 1 / 0, 1 / 0);";
    const char* pLimited = "y = integrator(y, 2, 0.5, 1, 0, 0 - 1, 1.5);";
    const char* pReset = "y = integrator(y, 2, 0.5, 1, TIME > 0.2, 0 - 1 / 0, 1 / 0);";
    const char* pNaN = "var v = 2;\nif ((TIME > 0.1005) && (TIME < 0.2005)) v = 0 / 0;\n"
                       "y = integrator(y, v, 0.5, 1, 0, 0 - 1 / 0, 1 / 0);";
    auto ramp = [](double t) { return 1 + 0.5 * 2 * t; };
    CheckTimed({
        {"at the start", "integrator.txt", "", pFree, 0, Always(1), 0},
        {"ramp", "integrator.txt", "", pFree, 0.3, ramp, 1e-12},
        {"below the limit", "integrator.txt", "", pLimited, 0.4, ramp, 1e-12},
        {"at the limit", "integrator.txt", "", pLimited, 0.7, Always(1.5), 0},
        {"before the reset", "integrator.txt", "", pReset, 0.2, ramp, 1e-12},
        {"while reset", "integrator.txt", "", pReset, 0.5, Always(1), 0},
        {"before NaN", "integrator.txt", "", pNaN, 0.1, ramp, 1e-12},
        {"through NaN", "integrator.txt", "", pNaN, 0.2, [ramp](double) { return ramp(0.1); }, 1e-12},
        {"after NaN", "integrator.txt", "", pNaN, 0.5, [ramp](double t) { return ramp(t - 0.1); }, 1e-12},
    });
}

// Step responses at the cycle times: 1 - (1 - T1 / T2) exp(-t / T2) for the
// lead-lag, exp(-t / T) for the washout.
TEST(LibraryScript, LeadLagAndWashoutStepResponses)
{
    const char* pLead = "x = leadlag_state(x, 1, 0.1);\ny = leadlag(x, 1, 0.5, 0.1);";
    const char* pLag = "x = leadlag_state(x, 1, 0.4);\ny = leadlag(x, 1, 0.1, 0.4);";
    const char* pWashout = "x = leadlag_state(x, 1, 2);\ny = washout(x, 1);";
    const char* pSettled = "if (TIME == 0) x = 1;\nx = leadlag_state(x, 1, 2);\ny = washout(x, 1);";
    auto leadlag = [](double T1, double T2) {
        return [T1, T2](double t) { return 1 - (1 - T1 / T2) * std::exp(-t / T2); };
    };
    CheckTimed({
        {"lead at the step", "leadlag.txt", "x", pLead, 0, Always(5), 0},
        {"lead", "leadlag.txt", "x", pLead, 0.05, leadlag(0.5, 0.1), 1e-12},
        {"lead", "leadlag.txt", "x", pLead, 0.3, leadlag(0.5, 0.1), 1e-12},
        {"lag", "leadlag.txt", "x", pLag, 0.2, leadlag(0.1, 0.4), 1e-12},
        {"lag", "leadlag.txt", "x", pLag, 2, leadlag(0.1, 0.4), 1e-12},
        {"washout", "leadlag.txt", "x", pWashout, 1, [](double t) { return std::exp(-t / 2); }, 1e-12},
        {"washout", "leadlag.txt", "x", pWashout, 5, [](double t) { return std::exp(-t / 2); }, 1e-12},
        {"washout started settled", "leadlag.txt", "x", pSettled, 1, Always(0), 0},
    });
}

TEST(LibraryScript, EdgesAndCounterFollowASquareWave)
{
    // s: true from 0.1 s to 0.2 s and from 0.3 s to 0.4 s, sampled every 1 ms.
    const char* pBody = "var s = ((TIME > 0.1005) && (TIME < 0.2005)) || ((TIME > 0.3005) && (TIME < 0.4005));\n"
                        "r = r + rising(last, s);\nf = f + falling(last, s);\n"
                        "y = counter(y, rising(last, s), TIME > 0.45);\nlast = s;";
    struct Case {
        double dUntil;
        double dRising, dFalling, dCount;
    } const cases[] = {{0.1, 0, 0, 0}, {0.101, 1, 0, 1}, {0.25, 1, 1, 1}, {0.35, 2, 1, 2}, {0.42, 2, 2, 2}, {0.5, 2, 2, 0}};
    for (const Case& c : cases) {
        auto values = RunBlock(Block("logic.txt", "last, r, f", pBody), CyclesUntil(c.dUntil, 0.001), 0.001,
                               {"--print", "r", "--print", "f"});
        EXPECT_EQ(values["r"], c.dRising) << "until " << c.dUntil;
        EXPECT_EQ(values["f"], c.dFalling) << "until " << c.dUntil;
        EXPECT_EQ(values["y"], c.dCount) << "until " << c.dUntil;
    }
    // True from the start: an edge on the first cycle, unless last is set first.
    EXPECT_EQ(RunBlock(Block("logic.txt", "last", "y = rising(last, 1);\nlast = 1;"), 1, 0.001)["y"], 1);
    EXPECT_EQ(RunBlock(Block("logic.txt", "last", "if (TIME == 0) last = 1;\ny = rising(last, 1);"), 1, 0.001)["y"], 0);
}

TEST(LibraryScript, QuantiserRoundsToItsStepAndBacklashLagsByHalfItsPlay)
{
    const StaticCase quantized[] = {
        {"quantize.txt", "quantize(u, 0.5)", 0.25, 0.5},  {"quantize.txt", "quantize(u, 0.5)", -0.25, 0},
        {"quantize.txt", "quantize(u, 0.5)", 0.74, 0.5},  {"quantize.txt", "quantize(u, 0.5)", -0.76, -1},
        {"quantize.txt", "quantize(u, 0.1)", 0.3, 0.3},   {"quantize.txt", "backlash(0, u, 0.2)", 0.05, 0},
        {"quantize.txt", "backlash(0, u, 0.2)", 0.5, 0.4}, {"quantize.txt", "backlash(0, u, 0.2)", -0.5, -0.4},
        {"quantize.txt", "backlash(0, u, 0)", 0.3, 0.3},
    };
    for (const StaticCase& c : quantized) {
        std::string sBody = std::string("y = ") + c.pCall + ";";
        auto values = RunBlock(Block(c.pLibrary, "", sBody.c_str()), 1, 0.001, {"--set", "u=" + Number(c.dInput)});
        EXPECT_NEAR(values["y"], c.dExpected, 1e-15) << c.pCall << " with u = " << c.dInput;
    }
    // A triangle of amplitude 1 through 0.2 of play: up, the output lags by 0.1;
    // on the way back it stands still until the input is 0.2 below it.
    const char* pTriangle = "var s = TIME;\nif (TIME > 1) s = 2 - TIME;\ny = backlash(y, s, 0.2);";
    CheckTimed({
        {"rising", "quantize.txt", "", pTriangle, 0.5, [](double t) { return t - 0.1; }, 1e-12},
        {"turned, in the play", "quantize.txt", "", pTriangle, 1.15, Always(0.9), 1e-12},
        {"falling", "quantize.txt", "", pTriangle, 1.5, [](double t) { return 2 - t + 0.1; }, 1e-12},
    });
}

// A PI (kd 0) with tracking on a constant error, its output held at a limit
// or by hand: the integral settles where the unlimited output stands
// ki * e / kt beside the applied one, whatever the gains' signs.
TEST(LibraryScript, TrackingPidSettlesBesideTheAppliedOutput)
{
    struct Case {
        const char* pWhat;
        double kp, ki, kt;
        bool bManual;
        double dApplied;  // the output held: the limit, or the manual value
    } const cases[] = {
        {"at the high limit", 2, 1, 4, false, 5},
        {"at the low limit, reverse acting", -2, -1, 4, false, -5},
        {"by hand", 2, 1, 4, true, 3},
        {"by hand, slow tracking", 2, 1, 0.5, true, 3},
    };
    const double r = 3, y = 0, b = 1;
    for (const Case& c : cases) {
        const std::string sBody = "f = pidtrack_filter(f, 0, 0);\n"
                                  "var v = pidtrack_output(3, 0, i, f, " + Number(c.kp) + ", 1, 0, 0);\n"
                                  "var a = pidtrack_apply(v, " + std::to_string(c.bManual) + ", 3, 0 - 5, 5);\n"
                                  "i = pidtrack_integral(i, 3, 0, " + Number(c.ki) + ", " + Number(c.kt) + ", a, v);\n"
                                  "y = v;\nk = a;";
        auto values = RunBlock(Block("pidtrack.txt", "i, f, k", sBody.c_str()), CyclesUntil(30, 0.01), 0.01,
                               {"--print", "k"});
        const double e = r - y;
        EXPECT_NEAR(values["k"], c.dApplied, 1e-12) << c.pWhat;
        EXPECT_NEAR(values["y"], c.dApplied + c.ki * e / c.kt, 1e-6) << c.pWhat << " (b " << b << ")";
    }
}

// Setpoint weight: a step of the setpoint moves the output at once by
// kp * b times the step, and the integral takes the rest.
TEST(LibraryScript, TrackingPidWeighsTheSetpointStep)
{
    for (double b : {0.0, 0.5, 1.0}) {
        const std::string sBody = "var r = 0;\nif (TIME > 0.0505) r = 2;\nf = pidtrack_filter(f, 0, 0);\n"
                                  "y = pidtrack_output(r, 0, i, f, 3, " + Number(b) + ", 0, 0);\n"
                                  "i = pidtrack_integral(i, r, 0, 1, 0, y, y);";
        auto before = RunBlock(Block("pidtrack.txt", "i, f", sBody.c_str()), CyclesUntil(0.05, 0.001), 0.001);
        auto after = RunBlock(Block("pidtrack.txt", "i, f", sBody.c_str()), CyclesUntil(0.051, 0.001), 0.001);
        EXPECT_NEAR(before["y"], 0, 1e-15) << "b " << b;
        EXPECT_NEAR(after["y"], 3 * b * 2, 1e-12) << "b " << b;
    }
}

// Back to automatic after tracking a manual output with no error: the
// applied output goes on from the manual value, without a bump.
TEST(LibraryScript, TrackingPidTakesOverFromManualWithoutABump)
{
    const char* pBody = "f = pidtrack_filter(f, 1, 0.02);\nvar v = pidtrack_output(1, 1, i, f, 4, 1, 0.1, 0.02);\n"
                        "y = pidtrack_apply(v, TIME < 2.0005, 3, 0 - 10, 10);\n"
                        "i = pidtrack_integral(i, 1, 1, 2, 10, y, v);";
    // Tracking 0.1 s has drawn v to the manual value long before 2 s.
    for (double t : {2.0, 2.001, 2.1}) {
        auto values = RunBlock(Block("pidtrack.txt", "i, f", pBody), CyclesUntil(t, 0.001), 0.001);
        EXPECT_NEAR(values["y"], 3, 1e-6) << "at " << t;
    }
}

TEST(LibraryScript, PulseAndChirpFollowTime)
{
    const char* pPulse = "y = pulse(0.1, 0.02, 0.05, 2);";
    const char* pChirp = "y = chirp(1.5, 1, 11, 2);";
    auto chirp = [](double t) { return 1.5 * std::sin(2 * kPi * (t + 10 * t * t / 4)); };
    CheckTimed({
        {"before t0", "signals.txt", "", pPulse, 0.099, Always(0), 0},
        {"first pulse", "signals.txt", "", pPulse, 0.1, Always(2), 0},
        {"first pulse ends", "signals.txt", "", pPulse, 0.125, Always(0), 0},
        {"third pulse", "signals.txt", "", pPulse, 0.205, Always(2), 0},
        {"between", "signals.txt", "", pPulse, 0.23, Always(0), 0},
        {"chirp early", "signals.txt", "", pChirp, 0.137, chirp, 1e-12},
        {"chirp late", "signals.txt", "", pChirp, 1.9, chirp, 1e-9},
    });
}

// The minimal standard generator's check value, and the moments of the
// uniform and Gaussian numbers over 20000 cycles.
TEST(LibraryScript, SeededNoiseIsTheMinimalStandardSequence)
{
    const char* pCheck = "if (s == 0) s = 1;\ns = noise_next(s);\ny = s;";
    EXPECT_EQ(RunBlock(Block("signals.txt", "s", pCheck), 10000, 0.001)["y"], 1043618065);
    const char* pMoments = "if (s == 0) { s = 7; s1 = 1; s2 = 123456789; }\n"
                           "s = noise_next(s);\ns1 = noise_next(s1);\ns2 = noise_next(s2);\n"
                           "var a = noise_uniform(s, 0 - 1, 3);\nvar g = noise_gauss(s1, s2, 0.5, 2);\n"
                           "n = n + 1;\nsa = sa + a;\nsaa = saa + a * a;\nsg = sg + g;\nsgg = sgg + g * g;\n"
                           "if ((a < 0 - 1) || (a >= 3)) out = out + 1;\ny = out;";
    auto v = RunBlock(Block("signals.txt", "s, s1, s2, n, sa, saa, sg, sgg, out", pMoments), 20000, 0.001,
                      {"--print", "n", "--print", "sa", "--print", "saa", "--print", "sg", "--print", "sgg"});
    const double n = v["n"];
    EXPECT_EQ(v["y"], 0);  // no uniform number outside lo..hi
    const double dMeanA = v["sa"] / n, dVarA = v["saa"] / n - dMeanA * dMeanA;
    const double dMeanG = v["sg"] / n, dVarG = v["sgg"] / n - dMeanG * dMeanG;
    // Uniform over -1..3: mean 1, variance 16 / 12; five standard errors.
    EXPECT_NEAR(dMeanA, 1, 5 * std::sqrt(16.0 / 12 / n));
    EXPECT_NEAR(dVarA, 16.0 / 12, 0.05);
    EXPECT_NEAR(dMeanG, 0.5, 5 * 2 / std::sqrt(n));
    EXPECT_NEAR(dVarG, 4, 0.15);
}

// Exact at the cycle times, also where w * DTIME is far beyond what the
// semi-implicit filter takes.
TEST(LibraryScript, ExactSecondOrderLowPassStepResponses)
{
    auto body = [](double w, double zeta) {
        return "var yn = lowpass2x_output(y, v, 1, " + Number(w) + ", " + Number(zeta) + ");\n" +
               "v = lowpass2x_rate(y, v, 1, " + Number(w) + ", " + Number(zeta) + ");\ny = yn;";
    };
    auto overdamped = [](double w, double zeta) {
        return [w, zeta](double t) {
            const double l1 = -zeta * w + w * std::sqrt(zeta * zeta - 1), l2 = -zeta * w - w * std::sqrt(zeta * zeta - 1);
            return 1 - (l2 * std::exp(l1 * t) - l1 * std::exp(l2 * t)) / (l2 - l1);
        };
    };
    struct Case {
        double w, zeta, dStep, dUntil;
        std::function<double(double)> expected;
    } const cases[] = {
        {5, 0.5, 0.001, 0.8, [](double t) { return SecondOrderStep(5, 0.5, t); }},
        {5, 0.5, 0.05, 0.8, [](double t) { return SecondOrderStep(5, 0.5, t); }},
        {10, 0.7, 0.5, 2, [](double t) { return SecondOrderStep(10, 0.7, t); }},  // w * DTIME = 5
        {5, 1, 0.01, 0.6, [](double t) { return SecondOrderStep(5, 1, t); }},
        {5, 3, 0.01, 0.6, overdamped(5, 3)},
        {200, 50, 0.1, 1, overdamped(200, 50)},  // exponents that would overflow apart
        {5, 0, 0.01, 0.7, [](double t) { return 1 - std::cos(5 * t); }},
    };
    for (const Case& c : cases) {
        const std::string sBody = body(c.w, c.zeta);
        auto values = RunBlock(Block("lowpass2x.txt", "v", sBody.c_str()), CyclesUntil(c.dUntil, c.dStep), c.dStep);
        EXPECT_NEAR(values["y"], c.expected(values["TIME"]), 1e-12)
            << "w " << c.w << ", zeta " << c.zeta << ", step " << c.dStep;
    }
}

// A ramp sampled every 50 ms on a 10 ms cycle holds the value of the cycle
// at each multiple of 50 ms; the PWM is high for the duty's part of each
// period.
TEST(LibraryScript, SampleAndHoldAndPwmFollowTheirPeriods)
{
    const char* pHold = "var k = sample_count(0.05);\ny = sample_hold(y, TIME, k, last);\nlast = k;";
    auto held = [](double t) { return 0.05 * std::floor(t / 0.05 + 1e-6); };
    CheckTimed({
        {"first sample", "sampling.txt", "last", pHold, 0, Always(0), 0},
        {"held", "sampling.txt", "last", pHold, 0.04, held, 1e-12},
        {"on a multiple", "sampling.txt", "last", pHold, 0.05, held, 1e-12},
        {"held again", "sampling.txt", "last", pHold, 0.09, held, 1e-12},
        {"thirtieth", "sampling.txt", "last", pHold, 1.5, held, 1e-12},
        {"thirtieth held", "sampling.txt", "last", pHold, 1.53, held, 1e-12},
    }, 0.01);
    const char* pPwm = "y = pwm(0.35, 0.01, 0 - 1, 2);";
    CheckTimed({
        {"period start", "sampling.txt", "", pPwm, 0.1, Always(2), 0},
        {"within the duty", "sampling.txt", "", pPwm, 0.103, Always(2), 0},
        {"past the duty", "sampling.txt", "", pPwm, 0.104, Always(-1), 0},
        {"end of the period", "sampling.txt", "", pPwm, 0.109, Always(-1), 0},
    });
    EXPECT_EQ(RunBlock(Block("sampling.txt", "", "y = pwm(0, 0.01, 0, 1);"), 50, 0.001)["y"], 0);
    EXPECT_EQ(RunBlock(Block("sampling.txt", "", "y = pwm(1, 0.01, 0, 1);"), 57, 0.001)["y"], 1);
}

// h: true from 0.101 s to 0.4 s, from 0.501 s to 0.52 s (shorter than the
// delay) and from 0.601 s to 0.9 s, on a 1 ms cycle; delays of 0.2 s.
TEST(LibraryScript, TimersDelayTheirEdges)
{
    const char* pInput = "var h = ((TIME > 0.1005) && (TIME < 0.4005)) || ((TIME > 0.5005) && (TIME < 0.5205)) ||"
                         " ((TIME > 0.6005) && (TIME < 0.9005));\n";
    const std::string sOn = std::string(pInput) + "s = ondelay_start(s, h);\ny = ondelay(s, h, 0.2);";
    const std::string sOff = std::string(pInput) + "f = offdelay_fall(f, h);\ny = offdelay(f, h, 0.2);";
    struct Case {
        double dUntil;
        double dOn, dOff;
    } const cases[] = {
        {0.05, 0, 0},  {0.1, 0, 0},  {0.101, 0, 1}, {0.3, 0, 1},   {0.301, 1, 1},  {0.4, 1, 1},
        {0.401, 0, 1}, {0.55, 0, 1}, {0.6, 0, 1},   {0.8, 0, 1},   {0.801, 1, 1},  {0.9, 1, 1},
        {0.901, 0, 1}, {1.1, 0, 1},  {1.101, 0, 0}, {1.5, 0, 0},
    };
    for (const Case& c : cases) {
        auto on = RunBlock(Block("timers.txt", "s", sOn.c_str()), CyclesUntil(c.dUntil, 0.001), 0.001);
        auto off = RunBlock(Block("timers.txt", "f", sOff.c_str()), CyclesUntil(c.dUntil, 0.001), 0.001);
        EXPECT_EQ(on["y"], c.dOn) << "on-delay at " << c.dUntil;
        EXPECT_EQ(off["y"], c.dOff) << "off-delay at " << c.dUntil;
    }
    // True from the start: the on-delay counts from TIME 0.
    const char* pFromStart = "s = ondelay_start(s, 1);\ny = ondelay(s, 1, 0.2);";
    EXPECT_EQ(RunBlock(Block("timers.txt", "s", pFromStart), CyclesUntil(0.199, 0.001), 0.001)["y"], 0);
    EXPECT_EQ(RunBlock(Block("timers.txt", "s", pFromStart), CyclesUntil(0.2, 0.001), 0.001)["y"], 1);
}

// A 50 Hz notch on a 1 ms cycle: a 50 Hz sine dies out, others pass with
// the gain of the discrete transfer function, worked out here.
TEST(LibraryScript, NotchRemovesItsFrequencyAndPassesOthers)
{
    const double h = 0.001, f0 = 50, q = 5;
    auto gain = [&](double f) {
        const double w0 = 2 * kPi * f0 * h, alpha = std::sin(w0) / (2 * q);
        const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f * h), z2 = z1 * z1;
        return std::abs((1.0 - 2 * std::cos(w0) * z1 + z2) / ((1 + alpha) - 2 * std::cos(w0) * z1 + (1 - alpha) * z2));
    };
    for (double f : {50.0, 5.0, 47.0, 200.0}) {
        // The output's and the sine's squares summed over the last second of
        // a 2 s run (whole periods of every f here), long after the start.
        const std::string sBody = "var s = sin(2 * 3.141592653589793 * " + Number(f) + " * TIME);\n"
                                  "y = biquad(z1, s, notch_b0(50, 5));\n"
                                  "z1 = biquad_z1(z1, z2, s, y, notch_b1(50, 5), notch_a1(50, 5));\n"
                                  "z2 = biquad_z2(s, y, notch_b0(50, 5), notch_a2(50, 5));\n"
                                  "if (TIME > 1.0005) { yy = yy + y * y; ss = ss + s * s; }";
        auto values = RunBlock(Block("biquad.txt", "z1, z2, yy, ss", sBody.c_str()), CyclesUntil(2, h), h,
                               {"--print", "yy", "--print", "ss"});
        EXPECT_NEAR(std::sqrt(values["yy"] / values["ss"]), gain(f), 1e-3) << f << " Hz";
    }
    EXPECT_LT(gain(50), 1e-9);
}

// A gain changed during a run at 0.5 s, the error held at 0.5: a new ki only
// changes how fast the integral grows, a new kp moves the output at once by
// the change times the error.
TEST(LibraryScript, PidGainChangesAsItsHeaderSays)
{
    auto body = [](const char* pKp, const char* pKi) {
        return std::string("var g = TIME > 0.5005;\nf = pid_filter(f, 0, 0);\n") + "y = pid_output(0.5, i, f, 0, " +
               pKp + ", 0, 0, 0 - 100, 100);\ni = pid_integral(i, 0.5, " + pKi + ", y, 0 - 100, 100);";
    };
    const double h = 0.001;
    auto before = [](double kp, double ki) { return kp * 0.5 + ki * 0.5 * 0.499; };  // i after 499 steps
    const std::string sKi = body("2", "1 + 2 * g"), sKp = body("2 + 3 * g", "1");
    auto run = [h](const std::string& sBody, double t) {
        return RunBlock(Block("pid.txt", "i, f", sBody.c_str()), CyclesUntil(t, h), h)["y"];
    };
    EXPECT_NEAR(run(sKi, 0.5), before(2, 1), 1e-12);
    EXPECT_NEAR(run(sKi, 0.501), before(2, 1) + 1 * 0.5 * h, 1e-12);  // no jump: this cycle's i still grew at ki 1
    EXPECT_NEAR(run(sKp, 0.501), before(2, 1) + 1 * 0.5 * h + 3 * 0.5, 1e-12);
}

// A NaN input once, at 10 ms: a filter's state stays NaN for good, as the
// headers say, while the same run without it is a number.
TEST(LibraryScript, FiltersKeepANaNInputForGood)
{
    struct NaNCase {
        const char* pLibrary;
        const char* pGlobals;
        const char* pFilter;
    };
    const NaNCase cases[] = {
        {"lowpass.txt", "s", "s = lowpass(s, v, 0.1);\ny = s;"},
        {"fopdt.txt", "p, s", "p = fopdt_delay(p, v, 0.3);\ns = fopdt(s, p, v, 2, 1);\ny = s;"},
        {"lowpass2x.txt", "s, r",
         "var n = lowpass2x_output(s, r, v, 20, 0.7);\nr = lowpass2x_rate(s, r, v, 20, 0.7);\ns = n;\ny = s;"},
        {"leadlag.txt", "x", "x = leadlag_state(x, v, 0.1);\ny = leadlag(x, v, 0.5, 0.1);"},
        {"leadlag.txt", "x", "x = leadlag_state(x, v, 2);\ny = washout(x, v);"},
    };
    for (const NaNCase& c : cases) {
        std::string sBody = std::string("var v = u;\nif ((TIME > 0.0105) && (TIME < 0.0115)) v = 0 / 0;\n") + c.pFilter;
        std::string sBlock = Block(c.pLibrary, c.pGlobals, sBody.c_str());
        EXPECT_FALSE(std::isnan(RunBlock(sBlock, CyclesUntil(0.01, 0.001), 0.001, {"--set", "u=1"})["y"])) << c.pFilter;
        EXPECT_TRUE(std::isnan(RunBlock(sBlock, CyclesUntil(1, 0.001), 0.001, {"--set", "u=1"})["y"])) << c.pFilter;
    }
}

// A parameter changed during a run, the input a unit step from TIME 0: the
// cycle after 0.5 s is the first with the new value. Where a header says the
// output moves on without a jump, that cycle's y is the old state stepped
// with the new value (or, where that step has no short closed form, no
// further from the cycle before than the filter can move in one step).
TEST(LibraryScript, ParameterChangesDuringARunDoWhatTheHeadersSay)
{
    const double h = 0.001, t0 = 0.5, t1 = t0 + h;
    auto decay = [](double x) { return -std::expm1(-x); };
    struct ChangeCase {
        const char* pLibrary;
        const char* pGlobals;
        const char* pBody;  // g is 1 from the change on
        std::function<double()> expected;  // y at t1, or NaN where only the jump is bounded
        double dTolerance;  // of y at t1, or of the jump from t0
    };
    const double kNoClosedForm = std::nan("");
    const ChangeCase cases[] = {
        {"lowpass.txt", "s", "s = lowpass(s, 1, 0.2 + 0.8 * g);\ny = s;",
         [&] { double y0 = decay(t0 / 0.2); return y0 + (1 - y0) * decay(h / 1); }, 1e-12},
        // T1 jumps from 0.5 to 1.5 against T2 = 0.1: y = T1 / T2 + (1 - T1 / T2) x.
        {"leadlag.txt", "x", "x = leadlag_state(x, 1, 0.1);\ny = leadlag(x, 1, 0.5 + g, 0.1);",
         [&] { return 15 + (1 - 15) * decay(t1 / 0.1); }, 1e-12},
        {"integrator.txt", "", "y = integrator(y, 1, 1 + 3 * g, 0, 0, 0 - 10, 10);", [&] { return t0 + 4 * h; }, 1e-12},
        {"integrator.txt", "", "y = integrator(y, 1, 1, 0, 0, 0 - 10, 10 - 9.75 * g);", [] { return 0.25; }, 0},
        {"ratelimit.txt", "", "y = ratelimit(y, 1, 1 - 0.9 * g, 1);", [&] { return t0 + 0.1 * h; }, 1e-12},
        // Without a jump: one cycle moves these filters by a few thousandths;
        // an output recomputed from the new value would move by tenths.
        {"fopdt.txt", "p", "p = fopdt_delay(p, 1, 0.3 - 0.2 * g);\ny = fopdt(y, p, 1, 1 + 2 * g, 1 - 0.5 * g);",
         [&] { return kNoClosedForm; }, 0.01},
        {"lowpass2x.txt", "r",
         "var n = lowpass2x_output(y, r, 1, 5 + 15 * g, 0.7 - 0.5 * g);\nr = lowpass2x_rate(y, r, 1, 5 + 15 * g, 0.7 - 0.5 * g);\ny = n;",
         [&] { return kNoClosedForm; }, 0.005},
    };
    for (const ChangeCase& c : cases) {
        std::string sBody = std::string("var g = TIME > ") + Number(t0 + h / 2) + ";\n" + c.pBody;
        std::string sBlock = Block(c.pLibrary, c.pGlobals, sBody.c_str());
        double y0 = RunBlock(sBlock, CyclesUntil(t0, h), h)["y"];
        double y1 = RunBlock(sBlock, CyclesUntil(t1, h), h)["y"];
        double dExpected = c.expected();
        if (std::isnan(dExpected)) {
            EXPECT_GT(y0, 0.1) << c.pBody;  // the filter is under way
            EXPECT_NEAR(y1, y0, c.dTolerance) << c.pBody;
        } else {
            EXPECT_NEAR(y1, dExpected, c.dTolerance) << c.pBody;
        }
    }
}

}  // namespace
