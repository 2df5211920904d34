// The terminal program of another architecture, end to end under its emulator: umockdev's preload
// is a library of this machine's and cannot go into such a process, so the faked printers are a
// sysfs fixture tree and a regular file for each node, bound over /sys and /dev in a mount
// namespace of the program's own (root only).
//   linux_foreign_terminal_test [GTEST OPTIONS] EMULATOR [EMULATOR ARGUMENTS...] PROGRAM
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "facts/messages.h"
#include "cli/exit_status.h"
#include "tests/linux/sysfs_tree.h"
#include "tests/printers/fake_printer.h"

namespace {

std::vector<std::string> g_command;  // the emulator, its arguments and the program

struct ProgramRun {
  int status = -1;  // -1: it did not exit by itself in time
  std::string out;
  std::string err;
};

// The few real nodes a process expects beside the fake ones.
constexpr const char* kRealNodes[] = {"null", "zero", "full", "random", "urandom"};

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  _exit(127);
}

// In the child: the fake trees become /sys and /dev, for this process alone.
void EnterFakeTrees(const sysfs_tree::Tree& tree) {
  if (unshare(CLONE_NEWNS) != 0) Fail("unshare");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) Fail("mount private");
  for (const char* name : kRealNodes) {
    const std::string real = std::string("/dev/") + name;
    const std::string stand = tree.dev() + "/" + name;
    std::ofstream{stand};
    if (mount(real.c_str(), stand.c_str(), nullptr, MS_BIND, nullptr) != 0) Fail(real.c_str());
  }
  if (mount(tree.sys().c_str(), "/sys", nullptr, MS_BIND | MS_REC, nullptr) != 0) Fail("/sys");
  if (mount(tree.dev().c_str(), "/dev", nullptr, MS_BIND | MS_REC, nullptr) != 0) Fail("/dev");
}

ProgramRun RunProgram(const sysfs_tree::Tree& tree, const std::vector<std::string>& arguments) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    EnterFakeTrees(tree);
    if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0) Fail("dup2");
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0) Fail("stdin");
    std::vector<std::string> words = g_command;
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // In the texts' own language, which the expectations are written in.
    unsetenv("LANGUAGE");
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    execvp(argv[0], argv.data());
    Fail(argv[0]);
  }
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 1000) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  if (open > 0) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (open == 0 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An image of more than two chunks whose last one is short, and which no byte pattern repeats.
std::string MakeImage() {
  std::string image(2 * 65536 + 12345, '\0');
  unsigned value = 12345;
  for (char& byte : image) {
    value = value * 1103515245u + 12345u;
    byte = static_cast<char>(value >> 16);
  }
  return image;
}

struct SendCase {
  const char* name;
  std::vector<fake::Printer> printers;
  std::vector<std::string> options;  // before the image
  int status;
  std::vector<unsigned> receivers;  // the printers (lpN) that get the whole image
};

fake::Printer Ours(unsigned number) {
  return fake::Ours(number, "SIM000" + std::to_string(number + 1));
}

fake::Printer Others(unsigned number) {
  return fake::Other("04b8", "0005", number, "OTHER" + std::to_string(number));
}

class SendTest : public testing::TestWithParam<SendCase> {};

TEST_P(SendTest, EachChosenPrinterGetsTheWholeImageAndNoOtherAnything) {
  const SendCase& send = GetParam();
  sysfs_tree::Tree tree;
  for (const fake::Printer& printer : send.printers) tree.Add(printer);
  const std::string imagePath = tree.dev() + "/../image.acl";
  const std::string image = MakeImage();
  std::ofstream(imagePath, std::ios::binary) << image;

  std::vector<std::string> arguments = send.options;
  arguments.push_back(imagePath);
  const ProgramRun run = RunProgram(tree, arguments);
  EXPECT_EQ(run.status, send.status) << run.err;
  for (const fake::Printer& printer : send.printers) {
    const std::string received = ReadWhole(tree.NodePath(printer.number));
    const bool receiver = std::find(send.receivers.begin(), send.receivers.end(), printer.number) !=
                          send.receivers.end();
    EXPECT_EQ(received.size(), receiver ? image.size() : 0U) << "lp" << printer.number;
    if (receiver) {
      EXPECT_TRUE(received == image) << "lp" << printer.number << " differs";
    }
  }
  if (send.status == cli::kSent) {
    EXPECT_NE(run.out.find(TAVI_MSG_SENT), std::string::npos) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sends, SendTest,
    testing::Values(
        SendCase{"TheFirstOfOurs", {Others(0), Ours(1)}, {}, cli::kSent, {1}},
        SendCase{"AllOfOursAtOnce", {Ours(0), Others(1), Ours(2)}, {"--all"}, cli::kSent, {0, 2}},
        SendCase{"TheNamedNode", {Ours(0), Ours(1)}, {"--port", "/dev/usb/lp1"}, cli::kSent, {1}},
        SendCase{"NoneOfOurs", {Others(0)}, {}, cli::kNoPrinter, {}}),
    [](const testing::TestParamInfo<SendCase>& param) { return std::string(param.param.name); });

TEST(ForeignTest, ListsThePrintersAsJson) {
  sysfs_tree::Tree tree;
  tree.Add(Ours(0));
  tree.Add(Others(1));
  const ProgramRun run = RunProgram(tree, {"--list", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("/dev/usb/lp0"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("SIM0001"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("/dev/usb/lp1"), std::string::npos) << run.out;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) g_command.emplace_back(argv[i]);
  if (g_command.empty()) {
    std::fprintf(stderr, "usage: %s [GTEST OPTIONS] EMULATOR [ARGUMENTS...] PROGRAM\n", argv[0]);
    return 2;
  }
  if (geteuid() != 0) {
    std::fprintf(stderr, "%s: a mount namespace of its own needs root\n", argv[0]);
    return 1;
  }
  return RUN_ALL_TESTS();
}
