/*
 * Starts programs in child processes that lead their own process group. Run waits for the program
 * within a time limit and collects both output streams through pipes; Background leaves it running
 * with its output appended to a log file. Both fork, point the child's standard streams where they
 * belong with stdin on /dev/null, and hand over to ChildExec, which sets the environment and
 * directory before exec. Kills go to the whole group, so programs the child started die with it.
 * Background keeps the pid until WaitExit or Kill reaps it.
 */
#include "tests/wine/harness/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

// Builds the null-terminated pointer array that execvp wants; the pointers point into argv's own
// strings, so argv must outlive the exec call.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

// Runs only in the forked child and never returns: on success exec replaces the process, and
// otherwise it exits with 126 (directory not entered) or 127 (exec failed), which Status later
// reports as the exit code.
void ChildExec(const std::vector<std::string>& argv, const std::string& cwd,
               const std::vector<std::string>& env) {
  // Its own process group, so that a kill reaches whatever it started.
  setpgid(0, 0);
  // putenv keeps the string itself rather than a copy, which works here because the child execs or
  // exits right after.
  for (const auto& setting : env) putenv(const_cast<char*>(setting.c_str()));
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  auto args = Argv(argv);
  execvp(args[0], args.data());
  _exit(127);
}

// A normal exit gives its code; an end by a signal, or any other status, gives -1, the same value
// as a kill or a program not started.
int Status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, int timeoutMs, const std::string& cwd,
              const std::vector<std::string>& env) {
  RunResult result;
  int out[2];
  int err[2];
  // When a pipe cannot be made, the result keeps its defaults: exitCode -1, timedOut false and no
  // output.
  if (pipe(out) != 0) return result;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    ChildExec(argv, cwd, env);
  }
  // The parent closes its write ends so that a read gives end-of-file once the child, and whatever
  // inherited the pipes, have closed theirs.
  close(out[1]);
  close(err[1]);
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int status = 0;
  bool exited = false;
  // Programs the child starts (Wine's services) may keep its pipes open: stop reading once the
  // child itself has ended and nothing more is waiting.
  for (;;) {
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
    // While the child runs, poll waits up to 20 ms per round; once it has been reaped, poll does
    // not wait and only drains what is already buffered.
    const int ready = poll(fds, 2, exited ? 0 : 20);
    bool got = false;
    for (auto& fd : fds) {
      // POLLHUP is included so that a closed pipe is read once more, gives 0 bytes and is then
      // closed and skipped.
      if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd.fd);
        fd.fd = -1;
      } else {
        (&fd == &fds[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
        got = true;
      }
    }
    if (fds[0].fd < 0 && fds[1].fd < 0 && exited) break;
    // After the child has ended, a round with nothing ready or nothing read ends the loop, even if
    // some grandchild still holds a pipe open.
    if (exited && (ready <= 0 || !got)) break;
    // The deadline is checked only while the child runs, so a child that ended in time is never
    // reported as timed out.
    if (!exited && Clock::now() >= deadline) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  // A kill is reported as -1 whatever waitpid returned for it.
  result.exitCode = result.timedOut ? -1 : Status(status);
  result.elapsedMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
  return result;
}

std::ostream& operator<<(std::ostream& out, const RunResult& result) {
  // Gives whole seconds and one truncated tenth, e.g. elapsedMs 2345 gives "2.3 s".
  const auto seconds = std::to_string(result.elapsedMs / 1000) + "." +
                       std::to_string(result.elapsedMs % 1000 / 100) + " s";
  if (result.timedOut) {
    out << "killed at its limit, after " << seconds;
  } else if (result.exitCode < 0) {
    out << "not started, or ended by a signal, after " << seconds;
  } else {
    out << "exit " << result.exitCode << " after " << seconds;
  }
  out << "; stdout: " << (result.out.empty() ? "(nothing)" : "\n" + result.out);
  return out << "; stderr: " << (result.err.empty() ? "(nothing)" : "\n" + result.err);
}

Background::~Background() { Kill(); }

// The parent returns at once without waiting, and the pid is stored only in the parent; the
// child's output appends to the log, so it survives restarts in the same folder.
bool Background::Start(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& logFile, const std::vector<std::string>& env) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    ChildExec(argv, cwd, env);
  }
  m_pid = pid;
  return true;
}

// Checks every 20 ms until the deadline; a timeoutMs of 0 makes exactly one check. Reaping here
// clears the pid, so Kill and the destructor do nothing afterwards.
bool Background::WaitExit(int timeoutMs) {
  if (m_pid <= 0) return true;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      m_exitCode = Status(status);
      return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Background::Kill() {
  if (m_pid <= 0) return;
  // The negative pid sends the signal to the whole process group set up in ChildExec; waitpid then
  // reaps the child so no zombie is left.
  kill(-m_pid, SIGKILL);
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace harness
