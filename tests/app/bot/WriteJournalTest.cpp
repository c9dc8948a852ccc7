// What a kill may leave: each journaled file holds its last or next-to-last write.
#include <gtest/gtest.h>

#include <fstream>

#include "app/bot/WriteJournal.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/Files.h"
#include "tests/support/TempDir.h"

namespace StarTest {
namespace {

TEST(WriteJournal, AFileHoldsItsLastOrNextToLastWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> writes;   // the journaled contents, in order
        std::optional<std::string> onDisk; // nothing: the file is missing
        const char* problem;               // "" when the file is as a kill may leave it
    };
    const Case cases[] = {
        {"the last write", {"a", "b", "c"}, "c", ""},
        {"the write before it", {"a", "b", "c"}, "b", ""},
        {"an older write", {"a", "b", "c"}, "a", "holds an older write"},
        {"a torn write", {"a", "b"}, "b-half", "holds content never written whole"},
        {"a first write lost with its file", {"a"}, std::nullopt, ""},
        {"a file gone after writes", {"a", "b"}, std::nullopt, "is gone"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string file = dir / "record";
        const std::string journal = dir / "writes.journal";
        std::ofstream lines(journal);
        for (const auto& content : c.writes) lines << file << '\t' << Engine::Crypto::Md5Hex(content) << '\n';
        lines << file << "\t0123"; // a line the kill cut short counts for nothing
        lines.close();
        if (c.onDisk) std::ofstream(file) << *c.onDisk;
        const auto problems = Star::Bot::CompareWithWriteJournal(journal);
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0]);
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.what;
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.what << ": " << problems[0];
        }
    }
}

// The journal notes a write before its rename, with the content that replaces the file.
TEST(WriteJournal, NotesEachWriteOfTheEngineWithItsContent) {
    TempDir dir;
    const std::string journal = dir / "writes.journal";
    ASSERT_TRUE(Star::Bot::StartWriteJournal(journal));
    const std::string file = dir / "prefs.json";
    ASSERT_TRUE(Engine::Files::WriteAtomic(file, "{\"a\": 1}"));
    ASSERT_TRUE(Engine::Files::WriteAtomic(file, "{\"a\": 2}"));
    {
        // The records' writer stages into temporaries of its own, one per write in flight.
        Engine::Files::AtomicWrite write(file, file + ".tmp1");
        ASSERT_TRUE(write.Stage("{\"a\": 3}", nullptr) && write.Replace(nullptr));
    }
    Engine::Files::SetWriteStageHook(nullptr);
    const auto writes = Star::Bot::ReadWriteJournal(journal);
    ASSERT_EQ(writes.count(file), 1u);
    EXPECT_EQ(writes.at(file), (std::vector<std::string>{Engine::Crypto::Md5Hex("{\"a\": 1}"), Engine::Crypto::Md5Hex("{\"a\": 2}"),
                                                         Engine::Crypto::Md5Hex("{\"a\": 3}")}));
    EXPECT_TRUE(Star::Bot::CompareWithWriteJournal(journal).empty());
}

} // namespace
} // namespace StarTest
