// corvane-sim script as a whole process: output, exit statuses, the run mode.
#include <gtest/gtest.h>

#include <cstdio>

#include "ProcessRunner.h"

namespace {

// Writes the script to a temporary file and runs corvane-sim script on it with vOptions after the
// path, then deletes the file and returns the result. vOptions is taken by value, so inserting the
// command and path leaves the caller's list untouched.
ProcessResult Sim(const std::string& sScript, std::vector<std::string> vOptions)
{
    std::string sPath = WriteTempFile(sScript);
    vOptions.insert(vOptions.begin(), {"script", sPath});
    ProcessResult result = RunProcess(CORVANE_SIM, vOptions);
    std::remove(sPath.c_str());
    return result;
}

// One module with two outputs, two inputs, a helper function and a global k. Tests use it where
// the compiled interface and the --set and --print names matter.
const char* const kController =
    "module [y:0xFF0000, e] = Controller(u, r) { e = r - u; y = sat(k * e); }\n"
    "function s = sat(x) { s = x; if (x > 1) s = 1; }\nvar k;";

TEST(SimScript, PrintsTheCompiledBlock)
{
    ProcessResult result = Sim(kController, {});
    EXPECT_EQ(result.nStatus, 0);
    // The globals list the script's own k first, then the built-in TIME and DTIME.
    EXPECT_EQ(result.sOut, "name: Controller\ninputs: u r\noutputs: y e\nglobals: k TIME DTIME\nfunctions: sat\n");
    EXPECT_EQ(result.sErr, "");
}

TEST(SimScript, CompileErrorsGoToStderr)
{
    ProcessResult result = Sim("module [y] = M(y) { }", {});
    EXPECT_EQ(result.nStatus, 1);
    // A compile error exits with 1, yet the block summary still reaches stdout. Column 16 is the
    // second y, the input that clashes with the output.
    EXPECT_EQ(result.sErr, "Function:1:16: Error: input variable 'y' exists.\n");
    EXPECT_EQ(result.sOut, "name: Function\ninputs:\noutputs: y\nglobals: TIME DTIME\nfunctions:\n");
}

TEST(SimScript, UsageErrors)
{
    // Each option list is a command-line error and exits 64: missing, non-numeric, negative or
    // non-finite values, unknown options or names, and a --set without a value.
    const std::vector<std::vector<std::string>> vCases = {
        {"--cycles"}, {"--cycles", "x"}, {"--cycles", "-1"}, {"--bogus", "1"}, {"--cycles", "1", "--print", "nope"},
        {"--cycles", "1", "--set", "k"}, {"--cycles", "1", "--set", "nope=1"}, {"--print", "y"},
        {"--timeout", "-1"}, {"--timeout", "nan"}, {"--timeout", "inf"},
    };
    for (const std::vector<std::string>& vOptions : vCases)
        EXPECT_EQ(Sim(kController, vOptions).nStatus, 64) << vOptions[0] << " " << vOptions.back();
    EXPECT_EQ(RunProcess(CORVANE_SIM, {"script"}).nStatus, 64);
    // A script file that does not exist is an input error with status 4, not a usage error.
    EXPECT_EQ(RunProcess(CORVANE_SIM, {"script", "/nonexistent/x.txt"}).nStatus, 4);
}

TEST(SimScript, RunsCyclesWithTheFixedStepTimeSequence)
{
    ProcessResult result = Sim("module [t, d, n] = M() { t = TIME; d = DTIME; n += 1; }",
                               {"--cycles", "12", "--print", "t", "--print", "n", "--print", "d"});
    EXPECT_EQ(result.nStatus, 0);
    // The first two cycles both run at time 0 and each later cycle adds one 0.001 s step. So cycle
    // 12 reads TIME 0.01, and n has counted all 12 cycles.
    EXPECT_EQ(result.sOut.substr(result.sOut.find("t=")), "t=0.01\nn=12\nd=0.001\n");
    result = Sim("module [t] = M() { t = TIME + DTIME; }", {"--cycles", "2", "--step", "5", "--print", "t"});
    // With --step 5 a cycle still prints t=0, so TIME + DTIME is 0 on the first cycle.
    EXPECT_NE(result.sOut.find("t=0\n"), std::string::npos);
}

TEST(SimScript, SetWritesBeforeEveryCycle)
{
    ProcessResult result = Sim(kController, {"--cycles", "3", "--set", "k=2", "--set", "r=0.25", "--set", "u=0.125",
                                             "--print", "y", "--print", "k"});
    EXPECT_EQ(result.nStatus, 0);
    // e = 0.25 - 0.125 = 0.125 and k * e = 2 * 0.125 = 0.25. That is below 1, so sat passes it
    // through as y.
    EXPECT_NE(result.sOut.find("y=0.25\nk=2\n"), std::string::npos) << result.sOut;
}

TEST(SimScript, RunTimeErrorStopsTheCyclesAndStillPrints)
{
    ProcessResult result = Sim("module [n] = M() { n += 1; if (n > 2) n = q; }", {"--cycles", "10", "--print", "n"});
    EXPECT_EQ(result.nStatus, 2);
    // The compiler only warns about q. The run fails on cycle 3, the first with n > 2, which runs
    // at simulated time 0.001 s. Column 43 is the q.
    EXPECT_EQ(result.sErr, "M:1:43: Warning: Variable 'q' is not declared; the run stops with an error if it gets here.\n"
                           "M:1:43: Error: Variable 'q' not defined at simulated time 0.001 s.\n");
    // The values are printed even though the run stopped with status 2, and n holds 3 from the
    // failing cycle.
    EXPECT_NE(result.sOut.find("n=3\n"), std::string::npos);
}

TEST(SimScript, TimeoutStopsAnEndlessLoop)
{
    ProcessResult result = Sim("module [n] = M() { while (1) n += 1; }", {"--cycles", "1", "--timeout", "0.2", "--print", "n"});
    // Status 3 is a timeout. The loop never ends on its own, so only the 0.2 s limit stops it.
    EXPECT_EQ(result.nStatus, 3);
    EXPECT_EQ(result.sErr, "corvane-sim: timed out after 0.2 s\n");
    EXPECT_NE(result.sOut.find("n="), std::string::npos);
}

TEST(SimScript, CompileErrorSkipsTheRun)
{
    ProcessResult result = Sim("module [n] = M() { n = ; }", {"--cycles", "10", "--print", "n"});
    EXPECT_EQ(result.nStatus, 1);
    // A compile error exits with 1 before any cycle runs, so no value line is printed.
    EXPECT_EQ(result.sOut.find("n="), std::string::npos);
}

}  // namespace
