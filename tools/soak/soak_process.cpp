/*
 * Runs the game as a child process for the soak tools. RunProgram forks, prepares the child with
 * StartChild and waits for it, and can sample the child's VmRSS from /proc while it runs.
 * RunAndKillDuringSave runs the child under ptrace, stepping from one system call to the next. It
 * records stops only after the child opens a path ending in kelpiehs.dat.new, and it can SIGKILL
 * the child at a chosen stop. Both guard the child with a Watchdog thread that SIGKILLs it once
 * spec.timeout passes, and both fill their RunResult through Finish.
 */
#include "soak_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace kelpiesoak {

namespace {

using Clock = std::chrono::steady_clock;

// The child's side: folder, output, headless defaults, the environment.
[[noreturn]] void StartChild(const RunSpec& spec, bool traced)
{
    // stdout and stderr both go to the output file, truncated at each start, or to /dev/null; if
    // open fails the child keeps the parent's streams.
    const std::string output = spec.output.empty() ? std::string("/dev/null") : spec.output.string();
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    // A failed chdir or execv exits with 127 and a failed PTRACE_TRACEME with 126, through _exit
    // so the forked copy runs no exit handlers.
    if (!spec.folder.empty() && chdir(spec.folder.c_str()) != 0)
        _exit(127);
    // The headless SDL drivers are set before spec.env, so an entry in spec.env can override them.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [key, value] : spec.env)
        setenv(key.c_str(), value.c_str(), 1);
    // argv[0] is the program path; execv takes non-const char pointers, and the strings stay alive
    // in spec until exec replaces the process.
    std::vector<char*> argv{const_cast<char*>(spec.program.c_str())};
    for (const std::string& a : spec.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // With PTRACE_TRACEME, the execv stops the child with SIGTRAP; RunAndKillDuringSave waits for
    // that stop before setting its options.
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        _exit(126);
    execv(spec.program.c_str(), argv.data());
    _exit(127);
}

// Kills the child when the run outlives its time; stopped by Disarm.
class Watchdog {
public:
    Watchdog(pid_t pid, std::chrono::milliseconds timeout)
        : m_thread([this, pid, timeout] {
              std::unique_lock lock(m_mutex);
              // wait_for returns false only when the timeout passes with m_disarmed still false;
              // only then is the child killed and m_fired set.
              if (!m_done.wait_for(lock, timeout, [this] { return m_disarmed; })) {
                  m_fired = true;
                  kill(pid, SIGKILL);
              }
          })
    {
    }
    ~Watchdog() { Disarm(); }
    // The flag is set under the mutex before the notify, so the waiting thread cannot miss it; the
    // joinable check lets the destructor call Disarm a second time.
    void Disarm()
    {
        {
            std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    // Written on the watchdog thread and read by Fired on the caller's thread.
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

void Finish(RunResult& result, int status, Clock::time_point start)
{
    // Wall time from before the fork; the exit code or the terminating signal is copied, and the
    // other field keeps its RunResult value.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

long ResidentKb(pid_t pid)
{
    // The number after the 6-character "VmRSS:" prefix, with strtol skipping the padding; -1 when
    // the file or the line is missing, e.g. once the process is gone.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmRSS:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// A zero-terminated string of the traced program, at most 4 KiB.
std::string ReadChildString(pid_t pid, uint64_t address)
{
    // Reads the child's memory with pread in 256-byte pieces until a zero byte, a failed read, or
    // at least 4096 gathered bytes; a 300-character path takes two reads.
    const int fd = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[256];
    while (text.size() < 4096) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(address + text.size()));
        if (n <= 0)
            break;
        const char* end = static_cast<const char*>(std::memchr(buffer, 0, static_cast<size_t>(n)));
        text.append(buffer, end ? static_cast<size_t>(end - buffer) : static_cast<size_t>(n));
        if (end)
            break;
    }
    close(fd);
    return text;
}

} // namespace

RunResult RunProgram(const RunSpec& spec, std::chrono::milliseconds sampleEvery, std::ostream* live)
{
    RunResult result;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0)
        StartChild(spec, false);
    Watchdog watchdog(pid, spec.timeout);
    int status = 0;
    // A zero sampleEvery means a plain blocking wait with no samples.
    if (sampleEvery.count() > 0) {
        // Memory is sampled on the wall clock: it measures the run, it does
        // not drive it (the program runs on its replay's virtual clock).
        for (;;) {
            // Polls without blocking; when the child has exited, status is filled and the loop
            // ends. Readings of zero or below are not recorded.
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            const long kb = ResidentKb(pid);
            if (kb > 0) {
                result.samples.push_back({std::chrono::duration<double>(Clock::now() - start).count(), kb});
                if (live)
                    *live << "  sample " << result.samples.size() << " at " << static_cast<long>(result.samples.back().seconds)
                          << " s: " << kb << " kB" << std::endl;
            }
            std::this_thread::sleep_for(sampleEvery);
        }
    } else {
        waitpid(pid, &status, 0);
    }
    // Disarm joins the thread before Fired is read, so timedOut says whether this watchdog killed
    // the child.
    watchdog.Disarm();
    result.timedOut = watchdog.Fired();
    Finish(result, status, start);
    return result;
}

std::string StopName(const SyscallStop& stop)
{
    const char* name = nullptr;
    switch (stop.nr) {
    case SYS_openat: name = "openat"; break;
    case SYS_open: name = "open"; break;
    case SYS_write: name = "write"; break;
    case SYS_pwrite64: name = "pwrite64"; break;
    case SYS_read: name = "read"; break;
    case SYS_fsync: name = "fsync"; break;
    case SYS_fdatasync: name = "fdatasync"; break;
    case SYS_close: name = "close"; break;
    case SYS_rename: name = "rename"; break;
    case SYS_renameat: name = "renameat"; break;
    case SYS_renameat2: name = "renameat2"; break;
    case SYS_unlink: name = "unlink"; break;
    case SYS_unlinkat: name = "unlinkat"; break;
    case SYS_newfstatat: name = "newfstatat"; break;
    case SYS_fstat: name = "fstat"; break;
    case SYS_stat: name = "stat"; break;
    case SYS_lseek: name = "lseek"; break;
    case SYS_getdents64: name = "getdents64"; break;
    case SYS_clock_gettime: name = "clock_gettime"; break;
    default: break;
    }
    // Names the system calls the save is expected to use and gives the number of any other; exit
    // stops carry the number of the stop before them.
    return (name ? std::string(name) : "syscall " + std::to_string(stop.nr)) + (stop.entry ? " (entry)" : " (exit)");
}

KillRun RunAndKillDuringSave(const RunSpec& spec, int killAt, int watch)
{
    KillRun result;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0)
        StartChild(spec, true);
    Watchdog watchdog(pid, spec.timeout);

    int status = 0;
    // The stop after exec.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        // Exec failed or the child ended before its first stop: the run is finished without
        // tracing.
        watchdog.Disarm();
        result.run.timedOut = watchdog.Fired();
        Finish(result.run, status, start);
        return result;
    }
    // TRACESYSGOOD marks syscall stops as SIGTRAP | 0x80 so they can be told apart from real
    // SIGTRAPs; EXITKILL kills the child if the tracer dies.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int deliver = 0;
    bool traced = true;
    for (;;) {
        // Resumes to the next syscall entry or exit, passing on the signal held back from the
        // previous stop.
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) != 0)
            break;
        deliver = 0;
        if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) {
            traced = false;
            break;
        }
        const int sig = WSTOPSIG(status);
        if (sig != (SIGTRAP | 0x80)) {
            // Signal stops are forwarded at the next resume, except a plain SIGTRAP, which is
            // dropped.
            deliver = sig == SIGTRAP ? 0 : sig;
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0)
            continue;
        SyscallStop stop;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            stop.nr = static_cast<long>(info.entry.nr);
            stop.entry = true;
            // Only opens are read, and only until the save is seen: the path is argument 1 of
            // openat and argument 0 of open. Because saveSeen latches, the entry of that open is
            // recorded as stop 0.
            if (!result.saveSeen && (stop.nr == SYS_openat || stop.nr == SYS_open)) {
                const std::string path =
                    ReadChildString(pid, stop.nr == SYS_openat ? info.entry.args[1] : info.entry.args[0]);
                result.saveSeen = path.ends_with("kelpiehs.dat.new");
            }
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            // The exit stop takes the number of the last recorded stop, or -1 when nothing has
            // been recorded yet.
            stop.nr = result.stops.empty() ? -1 : result.stops.back().nr;
            stop.entry = false;
        } else {
            continue;
        }
        if (!result.saveSeen)
            continue;
        // killAt counts recorded stops, so killAt 0 kills at the entry of the kelpiehs.dat.new
        // open and 1 at its exit; the stop killed at is not recorded.
        if (static_cast<int>(result.stops.size()) == killAt) {
            kill(pid, SIGKILL);
            result.killed = true;
            waitpid(pid, &status, 0);
            traced = false;
            break;
        }
        result.stops.push_back(stop);
        // Trace-only mode: after watch stops the child is detached and runs the rest of its save
        // untraced; waitpid then collects its exit.
        if (killAt < 0 && static_cast<int>(result.stops.size()) >= watch) {
            ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
            waitpid(pid, &status, 0);
            traced = false;
            break;
        }
    }
    // Still true only when PTRACE_SYSCALL failed, so the child is still reaped here.
    if (traced)
        waitpid(pid, &status, 0);
    watchdog.Disarm();
    result.run.timedOut = watchdog.Fired();
    Finish(result.run, status, start);
    return result;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A missing or unreadable file yields an empty string.
    out << in.rdbuf();
    return out.str();
}

std::map<std::string, std::string> GameFolderFiles(const fs::path& root)
{
    const auto withoutClockLines = [](const std::string& log) {
        std::istringstream in(log);
        std::string out, line;
        while (std::getline(in, line))
            if (line.find("Execution date: ") == std::string::npos &&
                line.find("Execution time: ") == std::string::npos)
                out += line + "\n";
        return out;
    };
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            const std::string bytes = ReadFile(entry.path());
            // Keys are paths relative to root with '/' separators; in gamelog.txt, lines holding
            // the execution date or time are dropped, so two runs' logs can match.
            files[rel] = rel == "gamelog.txt" ? withoutClockLines(bytes) : bytes;
        }
    return files;
}

} // namespace kelpiesoak
