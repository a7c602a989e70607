// Every writer of a file the user names, under the ways a write fails or
// must respect what is there: the old file stays whole on failure, no
// temporary is left, the failure is said with its reason, and a symbolic
// link or a private file keeps what it is.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "TestHooks.h"

namespace fs = std::filesystem;

namespace {

const char kOld[] = "old\n";
// More than the size limit and the room left on the small disk.
const size_t kLimitBytes = 4096;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A network whose file, CSV and C each pass kLimitBytes: a clock with a long
// comment, run for a second.
void MakeNetwork(CModelDoc& doc)
{
    doc.m_nSimMode = 1;
    doc.m_dSimLength = 1;
    doc.m_dStepTime = 0.001;
    doc.AddBlock(BLOCK_FUNCTION, 100, 100);
    doc.m_pBlockCurr->m_sScript =
        "// " + std::string(2 * kLimitBytes, 'x') + "\nmodule [t, n] = Clock() { t = TIME; n += 1; }";
}

enum class Trouble { kFullDisk, kReadOnly, kSizeLimit, kLink, kPrivateFile };

const char* TroubleName(Trouble trouble)
{
    static const char* const kNames[] = {"FullDisk", "ReadOnly", "SizeLimit", "Link", "PrivateFile"};
    return kNames[static_cast<int>(trouble)];
}

const char* Reason(Trouble trouble)
{
    switch (trouble) {
    case Trouble::kFullDisk: return "No space left on device";
    case Trouble::kReadOnly: return "Read-only file system";
    case Trouble::kSizeLimit: return "File too large";
    default: return nullptr;
    }
}

// What a writer did: whether it said it succeeded, and what it said.
struct Written {
    bool bOk;
    std::string sSaid;
};

// The size limit holds only for what runs within the scope; SIGXFSZ keeps
// its default, so a writer that does not ignore it dies of it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(bool bOn)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        if (!bOn) return;
        rlimit limit = m_old;
        limit.rlim_cur = kLimitBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old;
};

class FileWriter : public testing::TestWithParam<std::tuple<const char*, Trouble>> {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvane-writer-test-" + std::to_string(getpid()));
        fs::create_directories(m_dir / "disk");
        fs::create_directories(m_dir / "files");
        MessageLog quiet;
        CModelDoc doc;
        MakeNetwork(doc);
        m_sNetwork = (m_dir / "net.crv").string();
        ASSERT_EQ(doc.Save(m_sNetwork.c_str()).sWhy, "");
    }
    void TearDown() override
    {
        if (m_bMounted) umount2((m_dir / "disk").c_str(), MNT_DETACH);
        fs::remove_all(m_dir);
    }

    // A file system of its own, 64 KiB, so that it can be filled or made
    // read-only; false where this process may not mount one.
    bool MountSmallDisk()
    {
        m_bMounted = mount("tmpfs", (m_dir / "disk").c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        return m_bMounted;
    }

    void FillDisk()
    {
        std::ofstream filler(m_dir / "disk" / "filler", std::ios::binary);
        const std::string sChunk(4096, 'f');
        for (int i = 0; i < 64 && filler.write(sChunk.data(), sChunk.size()).flush(); i++) {
        }
    }

    // The target named to the writer, holding kOld, set up for the trouble;
    // false when the trouble cannot be made here.
    bool Prepare(Trouble trouble, fs::path& target)
    {
        const bool bOwnDisk = trouble == Trouble::kFullDisk || trouble == Trouble::kReadOnly;
        if (bOwnDisk && !MountSmallDisk()) return false;
        const fs::path folder = m_dir / (bOwnDisk ? "disk" : "files");
        target = folder / "out";
        fs::path real = target;
        if (trouble == Trouble::kLink) {
            fs::create_directories(folder / "real");
            real = folder / "real" / "data";
            fs::create_symlink("real/data", target);
        }
        std::ofstream(real, std::ios::binary) << kOld;
        if (trouble == Trouble::kPrivateFile) fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
        if (trouble == Trouble::kFullDisk) FillDisk();
        if (trouble == Trouble::kReadOnly)
            return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
        return true;
    }

    Written Write(const std::string& sWriter, const fs::path& target, bool bLimited)
    {
        if (sWriter == "Save") return Save(target, bLimited);
        std::string sCommand = std::string(CORVANE_SIM) + " " + sWriter + " " + m_sNetwork;
        sCommand += sWriter == "run" ? " --probe Clock.n --csv " : " -o ";
        sCommand += target.string() + " >/dev/null 2>" + (m_dir / "err").string() + " </dev/null";
        int nStatus;
        {
            FileSizeLimit limit(bLimited);
            nStatus = std::system(sCommand.c_str());
        }
        const int nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        const std::string sErr = ReadAll(m_dir / "err");
        if (nExit != 0) {
            EXPECT_EQ(nExit, 5) << sErr;
        }
        return Written{nExit == 0, sErr};
    }

    // As the desktop program saves: SIGXFSZ ignored for good.
    Written Save(const fs::path& target, bool bLimited)
    {
        CModelDoc doc;
        MakeNetwork(doc);
        struct sigaction ignore = {}, old;
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old);
        FileResult saved;
        {
            FileSizeLimit limit(bLimited);
            saved = doc.Save(target.c_str());
        }
        sigaction(SIGXFSZ, &old, nullptr);
        return Written{saved.Ok(), saved.Ok() ? "" : saved.sWhy + "\n"};
    }

    std::vector<std::string> FilesIn(const fs::path& folder) const
    {
        std::vector<std::string> vNames;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            vNames.push_back(entry.path().filename().string());
        std::sort(vNames.begin(), vNames.end());
        return vNames;
    }

    fs::path m_dir;
    std::string m_sNetwork;
    bool m_bMounted = false;
};

TEST_P(FileWriter, KeepsTheOldFileOrWritesThroughAsItShould)
{
    const std::string sWriter = std::get<0>(GetParam());
    const Trouble trouble = std::get<1>(GetParam());
    fs::path target;
    if (!Prepare(trouble, target)) GTEST_SKIP() << "this process cannot mount a small file system";
    const std::vector<std::string> vBefore = FilesIn(target.parent_path());
    const Written written = Write(sWriter, target, trouble == Trouble::kSizeLimit);

    if (const char* pReason = Reason(trouble)) {
        EXPECT_FALSE(written.bOk);
        const std::string sWho = sWriter == "Save" ? "Cannot save '" : "corvane-sim " + sWriter + ": cannot write '";
        EXPECT_EQ(written.sSaid, sWho + target.string() + "': " + pReason + "\n");
        EXPECT_EQ(ReadAll(target), kOld);
        EXPECT_EQ(FilesIn(target.parent_path()), vBefore) << "a temporary was left";
        return;
    }
    ASSERT_TRUE(written.bOk) << written.sSaid;
    EXPECT_EQ(written.sSaid, "");
    const std::string sContent = ReadAll(target);
    EXPECT_GT(sContent.size(), kLimitBytes);
    EXPECT_EQ(FilesIn(target.parent_path()), vBefore);
    if (trouble == Trouble::kLink) {
        EXPECT_TRUE(fs::is_symlink(target));
        EXPECT_EQ(fs::read_symlink(target), "real/data");
        EXPECT_EQ(FilesIn(target.parent_path() / "real"), std::vector<std::string>{"data"});
    } else {
        struct stat info;
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriter, FileWriter,
    testing::Combine(testing::Values("Save", "run", "generate"),
                     testing::Values(Trouble::kFullDisk, Trouble::kReadOnly, Trouble::kSizeLimit, Trouble::kLink,
                                     Trouble::kPrivateFile)),
    [](const testing::TestParamInfo<FileWriter::ParamType>& info) {
        return std::string(std::get<0>(info.param)) + "_" + TroubleName(std::get<1>(info.param));
    });

}  // namespace
