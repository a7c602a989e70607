// The key file: made private and whole, never over another file, and refused
// when it is not a key or others may read it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "target/TargetKey.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the system temp directory, named by process id, with the key
// path inside it.
class TargetKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("corvane-key-" + std::to_string(getpid()));
        // Cleared first so files left by an earlier run with the same process id cannot spoil the
        // tests that count folder entries.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_sPath = (m_folder / "key").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The mode is set by chmod after writing, so the file ends with exactly nMode whatever the
    // umask.
    void WriteFile(const std::string& sBytes, mode_t nMode)
    {
        std::ofstream(m_sPath, std::ios::binary) << sBytes;
        chmod(m_sPath.c_str(), nMode);
    }

    fs::path m_folder;
    std::string m_sPath;
};

// Keys compare by their 32 bytes; every equality check in these tests goes through this.
bool SameKey(const TargetKey& a, const TargetKey& b) { return std::memcmp(a.Bytes(), b.Bytes(), 32) == 0; }

TEST_F(TargetKeyTest, CreatedKeyIsPrivateAndLoadsBack)
{
    TargetKey created;
    // Success is the empty string; every failure comes back as text.
    ASSERT_EQ("", created.Create(m_sPath));
    struct stat info {};
    ASSERT_EQ(0, stat(m_sPath.c_str(), &info));
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    EXPECT_EQ(0600u, info.st_mode & 07777);
    EXPECT_EQ(32, info.st_size);
    TargetKey loaded;
    ASSERT_EQ("", loaded.Load(m_sPath));
    EXPECT_TRUE(SameKey(created, loaded));
    EXPECT_FALSE(SameKey(created, TargetKey())) << "a created key is random, not zero";
    // The folder holds only the key itself, so Create left no temporary file beside it.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator())) << "no temporary left";
}

TEST_F(TargetKeyTest, CreateLeavesAnExistingFileAlone)
{
    WriteFile("not a key", 0600);
    TargetKey key;
    // Errors read "key file '<path>': " followed by the system's text for the failure.
    EXPECT_EQ("key file '" + m_sPath + "': File exists", key.Create(m_sPath));
    std::ifstream in(m_sPath);
    std::string sText;
    std::getline(in, sText);
    EXPECT_EQ("not a key", sText);
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
}

TEST_F(TargetKeyTest, LoadOrCreateMakesTheKeyOnceAndThenReadsIt)
{
    TargetKey first, second;
    ASSERT_EQ("", first.LoadOrCreate(m_sPath));
    // The second call finds the file the first one made and loads it, so both hold one key.
    ASSERT_EQ("", second.LoadOrCreate(m_sPath));
    EXPECT_TRUE(SameKey(first, second));
}

TEST_F(TargetKeyTest, LoadRefusesWhatIsNoPrivateKey)
{
    struct Case {
        const char* pName;
        std::string sBytes;
        mode_t nMode;
        std::string sWhy;
    };
    const std::string sKey(32, 'k');
    // Sizes one either side of 32 and zero, then modes that each grant group or others a single
    // permission.
    const Case kCases[] = {
        {"short", std::string(31, 'k'), 0600, "not a key: it holds 31 bytes, a key 32"},
        {"long", std::string(33, 'k'), 0600, "not a key: it holds 33 bytes, a key 32"},
        {"empty", "", 0600, "not a key: it holds 0 bytes, a key 32"},
        {"group may read", sKey, 0640, "group or others may use it (mode 0640); make it private with chmod 600"},
        {"others may read", sKey, 0604, "group or others may use it (mode 0604); make it private with chmod 600"},
        {"group may write", sKey, 0620, "group or others may use it (mode 0620); make it private with chmod 600"},
    };
    for (const Case& item : kCases) {
        WriteFile(item.sBytes, item.nMode);
        TargetKey key;
        EXPECT_EQ("key file '" + m_sPath + "': " + item.sWhy, key.Load(m_sPath)) << item.pName;
        // Removed so the next case writes a fresh file, and so after the loop the path names no
        // file.
        fs::remove(m_sPath);
    }
    TargetKey key;
    EXPECT_EQ("key file '" + m_sPath + "': No such file or directory", key.Load(m_sPath));
    // A directory at the path is refused as not a regular file.
    EXPECT_EQ("key file '" + m_folder.string() + "': not a regular file", key.Load(m_folder.string()));
}

}  // namespace
