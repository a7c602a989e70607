#include "RandomScript.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "script/BuiltIns.h"

namespace {

const char* const kBinary[] = {"+", "-", "*", "/", "^", "<", ">", "==", "<=", ">=", "&&", "||"};
const char* const kAssign[] = {"=", "+=", "-=", "*=", "/="};
// A sign glued to digits lexes as part of the number, so "-1" is a constant.
const char* const kConstants[] = {"0", "1", "2", "3", "7", "10", "0.5", "2.25", "-1", "-4"};
const char* const kNonFinite[] = {"log(-1)", "log(0)", "sqrt(- 2)", "(0 / 0)", "(1 / 0)", "asin(2)", "exp(1000)"};
const std::vector<std::string> kStatics = {"u", "v", "y", "z", "k", "g", "h", "TIME", "DTIME"};
// Ports and globals a nested scope may hide; k only when it counts no loop.
const std::vector<std::string> kShadowable = {"u", "v", "y", "z", "k", "g", "h"};
const std::vector<std::string> kLocalNames = {"a", "b", "c", "d"};
const std::vector<std::string> kParamNames = {"a", "b", "u", "k", "g", "y"};
const char* const kUndefined = "q";

// Where an expression's text may stand without parentheses.
enum class Shape { Atom, Operator, Assignment };

struct Text {
    std::string s;
    Shape shape;
};

struct Signature {
    std::string sName;
    int nParams;
};

class ScriptWriter {
public:
    explicit ScriptWriter(uint32_t nSeed) : m_rng(nSeed) {}

    std::string Script()
    {
        std::string sFunctions;
        int nFunctions = Below(4);
        for (int i = 0; i < nFunctions; i++) sFunctions += Function(i);
        sFunctions += Recursive();
        return Module() + "var k, g, h;\n" + sFunctions;
    }

private:
    // Plain modulo rather than the library's distributions, whose results may
    // differ between standard libraries: a seed names the same script anywhere.
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }
    bool Percent(int n) { return Below(100) < n; }
    bool PerMille(int n) { return Below(1000) < n; }
    template <size_t N>
    std::string Pick(const char* const (&vItems)[N]) { return vItems[Below(N)]; }
    std::string Pick(const std::vector<std::string>& vItems) { return vItems[Below(static_cast<int>(vItems.size()))]; }
    std::string Fresh(const char* pPrefix) { return pPrefix + std::to_string(m_nFresh++); }

    // Names ----------------------------------------------------------------

    bool IsLocal(const std::string& sName) const
    {
        for (const std::vector<std::string>& vScope : m_vScopes)
            if (std::find(vScope.begin(), vScope.end(), sName) != vScope.end()) return true;
        return false;
    }

    bool IsLocked(const std::string& sName) const
    {
        return std::find(m_vLocked.begin(), m_vLocked.end(), sName) != m_vLocked.end();
    }

    // Loop counters stay untouched so loops end; functions leave the global
    // k alone because the module may count a loop with it.
    bool IsWritable(const std::string& sName) const
    {
        if (IsLocked(sName)) return false;
        return !m_bInFunction || sName != "k" || IsLocal(sName);
    }

    std::vector<std::string> Locals() const
    {
        std::vector<std::string> vNames;
        for (const std::vector<std::string>& vScope : m_vScopes)
            vNames.insert(vNames.end(), vScope.begin(), vScope.end());
        return vNames;
    }

    std::string Undefined()
    {
        std::vector<std::string> vNames = {kUndefined};
        for (const std::string& sName : kLocalNames)
            if (!IsLocal(sName)) vNames.push_back(sName);
        return Pick(vNames);
    }

    std::string ReadName()
    {
        if (PerMille(2)) return Undefined();
        std::vector<std::string> vLocals = Locals();
        return !vLocals.empty() && Percent(50) ? Pick(vLocals) : Pick(kStatics);
    }

    std::string WriteName()
    {
        if (PerMille(2)) return kUndefined;
        std::vector<std::string> vNames;
        for (const std::string& sName : Locals())
            if (IsWritable(sName)) vNames.push_back(sName);
        for (const std::string& sName : kStatics)
            if (IsWritable(sName)) vNames.push_back(sName);
        return Pick(vNames);
    }

    // Expressions ----------------------------------------------------------

    Text Leaf()
    {
        int nRoll = Below(100);
        if (nRoll < 45) return {Pick(kConstants), Shape::Atom};
        if (nRoll < 95) return {ReadName(), Shape::Atom};
        return {Pick(kNonFinite), Shape::Atom};
    }

    std::string Operand(int nDepth)
    {
        Text t = Expr(nDepth);
        bool bParenthesize = t.shape == Shape::Assignment || (t.shape == Shape::Operator && Percent(60));
        return bParenthesize ? "(" + t.s + ")" : t.s;
    }

    std::string Arguments(int nCount, int nDepth)
    {
        std::string s;
        for (int i = 0; i < nCount; i++) s += (i > 0 ? ", " : "") + Expr(nDepth).s;
        return s;
    }

    // Mostly one argument; a second one is evaluated and ignored; none fails.
    std::string BuiltInCall(int nDepth)
    {
        int nRoll = Below(100);
        int nArgs = nRoll < 1 ? 0 : nRoll < 8 ? 2 : 1;
        return Pick(kBuiltInNames) + "(" + Arguments(nArgs, nDepth) + ")";
    }

    std::string ScriptCall(int nDepth)
    {
        if (PerMille(5)) return "nof(" + Arguments(Below(2), nDepth) + ")";
        if (m_vCallable.empty()) return BuiltInCall(nDepth);
        const Signature& fn = m_vCallable[Below(static_cast<int>(m_vCallable.size()))];
        int nArgs = fn.nParams;
        if (PerMille(8)) nArgs += nArgs > 0 && Percent(50) ? -1 : 1;
        // Now and then deep enough to exceed the call depth limit.
        if (fn.sName == "rec" && nArgs == fn.nParams && Percent(1)) return "rec(5000, " + Expr(nDepth).s + ")";
        return fn.sName + "(" + Arguments(nArgs, nDepth) + ")";
    }

    std::string Call(int nDepth) { return Percent(40) ? BuiltInCall(nDepth) : ScriptCall(nDepth); }

    std::string Assignment(int nDepth) { return WriteName() + " " + Pick(kAssign) + " " + Expr(nDepth).s; }

    Text Expr(int nDepth)
    {
        if (nDepth <= 0) return Leaf();
        int nRoll = Below(100);
        if (nRoll < 15) return Leaf();
        if (nRoll < 50) {
            std::string sRight = Operand(nDepth - 1);
            return {Operand(nDepth - 1) + " " + Pick(kBinary) + " " + sRight, Shape::Operator};
        }
        if (nRoll < 58) return {(Percent(50) ? "!" : "- ") + Operand(nDepth - 1), Shape::Operator};
        if (nRoll < 72) return {Assignment(nDepth - 1), Shape::Assignment};
        if (nRoll < 94) return {Call(nDepth - 1), Shape::Atom};
        return Leaf();
    }

    // What may stand alone as a statement: an assignment or a call.
    std::string Action(int nDepth) { return Percent(85) ? Assignment(nDepth) : Call(nDepth); }

    // Statements -----------------------------------------------------------

    std::string Statements(int nCount, int nDepth)
    {
        std::string s;
        for (int i = 0; i < nCount; i++) s += Statement(nDepth);
        return s;
    }

    std::string Statement(int nDepth)
    {
        int nRoll = Below(100);
        if (nRoll < 40 || nDepth <= 0) return Action(3) + "; ";
        if (nRoll < 55) return Var();
        if (nRoll < 72) return If(nDepth);
        if (nRoll < 80) return Braced(nDepth - 1) + " ";
        if (nRoll < 92 && m_nLoops < m_nMaxLoops) return Loop(nDepth);
        return Action(3) + "; ";
    }

    // At the module's top level ports and globals count as the innermost
    // scope; in a function the parameters and the result do.
    bool Redefines(const std::string& sName) const
    {
        const std::vector<std::string>& vInnermost = m_vScopes.back();
        if (std::find(vInnermost.begin(), vInnermost.end(), sName) != vInnermost.end()) return true;
        bool bModuleTop = !m_bInFunction && m_vScopes.size() == 1;
        return bModuleTop && std::find(kStatics.begin(), kStatics.end(), sName) != kStatics.end();
    }

    std::string DefinedName()
    {
        std::vector<std::string> vCandidates;
        for (const std::string& sName : kLocalNames) vCandidates.push_back(sName);
        for (const std::string& sName : kShadowable) vCandidates.push_back(sName);
        std::vector<std::string> vNew, vTaken;
        for (const std::string& sName : vCandidates) {
            if (IsLocked(sName)) continue;
            (Redefines(sName) ? vTaken : vNew).push_back(sName);
        }
        if (!vTaken.empty() && PerMille(1)) return Pick(vTaken);
        return vNew.empty() ? Fresh("w") : Pick(vNew);
    }

    // The name exists while its own initialiser runs: var a = a + 1 reads it.
    std::string Var()
    {
        std::string s = "var ";
        int nDefinitions = 1 + Below(3);
        for (int i = 0; i < nDefinitions; i++) {
            std::string sName = DefinedName();
            m_vScopes.back().push_back(sName);
            s += (i > 0 ? ", " : "") + sName;
            if (Percent(60)) s += " = " + Expr(2).s;
        }
        return s + "; ";
    }

    std::string Braced(int nDepth)
    {
        m_vScopes.emplace_back();
        std::string s = "{ " + Statements(1 + Below(3), nDepth) + "}";
        m_vScopes.pop_back();
        return s;
    }

    std::string If(int nDepth)
    {
        std::string s = "if (" + Expr(2).s + ") ";
        switch (Below(6)) {
        case 0: return s + Braced(nDepth - 1) + " ";
        case 1: return s + Braced(nDepth - 1) + " else " + Braced(nDepth - 1) + " ";
        case 2: return s + Braced(nDepth - 1) + " else " + Action(2) + "; ";
        case 3: return s + Action(2) + "; ";
        case 4: return s + Action(2) + "; else " + Braced(nDepth - 1) + " ";
        default: return s + Action(2) + "; else " + Action(2) + "; ";
        }
    }

    // Defines a fresh name in the current scope.
    std::string Declare(const std::string& sName, const std::string& sInitialiser)
    {
        m_vScopes.back().push_back(sName);
        return "var " + sName + sInitialiser + "; ";
    }

    // A loop's counter only rises, by at least 1 an iteration, and nothing
    // else writes it, so every loop ends within a few iterations.
    std::string Loop(int nDepth)
    {
        std::string sCounter = "k";
        std::string sPrelude;
        if (m_bInFunction || IsLocked("k") || Percent(50)) {
            sCounter = Fresh("c");
            sPrelude = Declare(sCounter, "");
        }
        int nBound = Below(4);
        m_vLocked.push_back(sCounter);
        m_nLoops++;
        std::string sTest = sCounter + " < " + std::to_string(nBound);
        if (Percent(30)) sTest = "(" + sTest + ") && (" + Expr(1).s + ")";
        std::string sInit = sCounter + " = " + std::to_string(Below(3) - 1);
        std::string sLoop;
        switch (Below(4)) {
        case 0: sLoop = ForLoop(sCounter, nBound, sInit, sTest, nDepth); break;
        case 1: sLoop = "for (" + sInit + "; " + sTest + "; " + sCounter + " += 1) " + Action(2) + "; "; break;
        case 2: sLoop = sInit + "; while (" + sTest + ") " + LoopBody(nDepth, {}, {sCounter + " += 1; "}) + " "; break;
        default:
            // 0 * x is 0 or NaN, and a NaN counter fails the test.
            sLoop = sInit + "; while (" + sTest + ") " + sCounter + " += 1 + 0 * (" + Expr(1).s + "); ";
        }
        m_nLoops--;
        m_vLocked.pop_back();
        return sPrelude + sLoop;
    }

    // The body may hide the counter, with a value past the bound that ends
    // the loop, or the name the step adds; the step and the next test then see
    // the body's one.
    std::string ForLoop(const std::string& sCounter, int nBound, const std::string& sInit, const std::string& sTest,
                        int nDepth)
    {
        std::string sPrelude;
        std::string sStep = sCounter + " += 1";
        std::vector<std::string> vHiding;
        bool bHideStep = Percent(25);
        if (bHideStep) {
            std::string sIncrement = Fresh("s");
            sPrelude = Declare(sIncrement, " = 1");
            m_vLocked.push_back(sIncrement);
            sStep = sCounter + " += " + sIncrement;
            vHiding.push_back("var " + sIncrement + " = 2; ");
        }
        if (Percent(25)) vHiding.push_back("var " + sCounter + " = " + std::to_string(nBound + Below(3)) + "; ");
        std::string sBody = LoopBody(nDepth, vHiding, {});
        if (bHideStep) m_vLocked.pop_back();
        return sPrelude + "for (" + sInit + "; " + sTest + "; " + sStep + ") " + sBody + " ";
    }

    // A braced body with the given statements at random places of its top
    // level and the last ones at its end.
    std::string LoopBody(int nDepth, const std::vector<std::string>& vPlaced, const std::vector<std::string>& vLast)
    {
        m_vScopes.emplace_back();
        std::vector<std::string> vStatements;
        int nCount = 1 + Below(3);
        for (int i = 0; i < nCount; i++) vStatements.push_back(Statement(nDepth - 1));
        for (const std::string& s : vPlaced)
            vStatements.insert(vStatements.begin() + Below(static_cast<int>(vStatements.size()) + 1), s);
        vStatements.insert(vStatements.end(), vLast.begin(), vLast.end());
        m_vScopes.pop_back();
        std::string s = "{ ";
        for (const std::string& sStatement : vStatements) s += sStatement;
        return s + "}";
    }

    // Functions and the module ---------------------------------------------

    void Enter(bool bInFunction, std::vector<std::string> vFrame, int nMaxLoops)
    {
        m_bInFunction = bInFunction;
        m_vScopes = {std::move(vFrame)};
        m_nMaxLoops = nMaxLoops;
    }

    // Distinct names in random order.
    std::vector<std::string> Parameters(int nCount)
    {
        std::vector<std::string> vNames = kParamNames;
        int nNames = static_cast<int>(vNames.size());
        for (int i = 0; i < nCount; i++) std::swap(vNames[i], vNames[i + Below(nNames - i)]);
        vNames.resize(nCount);
        return vNames;
    }

    static std::string Join(const std::vector<std::string>& vNames)
    {
        std::string s;
        for (size_t i = 0; i < vNames.size(); i++) s += (i > 0 ? ", " : "") + vNames[i];
        return s;
    }

    // Calls only the functions written before it, so calls cannot cycle. The
    // result may hide a port or global, or (rarely) clash with a parameter.
    std::string Function(int nIndex)
    {
        std::string sName = "f" + std::to_string(nIndex);
        std::vector<std::string> vParams = Parameters(Below(4));
        std::string sResult = Percent(70) ? "r" : Pick(kShadowable);
        if (std::find(vParams.begin(), vParams.end(), sResult) != vParams.end()) sResult = "r";
        if (!vParams.empty() && Percent(1)) sResult = Pick(vParams);
        std::vector<std::string> vFrame = vParams;
        vFrame.push_back(sResult);
        Enter(true, vFrame, 1);
        std::string sBody = Statements(1 + Below(4), 2);
        std::string s = "function " + sResult + " = " + sName + "(" + Join(vParams) + ") { " + sBody + "}\n";
        m_vCallable.push_back({sName, static_cast<int>(vParams.size())});
        return s;
    }

    // Recursion bounded by its first parameter, which only goes down. It calls
    // no other function, so even thousands of levels stay cheap.
    std::string Recursive()
    {
        std::string sOther = Pick(kLocalNames);
        Enter(true, {"n", sOther, "r"}, 1);
        m_vLocked = {"n"};
        std::vector<Signature> vCallable;
        std::swap(vCallable, m_vCallable);
        std::string sBefore = Statements(Below(3), 1);
        std::string sRecursion = "if (n > 0) r " + Pick(kAssign) + " rec(n - 1, " + Expr(2).s + "); ";
        std::string sAfter = Statements(Below(2), 1);
        std::swap(vCallable, m_vCallable);
        m_vLocked.clear();
        m_vCallable.push_back({"rec", 2});
        return "function r = rec(n, " + sOther + ") { " + sBefore + sRecursion + sAfter + "}\n";
    }

    std::string Module()
    {
        Enter(false, {}, 2);
        return "module [y, z] = M(u, v) {\n" + Statements(3 + Below(5), 3) + "\n}\n";
    }

    std::mt19937 m_rng;
    int m_nFresh = 0;
    std::vector<Signature> m_vCallable;              // functions the body being written may call
    std::vector<std::vector<std::string>> m_vScopes;  // its locals, innermost scope last
    std::vector<std::string> m_vLocked;               // names only the loop machinery may write
    bool m_bInFunction = false;
    int m_nLoops = 0;
    int m_nMaxLoops = 0;
};

}  // namespace

std::string RandomScript(uint32_t nSeed) { return ScriptWriter(nSeed).Script(); }
