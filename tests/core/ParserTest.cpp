// Grammar, parse actions, messages and positions of the script compiler.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/Expression.h"
#include "script/Statement.h"
#include "model/CVariable.h"
#include "TestHooks.h"

namespace {

// Indexes the table directly by expression kind, so nKind must lie in 0..22 and the entries must
// follow the kind enumeration's order; the four empty strings fill the slots before '='.
const char* OperatorText(int nKind)
{
    static const char* const vText[] = {"", "", "", "", "=", "+", "-", "*", "/", "^", "<", ">", "==", "<=", ">=",
                                        "+=", "-=", "*=", "/=", "&&", "||", "!", "neg"};
    return vText[nKind];
}

// The tree as an s-expression: (op left right), (f args...), names, numbers.
std::string Print(const expr* e)
{
    std::ostringstream out;
    switch (e->kind) {
    case EXPR_CONST: out << e->value; break;
    case EXPR_VAR: out << e->name; break;
    case EXPR_CALL:
        out << "(" << e->name;
        // A call's arguments hang on a chain linked through left, each link holding one argument
        // in right, so sin(a, b + 1) prints as (sin a (+ b 1)) and f() as (f).
        for (const expr* pArg = e->left; pArg != nullptr; pArg = pArg->left) out << " " << Print(pArg->right);
        out << ")";
        break;
    case EXPR_NOT:
    case EXPR_NEG: out << "(" << OperatorText(e->kind) << " " << Print(e->left) << ")"; break;
    // Every other kind, compound assignments included, prints as a binary node, so y += a becomes
    // (+= y a).
    default: out << "(" << OperatorText(e->kind) << " " << Print(e->left) << " " << Print(e->right) << ")";
    }
    return out.str();
}

// The first statement's expression of a module body holding one statement.
std::string ParseStatement(const std::string& sStatement)
{
    MessageLog log;
    // The wrapper declares output y and inputs a, b, c, p, q, r, s and x, covering every plain
    // name the cases read or write.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y] = M(a, b, c, p, q, r, s, x) { " + sStatement + " }");
    EXPECT_EQ(pBlock->m_bError, 0) << sStatement;
    // rfind with position 0 matches only at the start, so each message must begin with "Warning:
    // ".
    for (const RecordedMessage& msg : log.Messages())
        EXPECT_EQ(msg.sText.rfind("Warning: ", 0), 0u) << sStatement << ": " << msg.sText;
    // An empty body leaves m_pStmt null; the marker makes the comparison fail readably instead of
    // dereferencing it.
    if (pBlock->m_pStmt == nullptr) return "<no body>";
    return Print(pBlock->m_pStmt->expr1);
}

TEST(Parser, PrecedenceAndGrouping)
{
    struct Case {
        const char* pStatement;
        const char* pTree;
    };
    // Read from the cases: '<', '==', '&&' and '=' group to the right, so p < q && r < s becomes p
    // < (q && (r < s)); '^', '-' and '/' group to the left; a leading '-' takes the whole product
    // or power after it, while '!' takes only its own operand.
    const Case vCases[] = {
        {"y = p < q && r < s;", "(= y (< p (&& q (< r s))))"},
        {"y = x == 1;", "(= y (== x 1))"},
        {"y = p == q == r;", "(= y (== p (== q r)))"},
        {"y = a ^ b ^ c;", "(= y (^ (^ a b) c))"},
        {"y = -a * b;", "(= y (neg (* a b)))"},
        {"y = -a ^ b;", "(= y (neg (^ a b)))"},
        {"y = -a + b;", "(= y (+ (neg a) b))"},
        {"y = !a + b;", "(= y (+ (! a) b))"},
        {"y = !a ^ b;", "(= y (^ (! a) b))"},
        {"y = a - b - c;", "(= y (- (- a b) c))"},
        {"y = a / b * c;", "(= y (* (/ a b) c))"},
        {"y = a + b * c ^ x;", "(= y (+ a (* b (^ c x))))"},
        {"y = a = b;", "(= y (= a b))"},
        {"y += a || b;", "(+= y (|| a b))"},
        {"y = sin(a, b + 1) + f();", "(= y (+ (sin a (+ b 1)) (f)))"},
        {"f(a);", "(f a)"},
    };
    for (const Case& c : vCases) EXPECT_EQ(ParseStatement(c.pStatement), c.pTree) << c.pStatement;
}

TEST(Parser, ConstantsFoldBottomUp)
{
    struct Case {
        const char* pStatement;
        const char* pTree;
    };
    // A subtree of constants collapses into one number: (1 + 2) * 4 gives 12, and in a + 2 * 3
    // only the product becomes 6. Grouping left, 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64; comparisons and
    // logic give 1 or 0.
    const Case vCases[] = {
        {"y = (1 + 2) * 4;", "(= y 12)"},
        {"y = 2 * 3 + 1;", "(= y 7)"},
        {"y = - 5;", "(= y -5)"},
        {"y = 2 >= 2;", "(= y 1)"},
        {"y = 2 <= 1;", "(= y 0)"},
        {"y = 3 == 3;", "(= y 1)"},
        {"y = !0 && 2 || 0;", "(= y 1)"},
        {"y = 2 ^ 3 ^ 2;", "(= y 64)"},
        {"y = 1 / 0;", "(= y inf)"},
        {"y = a + 2 * 3;", "(= y (+ a 6))"},
    };
    for (const Case& c : vCases) EXPECT_EQ(ParseStatement(c.pStatement), c.pTree) << c.pStatement;
}

// One expected failure: the exact message text, trailing newline or not, and its one-based line
// and column.
struct ErrorCase {
    const char* pScript;
    const char* pText;
    unsigned nLine;
    unsigned nColumn;
};

TEST(Parser, CompileErrorsAndTheirPositions)
{
    const ErrorCase vCases[] = {
        {"module [y, y] = M() { }", "Error: Output variable 'y' exists.\n", 1, 9},
        {"module [y] = M(y) { }", "Error: input variable 'y' exists.\n", 1, 16},
        {"module [y] = M(a, a) { }", "Error: Input variable 'a' exists.\n", 1, 16},
        {"module [y] = M(a, b:0xFF, b) { }", "Error: Input variable 'b' exists.\n", 1, 16},
        {"var k, k;", "Error: Global variable 'k' exists.\n", 1, 5},
        {"module [y] = M() { }\nvar y;", "Error: Global variable 'y' exists.\n", 2, 5},
        {"y : 0xFF0000;\nmodule [y] = M() { }", "Error: Variable 'y' undefined.\n", 1, 1},
        {"module [y] = M() { x + 1; }", "Error: Statement not assignment or invoke.\n", 1, 20},
        {"module [y] = M() {\n  y = 1;\n  1; }", "Error: Statement not assignment or invoke.\n", 3, 3},
        {"module [] = M() { var 1; }", "Error: Invalid variable definition.", 1, 23},
        {"module [] = M(a) { a + 1 = 2; }", "Error: Assignment to non-variable.", 1, 20},
        {"module [] = M(x) { 1 = x; }", "Error: Assignment to non-variable.", 1, 20},
        {"module [] = M(x) { x = -3.5; }", "Error: syntax error near '.'.\n", 1, 26},
        {"module [] = M(a, b, x) { if (a) if (b) x = 1; }", "Error: syntax error near 'if'.\n", 1, 34},
        {"module [] = M(x) { x = 1;", "Error: syntax error near ''.\n", 1, 26},
        {"module [] = M(x) {\n  x = 1;\n", "Error: syntax error near ''.\n", 2, 8},
        // A token on a later line than the one before it is reported at the
        // end of that one, with a hint where a ';' could have followed.
        {"module [y] = M(u)\n{\n    y = u\n    q = 1;\n}", "Error: syntax error near 'q' (missing ';' at the end of line 3?).\n",
         3, 9},
        {"module [y] = M()\n{\n    y = 1 + 2\n}", "Error: syntax error near '}' (missing ';' at the end of line 3?).\n", 3, 13},
        {"module [y] = M(u)\n{\n    y = (u\n    ;\n}", "Error: syntax error near ';'.\n", 3, 10},
        {"module [y] = M() { y = 1; }\nmodule [z] = N() { z = 2; }", "Error: Module 'N' already defined.\n", 1, 1},
        {"function r = f() { r = 1; }\nfunction r = f() { r = 2; }", "Error: Function 'f' already defined.\n", 1, 1},
        {"module [] = M(x) { x = a b; }", "Error: syntax error near 'b'.\n", 1, 26},
    };
    // A line ending without ';' is reported at its last token: "    y = 1 + 2" gives column 13,
    // the 2. End of input lands just past the final ';' of its line, column 26 for "{ x = 1;".
    for (const ErrorCase& c : vCases) {
        MessageLog log;
        std::unique_ptr<CBlockUnit> pBlock = CompileScript(c.pScript);
        EXPECT_EQ(pBlock->m_bError, 1) << c.pScript;
        // ASSERT leaves the whole test on a count mismatch, so Messages()[0] is never read from an
        // empty log, but later cases go unchecked.
        ASSERT_EQ(log.Messages().size(), 1u) << c.pScript;
        const RecordedMessage& msg = log.Messages()[0];
        EXPECT_EQ(msg.sText, c.pText) << c.pScript;
        EXPECT_EQ(msg.nLine, c.nLine) << c.pScript;
        EXPECT_EQ(msg.nColumn, c.nColumn) << c.pScript;
        // For the duplicate-module case the block still carries the first module's name.
        EXPECT_EQ(msg.sBlock, pBlock->m_sName) << c.pScript;
    }
}

TEST(Parser, LastRejectedStatementOfAListIsReported)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [] = M(a, b) {\n a;\n b; }");
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].nLine, 3u);
}

TEST(Parser, InvalidDefinitionLetsTheListFinish)
{
    MessageLog log;
    // The bad "var 1" does not stop the list: the second message points at column 31, the 2 of
    // "var 2, a", and the block still ends in error.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [] = M(a) { var 1; var 2, a; }");
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[0].sText, "Error: Invalid variable definition.");
    EXPECT_EQ(log.Messages()[1].nColumn, 31u);
    EXPECT_EQ(pBlock->m_bError, 1);
}

TEST(Parser, DefaultScriptDeclaresPortsAndRenamesTheBlock)
{
    MessageLog log;
    // CRLF line ends and an empty body still compile; the block takes the module's name and gets
    // no statement list.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [Output] = Function(Input)\r\n{\r\n\r\n}");
    EXPECT_EQ(pBlock->m_bError, 0);
    EXPECT_EQ(pBlock->m_sName, "Function");
    EXPECT_EQ(pBlock->m_pStmt, nullptr);
    ASSERT_EQ(pBlock->m_vInput.size(), 1u);
    ASSERT_EQ(pBlock->m_vOutput.size(), 1u);
    EXPECT_EQ(pBlock->m_vInput[0]->m_sName, "Input");
    EXPECT_EQ(pBlock->m_vOutput[0]->m_sName, "Output");
    ASSERT_EQ(pBlock->m_vGlobal.size(), 2u);
    EXPECT_EQ(pBlock->m_vGlobal[0]->m_sName, "TIME");
    EXPECT_EQ(pBlock->m_vGlobal[1]->m_sName, "DTIME");
}

TEST(Parser, PortsGlobalsAndColours)
{
    MessageLog log;
    // The empty slot in "Ctl(, u..., r)" adds no input, and e gets its colour from a statement
    // after the module.
    std::unique_ptr<CBlockUnit> pBlock =
        CompileScript("var k;\nmodule [y:0xFF0000, e] = Ctl(, u:0x00FF00, r) { }\ne : 0x0000FF;\nvar m, n;");
    EXPECT_EQ(pBlock->m_bError, 0);
    EXPECT_EQ(pBlock->m_sName, "Ctl");
    std::vector<std::string> vNames;
    for (auto* pList : {&pBlock->m_vOutput, &pBlock->m_vInput, &pBlock->m_vGlobal})
        for (CVariable* pVar : *pList) vNames.push_back(pVar->m_sName);
    // Outputs, then inputs, then globals in declaration order, with TIME and DTIME after the
    // script's own.
    EXPECT_EQ(vNames, (std::vector<std::string>{"y", "e", "u", "r", "k", "m", "n", "TIME", "DTIME"}));
    // The colour written in the script comes back with FF in the top byte, so 0xFF0000 reads as
    // 0xFFFF0000; r, given none, holds kNoColor.
    EXPECT_EQ(pBlock->m_vOutput[0]->m_nColor, 0xFFFF0000u);
    EXPECT_EQ(pBlock->m_vOutput[1]->m_nColor, 0xFF0000FFu);
    EXPECT_EQ(pBlock->m_vInput[0]->m_nColor, 0xFF00FF00u);
    EXPECT_EQ(pBlock->m_vInput[1]->m_nColor, kNoColor);
}

TEST(Parser, SecondModuleAfterAnEmptyOneIsAccepted)
{
    MessageLog log;
    // An empty module does not count as defined, so N becomes the module with its body kept.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [] = M() { }\nmodule [y] = N() { y = 1; }");
    EXPECT_EQ(pBlock->m_bError, 0);
    EXPECT_EQ(pBlock->m_sName, "N");
    EXPECT_NE(pBlock->m_pStmt, nullptr);
}

TEST(Parser, ModuleAlreadyDefinedKeepsTheFirst)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y] = M() { y = 1; }\nmodule [z] = N() { z = 2; }");
    EXPECT_EQ(pBlock->m_sName, "M");
    EXPECT_EQ(Print(pBlock->m_pStmt->expr1), "(= y 1)");
    EXPECT_EQ(pBlock->m_vOutput.size(), 2u);  // ports registered before the error stay
}

TEST(Parser, FunctionDefinitionShape)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock =
        CompileScript("function s = sat(x, lo, hi) { s = x; }\nfunction s = sat(x) { s = 0; }");
    // The second sat, with one parameter, is refused, so only the three-parameter definition
    // reaches the library.
    ASSERT_EQ(pBlock->m_vLibrary.size(), 1u);
    stmt* pDef = pBlock->GetLibrary("sat");
    ASSERT_NE(pDef, nullptr);
    // A definition is a STMT_VAR whose expr1 bears the result name, with parameters chained
    // through left in written order and the body following through next, not body1.
    EXPECT_EQ(pDef->kind, STMT_VAR);
    EXPECT_EQ(pDef->body1, nullptr);
    EXPECT_STREQ(pDef->expr1->name, "s");
    std::string sParams;
    for (expr* p = pDef->expr1->left; p != nullptr; p = p->left) sParams += std::string(p->name) + " ";
    EXPECT_EQ(sParams, "x lo hi ");
    ASSERT_NE(pDef->next, nullptr);
    EXPECT_EQ(Print(pDef->next->expr1), "(= s x)");
}

TEST(Parser, StatementKinds)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript(
        "module [] = M(a, x) {"
        " var x1 = 1, x2, x3 = x2 + 1;"
        " if (a) { x = 1; }"
        " if (a) { x = 1; } else { x = 2; }"
        " if (a) { x = 1; } else x = 2;"
        " if (a) x = 1;"
        " if (a) x = 1; else { x = 2; }"
        " if (a) x = 1; else x = 2;"
        " for (x = 0; x < 3; x += 1) { a = 1; }"
        " for (x = 0; x < 3; x += 1) a = 1;"
        " while (a) { a = 0; }"
        " while (a) a = 0;"
        " { { } }"
        " }");
    ASSERT_EQ(pBlock->m_bError, 0);
    std::vector<int> vKinds;
    for (stmt* s = pBlock->m_pStmt; s != nullptr; s = s->next) vKinds.push_back(s->kind);
    // Each if, for and while form gets its own kind depending on which parts are braced; the var
    // line yields one statement for its three definitions.
    EXPECT_EQ(vKinds, (std::vector<int>{STMT_VAR, STMT_IF, STMT_IF_ELSE, STMT_IF_ELSE_EXPR, STMT_IF_EXPR,
                                        STMT_IF_EXPR_ELSE, STMT_IF_EXPR_ELSE_EXPR, STMT_FOR, STMT_FOR_EXPR,
                                        STMT_WHILE, STMT_WHILE_EXPR, STMT_BLOCK}));
    stmt* pVar = pBlock->m_pStmt;
    // The x3 initialiser sits two body1 links below the var statement, and the first link has no
    // next.
    ASSERT_NE(pVar->body1, nullptr);
    ASSERT_NE(pVar->body1->body1, nullptr);
    EXPECT_EQ(pVar->body1->next, nullptr);
    EXPECT_EQ(Print(pVar->body1->body1->expr1), "(= x3 (+ x2 1))");
}

TEST(Parser, DeepStatementListExhaustsTheParseStack)
{
    std::string sScript = "module [y] = M() {";
    // 6000 statements in one list are expected to end in a single "memory exhausted" error rather
    // than compiling.
    for (int i = 0; i < 6000; i++) sScript += " y = 1;";
    sScript += " }";
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript(sScript);
    EXPECT_EQ(pBlock->m_bError, 1);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].sText.rfind("Error: memory exhausted near '", 0), 0u);
}

TEST(Parser, LongExpressionAndManyFunctionsCompileAndFree)
{
    std::string sScript = "module [y] = M(a) { y = a";
    // A chain of 200000 additions is expected to compile cleanly, unlike the long statement list,
    // and all 300 differently named functions reach the library.
    for (int i = 0; i < 200000; i++) sScript += "+a";
    sScript += "; }\n";
    for (int i = 0; i < 300; i++) sScript += "function r = f" + std::to_string(i) + "(x) { r = x * 2; }\n";
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript(sScript);
    EXPECT_EQ(pBlock->m_bError, 0);
    EXPECT_EQ(pBlock->m_vLibrary.size(), 300u);
}

TEST(Parser, OverlongNamesAreCutInMessages)
{
    std::string sName(1000, 'n');
    MessageLog log;
    // Two identical 1000-character outputs produce a duplicate error whose text is cut to 255
    // characters.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [" + sName + ", " + sName + "] = M() { }");
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].sText.size(), 255u);
}

}  // namespace
