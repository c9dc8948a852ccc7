/*
 * Runs a writer in a forked child, ends it with SIGKILL and tells from the wait status whether it
 * died by a signal or stopped by itself. KillDuring follows the child's progress through a pipe
 * and picks the moment from the parent; KillAt lets the child kill itself from a hook in the file
 * write. Both reap the child before they report, so the files can be examined as soon as they
 * return success.
 */
#include "tests/support/KilledWriter.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace StarTest {

testing::AssertionResult KilledWriter::KillDuring(
    const std::function<void(const std::function<void()>& wrote)>& writeForever, int completedWrites) {
    int ready[2];
    if (::pipe(ready) != 0) return testing::AssertionFailure() << "pipe failed";
    pid_t child = ::fork();
    if (child < 0) return testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ready[0]);
        auto signal = [fd = ready[1]] { [[maybe_unused]] auto n = ::write(fd, "w", 1); };
        signal(); // started
        // A writer that returns must not go on into the parent's test run, so the child leaves at
        // once through _exit, with a code that shows it stopped by itself.
        writeForever(signal);
        ::_exit(2);
    }
    ::close(ready[1]);
    char byte;
    bool alive = true;
    // One byte more than completedWrites is read because the first only says that the child
    // started: for 3 writes, 4 bytes. The parent has closed its own write end, so a child that
    // dies early gives end of file here instead of a read that never returns.
    for (int i = 0; i <= completedWrites && alive; ++i) alive = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // Spin a random while so that the kill lands anywhere inside the next write.
    for (unsigned spin = std::uniform_int_distribution<unsigned>(0, 400000)(rng_); spin > 0; --spin)
        asm volatile("" ::: "memory");
    ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return testing::AssertionFailure() << "waitpid failed";
    if (!alive || !WIFSIGNALED(status))
        return testing::AssertionFailure() << "the writer stopped on its own with " << WEXITSTATUS(status);
    return testing::AssertionSuccess();
}

namespace {
// Set only in the child after the fork, so the parent's copy stays as it was. The hook captures
// nothing and finds its stage here.
Engine::Files::WriteStage killStage;
}

testing::AssertionResult KilledWriter::KillAt(Engine::Files::WriteStage stage, const std::function<void()>& write) {
    pid_t child = ::fork();
    if (child < 0) return testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        killStage = stage;
        Engine::Files::SetWriteStageHook([](Engine::Files::WriteStage reached, const std::string&, const std::string&) {
            if (reached == killStage) ::raise(SIGKILL);
        });
        write();
        ::_exit(2);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return testing::AssertionFailure() << "waitpid failed";
    // Returning from write without reaching the stage ends in a normal exit, which fails here.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return testing::AssertionFailure() << "the writer was not killed at that stage; it ended with " << WEXITSTATUS(status);
    return testing::AssertionSuccess();
}

} // namespace StarTest
