// The target's stored network: what is stored comes back, a damaged file is
// refused with its reason, and a target killed while writing keeps the old
// network or the new one whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "StoredNetwork.h"
#include "TempFolder.h"

namespace {

// The second include has a nested path and an embedded NUL, kept because the string is built with
// length 3, so storage must keep byte counts rather than stop at a NUL.
NetworkBundle Bundle(const std::string& sModel, std::size_t nIncludeBytes = 10)
{
    NetworkBundle bundle;
    bundle.sModel = sModel;
    bundle.vIncludes.push_back({"pid.txt", std::string(nIncludeBytes, 'p')});
    bundle.vIncludes.push_back({"sub/inc.txt", std::string("a\0b", 3)});
    return bundle;
}

void ExpectSame(const NetworkBundle& got, const NetworkBundle& want)
{
    EXPECT_EQ(got.sModel, want.sModel);
    ASSERT_EQ(got.vIncludes.size(), want.vIncludes.size());
    for (std::size_t i = 0; i < want.vIncludes.size(); i++) {
        EXPECT_EQ(got.vIncludes[i].sName, want.vIncludes[i].sName);
        EXPECT_EQ(got.vIncludes[i].sText, want.vIncludes[i].sText);
    }
}

void WriteFile(const std::string& sPath, const std::string& sBytes)
{
    // Binary mode writes the bytes exactly as given, NULs included.
    std::ofstream(sPath, std::ios::binary).write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
}

TEST(StoredNetwork, WhatIsStoredComesBackAfterARestart)
{
    TempFolder temp;
    const std::string sFolder = temp.Path() + "/state/corvane-target";
    // The model is built with an explicit length of 8, so its embedded NUL and the bytes after it
    // are part of the model.
    const NetworkBundle bundle = Bundle(std::string("DaDod\0\x01\xff", 8));
    {
        StoredNetwork stored(sFolder);
        std::string sWhy;
        ASSERT_TRUE(stored.Open(sWhy)) << sWhy;
        ASSERT_TRUE(stored.Store(bundle, "ab12", sWhy)) << sWhy;
    }
    struct stat info;
    ASSERT_EQ(stat(sFolder.c_str(), &info), 0);
    // The folder that Open or Store made is readable by its owner only: mode 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    StoredNetwork stored(sFolder);
    NetworkBundle read;
    std::string sHash, sWhy;
    ASSERT_TRUE(stored.Open(sWhy)) << sWhy;
    ASSERT_EQ(stored.Load(read, sHash, sWhy), StoredNetwork::Loaded::kNetwork) << sWhy;
    EXPECT_EQ(sHash, "ab12");
    ExpectSame(read, bundle);

    ASSERT_TRUE(stored.Erase(sWhy)) << sWhy;
    // After Erase, Load reports that no network is stored.
    EXPECT_EQ(stored.Load(read, sHash, sWhy), StoredNetwork::Loaded::kNone);
}

// A write that never reached its rename leaves a temporary: the stored
// network is the old one and the temporary goes.
TEST(StoredNetwork, ALeftoverTemporaryIsRemovedAndTheOldNetworkStays)
{
    TempFolder temp;
    StoredNetwork stored(temp.Path());
    std::string sWhy;
    ASSERT_TRUE(stored.Store(Bundle("old"), "0ld", sWhy)) << sWhy;
    const std::string sNew = StoredNetwork::Encode(Bundle("new"), "9e3");
    // A temporary holding half of a new network's encoding is written next to the stored file.
    const std::string sTemporary = temp.Path() + "/network.Ab3xYz";
    WriteFile(sTemporary, sNew.substr(0, sNew.size() / 2));

    NetworkBundle read;
    std::string sHash;
    ASSERT_EQ(stored.Load(read, sHash, sWhy), StoredNetwork::Loaded::kNetwork) << sWhy;
    EXPECT_EQ(read.sModel, "old");
    EXPECT_EQ(sHash, "0ld");
    // access fails because Load removed the temporary.
    EXPECT_NE(access(sTemporary.c_str(), F_OK), 0);
}

TEST(StoredNetwork, ADamagedFileIsRefusedWithItsReason)
{
    const std::string sGood = StoredNetwork::Encode(Bundle("model"), "feed");
    std::string sHugeModel = sGood;
    // 8 bytes at offset 16 (8+4+4) are overwritten; the case table expects the result to be
    // refused as a model too large.
    sHugeModel.replace(8 + 4 + 4, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));
    struct Case {
        const char* pName;
        std::string sBytes;
        const char* pWhy;
    };
    const Case kCases[] = {
        {"empty", "", "it is cut short in the mark of a stored network"},
        {"another file", "DaDod\0\0\0" + sGood.substr(8), "it lacks the mark of a stored network"},
        {"cut in the model", sGood.substr(0, 20), "it is cut short in model"},
        {"cut before the end mark", sGood.substr(0, sGood.size() - 8), "it is cut short in its end mark"},
        {"cut in the end mark", sGood.substr(0, sGood.size() - 3), "it is cut short in its end mark"},
        {"bytes after the end", sGood + "x", "bytes follow its end mark"},
        {"a model too large", sHugeModel, "its model is too large"},
    };
    for (const Case& c : kCases) {
        TempFolder temp;
        StoredNetwork stored(temp.Path());
        WriteFile(stored.FilePath(), c.sBytes);
        NetworkBundle read;
        // sHash starts as "stale" so that each case also proves a refused Load clears it.
        std::string sHash = "stale", sWhy;
        EXPECT_EQ(stored.Load(read, sHash, sWhy), StoredNetwork::Loaded::kRefused) << c.pName;
        EXPECT_EQ(sWhy, c.pWhy) << c.pName;
        EXPECT_EQ(sHash, "") << c.pName;
    }
    // Every shorter prefix of a good file is refused, never read as a network.
    for (std::size_t n = 0; n < sGood.size(); n++) {
        NetworkBundle read;
        std::string sHash, sWhy;
        EXPECT_FALSE(StoredNetwork::Decode(sGood.substr(0, n), read, sHash, sWhy)) << n << " bytes";
    }
}

TEST(StoredNetwork, ANetworkTooLargeToLoadAgainIsNotStored)
{
    TempFolder temp;
    StoredNetwork stored(temp.Path());
    std::string sWhy;
    ASSERT_TRUE(stored.Store(Bundle("old"), "0ld", sWhy)) << sWhy;
    // An include one byte over kMaxIncludeBytes is refused before anything replaces the stored
    // file, so the old network still loads.
    EXPECT_FALSE(stored.Store(Bundle("new", StoredNetwork::kMaxIncludeBytes + 1), "9e3", sWhy));
    EXPECT_EQ(sWhy, "its included texts are too large");
    NetworkBundle read;
    std::string sHash;
    ASSERT_EQ(stored.Load(read, sHash, sWhy), StoredNetwork::Loaded::kNetwork) << sWhy;
    EXPECT_EQ(read.sModel, "old");
}

// A child stores two large networks by turns until it is killed at a
// moment that varies from round to round; each time what it leaves loads
// whole as one of the two.
TEST(StoredNetwork, ATargetKilledWhileWritingKeepsTheOldOrTheNew)
{
    TempFolder temp;
    // Networks of several MiB make each Store take long enough for the kill to land in the middle
    // of one.
    const NetworkBundle first = Bundle(std::string(4 << 20, 'a'), 1 << 20);
    const NetworkBundle second = Bundle(std::string(3 << 20, 'b'), 2 << 20);
    StoredNetwork stored(temp.Path());
    std::string sWhy;
    ASSERT_TRUE(stored.Store(first, "first", sWhy)) << sWhy;
    for (int nRound = 0; nRound < 12; nRound++) {
        const pid_t nChild = fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            // The child stores the two networks by turns forever; only the kill ends it.
            for (int i = 0;; i++) stored.Store(i % 2 ? first : second, i % 2 ? "first" : "second", sWhy);
        }
        // The sleep is 20 ms plus (7919 × round mod 60000) µs, since % binds before +: round 0
        // sleeps 20000 µs, round 1 27919 µs, round 8 23352 µs.
        usleep(static_cast<useconds_t>(20000 + 7919 * nRound % 60000));
        kill(nChild, SIGKILL);
        int nStatus = 0;
        waitpid(nChild, &nStatus, 0);
        NetworkBundle read;
        std::string sHash;
        // Whatever the kill interrupted, Load must return a whole network, never a refusal.
        ASSERT_EQ(stored.Load(read, sHash, sWhy), StoredNetwork::Loaded::kNetwork) << "round " << nRound << ": " << sWhy;
        ASSERT_TRUE(sHash == "first" || sHash == "second") << sHash;
        // The contents must be those of the network the hash names.
        ExpectSame(read, sHash == "first" ? first : second);
    }
}

}  // namespace
