// Block paths: every variable has one path, which finds it; every other text
// is refused with its reason and, where it seems to mean a variable, that
// variable's path.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "NamedNetwork.h"
#include "TestHooks.h"

namespace {

// The tail that every refusal about escaping ends with; the expected messages below append it.
const std::string kRule = "(a '/', '.', '#' or '\\' inside a name takes a '\\' before it)";

class BlockPaths : public testing::Test {
protected:
    void SetUp() override
    {
        BuildNamedNetwork(m_doc);
        // Three cycles carry each block's number out through every port.
        for (int i = 0; i < 3; i++) ASSERT_EQ(m_doc.Execute(0, 0), 1);
    }

    // The path written for every port and global, at every depth; of the
    // variables of one name in a block, the first.
    std::map<const CVariable*, std::string> WrittenPaths() const
    {
        // Documents are walked breadth first by index, not by iterator, because push_back while
        // looping would invalidate iterators; nested networks are added as they are met.
        std::map<const CVariable*, std::string> mapPaths;
        std::vector<const CModelDoc*> vDocs{&m_doc};
        for (size_t i = 0; i < vDocs.size(); i++) {
            for (const CBlockUnit* pBlock : vDocs[i]->m_lBlockLst) {
                if (pBlock->m_pSubDoc != nullptr) vDocs.push_back(pBlock->m_pSubDoc);
                // Only the first variable of each name in a block gets a path, searched in the
                // order globals, inputs, outputs.
                std::set<std::string> setNames;
                for (const auto* pList : {&pBlock->m_vGlobal, &pBlock->m_vInput, &pBlock->m_vOutput})
                    for (const CVariable* pVar : *pList)
                        if (setNames.insert(pVar->m_sName).second)
                            mapPaths.emplace(pVar, BlockPath(*pBlock) + "." + EscapedName(pVar->m_sName));
            }
        }
        return mapPaths;
    }

    MessageLog m_quiet;
    CModelDoc m_doc;
};

TEST_F(BlockPaths, SpecialCharactersAreEscapedAndSharedNamesNumbered)
{
    struct Case {
        const char* pPath;
        double dValue;  // the number of the block behind the variable
    };
    // In the C++ literals a doubled backslash is one backslash in the path: "A\\#2.y" reads as
    // A\#2.y, a block literally named A#2 and distinct from the second block named A, which is
    // A#2.
    const Case kCases[] = {
        {"A#1.y", 1},
        {"A#2.y", 2},
        {"X.y", 3},
        {"X_f0.y", 4},
        {"A\\#2.y", 5},
        {"A\\#2/K.y", 5},
        {"P\\/Q.y", 6},
        {"P\\/Q/K.y", 6},
        {"P.y", 7},
        {"P/Q.y", 7},
        {"P/Q/K.y", 7},
        {"S\\.a.b", 8},
        {"S\\.a/b.b", 8},
        {"S.a\\.b", 9},
        {"S/a\\.b.a\\.b", 9},
        {"B\\\\.y", 10},
        {"B\\\\/K.y", 10},
        {"q\"uote,comma/K.y", 11},
        {"q\"uote,comma.c\\#2\\\\", 11},
    };
    const std::map<const CVariable*, std::string> mapWritten = WrittenPaths();
    for (const Case& c : kCases) {
        std::string sWhy;
        const CVariable* pVar = VariableAtPath(m_doc, c.pPath, sWhy);
        ASSERT_NE(pVar, nullptr) << c.pPath << ": " << sWhy;
        EXPECT_EQ(pVar->m_dValue, c.dValue) << c.pPath;
        // at() throws if the variable found is not one the walk wrote a path for, so a path must
        // find only the first variable of its name.
        EXPECT_EQ(mapWritten.at(pVar), c.pPath) << "written otherwise than read";
    }
}

// No two variables share a path, and each path finds its own variable.
TEST_F(BlockPaths, EveryVariableIsFoundByTheOnePathWrittenForIt)
{
    // A path inserted twice would mean two variables share it, and the second insert returns
    // false.
    std::set<std::string> setSeen;
    for (const auto& [pVar, sPath] : WrittenPaths()) {
        std::string sWhy;
        EXPECT_EQ(VariableAtPath(m_doc, sPath, sWhy), pVar) << sPath << ": " << sWhy;
        EXPECT_TRUE(setSeen.insert(sPath).second) << sPath << " is written for two variables";
    }
    EXPECT_EQ(setSeen.count("P/Q/K.DTIME"), 1u) << "the walk missed the deepest blocks";
}

// What a message row keeps of its block finds that block again, names with
// escapes and numbered ones among the blocks of one name included.
TEST_F(BlockPaths, EveryBlockIsFoundByItsPath)
{
    std::vector<const CModelDoc*> vDocs{&m_doc};
    size_t nBlocks = 0;
    for (size_t i = 0; i < vDocs.size(); i++) {
        for (const CBlockUnit* pBlock : vDocs[i]->m_lBlockLst) {
            if (pBlock->m_pSubDoc != nullptr) vDocs.push_back(pBlock->m_pSubDoc);
            EXPECT_EQ(BlockAtPath(m_doc, BlockPath(*pBlock)), pBlock) << BlockPath(*pBlock);
            nBlocks++;
        }
    }
    // More blocks than the top level holds means the walk reached nested networks too.
    EXPECT_GT(nBlocks, m_doc.m_lBlockLst.size()) << "nested blocks were looked for too";
    // None of these names a block: the empty text, "A" (which is ambiguous between two blocks), a
    // variable's path, a missing name, a trailing slash, and "K", which exists only inside
    // subsystems.
    for (const char* pOther : {"", "A", "P/Q/K.DTIME", "P/Q/Nothing", "P/", "K"})
        EXPECT_EQ(BlockAtPath(m_doc, pOther), nullptr) << pOther;
}

TEST_F(BlockPaths, AnyOtherTextIsRefusedWithTheFormMeant)
{
    struct Case {
        const char* pPath;
        std::string sWhy;
    };
    // Where a text would mean a real variable once escaped, the message names that variable's
    // path; "S.a.b" has two such readings, so both are offered.
    const Case kCases[] = {
        {"A.y", "2 blocks are named 'A'; write A#N for the N-th of them in the block list:\n  A#1 at 40,40\n"
                "  A#2 at 200,40"},
        {"A#3.y", "no block 'A#3': 2 blocks are named 'A'"},
        {"X#1.y", "one block only is named 'X': write X, without #N"},
        {"A#2/K.y", "'A#2' is no subsystem; did you mean A\\#2/K.y? " + kRule},
        {"S.a.b", "a '.' after the '.' before the variable's name; did you mean S\\.a.b or S.a\\.b? " + kRule},
        {"B\\/K.y", "no block 'B\\/K'; did you mean B\\\\/K.y? " + kRule},
        {"q\"uote,comma.c#2\\",
         "a '#' after the '.' before the variable's name; did you mean q\"uote,comma.c\\#2\\\\? " + kRule},
        {"P\\/Q#1/K.y", "one block only is named 'P/Q': write P\\/Q, without #N"},
        {"A\\x.y", "a '\\' not followed by '/', '.', '#' or '\\' " + kRule},
        {"A#1.y\\", "a '\\' not followed by '/', '.', '#' or '\\' " + kRule},
        {"A#01.y", "'#' is not followed by a place (1, 2, ...) and the end of the block's part " + kRule},
        {"A#x.y", "'#' is not followed by a place (1, 2, ...) and the end of the block's part " + kRule},
        {"A#1", "'#' is not followed by a place (1, 2, ...) and the end of the block's part " + kRule},
        {"A#99999999999.y", "'#' is not followed by a place (1, 2, ...) and the end of the block's part " + kRule},
        {"P/Q", "no '.' before the variable name " + kRule},
        {"", "no '.' before the variable name " + kRule},
        {"A#1.z", "no variable 'z' in 'A#1'"},
        {"P/Q/K/y.y", "'P/Q/K' is no subsystem"},
        {"Nowhere.y", "no block 'Nowhere'"},
    };
    for (const Case& c : kCases) {
        std::string sWhy;
        // Every refused text also yields nullptr, not just a reason.
        EXPECT_EQ(VariableAtPath(m_doc, c.pPath, sWhy), nullptr) << c.pPath;
        EXPECT_EQ(sWhy, c.sWhy) << c.pPath;
    }
}

}  // namespace
