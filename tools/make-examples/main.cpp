// make-examples DIR: writes the example networks into DIR.
// make-examples --chain N FILE [--realtime]: writes a ring of N PID stages, the benchmark network, set to
// run with a fixed step or, with --realtime, in real time (as the desktop program's latency benchmark runs it).
// make-examples --varied N FILE [--realtime]: the same ring of stages that differ in gains and starting states.
// make-examples --nested N BYTES FILE: writes N subsystems one inside the other, each named with BYTES bytes.
// make-examples --worst KIND MEGABYTES FILE: writes a file of that size that costs loading the most memory or
// re-linking the most time, e.g.
//   make-examples --worst one-point-links 40 big.crv && /usr/bin/time -f %M corvane-sim info big.crv >/dev/null
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "../../bench/WorstCaseFiles.h"

namespace {

const int kBlockWidth = 100;

// Scripts as the editor stores them, with CR LF line ends.
std::string Script(const char* pText)
{
    std::string sOut;
    for (const char* p = pText; *p != '\0'; p++) {
        if (*p == '\n') sOut += '\r';
        sOut += *p;
    }
    return sOut;
}

CBlockUnit* Function(CModelDoc& doc, int x, int y, const char* pScript)
{
    doc.AddBlock(BLOCK_FUNCTION, x, y);
    CBlockUnit* pBlock = doc.m_pBlockCurr;
    pBlock->m_sScript = Script(pScript);
    // Wiring needs the ports, so a script that fails (a library file not
    // beside this program, say) ends the run here.
    if (!pBlock->Compile()) {
        std::fprintf(stderr, "make-examples: the script of block '%s' does not compile\n", pBlock->m_sName.c_str());
        std::exit(1);
    }
    pBlock->m_rcBlock.width = kBlockWidth;
    pBlock->m_rcBlock.height = pBlock->GetMinHeight();
    LayOutBlock(*pBlock);
    return pBlock;
}

CBlockUnit* Port(CModelDoc& doc, unsigned nType, int x, int y, const char* pName)
{
    doc.AddBlock(nType, x, y);
    CBlockUnit* pBlock = doc.m_pBlockCurr;
    pBlock->m_sName = pName;
    pBlock->m_vInput[0]->m_sName = pName;
    pBlock->m_vOutput[0]->m_sName = pName;
    pBlock->m_rcBlock.width = 60;
    LayOutBlock(*pBlock);
    return pBlock;
}

void Comment(CModelDoc& doc, int x, int y, int nWidth, int nHeight, const char* pText)
{
    doc.AddBlock(BLOCK_TEXT, x, y);
    doc.m_pBlockCurr->m_sName = Script(pText);
    doc.m_pBlockCurr->m_rcBlock = Rect{x, y, nWidth, nHeight};
}

Point At(const CVariable* pPort) { return Point{pPort->m_nPortX, pPort->m_nPortY}; }

// A wire from one point to another with square corners at the column xTurn.
CLinkUnit* Wire(CModelDoc& doc, Point from, Point to, int xTurn)
{
    doc.AddLink(from.x, from.y);
    if (from.y != to.y) {
        if (xTurn != from.x) doc.AddCurrLinkPoint(xTurn, from.y);
        doc.AddCurrLinkPoint(xTurn, to.y);
    }
    doc.AddCurrLinkPoint(to.x, to.y);
    return doc.m_pLinkCurr;
}

CLinkUnit* Wire(CModelDoc& doc, const CVariable* pFrom, const CVariable* pTo)
{
    return Wire(doc, At(pFrom), At(pTo), (At(pFrom).x + At(pTo).x) / 2 / 10 * 10);
}

// A wire back to an input further left, along the free row at yCorridor.
void WireBack(CModelDoc& doc, const CVariable* pFrom, const CVariable* pTo, int yCorridor)
{
    Point from = At(pFrom);
    Point to = At(pTo);
    doc.AddLink(from.x, from.y);
    doc.AddCurrLinkPoint(from.x + 20, from.y);
    doc.AddCurrLinkPoint(from.x + 20, yCorridor);
    doc.AddCurrLinkPoint(to.x - 20, yCorridor);
    doc.AddCurrLinkPoint(to.x - 20, to.y);
    doc.AddCurrLinkPoint(to.x, to.y);
}

// Setpoint into the controller, controller into the plant, and the plant's
// output back into the controller's second input.
void WireLoop(CModelDoc& doc, const CBlockUnit* pSetpoint, const CBlockUnit* pController, const CBlockUnit* pPlant)
{
    Wire(doc, pSetpoint->m_vOutput[0], pController->m_vInput[0]);
    Wire(doc, pController->m_vOutput[0], pPlant->m_vInput[0]);
    // Feedback: out of the plant, under the blocks, back into the controller.
    WireBack(doc, pPlant->m_vOutput[0], pController->m_vInput[1], 160);
}

void Finish(CModelDoc& doc)
{
    doc.CleanSelection();
    doc.m_pBlockCurr = nullptr;
    doc.m_pLinkCurr = nullptr;
}

bool SaveTo(CModelDoc& doc, const std::string& sPath)
{
    const FileResult saved = doc.Save(sPath.c_str());
    if (saved.Ok()) return true;
    std::fprintf(stderr, "make-examples: %s\n", saved.sWhy.c_str());
    return false;
}

const char kPid[] = R"(module [u:0xFF0000] = PID(r, y)
{
    var kp = 4, ki = 2, kd = 0.1;
    e = r - y;
    integral += e * DTIME;
    var d = 0;
    if (DTIME > 0) d = (e - last) / DTIME;
    last = e;
    u = limit(kp * e + ki * integral + kd * d, -10, 10);
}

function v = limit(x, lo, hi)
{
    v = x;
    if (v > hi) v = hi;
    if (v < lo) v = lo;
}

var e, integral, last;
)";

// A PID loop: a setpoint step, the controller and a second-order plant, the
// measured value fed back.
bool PidLoop(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    CBlockUnit* pSetpoint = Function(doc, 40, 60, R"(module [r] = Setpoint()
{
    r = 0;
    if (TIME >= 1) r = 1;
}
)");
    CBlockUnit* pPid = Function(doc, 220, 60, kPid);
    CBlockUnit* pPlant = Function(doc, 400, 60, R"(module [y:0x0000FF] = Plant(u)
{
    var tau1 = 0.5, tau2 = 0.2;
    x += (u - x) * DTIME / tau1;
    y += (x - y) * DTIME / tau2;
}

var x;
)");
    WireLoop(doc, pSetpoint, pPid, pPlant);
    Comment(doc, 40, 200, 460, 60,
            "A PID controller drives a second-order plant to the setpoint,\n"
            "a unit step at 1 s. Open a scope on Plant to watch y follow r.");
    Finish(doc);
    return SaveTo(doc, sDir + "/pid-loop.crv");
}

// The blocks of a library example sit in one row, 180 pixels apart.
CBlockUnit* InRow(CModelDoc& doc, int nColumn, const char* pScript)
{
    return Function(doc, 40 + 180 * nColumn, 60, pScript);
}

// The parameters are globals, so a sweep can start them at other values
// (corvane-sim run --set PID.kp=2); the script has no starting values of its
// own for globals, so one left at 0 takes the tuned value.
const char kLibraryPid[] = R"(include "pid.txt"
var kp, ki, kd, tf, i, f;
module [u:0xFF0000] = PID(r, y)
{
    // Tuned values, where a run started none (0 stands for unset).
    if (kp == 0) kp = 1.6;
    if (ki == 0) ki = 1.6;
    if (kd == 0) kd = 0.15;
    if (tf == 0) tf = 0.02;
    var e = r - y;
    f = pid_filter(f, y, tf);
    u = pid_output(e, i, f, y, kp, kd, tf, -5, 5);
    i = pid_integral(i, e, ki, u, -5, 5);
}
)";

const char kLibraryPlant[] = R"(include "fopdt.txt"
var p;
module [y:0x0000FF] = Plant(u)
{
    p = fopdt_delay(p, u, 0.3);
    y = fopdt(y, p, u, 1, 1);
}
)";

const char kLibraryStep[] = R"(include "sources.txt"
module [r] = Setpoint()
{
    r = step(1, 1);
}
)";

// A setpoint and a controller in a loop with the library's
// first-order-plus-dead-time plant.
void LibraryLoop(CModelDoc& doc, const char* pSetpoint, const char* pController)
{
    CBlockUnit* pSource = InRow(doc, 0, pSetpoint);
    CBlockUnit* pPid = InRow(doc, 1, pController);
    CBlockUnit* pPlant = InRow(doc, 2, kLibraryPlant);
    WireLoop(doc, pSource, pPid, pPlant);
}

// The library's PID on the library's first-order-plus-dead-time plant.
bool LibraryPid(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    LibraryLoop(doc, kLibraryStep, kLibraryPid);
    Comment(doc, 40, 200, 460, 60,
            "Blocks from the script library: a step, the PID and a plant with\n"
            "dead time. Open a scope on Plant to watch y follow r.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-pid.crv");
}

// The loop of library-pid.crv cut in two for two targets, which close it
// over UDP: each network's root ports are its target's I/O.
const double kTargetStep = 0.01;

const char kTargetLoopNote[] =
    "Each link delays by one cycle, and each UDP hop by one more at least\n"
    "(a value arrives for the peer's next cycle), so this loop reacts more\n"
    "slowly than library-pid.crv's. In a desktop run the ports do nothing.";

void TargetNetwork(CModelDoc& doc)
{
    doc.m_nSimMode = 1;
    doc.m_dStepTime = kTargetStep;
}

// The root output port that the block feeds, sent to the other target.
void SendOut(CModelDoc& doc, const CBlockUnit* pFrom, const char* pName)
{
    CBlockUnit* pOut = Port(doc, BLOCK_OUTPUT, 400, 80, pName);
    Wire(doc, pFrom->m_vOutput[0], pOut->m_vInput[0]);
}

// The note at y under the half's blocks, and the file.
bool SaveTargetHalf(CModelDoc& doc, int y, const std::string& sHalf, const std::string& sDir, const char* pFile,
                    const char* pOtherFile)
{
    Comment(doc, 40, y, 460, 100,
            ("The " + sHalf + " of " + pOtherFile + ", on a target of its own.\n" + kTargetLoopNote).c_str());
    Finish(doc);
    return SaveTo(doc, sDir + "/" + pFile);
}

// The controller's half: y comes from the plant's target, u goes to it.
bool TargetController(const std::string& sDir)
{
    CModelDoc doc;
    TargetNetwork(doc);
    CBlockUnit* pSetpoint = InRow(doc, 0, kLibraryStep);
    CBlockUnit* pMeasured = Port(doc, BLOCK_INPUT, 40, 140, "y");
    CBlockUnit* pPid = InRow(doc, 1, kLibraryPid);
    Wire(doc, pSetpoint->m_vOutput[0], pPid->m_vInput[0]);
    Wire(doc, pMeasured->m_vOutput[0], pPid->m_vInput[1]);
    SendOut(doc, pPid, "u");
    return SaveTargetHalf(doc, 220, "controller", sDir, "target-controller.crv", "target-plant.crv");
}

// The plant's half: u comes from the controller's target, y goes to it.
bool TargetPlant(const std::string& sDir)
{
    CModelDoc doc;
    TargetNetwork(doc);
    CBlockUnit* pIn = Port(doc, BLOCK_INPUT, 40, 80, "u");
    CBlockUnit* pPlant = InRow(doc, 1, kLibraryPlant);
    Wire(doc, pIn->m_vOutput[0], pPlant->m_vInput[0]);
    SendOut(doc, pPlant, "y");
    return SaveTargetHalf(doc, 160, "plant", sDir, "target-plant.crv", "target-controller.crv");
}

// The tracking PID by hand for two seconds, then on its own, its output
// held at a limit while the setpoint asks for more than the plant can give.
bool LibraryTracking(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 20;
    LibraryLoop(doc, R"(include "sources.txt"
module [r] = Setpoint()
{
    r = step(0, 1) + step(8, 2) - step(14, 2);
}
)",
                R"(include "pidtrack.txt"
var i, f;
module [u:0xFF0000] = PID(r, y)
{
    // By hand at 0.5 for the first two seconds; tracking time 0.1 s.
    var v;
    f = pidtrack_filter(f, y, 0.02);
    v = pidtrack_output(r, y, i, f, 1.6, 1, 0.15, 0.02);
    u = pidtrack_apply(v, TIME < 2, 0.5, 0 - 1.2, 1.2);
    i = pidtrack_integral(i, r, y, 1.6, 10, u, v);
}
)");
    Comment(doc, 40, 200, 520, 60,
            "The tracking PID: by hand at 0.5 until 2 s, then automatic from there.\n"
            "From 8 s it asks for 3, held at 1.2; at 14 s it leaves the limit at once.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-tracking.crv");
}

// Every source of the library, and the filters and limits shaping two of them.
bool LibrarySources(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    CBlockUnit* pSources = InRow(doc, 0, R"(include "sources.txt"
module [st, rp, sn, sq, pr] = Sources()
{
    st = step(0.5, 1);
    rp = ramp(1, 0.5);
    sn = sine(1, 0.5, 0);
    sq = square(1, 2, 0.5);
    pr = prbs(1, 0.1);
}
)");
    CBlockUnit* pShaping = InRow(doc, 2, R"(include "lowpass.txt"
include "ratelimit.txt"
include "deadzone.txt"
var v;
module [smooth, smooth2, ramped, dead, clipped] = Shaping(sn, sq)
{
    smooth = lowpass(smooth, sq, 0.2);
    v = lowpass2_rate(v, smooth2, sq, 8, 0.4);
    smooth2 = lowpass2_output(smooth2, v);
    ramped = ratelimit(ramped, sq, 2, 2);
    dead = deadzone(sn, - 0.5, 0.5);
    clipped = saturate(sn, - 0.5, 0.5);
}
)");
    // The lower wire turns further right, so the two do not cross.
    Wire(doc, At(pSources->m_vOutput[2]), At(pShaping->m_vInput[0]), 250);
    Wire(doc, At(pSources->m_vOutput[3]), At(pShaping->m_vInput[1]), 290);
    Comment(doc, 40, 220, 460, 60,
            "The square wave through two low-passes and a rate limiter, the sine\n"
            "through a dead zone and a saturation. Open scopes on both blocks.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-sources.crv");
}

// A room heated by a switch with hysteresis.
bool LibraryThermostat(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 300;
    doc.m_dStepTime = 0.01;
    CBlockUnit* pSetpoint = InRow(doc, 0, R"(include "sources.txt"
module [sp] = Setpoint()
{
    sp = 18 + step(150, 3);
}
)");
    CBlockUnit* pThermostat = InRow(doc, 1, R"(include "hysteresis.txt"
module [heat:0xFF0000] = Thermostat(sp, temp)
{
    heat = hysteresis(heat, sp - temp, - 0.5, 0.5);
}
)");
    CBlockUnit* pRoom = InRow(doc, 2, R"(include "fopdt.txt"
var p, rise;
module [temp:0x0000FF] = Room(heat)
{
    // The heater warms the room up to 20 degrees above 5 outside, slowly and late.
    p = fopdt_delay(p, heat, 4);
    rise = fopdt(rise, p, heat, 20, 40);
    temp = 5 + rise;
}
)");
    WireLoop(doc, pSetpoint, pThermostat, pRoom);
    Comment(doc, 40, 200, 460, 60,
            "A thermostat heats while the room is 0.5 degrees below the setpoint,\n"
            "until it is 0.5 above. The setpoint rises from 18 to 21 at 150 s.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-thermostat.crv");
}

// A source block in the first column feeding a block in the third, output i
// into input i; the wires turn further right the lower they run, so none cross.
void WireColumns(CModelDoc& doc, const CBlockUnit* pFrom, const CBlockUnit* pTo)
{
    for (size_t i = 0; i < pTo->m_vInput.size(); i++)
        Wire(doc, At(pFrom->m_vOutput[i]), At(pTo->m_vInput[i]), 250 + 40 * static_cast<int>(i));
}

// Two steady signals through the library's filters: a notch takes the hum off
// a slow wave, and the pulses show the ring, the kick and the decay of the
// other three.
bool LibraryFilters(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 6;
    CBlockUnit* pSignals = InRow(doc, 0, R"(include "sources.txt"
include "signals.txt"
module [hum, steps] = Signals()
{
    // A slow wave with a 5 Hz hum on it, and 1 s pulses every 2 s.
    hum = sine(1, 0.5, 0) + sine(0.5, 5, 0);
    steps = pulse(0.5, 1, 2, 1);
}
)");
    CBlockUnit* pFilters = InRow(doc, 2, R"(include "biquad.txt"
include "lowpass2x.txt"
include "leadlag.txt"
var z1, z2, v, x, w;
module [notched, smooth, lead, washed] = Filters(hum, steps)
{
    // A notch at the hum's 5 Hz, of quality 1.
    notched = biquad(z1, hum, notch_b0(5, 1));
    z1 = biquad_z1(z1, z2, hum, notched, notch_b1(5, 1), notch_a1(5, 1));
    z2 = biquad_z2(hum, notched, notch_b0(5, 1), notch_a2(5, 1));
    // 3 Hz with damping 0.3: it rings after every edge.
    var yn = lowpass2x_output(smooth, v, steps, 18.85, 0.3);
    v = lowpass2x_rate(smooth, v, steps, 18.85, 0.3);
    smooth = yn;
    // A lead of 0.3 s against 0.1 s, and a 0.2 s washout.
    x = leadlag_state(x, steps, 0.1);
    lead = leadlag(x, steps, 0.3, 0.1);
    w = leadlag_state(w, steps, 0.2);
    washed = washout(w, steps);
}
)");
    WireColumns(doc, pSignals, pFilters);
    Comment(doc, 40, 240, 540, 100,
            "Open a scope on Filters. notched: the 5 Hz hum gone from the slow wave.\n"
            "smooth: the 3 Hz low-pass overshoots by 37 % and rings after each edge.\n"
            "lead: kicks to 3 at each rise and settles to 1 in about 0.1 s.\n"
            "washed: passes each edge and forgets it in about 0.2 s.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-filters.crv");
}

// The library's signals: a pulse train, a chirp and seeded noise.
bool LibrarySignals(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 6;
    doc.m_dStepTime = 0.01;
    InRow(doc, 0, R"(include "signals.txt"
var s, s1, s2;
module [pulses, sweep, uniform, gauss] = Signals()
{
    pulses = pulse(0.5, 0.25, 1, 1);
    // From 0.5 Hz at the start to 4 Hz at 6 s.
    sweep = chirp(1, 0.5, 4, 6);
    // Seeded once, so every run draws the same noise.
    if (s == 0) { s = 12345; s1 = 1; s2 = 123456789; }
    s = noise_next(s);
    uniform = noise_uniform(s, 0 - 0.5, 0.5);
    s1 = noise_next(s1);
    s2 = noise_next(s2);
    gauss = noise_gauss(s1, s2, 0, 0.2);
}
)");
    Comment(doc, 40, 240, 540, 100,
            "Open a scope on Signals. pulses: 0.25 s high every second from 0.5 s.\n"
            "sweep: a sine from 0.5 Hz at the start to 4 Hz at 6 s.\n"
            "uniform: spread evenly over -0.5..0.5, the same in every run.\n"
            "gauss: deviation 0.2, about two thirds of it within +-0.2.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-signals.crv");
}

// A short and a long pulse every 2 s through edge detection, a counter and
// the two timers.
bool LibraryLogic(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 8;
    doc.m_dStepTime = 0.01;
    CBlockUnit* pPulses = InRow(doc, 0, R"(include "signals.txt"
module [u, clear] = Pulses()
{
    // 0.15 s and 0.5 s long; the count is cleared at 5 s.
    u = pulse(0.5, 0.15, 2, 1) + pulse(1.25, 0.5, 2, 1);
    clear = pulse(5, 0.1, 10, 1);
}
)");
    CBlockUnit* pLogic = InRow(doc, 2, R"(include "logic.txt"
include "timers.txt"
var last, s, f;
module [up, down, count, on, off] = Logic(u, clear)
{
    up = rising(last, u);
    down = falling(last, u);
    last = u;
    count = counter(count, up, clear);
    // On once u has lasted 0.3 s, off 0.3 s after u.
    s = ondelay_start(s, u);
    on = ondelay(s, u, 0.3);
    f = offdelay_fall(f, u);
    off = offdelay(f, u, 0.3);
}
)");
    WireColumns(doc, pPulses, pLogic);
    Comment(doc, 40, 260, 540, 100,
            "Open a scope on Logic. up and down: one cycle at each edge of u.\n"
            "count: the rising edges of u, back to 0 while clear is on at 5 s.\n"
            "on: 0.3 s after u rises, so only for the long pulses.\n"
            "off: with u, and on until 0.3 s after it falls.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-logic.crv");
}

// A slow sine sampled, turned into a PWM, quantised, through backlash and
// integrated within limits.
bool LibrarySampling(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 6;
    CBlockUnit* pSource = InRow(doc, 0, R"(include "sources.txt"
include "signals.txt"
module [sn, clear] = Source()
{
    sn = sine(1, 0.25, 0);
    clear = pulse(5, 0.5, 10, 1);
}
)");
    CBlockUnit* pSampling = InRow(doc, 2, R"(include "sampling.txt"
include "quantize.txt"
include "integrator.txt"
var last;
module [held, pulses, levels, play, area] = Sampling(sn, clear)
{
    // Sampled every 0.2 s and held: the duty of a PWM of the same period.
    var k = sample_count(0.2);
    held = sample_hold(held, sn, k, last);
    last = k;
    pulses = pwm((held + 1) / 2, 0.2, 0, 1);
    levels = quantize(sn, 0.25);
    play = backlash(play, sn, 0.5);
    // Within 0..1, and back at 0 while clear is on.
    area = integrator(area, sn, 1, 0, clear, 0, 1);
}
)");
    WireColumns(doc, pSource, pSampling);
    Comment(doc, 40, 260, 540, 100,
            "Open a scope on Sampling. held: sn every 0.2 s, held in between.\n"
            "pulses: high for (held + 1) / 2 of each 0.2 s. levels: sn in steps of 0.25.\n"
            "play: sn through 0.5 of play, flat where sn turns back.\n"
            "area: the integral of sn within 0..1, held at 0 from 5 s to 5.5 s.");
    Finish(doc);
    return SaveTo(doc, sDir + "/library-sampling.crv");
}

// A first-order filter wrapped in a subsystem with one input and one output.
bool Subsystem(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 5;
    CBlockUnit* pSource = Function(doc, 40, 60, R"(module [s] = Wave()
{
    s = sin(2 * 3.14159265358979 * TIME);
    if (sin(31 * TIME) > 0.7) s += 0.5;
}
)");
    doc.AddBlock(BLOCK_SUBSYSTEM, 220, 60);
    CBlockUnit* pFilter = doc.m_pBlockCurr;
    pFilter->m_sName = "Filter";
    CModelDoc& inner = *pFilter->m_pSubDoc;
    CBlockUnit* pIn = Port(inner, BLOCK_INPUT, 40, 60, "u");
    CBlockUnit* pLag = Function(inner, 180, 50, R"(module [y] = Lag(u)
{
    var tau = 0.1;
    y += (u - y) * DTIME / tau;
}
)");
    CBlockUnit* pOut = Port(inner, BLOCK_OUTPUT, 360, 60, "y");
    Wire(inner, pIn->m_vOutput[0], pLag->m_vInput[0]);
    Wire(inner, pLag->m_vOutput[0], pOut->m_vInput[0]);
    Finish(inner);
    pFilter->m_rcBlock.width = kBlockWidth;
    pFilter->m_rcBlock.height = pFilter->GetMinHeight();
    LayOutBlock(*pFilter);
    CBlockUnit* pShow = Function(doc, 400, 60, R"(module [peak] = Peak(x)
{
    if (x > peak) peak = x;
}
)");
    Wire(doc, pSource->m_vOutput[0], pFilter->m_vInput[0]);
    Wire(doc, pFilter->m_vOutput[0], pShow->m_vInput[0]);
    Comment(doc, 40, 160, 460, 40, "Double-click Filter to open the network inside it.");
    Finish(doc);
    return SaveTo(doc, sDir + "/subsystem.crv");
}

// One output feeding three inputs: a main link and two branches off it.
bool Branches(const std::string& sDir)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 2;
    CBlockUnit* pRamp = Function(doc, 40, 140, R"(module [x] = Ramp()
{
    x = TIME;
}
)");
    const char* kGains[] = {
        "module [y] = Double(x)\n{\n    y = 2 * x;\n}\n",
        "module [y] = Square(x)\n{\n    y = x * x;\n}\n",
        "module [y] = Negate(x)\n{\n    y = -x;\n}\n",
    };
    CBlockUnit* pSinks[3];
    for (int i = 0; i < 3; i++) pSinks[i] = Function(doc, 320, 60 + 80 * i, kGains[i]);
    Point ptFrom = At(pRamp->m_vOutput[0]);
    const int xTrunk = 220;
    Wire(doc, ptFrom, At(pSinks[1]->m_vInput[0]), xTrunk);
    // The branches start on the main link's straight part, past its source.
    Wire(doc, Point{xTrunk - 40, ptFrom.y}, At(pSinks[0]->m_vInput[0]), xTrunk - 40);
    Wire(doc, Point{xTrunk - 60, ptFrom.y}, At(pSinks[2]->m_vInput[0]), xTrunk - 60);
    Comment(doc, 40, 320, 480, 40, "Ramp feeds three blocks through one link and two branches of it.");
    Finish(doc);
    return SaveTo(doc, sDir + "/branches.crv");
}

const char kStage[] = R"(module [y] = Stage(u)
{
    var kp = 0.8, ki = 0.5, kd = 0.01;
    e = sin(TIME) - u;
    integral += e * DTIME;
    var d = 0;
    if (DTIME > 0) d = (e - last) / DTIME;
    last = e;
    y = sat(kp * e + ki * integral + kd * d, -1, 1);
}

function v = sat(x, lo, hi)
{
    v = x;
    if (v > hi) v = hi;
    if (v < lo) v = lo;
}

var e, integral, last;
)";

// A block per script in rows of ten, each feeding the next; the last feeds the first.
bool Ring(const std::vector<std::string>& vScripts, bool bRealTime, const char* pPath)
{
    CModelDoc doc;
    doc.m_nSimMode = bRealTime ? 0 : 1;
    const int kPerRow = 10;
    const int nStages = static_cast<int>(vScripts.size());
    std::vector<CBlockUnit*> vStages;
    for (int i = 0; i < nStages; i++)
        vStages.push_back(Function(doc, 40 + 160 * (i % kPerRow), 40 + 80 * (i / kPerRow), vScripts[i].c_str()));
    // Each row ends in a wire along the gap below it to the next row's start.
    for (int i = 0; i < nStages; i++) {
        CBlockUnit* pFrom = vStages[i];
        CBlockUnit* pTo = vStages[(i + 1) % nStages];
        bool bRowEnd = (i + 1) % kPerRow == 0 || i + 1 == nStages;
        if (!bRowEnd) Wire(doc, pFrom->m_vOutput[0], pTo->m_vInput[0]);
        else WireBack(doc, pFrom->m_vOutput[0], pTo->m_vInput[0], pFrom->m_rcBlock.y + 60);
    }
    Finish(doc);
    return SaveTo(doc, pPath);
}

// N identical PID stages.
bool Chain(int nStages, bool bRealTime, const char* pPath)
{
    return Ring(std::vector<std::string>(nStages, kStage), bRealTime, pPath);
}

// A PID stage holding its own first-order lag plant, to which the previous
// stage's output adds a disturbance. start() gives stage i its gains,
// setpoint, coupling, lag and starting states: sines of the index spread them
// so that no two stages move alike, and the command stays mostly inside its
// limits. bench/chain computes the same in Lua and C++. '@' stands for i.
const char kVariedStage[] = R"(module [y] = Stage(u)
{
    if (TIME == 0) start(@);
    var e = a * sin(w * TIME + phase) - y;
    integral += e * DTIME;
    var d = 0;
    if (DTIME > 0) d = (e - last) / DTIME;
    last = e;
    var v = sat(kp * e + ki * integral + kd * d, -1, 1);
    y += (v + c * u - y) * (1 - exp(0 - DTIME / tau));
}

function s = start(n)
{
    kp = 0.6 + 0.3 * sin(1.3 * n);
    ki = 1.5 + 0.5 * sin(2.1 * n + 1);
    kd = 0.01 + 0.005 * sin(0.7 * n + 2);
    a = 0.3 + 0.1 * sin(1.1 * n + 3);
    w = 1 + 0.5 * sin(1.9 * n + 4);
    phase = 0.37 * n;
    c = 0.2 + 0.1 * sin(0.9 * n + 5);
    tau = 0.2 + 0.1 * sin(1.7 * n + 6);
    integral = 0.4 * sin(2.3 * n + 7);
    y = 0.9 * sin(0.3 * n + 8);
}

function v = sat(x, lo, hi)
{
    v = x;
    if (v > hi) v = hi;
    if (v < lo) v = lo;
}

var kp, ki, kd, a, w, phase, c, tau, integral, last;
)";

// N stages of kVariedStage, stage i (from 0) started by start(i).
bool Varied(int nStages, bool bRealTime, const char* pPath)
{
    std::vector<std::string> vScripts;
    for (int i = 0; i < nStages; i++) {
        std::string sScript = kVariedStage;
        vScripts.push_back(sScript.replace(sScript.find('@'), 1, std::to_string(i)));
    }
    return Ring(vScripts, bRealTime, pPath);
}

CBlockUnit* NestedSubsystem(CModelDoc& doc, int x, int y, int nBelow, const std::string& sName);

// The inside of a nested subsystem: its input passes through the next one
// down to a lag at the bottom and back out, so every level holds ports whose
// paths grow with its depth.
void NestedLevel(CModelDoc& doc, int nBelow, const std::string& sName)
{
    CBlockUnit* pIn = Port(doc, BLOCK_INPUT, 40, 80, "u");
    CBlockUnit* pInner = nBelow == 0
                             ? Function(doc, 180, 50, "module [y] = Lag(u)\n{\n    y += (u - y) * DTIME / 0.1;\n}\n")
                             : NestedSubsystem(doc, 180, 50, nBelow - 1, sName);
    CBlockUnit* pOut = Port(doc, BLOCK_OUTPUT, 360, 60, "y");
    Wire(doc, pIn->m_vOutput[0], pInner->m_vInput[0]);
    Wire(doc, pInner->m_vOutput[0], pOut->m_vInput[0]);
    Finish(doc);
}

// A subsystem with nBelow more inside it.
CBlockUnit* NestedSubsystem(CModelDoc& doc, int x, int y, int nBelow, const std::string& sName)
{
    doc.AddBlock(BLOCK_SUBSYSTEM, x, y);
    CBlockUnit* pBlock = doc.m_pBlockCurr;
    pBlock->m_sName = sName;
    NestedLevel(*pBlock->m_pSubDoc, nBelow, sName);
    pBlock->m_rcBlock.width = kBlockWidth;
    pBlock->m_rcBlock.height = pBlock->GetMinHeight();
    LayOutBlock(*pBlock);
    return pBlock;
}

// A source feeding nLevels nested subsystems of long names: the model whose
// block paths are longest for its size.
bool Nested(int nLevels, size_t nNameBytes, const char* pPath)
{
    CModelDoc doc;
    doc.m_nSimMode = 1;
    CBlockUnit* pSource = Function(doc, 40, 60, "module [s] = Source()\n{\n    s = sin(TIME);\n}\n");
    CBlockUnit* pOuter = NestedSubsystem(doc, 220, 60, nLevels - 1, std::string(nNameBytes, 'N'));
    Wire(doc, pSource->m_vOutput[0], pOuter->m_vInput[0]);
    Finish(doc);
    return SaveTo(doc, pPath);
}

bool WorstCase(int nKind, int nMegabytes, const char* pPath)
{
    std::ofstream file(pPath, std::ios::binary);
    file << worst_case::Build(nKind, static_cast<size_t>(nMegabytes) << 20);
    file.close();
    if (file) return true;
    std::fprintf(stderr, "make-examples: cannot write '%s'\n", pPath);
    return false;
}

int Usage()
{
    std::fprintf(stderr, "usage: make-examples DIR\n       make-examples --chain N FILE [--realtime]\n"
                         "       make-examples --varied N FILE [--realtime]\n"
                         "       make-examples --nested N BYTES FILE\n"
                         "       make-examples --worst KIND MEGABYTES FILE\nkinds:");
    for (int nKind = 0; nKind < worst_case::KIND_COUNT; nKind++)
        std::fprintf(stderr, " %s", worst_case::KindName(nKind));
    std::fprintf(stderr, "\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv)
{
    bool bChain = argc > 1 && std::strcmp(argv[1], "--chain") == 0;
    if ((argc == 4 || argc == 5) && (bChain || std::strcmp(argv[1], "--varied") == 0)) {
        int nStages = std::atoi(argv[2]);
        bool bRealTime = argc == 5 && std::strcmp(argv[4], "--realtime") == 0;
        if (nStages < 1 || (argc == 5 && !bRealTime)) return Usage();
        return (bChain ? Chain : Varied)(nStages, bRealTime, argv[3]) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--nested") == 0) {
        int nLevels = std::atoi(argv[2]);
        long nBytes = std::atol(argv[3]);
        if (nLevels < 1 || nLevels > CModelDoc::kMaxNesting || nBytes < 1 || nBytes > (1L << 20)) return Usage();
        return Nested(nLevels, static_cast<size_t>(nBytes), argv[4]) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--worst") == 0) {
        int nKind = worst_case::KindByName(argv[2]);
        int nMegabytes = std::atoi(argv[3]);
        if (nKind < 0 || nMegabytes < 1 || nMegabytes > 1024) return Usage();
        return WorstCase(nKind, nMegabytes, argv[4]) ? 0 : 1;
    }
    if (argc != 2) return Usage();
    std::string sDir = argv[1];
    bool bOk = PidLoop(sDir) && Subsystem(sDir) && Branches(sDir) && LibraryPid(sDir) && LibrarySources(sDir) &&
               LibraryThermostat(sDir) && LibraryTracking(sDir) && LibraryFilters(sDir) &&
               LibrarySignals(sDir) && LibraryLogic(sDir) && LibrarySampling(sDir) && TargetController(sDir) &&
               TargetPlant(sDir);
    return bOk ? 0 : 1;
}
