// The user's script library is searched before the program's, so a copy of
// pid.txt in the real user's library would change what the library's tests
// read. Every test, and every corvane-sim they start, gets an empty data
// home instead; tests about the user's library set their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class EmptyDataHome : public testing::Environment {
public:
    void SetUp() override
    {
        std::string sTemplate = (std::filesystem::temp_directory_path() / "corvane-data-XXXXXX").string();
        ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
        m_sFolder = sTemplate;
        setenv("XDG_DATA_HOME", m_sFolder.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_sFolder); }

private:
    std::string m_sFolder;
};

[[maybe_unused]] testing::Environment* const s_pEmptyDataHome = testing::AddGlobalTestEnvironment(new EmptyDataHome);

}  // namespace
