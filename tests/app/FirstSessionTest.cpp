// A new player's first session from end to end: the star executable offscreen, with the native
// SDK simulator, plays docs/screens/first-session.txt against the reference back end (consent,
// the tutorial, merges up to level 8, training, an investment, a film, a task, a red packet's
// gift, the new player's withdrawal); afterwards the back end's ledger holds exactly the cash
// the game shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/StarProcess.h"
#include "tests/server/ReferenceBackEnd.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

std::vector<std::vector<std::string>> Rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream in(table);
    std::string line;
    std::getline(in, line); // the heading
    while (std::getline(in, line))
        if (!line.empty()) rows.push_back(Split(line, '\t'));
    return rows;
}

// "0.30" (yuan, as the game and the listings print cash) in fen.
int Fen(const std::string& yuan) {
    const size_t dot = yuan.find('.');
    if (dot == std::string::npos || yuan.size() != dot + 3) return -1;
    return std::stoi(yuan.substr(0, dot)) * 100 + std::stoi(yuan.substr(dot + 1));
}

// The text a label shows in a script's dump ("path\tactive\tinteractable\t\"text\"").
std::string DumpedText(const std::filesystem::path& dump, const std::string& pathEnd) {
    std::ifstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const auto fields = Split(line, '\t');
        if (fields.size() == 4 && fields[0].ends_with(pathEnd) && fields[1] == "active") return fields[3].substr(1, fields[3].size() - 2);
    }
    return "(no " + pathEnd + ")";
}

// star offscreen in the test's folder, its data in "data", against `backend`.
StarTest::StarExit RunStar(const StarTest::TempDir& dir, const StarTest::ReferenceBackEnd& backend, const std::string& arguments) {
    return StarTest::RunStar(dir.Path(), "--offscreen --data-dir data --base-url '" + backend.BaseUrl() + "' " + arguments, dir / "stderr.txt");
}

} // namespace

TEST(FirstSession, ANewPlayerPlaysTheFirstMinutesAndTheLedgerEndsAtTheGamesCash) {
    StarTest::ReferenceBackEnd backend;
    StarTest::TempDir dir;
    const std::string script = (StarTest::SourceDir() / "docs/screens/first-session.txt").string();
    const auto run = RunStar(dir, backend, "--size 405x720 --seed 1 --script '" + script + "'");
    ASSERT_EQ(run.code, 0) << run.errors;

    const int shown = Fen(DumpedText(dir / "session-end.txt", "/UIMain/header_tr/cash_tr/cashText"));
    const auto accounts = Rows(backend.Admin({"list-accounts"}));
    ASSERT_EQ(accounts.size(), 1u) << "one player, one account";
    const std::string& uid = accounts[0][0];
    EXPECT_EQ(Fen(accounts[0][4]), shown) << "the account's balance is the cash the game shows";

    const auto ledger = Rows(backend.Admin({"ledger", uid}));
    ASSERT_EQ(ledger.size(), 3u) << "the task, the gift, the withdrawal";
    EXPECT_EQ(ledger[0][1], "30") << "the daily login task";
    EXPECT_EQ(ledger[0][2], "add_cash");
    EXPECT_EQ(ledger[1][2], "add_cash") << "the red packet's gift";
    EXPECT_EQ(ledger[2][1], "-30") << "the new player's red packet";
    EXPECT_EQ(ledger[2][2], "withdraw");
    int sum = 0;
    for (const auto& row : ledger) sum += std::stoi(row[1]);
    EXPECT_EQ(std::stoi(ledger.back()[3]), sum);
    EXPECT_EQ(sum, shown) << "every fen the game shows came through the ledger";
}

// Closing the game is a phone's app sent away: the moment is recorded in the settings store (the
// next start credits recruits for the time away and tells a new day), as minimising does.
TEST(FirstSession, ClosingTheGameRecordsWhenItWentAway) {
    StarTest::ReferenceBackEnd backend;
    StarTest::TempDir dir;
    std::ofstream(dir / "play.txt") << "wait-until **/leftSignBtn within 30\nquit\n";
    const auto run = RunStar(dir, backend, "--script play.txt");
    ASSERT_EQ(run.code, 0) << run.errors;
    std::ifstream in(dir / "data/prefs.json");
    const auto prefs = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_TRUE(prefs.contains("OutlineTimeKey")) << prefs.dump();
    EXPECT_EQ(prefs.value("firstLogin", ""), "1");
}
