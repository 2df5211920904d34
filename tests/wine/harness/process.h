// Running programs from the tests: bounded in time, with their output captured.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

struct RunResult {
  int exitCode = -1;  // -1 when killed or not started
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up on PATH) and waits for it at most timeoutMs, killing it after that.
// `env` holds "NAME=value" settings added to the program's environment.
RunResult Run(const std::vector<std::string>& argv, int timeoutMs, const std::string& cwd = "",
              const std::vector<std::string>& env = {});

// A program left running while a test works it; killed when the object goes.
class Background {
 public:
  Background() = default;
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background();

  // Output goes to `logFile` (standard output and error), never to a pipe that nobody reads.
  bool Start(const std::vector<std::string>& argv, const std::string& cwd,
             const std::string& logFile, const std::vector<std::string>& env = {});
  // Gives true when the program ended within timeoutMs.
  bool WaitExit(int timeoutMs);
  void Kill();
  bool Running() const { return m_pid > 0; }
  // Its process id while it runs, for a signal to it alone; -1 otherwise.
  pid_t Pid() const { return m_pid; }
  // How it ended, once WaitExit saw it end (as RunResult's exitCode); -1 before.
  int ExitCode() const { return m_exitCode; }

 private:
  pid_t m_pid = -1;
  int m_exitCode = -1;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace harness
