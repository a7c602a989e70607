#include <gtest/gtest.h>
#include "TestHooks.h"
TEST(Build, Links) { auto p = CompileScript("module [y] = M(u) { y = u + 1; }"); EXPECT_EQ(p->m_sName, "M"); }
