/*
 * Reads whole files and replaces them through a temporary and a rename, using raw POSIX
 * descriptors for the bytes and std::filesystem for path work. A write passes through Stage,
 * Replace and Persist in that order; WriteAtomic runs the three under a per-path lock, and
 * CopyAside stores its copies through WriteAtomic. The staged_ flag decides who removes the
 * temporary. Failures come back as false or an empty optional, with the errno text added where the
 * caller passed a string for it.
 */
#include "platform/runtime/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/runtime/DateTime.h"

namespace Engine::Files {
namespace {

namespace fs = std::filesystem;

// Writers of one path queue on the same lock; distinct paths rarely share one.
std::mutex& LockFor(const std::string& path) {
    // The pool is fixed, so two paths that hash to one slot merely wait for each other. A thread
    // holding one of these must not ask for another, because it may get the same non-recursive
    // mutex.
    static std::array<std::mutex, 64> locks;
    std::error_code ec;
    // Relative and untidy spellings must meet on one lock: "a.json" and "x/../a.json" give the
    // same key.
    auto absolute = fs::absolute(path, ec);
    auto key = (ec ? fs::path(path) : absolute).lexically_normal().string();
    return locks[std::hash<std::string>{}(key) % locks.size()];
}

// The answer is the constant false, so a caller can report and leave in one return statement. The
// code is a parameter because errno may change before the message is built.
bool Fail(std::string* error, const std::string& what, const std::string& path, int code) {
    if (error) *error = what + " " + path + ": " + std::strerror(code);
    return false;
}

// A write may accept fewer bytes than it was offered, so the accepted part is dropped and the rest
// offered again. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t wrote = ::write(fd, content.data(), content.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

// Makes a finished rename durable. Some file systems cannot sync a folder; the rename has
// happened all the same, so that is not a failure of the write.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::atomic<WriteStageHook> writeStageHook{nullptr};

void Reached(WriteStage stage, const std::string& path, const std::string& temporary) {
    // The pointer is loaded once, so a hook cleared by another thread between the test and the
    // call cannot lead to a null call.
    if (auto hook = writeStageHook.load()) hook(stage, path, temporary);
}

std::string FolderOf(const std::string& path) {
    // A bare name such as "prefs.json" has no parent, and opening an empty folder name would fail.
    auto parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

void SetWriteStageHook(WriteStageHook hook) { writeStageHook = hook; }

bool WriteAtomic(const std::string& path, std::string_view content, std::string* error) {
    if (path.empty()) return Fail(error, "Cannot write", "an empty path", ENOENT);
    // Held until Persist is done. It also makes the fixed ".tmp" name usable, since two writers of
    // one path would otherwise remove each other's temporary. It is declared before the write
    // object, so that object's cleanup runs while the lock is still held.
    std::lock_guard lock(LockFor(path));
    AtomicWrite write(path, path + ".tmp");
    if (!write.Stage(content, error) || !write.Replace(error)) return false;
    write.Persist();
    return true;
}

AtomicWrite::AtomicWrite(std::string path, std::string temporary)
    : path_(std::move(path)), temporary_(std::move(temporary)) {}

AtomicWrite::~AtomicWrite() {
    if (staged_) ::unlink(temporary_.c_str());
}

bool AtomicWrite::Stage(std::string_view content, std::string* error) {
    if (path_.empty()) return Fail(error, "Cannot write", "an empty path", ENOENT);
    ::unlink(temporary_.c_str());
    // The unlink above clears a leftover; O_EXCL then insists on a brand-new file, so the bytes
    // cannot land in an existing one or go through a link.
    int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Fail(error, "Cannot create", temporary_, errno);
    auto abandon = [&](const char* what) {
        // Saved first, because close and unlink may overwrite errno.
        int code = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        return Fail(error, what, temporary_, code);
    };
    // The umask can take bits away from the mode given to open; this sets exactly 0600.
    if (::fchmod(fd, 0600) != 0) return abandon("Cannot set the mode of");
    // The split exists for the hook between the halves: 5 bytes go out as 2 and 3. Empty content
    // writes nothing and still yields an empty file.
    if (!WriteAll(fd, content.substr(0, content.size() / 2))) return abandon("Cannot write");
    Reached(WriteStage::HalfWritten, path_, temporary_);
    if (!WriteAll(fd, content.substr(content.size() / 2))) return abandon("Cannot write");
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at missing bytes.
    if (::fsync(fd) != 0) return abandon("Cannot flush");
    // The abandon helper is not used here, as it would close the descriptor a second time, and its
    // number may already belong to another thread's file.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary_.c_str());
        return Fail(error, "Cannot close", temporary_, code);
    }
    staged_ = true;
    Reached(WriteStage::BeforeRename, path_, temporary_);
    return true;
}

bool AtomicWrite::Replace(std::string* error) {
    if (!staged_) return Fail(error, "Cannot replace", path_, ENOENT);
    // Cleared before the rename, because after it the destructor has nothing to remove: the
    // temporary has either become the target or is unlinked below. A second Replace without a new
    // Stage therefore fails with ENOENT.
    staged_ = false;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary_.c_str());
        return Fail(error, "Cannot replace", path_, code);
    }
    return true;
}

void AtomicWrite::Persist() { SyncFolder(FolderOf(path_)); }

std::optional<std::string> ReadAll(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Checked on the open descriptor, so the test and the reads concern the same file. Folders,
    // pipes and devices are turned away.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    // The size is only a hint; the loop reads until end of file, so a file that grows meanwhile
    // still fits.
    content.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool CreateDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    // Parents first, each made private as it is created.
    fs::path current;
    for (const auto& part : fs::path(path).lexically_normal()) {
        current /= part;
        if (part.empty() || fs::is_directory(current, ec)) continue;
        // EEXIST is tolerated since another thread may have just made the folder. If a plain file
        // is in the way, the final is_directory check answers false.
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, ec);
}

bool Remove(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::remove(path, ec);
    // The link itself is examined, so a dangling link still in place counts as something left. A
    // path that never existed answers true.
    return !fs::exists(fs::symlink_status(path, ec));
}

namespace {
// An earlier copy of `path` kept aside under `suffix` that holds exactly `content`.
std::optional<std::string> KeptCopy(const std::string& path, std::string_view suffix, const std::string& content) {
    fs::path file(path);
    std::string prefix = file.filename().string() + std::string(suffix);
    std::error_code ec;
    std::vector<std::string> copies;
    for (auto it = fs::directory_iterator(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code sizeError;
        // Comparing sizes first spares reading files that cannot match, and a name ending in
        // ".tmp" may be an unfinished write.
        if (name.starts_with(prefix) && !name.ends_with(".tmp") && it->is_regular_file(sizeError) &&
            it->file_size(sizeError) == content.size() && !sizeError)
            copies.push_back(it->path().string());
    }
    std::sort(copies.begin(), copies.end()); // the oldest first
    for (const auto& copy : copies)
        if (ReadAll(copy) == content) return copy;
    return std::nullopt;
}
} // namespace

bool CopyAside(const std::string& path, std::string_view suffix, std::string* copyPath) {
    auto content = ReadAll(path);
    if (!content) return false;
    // A file that stays unreadable is met at every load until it is written again: its bytes are
    // kept once.
    if (auto kept = KeptCopy(path, suffix, *content)) {
        if (copyPath) *copyPath = *kept;
        return true;
    }
    std::string base = path + std::string(suffix) + DateTime::UtcNow().ToString("yyyyMMdd-HHmmss");
    std::string target = base;
    // The stamp has one-second resolution, so a different copy made within the same second gets
    // "-1", then "-2", and so on.
    for (int n = 1; Exists(target); ++n) target = base + "-" + std::to_string(n);
    if (!WriteAtomic(target, *content)) return false;
    if (copyPath) *copyPath = target;
    return true;
}

} // namespace Engine::Files
