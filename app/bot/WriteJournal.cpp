/*
 * Records file writes in a journal and later compares the files on disk with it. NoteWrite, hooked
 * into the engine's file writing, appends a line per write; ReadWriteJournal groups these by path
 * in journal order, and CompareWithWriteJournal hashes each file as it is now and looks for that
 * hash among the noted ones.
 */
#include "app/bot/WriteJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/crypto/Crypto.h"
#include "platform/runtime/Files.h"

namespace Star::Bot {
namespace {

constexpr std::size_t kMd5Digits = 32;
// Stays open once the journal is started; -1 means there is none.
int journalFd = -1;

// On the writer's thread, once the temporary holds the whole new content and before the rename:
// "path<TAB>md5\n" in one append, which a kill leaves whole or cuts short.
void NoteWrite(Engine::Files::WriteStage stage, const std::string& path, const std::string& temporary) {
    if (stage != Engine::Files::WriteStage::BeforeRename || journalFd < 0) return;
    const auto content = Engine::Files::ReadAll(temporary);
    const std::string line = path + '\t' + Engine::Crypto::Md5Hex(content.value_or("")) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(journalFd, line.data(), line.size());
}

} // namespace

bool StartWriteJournal(const std::filesystem::path& journal) {
    journalFd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (journalFd < 0) return false;
    // Hooked up after the open succeeded, so NoteWrite finds a descriptor to write to.
    Engine::Files::SetWriteStageHook(NoteWrite);
    return true;
}

std::map<std::string, std::vector<std::string>> ReadWriteJournal(const std::filesystem::path& journal) {
    std::map<std::string, std::vector<std::string>> writes;
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        // The length gives a cut line away: for the path "a" a whole line has 1 + 1 + 32 = 34
        // characters.
        if (tab == std::string::npos || line.size() != tab + 1 + kMd5Digits) continue;
        writes[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return writes;
}

std::vector<std::string> CompareWithWriteJournal(const std::filesystem::path& journal) {
    std::vector<std::string> problems;
    for (const auto& [path, writes] : ReadWriteJournal(journal)) {
        const auto content = Engine::Files::ReadAll(path);
        if (!content) {
            // A single noted write may have been killed before its rename; a second one means that
            // the first should have left a file.
            if (writes.size() > 1) problems.push_back(path + " is gone");
            continue;
        }
        const std::string md5 = Engine::Crypto::Md5Hex(*content);
        if (md5 == writes.back() || (writes.size() > 1 && md5 == writes[writes.size() - 2])) continue;
        const bool older = std::find(writes.begin(), writes.end(), md5) != writes.end();
        problems.push_back(path + (older ? " holds an older write" : " holds content never written whole"));
    }
    return problems;
}

} // namespace Star::Bot
