/*
 * Checks the symbol table through sym_intern, which returns a name's number and adds the name if
 * it is new, and sym_find, which only looks a name up and gives SYM_UNKNOWN when it is absent. The
 * tests share the table these functions keep, so every name they add starts with symbols_test_.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "script/Symbols.h"

namespace {

TEST(Symbols, BuiltInsHaveTheirFixedNumbers)
{
    // Each built-in must give its fixed constant both from sym_find and from sym_intern, so a
    // lookup does not depend on the name being interned first.
    const struct {
        const char* pName;
        int nSym;
    } kCases[] = {{"sin", SYM_SIN}, {"log10", SYM_LOG10}, {"abs", SYM_ABS}, {"floor", SYM_FLOOR}};
    for (const auto& c : kCases) {
        EXPECT_EQ(sym_intern(c.pName), c.nSym) << c.pName;
        EXPECT_EQ(sym_find(c.pName), c.nSym) << c.pName;
    }
}

// Thousands of names make the table grow many times: every name keeps its
// number, and names differing in one character or in length stay apart.
TEST(Symbols, NamesKeepDistinctNumbersWhileTheTableGrows)
{
    const int kNames = 20000;
    std::vector<std::string> vNames;
    std::vector<int> vSyms;
    for (int i = 0; i < kNames; i++) {
        vNames.push_back("symbols_test_" + std::to_string(i));
        vSyms.push_back(sym_intern(vNames.back().c_str()));
        // A new name gets a number above SYM_BUILTIN_LAST and so never takes a built-in's number.
        EXPECT_GT(vSyms.back(), SYM_BUILTIN_LAST);
    }
    // The set drops repeated numbers, so equal sizes mean no two of the 20000 names share one.
    EXPECT_EQ(std::set<int>(vSyms.begin(), vSyms.end()).size(), vSyms.size());
    for (int i = 0; i < kNames; i++) {
        // ASSERT stops at the first mismatch rather than reporting thousands; interning again must
        // return the stored number, not add a second entry.
        ASSERT_EQ(sym_find(vNames[i].c_str()), vSyms[i]) << vNames[i];
        ASSERT_EQ(sym_intern(vNames[i].c_str()), vSyms[i]) << vNames[i];
    }
    // "symbols_test_1" is a prefix of "symbols_test_10", so a comparison limited to the shorter
    // name would merge them.
    EXPECT_NE(sym_intern("symbols_test_1"), sym_intern("symbols_test_10"));
}

TEST(Symbols, FindingAnUnknownNameInternsNothing)
{
    EXPECT_EQ(sym_find("symbols_test_never_interned"), SYM_UNKNOWN);
    // A second miss catches a sym_find that interns on a miss: the first call would have added the
    // name, and this one would then return a number.
    EXPECT_EQ(sym_find("symbols_test_never_interned"), SYM_UNKNOWN);
    const int nSym = sym_intern("symbols_test_interned_later");
    EXPECT_EQ(sym_find("symbols_test_interned_later"), nSym);
}

}  // namespace
