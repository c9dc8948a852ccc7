#pragma once
// The journal of the SIGKILL run: the game's file writes, each noted (path and MD5 of the new
// content) just before the write replaces its file, and the check of what a kill left on disk.
// The writes of one path are ordered, so a crash may lose at most the write noted last: a file
// must hold its last or its next-to-last noted content.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Star::Bot {

// Notes every file write of this process in `journal` (appended, one line each) from now on;
// false when the journal cannot be opened.
bool StartWriteJournal(const std::filesystem::path& journal);

// Per path, the MD5 of each noted write in order; a line a kill cut short is left out.
std::map<std::string, std::vector<std::string>> ReadWriteJournal(const std::filesystem::path& journal);

// What is wrong with the files the journal names, one text per problem; empty when each holds
// its last or next-to-last write (or, for a file written once, is missing).
std::vector<std::string> CompareWithWriteJournal(const std::filesystem::path& journal);

} // namespace Star::Bot
