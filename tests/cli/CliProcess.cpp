/*
 * Starts the gyvar-cli under test with posix_spawn, standard input on /dev/null and output on
 * pipes. Run gathers standard output and error by polling both pipes until each reaches its end or
 * the watchdog deadline passes; it then kills the child on a timeout and reaps it. A background
 * CliProcess keeps only standard output, which FirstLine reads a byte at a time. Stop and the
 * destructor signal the child, wait for it and fall back to SIGKILL.
 */
#include "cli/CliProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gyvar::test {

namespace {

using Clock = std::chrono::steady_clock;

// argv[0] is the program path. An `env` entry replaces any inherited variable of the same name, so
// "DISPLAY=" gives an empty value. An errFd below 0 leaves standard error on the test's own.
// Returns the child's pid, or throws when it cannot start.
int spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd, int errFd)
{
    std::vector<std::string> argStore{CliProcess::Program()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Names are compared on the text before the first '='; an entry without '=' is compared
        // whole.
        for (const auto& x : env) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input on /dev/null, so the child never waits for input from the test's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = -1;
    // The program path is used as given, with no PATH search.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(std::string("cannot start gyvar-cli: ") + std::strerror(rc));
    return pid;
}

// A child ended by a signal, or stopped without exiting, gives -1.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

} // namespace

std::string CliProcess::Program() { return GYVAR_CLI_PROGRAM; }

CliResult CliProcess::Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                          std::chrono::milliseconds watchdog)
{
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps the pipe ends from reaching the child, apart from the copies dup2 puts on 1
    // and 2. The write ends are closed here after spawning, so reads see end of file once the
    // child has closed its copies.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const auto start = Clock::now();
    const int pid = spawn(args, env, outPipe[1], errPipe[1]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    CliResult r;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        // The time left is worked out again on each pass, from a deadline counted from before the
        // spawn.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + watchdog - Clock::now());
        if (left.count() <= 0) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // An interrupted poll goes round again; any other poll error stops reading.
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            // A pipe that hangs up also wakes poll; the read then returns 0, or fails, and that
            // pipe is closed and no longer counted.
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // After a timeout or poll error some pipes are still open and are closed here.
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A timeout gives -1 whatever status the killed child left.
    r.exitCode = r.timedOut ? -1 : exitCodeOf(status);
    r.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return r;
}

CliProcess::CliProcess(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    int outPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Standard error is not captured; it goes to the test's own.
    pid_ = spawn(args, env, outPipe[1], -1);
    ::close(outPipe[1]);
    out_ = outPipe[0];
}

CliProcess::~CliProcess()
{
    // Only a child still running is stopped; Stop sets pid_ to -1, so a stopped child is not
    // waited for twice.
    if (pid_ > 0) Stop(SIGKILL, std::chrono::seconds(10));
    if (out_ >= 0) ::close(out_);
}

std::string CliProcess::FirstLine(std::chrono::milliseconds timeout)
{
    std::string line;
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        pollfd p{out_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // At least 1 ms, because a timeout nearly spent could round to 0 and spin without
        // blocking; poll waits forever on a negative time. An unready poll goes round the loop
        // again.
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0) continue;
        char c = 0;
        // End of file or a read error stops the search, and so does the timeout; either way a line
        // without its newline is given back empty.
        if (::read(out_, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

int CliProcess::Stop(int signal, std::chrono::milliseconds timeout)
{
    // A child already stopped or reaped gives -1 without sending anything.
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const auto end = Clock::now() + timeout;
    int status = 0;
    while (Clock::now() < end) {
        // WNOHANG lets the wait be checked every 20 ms until the timeout.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return exitCodeOf(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

} // namespace gyvar::test
