// The benchmark ring of PID stages as plain C++: the same computation as the
// scripted network, built with the project's flags.
// usage: chain-native STAGES LENGTH STEP [REPEAT]
// Prints the CPU seconds of one run, averaged over REPEAT runs: one run is
// too short for a process timer.
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/FixedStepClock.h"

namespace {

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

    static double Saturate(double x, double lo, double hi)
    {
        double v = x;
        if (v > hi) v = hi;
        if (v < lo) v = lo;
        return v;
    }
};

// One run of the ring; returns the last stage's output.
double RunRing(int nStages, double dLength, double dStep, long& nCycles)
{
    std::vector<Stage> vStages(nStages);
    std::vector<double> vIn(nStages, 0), vOut(nStages, 0);
    nCycles = 0;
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
    return vOut[nStages - 1];
}

}  // namespace

int main(int argc, char** argv)
{
    int nStages = argc > 1 ? std::atoi(argv[1]) : 100;
    double dLength = argc > 2 ? std::atof(argv[2]) : 10;
    double dStep = argc > 3 ? std::atof(argv[3]) : 0.001;
    int nRepeat = argc > 4 ? std::atoi(argv[4]) : 1;
    long nCycles = 0;
    double dOut = 0;
    std::clock_t tStart = std::clock();
    for (int i = 0; i < nRepeat; i++) dOut += RunRing(nStages, dLength, dStep, nCycles);
    double dSeconds = static_cast<double>(std::clock() - tStart) / CLOCKS_PER_SEC / nRepeat;
    std::printf("cycles=%ld y=%.17g seconds=%.6f\n", nCycles, dOut / nRepeat, dSeconds);
    return 0;
}
