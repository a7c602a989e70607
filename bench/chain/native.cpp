// The benchmark rings of PID stages as plain C++: the same computation as the
// scripted networks, built with the project's flags.
// usage: chain-native [--varied [--outputs]] STAGES LENGTH STEP [REPEAT]
// Prints the CPU seconds of one run, averaged over REPEAT runs: one run is
// too short for a process timer. --varied runs the ring of differing stages
// (make-examples --varied) instead of the identical ones; --outputs prints,
// instead of the time, how many stage-cycles held a command at its limit,
// then every stage's last output, one a line, in the ring's order.
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/FixedStepClock.h"

namespace {

double Saturate(double x, double lo, double hi)
{
    double v = x;
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

struct Stage {
    double e = 0;
    double integral = 0;
    double last = 0;

    double Run(double u, double time, double dtime)
    {
        double kp = 0.8, ki = 0.5, kd = 0.01;
        e = std::sin(time) - u;
        integral += e * dtime;
        double d = 0;
        if (dtime > 0) d = (e - last) / dtime;
        last = e;
        return Saturate(kp * e + ki * integral + kd * d, -1, 1);
    }

    static std::vector<Stage> Ring(int nStages) { return std::vector<Stage>(nStages); }
};

// A PID stage with its own lag plant, disturbed by the previous stage: the
// script of make-examples --varied, operation for operation.
struct VariedStage {
    double n;
    double kp = 0, ki = 0, kd = 0, a = 0, w = 0, phase = 0, c = 0, tau = 0, integral = 0, last = 0;
    double y = 0;
    long nLimited = 0;

    explicit VariedStage(int nIndex) : n(nIndex) {}

    void Start()
    {
        kp = 0.6 + 0.3 * std::sin(1.3 * n);
        ki = 1.5 + 0.5 * std::sin(2.1 * n + 1);
        kd = 0.01 + 0.005 * std::sin(0.7 * n + 2);
        a = 0.3 + 0.1 * std::sin(1.1 * n + 3);
        w = 1 + 0.5 * std::sin(1.9 * n + 4);
        phase = 0.37 * n;
        c = 0.2 + 0.1 * std::sin(0.9 * n + 5);
        tau = 0.2 + 0.1 * std::sin(1.7 * n + 6);
        integral = 0.4 * std::sin(2.3 * n + 7);
        y = 0.9 * std::sin(0.3 * n + 8);
    }

    double Run(double u, double time, double dtime)
    {
        if (time == 0) Start();
        double e = a * std::sin(w * time + phase) - y;
        integral += e * dtime;
        double d = 0;
        if (dtime > 0) d = (e - last) / dtime;
        last = e;
        double command = kp * e + ki * integral + kd * d;
        double v = Saturate(command, -1, 1);
        nLimited += v != command;
        y += (v + c * u - y) * (1 - std::exp(0 - dtime / tau));
        return y;
    }

    static std::vector<VariedStage> Ring(int nStages)
    {
        std::vector<VariedStage> vStages;
        for (int i = 0; i < nStages; i++) vStages.emplace_back(i);
        return vStages;
    }
};

// Where a run leaves its stages and outputs, for a look at every stage.
template <class TStage>
struct RingEnd {
    std::vector<TStage> vStages;
    std::vector<double> vOut;
    long nCycles = 0;
};

// One run of the ring: links first, so each stage reads what its
// predecessor produced last cycle, then the stages in order. Returns the
// last stage's output.
template <class TStage>
double RunRing(int nStages, double dLength, double dStep, RingEnd<TStage>& end)
{
    std::vector<TStage> vStages = TStage::Ring(nStages);
    std::vector<double> vIn(nStages, 0), vOut(nStages, 0);
    long nCycles = 0;
    cv_fixed_clock clock = CV_FIXED_CLOCK_START;
    for (;;) {
        double dt = cv_clock_begin(&clock);
        vIn[0] = vOut[nStages - 1];
        for (int i = 1; i < nStages; i++) vIn[i] = vOut[i - 1];
        for (int i = 0; i < nStages; i++) vOut[i] = vStages[i].Run(vIn[i], clock.time, dt);
        nCycles++;
        if (clock.time > dLength) break;
        cv_clock_end(&clock, dStep);
    }
    double dLast = vOut[nStages - 1];
    end.vStages.swap(vStages);
    end.vOut.swap(vOut);
    end.nCycles = nCycles;
    return dLast;
}

void PrintOutputs(int nStages, double dLength, double dStep)
{
    RingEnd<VariedStage> end;
    RunRing(nStages, dLength, dStep, end);
    long nLimited = 0;
    for (const VariedStage& stage : end.vStages) nLimited += stage.nLimited;
    std::printf("limited=%ld stage-cycles=%ld\n", nLimited, end.nCycles * nStages);
    for (double dOut : end.vOut) std::printf("%.17g\n", dOut);
}

template <class TStage>
void PrintTime(int nStages, double dLength, double dStep, int nRepeat)
{
    RingEnd<TStage> end;
    double dOut = 0;
    std::clock_t tStart = std::clock();
    for (int i = 0; i < nRepeat; i++) dOut += RunRing(nStages, dLength, dStep, end);
    double dSeconds = static_cast<double>(std::clock() - tStart) / CLOCKS_PER_SEC / nRepeat;
    std::printf("cycles=%ld y=%.17g seconds=%.6f\n", end.nCycles, dOut / nRepeat, dSeconds);
}

bool TakeFlag(int& argc, char**& argv, const char* pFlag)
{
    if (argc < 2 || std::strcmp(argv[1], pFlag) != 0) return false;
    argc--;
    argv++;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool bVaried = TakeFlag(argc, argv, "--varied");
    bool bOutputs = bVaried && TakeFlag(argc, argv, "--outputs");
    int nStages = argc > 1 ? std::atoi(argv[1]) : 100;
    double dLength = argc > 2 ? std::atof(argv[2]) : 10;
    double dStep = argc > 3 ? std::atof(argv[3]) : 0.001;
    int nRepeat = argc > 4 ? std::atoi(argv[4]) : 1;
    if (nStages < 1 || !(dLength > 0) || !(dStep > 0) || nRepeat < 1 || argc > 5) {
        std::fprintf(stderr, "usage: chain-native [--varied [--outputs]] STAGES LENGTH STEP [REPEAT]\n");
        return 64;
    }
    if (bOutputs) PrintOutputs(nStages, dLength, dStep);
    else if (bVaried) PrintTime<VariedStage>(nStages, dLength, dStep, nRepeat);
    else PrintTime<Stage>(nStages, dLength, dStep, nRepeat);
    return 0;
}
