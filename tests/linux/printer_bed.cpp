#include "tests/linux/printer_bed.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <glib-unix.h>

#include "tests/printers/sysfs_layout.h"

namespace printer_bed {
namespace {

constexpr char kPreload[] = "libumockdev-preload.so.0";
constexpr guint kRunSeconds = 120;
constexpr uid_t kNobody = 65534;
constexpr gint64 kQuietMicroseconds = 150 * 1000;

std::string NodeName(unsigned number) { return "/dev/usb/lp" + std::to_string(number); }

// Sysfs entries in umockdev's description format; with `nodes`, umockdev makes their device
// nodes too.
std::string Description(const std::vector<fake::SysfsEntry>& entries, bool nodes) {
  std::string text;
  for (const fake::SysfsEntry& entry : entries) {
    if (!text.empty()) text += "\n";
    text += "P: /" + entry.path + "\n";
    // With contents the node is a file, not a pseudo-terminal of the testbed's, which it keeps
    // after the device is removed and would refuse to make again for a printer plugged in again.
    if (!entry.node.empty() && nodes) text += "N: " + entry.node + "=00\n";
    if (!entry.node.empty()) text += "E: DEVNAME=/dev/" + entry.node + "\n";
    text += "E: SUBSYSTEM=" + entry.subsystem + "\n";
    if (!entry.devType.empty()) text += "E: DEVTYPE=" + entry.devType + "\n";
    if (!entry.node.empty()) {
      text += "E: MAJOR=" + std::to_string(entry.major) +
              "\nE: MINOR=" + std::to_string(entry.minor) + "\n";
    }
    for (const auto& [name, value] : entry.attributes) text += "A: " + name + "=" + value + "\n";
    for (const auto& [name, target] : entry.links) text += "L: " + name + "=" + target + "\n";
  }
  return text;
}

struct Slot;

// A slow printer's write, answered when its timer fires.
struct Pending {
  Slot* attached = nullptr;
  UMockdevIoctlClient* client = nullptr;
  guint timer = 0;
  int took = 0;
};

struct Slot {
  Attached printer;
  UMockdevIoctlBase* handler = nullptr;
  RunOptions* options = nullptr;
  pid_t* child = nullptr;
  std::vector<std::unique_ptr<Pending>> pending;
  // A kernel node: the pseudo-terminal's two ends (the bed's own slave keeps it from hanging up
  // when the program closes it), the reading timer and the bytes it may still take.
  int master = -1;
  int slave = -1;
  guint ticks = 0;
  gint64 lastTick = 0;
  double allowance = 0;
  bool unplugged = false;
};

// Takes what the kernel node holds, within `limit` bytes.
void TakeFromKernel(Slot& attached, std::size_t limit) {
  char chunk[16384];
  while (limit > 0) {
    const ssize_t got = read(attached.master, chunk, std::min(limit, sizeof(chunk)));
    if (got <= 0) break;
    attached.printer.received.append(chunk, static_cast<std::size_t>(got));
    limit -= static_cast<std::size_t>(got);
  }
  int waiting = 0;
  attached.printer.waiting = ioctl(attached.master, FIONREAD, &waiting) == 0 ? waiting : 0;
}

gboolean OnKernelTick(gpointer data) {
  auto* attached = static_cast<Slot*>(data);
  const Attached& p = attached->printer;
  const gint64 now = g_get_monotonic_time();
  const gint64 elapsed = now - attached->lastTick;
  attached->lastTick = now;
  if (p.takesNothing) {
    TakeFromKernel(*attached, 0);
    return G_SOURCE_CONTINUE;
  }
  if (p.writeMilliseconds == 0) {
    TakeFromKernel(*attached, SIZE_MAX);
    return G_SOURCE_CONTINUE;
  }
  constexpr double kChunk = 65536;
  attached->allowance = std::min(
      kChunk, attached->allowance + kChunk * static_cast<double>(elapsed) /
                                        (1000.0 * static_cast<double>(p.writeMilliseconds)));
  const std::size_t before = p.received.size();
  TakeFromKernel(*attached, static_cast<std::size_t>(attached->allowance));
  attached->allowance -= static_cast<double>(p.received.size() - before);
  return G_SOURCE_CONTINUE;
}

void Take(Slot& attached, UMockdevIoctlClient* client, int took) {
  Attached& p = attached.printer;
  const UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
  p.received.append(reinterpret_cast<const char*>(buffer->data), static_cast<std::size_t>(took));
  umockdev_ioctl_client_complete(client, took, 0);
  if (attached.options->onWrite) attached.options->onWrite(p, *attached.child);
}

gboolean OnSlowWriteDue(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Slot& attached = *pending->attached;
  UMockdevIoctlClient* client = pending->client;
  const int took = pending->took;
  auto& all = attached.pending;
  all.erase(std::find_if(all.begin(), all.end(),
                         [pending](const auto& p) { return p.get() == pending; }));
  Take(attached, client, took);
  g_object_unref(client);
  return G_SOURCE_REMOVE;
}

// Answers what is still waiting, now that nobody waits for it.
void Abandon(Slot& attached) {
  if (attached.ticks != 0) g_source_remove(attached.ticks);
  attached.ticks = 0;
  if (attached.master >= 0) {
    // What the program wrote is the printer's, unless it takes nothing.
    const std::size_t kept = attached.printer.received.size();
    TakeFromKernel(attached, SIZE_MAX);
    if (attached.printer.takesNothing) attached.printer.received.resize(kept);
  }
  for (const auto& pending : attached.pending) {
    if (pending->timer != 0) g_source_remove(pending->timer);
    umockdev_ioctl_client_complete(pending->client, -1, EIO);
    g_object_unref(pending->client);
  }
  attached.pending.clear();
}

gboolean OnWrite(UMockdevIoctlBase* /*handler*/, UMockdevIoctlClient* client, gpointer data) {
  auto* attached = static_cast<Slot*>(data);
  Attached& p = attached->printer;
  UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
  const int index = static_cast<int>(p.writeLengths.size());
  p.writeLengths.push_back(static_cast<int>(buffer->data_len));
  if (p.failFrom >= 0 && index >= p.failFrom) {
    umockdev_ioctl_client_complete(client, -1, p.failErrno);
    return TRUE;
  }
  const int took = index == p.shortWriteAt ? p.shortTakes : static_cast<int>(buffer->data_len);
  if (p.writeMilliseconds == 0) {
    Take(*attached, client, took);
    return TRUE;
  }
  // Answered later, while this process goes on reading the program's output.
  auto pending = std::make_unique<Pending>();
  pending->attached = attached;
  pending->client = static_cast<UMockdevIoctlClient*>(g_object_ref(client));
  pending->took = took;
  pending->timer = g_timeout_add(p.writeMilliseconds, OnSlowWriteDue, pending.get());
  attached->pending.push_back(std::move(pending));
  return TRUE;
}

void OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, gpointer data) {
  ++static_cast<Slot*>(data)->printer.opens;
}

struct Stream {
  int fd = -1;
  std::string* text = nullptr;
  bool open = false;
};

gboolean OnReadable(gint fd, GIOCondition /*condition*/, gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  char chunk[4096];
  const ssize_t got = read(fd, chunk, sizeof(chunk));
  if (got > 0) {
    stream->text->append(chunk, static_cast<std::size_t>(got));
    return G_SOURCE_CONTINUE;
  }
  if (got < 0 && errno == EINTR) return G_SOURCE_CONTINUE;
  stream->open = false;  // end of the pipe, or EIO once the terminal's last user is gone
  return G_SOURCE_REMOVE;
}

}  // namespace

struct Bed::Impl {
  UMockdevTestbed* testbed = nullptr;
  std::vector<std::unique_ptr<Slot>> printers;
  RunOptions options;
  pid_t child = -1;
  int depth = 0;  // runs under way, one started from another's callback
  bool otherUser = false;
  // The program as the other user runs it: the build tree may sit in a home that other users
  // cannot enter (root's, on Debian).
  std::string otherUsersTool;

  void AddEntries(const std::vector<fake::SysfsEntry>& entries, bool nodes = true);
  void AddHeldNode(Slot& attached, const fake::SysfsEntry& node);
  void AttachNode(Slot& attached);
  Slot& Plugged(unsigned number);
  std::string Node(unsigned number) const;
};

Bed::Bed() : m_impl(std::make_unique<Impl>()) { m_impl->testbed = umockdev_testbed_new(); }

Bed::~Bed() {
  for (auto& attached : m_impl->printers) {
    Abandon(*attached);
    if (attached->handler != nullptr) g_object_unref(attached->handler);
    if (attached->master >= 0) close(attached->master);
    if (attached->slave >= 0) close(attached->slave);
  }
  g_object_unref(m_impl->testbed);
}

void Bed::Impl::AddEntries(const std::vector<fake::SysfsEntry>& entries, bool nodes) {
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(testbed, Description(entries, nodes).c_str(), &error)) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("umockdev description: " + message);
  }
}

// The node's file and what plays the printer behind it come before its sysfs entry: a program
// that lists the printers while the bed adds one must not meet the node as a plain file.
void Bed::Impl::AddHeldNode(Slot& attached, const fake::SysfsEntry& node) {
  const std::string path = Node(attached.printer.number);
  std::filesystem::create_directories(path.substr(0, path.rfind('/')));
  std::ofstream(path).put('\0');
  AttachNode(attached);
  AddEntries({node}, false);
}

Attached& Bed::Add(const fake::Printer& printer) {
  auto attached = std::make_unique<Slot>();
  static_cast<fake::Printer&>(attached->printer) = printer;
  std::vector<fake::SysfsEntry> entries = fake::SysfsOf(printer);
  if (fake::Held(printer)) {
    // The node's entry is the first, below the interface's.
    m_impl->AddEntries({entries.begin() + 1, entries.end()});
    m_impl->AddHeldNode(*attached, entries.front());
  } else {
    m_impl->AddEntries(entries);
  }
  m_impl->printers.push_back(std::move(attached));
  return m_impl->printers.back()->printer;
}

void Bed::Impl::AttachNode(Slot& attached) {
  const fake::Printer& printer = attached.printer;
  if (printer.nullSink || printer.kernelNode) {
    std::string target = "/dev/null";
    if (printer.kernelNode) {
      char name[128];
      termios raw = {};
      cfmakeraw(&raw);
      if (openpty(&attached.master, &attached.slave, name, &raw, nullptr) != 0) {
        throw std::runtime_error("openpty");
      }
      fcntl(attached.master, F_SETFL, O_NONBLOCK);
      fcntl(attached.master, F_SETFD, FD_CLOEXEC);
      fcntl(attached.slave, F_SETFD, FD_CLOEXEC);
      target = name;
      // Read from now on when a run is under way, as from a run's start otherwise.
      if (depth > 0) {
        attached.lastTick = g_get_monotonic_time();
        attached.allowance = 0;
        attached.ticks = g_timeout_add(5, OnKernelTick, &attached);
      }
    }
    const std::string node = Node(printer.number);
    if (unlink(node.c_str()) != 0 || symlink(target.c_str(), node.c_str()) != 0) {
      throw std::runtime_error("cannot link " + node + " to " + target);
    }
    return;
  }
  attached.options = &options;
  attached.child = &child;
  attached.handler = umockdev_ioctl_base_new();
  g_signal_connect(attached.handler, "handle-write", G_CALLBACK(OnWrite), &attached);
  g_signal_connect(attached.handler, "client-connected", G_CALLBACK(OnConnected), &attached);
  GError* error = nullptr;
  if (!umockdev_testbed_attach_ioctl(testbed, NodeName(printer.number).c_str(), attached.handler,
                                     &error)) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("umockdev attach: " + message);
  }
}

Slot& Bed::Impl::Plugged(unsigned number) {
  for (auto& attached : printers) {
    if (attached->printer.number == number && !attached->unplugged) return *attached;
  }
  throw std::runtime_error("no printer " + std::to_string(number) + " is plugged in");
}

void Bed::Unplug(unsigned number) {
  Slot& attached = m_impl->Plugged(number);
  Abandon(attached);
  if (attached.handler != nullptr) {
    umockdev_testbed_detach_ioctl(m_impl->testbed, NodeName(number).c_str(), nullptr);
    g_object_unref(attached.handler);
    attached.handler = nullptr;
  }
  for (int* end : {&attached.master, &attached.slave}) {
    if (*end >= 0) close(*end);
    *end = -1;
  }
  // The node's entry and the interface's first: removing a device leaves its children's links.
  for (const fake::SysfsEntry& entry : fake::SysfsOf(attached.printer)) {
    umockdev_testbed_remove_device(m_impl->testbed, ("/sys/" + entry.path).c_str());
  }
  // Nor does it take the node away.
  const std::string node = m_impl->Node(number);
  if (unlink(node.c_str()) != 0 && errno != ENOENT) {
    throw std::runtime_error("cannot remove " + node);
  }
  attached.unplugged = true;
}

void Bed::Hold(unsigned number) {
  Slot& attached = m_impl->Plugged(number);
  if (fake::Held(attached.printer)) throw std::runtime_error("the driver holds it already");
  attached.printer.driver = fake::kPrinterDriver;
  const std::vector<fake::SysfsEntry> entries = fake::SysfsOf(attached.printer);
  // The interface's link to its new driver, then the node's entry.
  gchar* root = umockdev_testbed_get_root_dir(m_impl->testbed);
  const std::string interfacePath = std::string(root) + "/sys/" + entries[1].path;
  g_free(root);
  unlink((interfacePath + "/driver").c_str());
  for (const auto& [name, target] : entries[1].links) {
    if (symlink(target.c_str(), (interfacePath + "/" + name).c_str()) != 0) {
      throw std::runtime_error("cannot link " + interfacePath + "/" + name);
    }
  }
  m_impl->AddHeldNode(attached, entries.front());
}

std::string Bed::Impl::Node(unsigned number) const {
  gchar* root = umockdev_testbed_get_root_dir(testbed);
  const std::string node = std::string(root) + NodeName(number);
  g_free(root);
  return node;
}

std::string Bed::Node(unsigned number) const { return m_impl->Node(number); }

void Bed::RemoveNode(unsigned number) {
  const std::string node = Node(number);
  if (unlink(node.c_str()) != 0) throw std::runtime_error("cannot remove " + node);
}

void Bed::RunAsOtherUser() {
  gchar* root = umockdev_testbed_get_root_dir(m_impl->testbed);
  const std::string dir = root;
  g_free(root);
  // Folders open to all, and the preload's sockets too; the nodes below are set after.
  std::error_code ignored;
  for (auto entry = std::filesystem::recursive_directory_iterator(dir, ignored);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
    if (entry->is_symlink(ignored)) continue;
    if (entry->is_directory(ignored)) chmod(entry->path().c_str(), 0755);
    if (entry->is_socket(ignored)) chmod(entry->path().c_str(), 0777);
  }
  chmod(dir.c_str(), 0755);
  for (const auto& attached : m_impl->printers) chmod(Node(attached->printer.number).c_str(), 0600);
  // The copy sits as installed, its catalogues in share/locale beside its folder.
  std::filesystem::create_directories(dir + "/bin");
  chmod((dir + "/bin").c_str(), 0755);
  m_impl->otherUsersTool =
      dir + "/bin/" + std::filesystem::path(TAVI_LINUX_EXE).filename().string();
  std::filesystem::copy_file(TAVI_LINUX_EXE, m_impl->otherUsersTool,
                             std::filesystem::copy_options::overwrite_existing);
  chmod(m_impl->otherUsersTool.c_str(), 0755);
  std::filesystem::create_directories(dir + "/share/locale");
  std::filesystem::copy(
      TAVI_CATALOGUES, dir + "/share/locale",
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  for (auto entry = std::filesystem::recursive_directory_iterator(dir + "/share", ignored);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
    chmod(entry->path().c_str(), entry->is_directory(ignored) ? 0755 : 0644);
  }
  chmod((dir + "/share").c_str(), 0755);
  m_impl->otherUser = true;
}

ToolRun Bed::RunTool(const std::vector<std::string>& arguments, ErrorStream errorStream,
                     RunOptions options) {
  std::vector<std::string> argv = {m_impl->otherUser ? m_impl->otherUsersTool : TAVI_LINUX_EXE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, errorStream, std::move(options));
}

ToolRun Bed::RunProgram(const std::vector<std::string>& programArgv, ErrorStream errorStream,
                        RunOptions options) {
  int out[2];
  int err[2];
  const bool inherit = errorStream == ErrorStream::kInherit;
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // The program's own standard output, when it is not the collected pipe.
  int ownOut = -1;
  if (options.output == OutputStream::kClosedPipe) {
    int unread[2];
    if (pipe2(unread, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    close(unread[0]);
    ownOut = unread[1];
  } else if (options.output == OutputStream::kFull) {
    ownOut = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (ownOut < 0) throw std::runtime_error("/dev/full");
  }
  winsize size = {};
  size.ws_row = 24;
  size.ws_col = options.terminalColumns;
  if (errorStream != ErrorStream::kTerminal) {
    if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  } else if (openpty(&err[0], &err[1], nullptr, nullptr,
                     options.terminalColumns != 0 ? &size : nullptr) != 0) {
    throw std::runtime_error("openpty");
  } else {
    fcntl(err[0], F_SETFD, FD_CLOEXEC);
    fcntl(err[1], F_SETFD, FD_CLOEXEC);
  }

  std::vector<std::string> argv = programArgv;
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (std::string& argument : argv) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);

  const gint64 started = g_get_monotonic_time();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    // Its own session, so that the pseudo-terminal is its controlling one.
    if (errorStream == ErrorStream::kTerminal) setsid();
    // Signals as a shell leaves them: GLib's sockets ignore SIGPIPE in this process, and an
    // ignored signal would stay ignored in the program.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    if (!inherit) {
      dup2(ownOut >= 0 ? ownOut : out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
    }
    for (const auto& variable : options.environment) {
      setenv(variable.first.c_str(), variable.second.c_str(), 1);
    }
    if (m_impl->otherUser &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(126);
    }
    // Killed with the test: a station, which waits for printers until it is stopped, would
    // otherwise outlive a test that aborted. After the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("LD_PRELOAD", kPreload, 1);
    execvp(pointers[0], pointers.data());
    _exit(127);
  }
  // A run started from another's callback stands in for it until it is over.
  const pid_t outerChild = m_impl->child;
  RunOptions outerOptions = std::move(m_impl->options);
  m_impl->child = child;
  m_impl->options = std::move(options);
  if (++m_impl->depth == 1) {
    // Kernel nodes are read while a run is under way, so that the testbed can be quiet after.
    for (auto& attached : m_impl->printers) {
      if (attached->master < 0) continue;
      attached->lastTick = g_get_monotonic_time();
      attached->allowance = 0;
      attached->ticks = g_timeout_add(5, OnKernelTick, attached.get());
    }
  }
  close(out[1]);
  close(err[1]);
  if (ownOut >= 0) close(ownOut);

  ToolRun run;
  // Inherited streams are not read: the pipes are only closed.
  Stream outStream{out[0], &run.out, true};
  Stream errStream{err[0], &run.err, true};
  const auto readable = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);
  const guint outSource = g_unix_fd_add(out[0], readable, OnReadable, &outStream);
  const guint errSource = g_unix_fd_add(err[0], readable, OnReadable, &errStream);

  int status = 0;
  bool exited = false;
  rusage usage = {};
  const gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC * kRunSeconds;
  GMainContext* context = g_main_context_default();
  while (!exited || outStream.open || errStream.open) {
    if (g_get_monotonic_time() > deadline) {
      kill(child, SIGKILL);
      if (!exited) wait4(child, &status, 0, &usage);
      break;
    }
    g_main_context_iteration(context, FALSE);
    if (!exited && wait4(child, &status, WNOHANG, &usage) == child) {
      exited = true;
      run.seconds = static_cast<double>(g_get_monotonic_time() - started) / G_USEC_PER_SEC;
    }
    if (!exited && m_impl->options.whileRunning) m_impl->options.whileRunning(run.err, child);
    if (!g_main_context_pending(context)) g_usleep(200);
  }
  // What is still waiting for the last run is settled: its slow writes answered, so that the
  // testbed sees their clients go, and what it left at kernel nodes taken.
  if (m_impl->depth == 1) {
    for (auto& attached : m_impl->printers) Abandon(*attached);
  }
  // The testbed learns of the child's opens asynchronously: let it catch up, until it has been
  // quiet for a while.
  const gint64 settleLimit = g_get_monotonic_time() + G_USEC_PER_SEC;
  gint64 quietSince = g_get_monotonic_time();
  while (g_get_monotonic_time() - quietSince < kQuietMicroseconds &&
         g_get_monotonic_time() < settleLimit) {
    if (g_main_context_iteration(context, FALSE)) {
      quietSince = g_get_monotonic_time();
    } else {
      g_usleep(1000);
    }
  }
  if (outStream.open) g_source_remove(outSource);
  if (errStream.open) g_source_remove(errSource);
  close(out[0]);
  close(err[0]);
  --m_impl->depth;
  m_impl->child = outerChild;
  m_impl->options = std::move(outerOptions);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.peakMemoryKiB = usage.ru_maxrss;
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return run;
}

}  // namespace printer_bed
