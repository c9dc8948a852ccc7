#pragma once
// File access for the engine's private data: crash-safe whole-file writes and small helpers.
// Every function may be called from any thread and never throws.
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Files {

// Replaces the file at `path` with `content` so that a crash at any instant leaves either the
// old or the new content: writes a temporary file beside it, flushes it to disk, renames it over
// the target and flushes the folder. The file gets mode 0600. On failure the old file is left as
// it was, the temporary is removed, `error` (when given) says why, and the answer is false.
// Writes to one path are strictly ordered: the later call's content wins.
bool WriteAtomic(const std::string& path, std::string_view content, std::string* error = nullptr);

// WriteAtomic in its three steps, for a writer that orders the writes of one file itself and so
// needs no lock around the slow ones: Stage writes and flushes the temporary (slow), Replace
// renames it over the target (quick), Persist flushes the folder so the rename survives a crash
// (slow). Each writer of a file at the same time needs its own temporary name; a temporary left
// by a crash is replaced by the next write under that name, and one staged but never renamed is
// removed when the object goes. Errors read as WriteAtomic's.
class AtomicWrite {
public:
    AtomicWrite(std::string path, std::string temporary);
    ~AtomicWrite();
    AtomicWrite(const AtomicWrite&) = delete;
    AtomicWrite& operator=(const AtomicWrite&) = delete;

    bool Stage(std::string_view content, std::string* error);
    bool Replace(std::string* error);
    void Persist();

private:
    std::string path_;
    std::string temporary_;
    bool staged_ = false;
};

// Crash tests' seam: when set, called at two moments of every atomic write, so that a test can
// kill a writer exactly there — with half of the temporary file written, and with the temporary
// complete and flushed just before the rename. `temporary` names the file that will replace
// `path`. Unset in the game.
enum class WriteStage { HalfWritten, BeforeRename };
using WriteStageHook = void (*)(WriteStage stage, const std::string& path, const std::string& temporary);
void SetWriteStageHook(WriteStageHook hook);

// The whole content of a regular file, or nothing when it cannot be read.
std::optional<std::string> ReadAll(const std::string& path);
bool Exists(const std::string& path);
// Creates the folder and any missing parents (new folders get mode 0700); true when it exists.
bool CreateDirectories(const std::string& path);
// Removes a file or an empty folder; true when nothing is left at `path`.
bool Remove(const std::string& path);
// Keeps a copy of the file beside it, named path + suffix + a UTC time stamp
// ("prefs.json.corrupt-20260101-000000"), for a file that could not be read. A copy kept
// earlier under that suffix with the same bytes is not made again. `copyPath` receives the
// copy's name (the earlier one's when there is one).
bool CopyAside(const std::string& path, std::string_view suffix, std::string* copyPath = nullptr);

} // namespace Engine::Files
