#include "tests/linux/printer_bed.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <umockdev.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <glib-unix.h>

namespace printer_bed {
namespace {

constexpr char kPreload[] = "libumockdev-preload.so.0";
constexpr guint kRunSeconds = 120;
constexpr uid_t kNobody = 65534;
constexpr gint64 kQuietMicroseconds = 150 * 1000;

std::string Description(const FakePrinter& p) {
  const std::string bus = "1-" + std::to_string(p.number + 1);
  const std::string device = "/devices/pci0000:00/0000:00:14.0/usb1/" + bus;
  const std::string usbInterface = device + "/" + bus + ":1.0";
  const std::string name = "lp" + std::to_string(p.number);
  std::string text = "P: " + usbInterface + "/usbmisc/" + name + "\nN: usb/" + name +
                     "\nE: DEVNAME=/dev/usb/" + name +
                     "\nE: SUBSYSTEM=usbmisc\nE: MAJOR=180\nE: MINOR=" + std::to_string(p.number) +
                     "\nL: device=../../../" + bus + ":1.0\n\n";
  text += "P: " + usbInterface +
          "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceClass=07\n"
          "A: bInterfaceNumber=00\n\n";
  text += "P: " + device + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=" + p.vendor +
          "\nA: idProduct=" + p.product + "\nA: bNumInterfaces= 1\n";
  if (!p.serial.empty()) text += "A: serial=" + p.serial + "\n";
  text += "A: busnum=1\nA: devnum=" + std::to_string(p.number + 2) + "\n";
  return text;
}

struct Attached {
  FakePrinter printer;
  UMockdevIoctlBase* handler = nullptr;
  std::function<void(const FakePrinter&, pid_t)>* onWrite = nullptr;
  pid_t* child = nullptr;
};

gboolean OnWrite(UMockdevIoctlBase* /*handler*/, UMockdevIoctlClient* client, gpointer data) {
  auto* attached = static_cast<Attached*>(data);
  FakePrinter& p = attached->printer;
  UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
  const int index = static_cast<int>(p.writeLengths.size());
  p.writeLengths.push_back(buffer->data_len);
  if (p.failFrom >= 0 && index >= p.failFrom) {
    umockdev_ioctl_client_complete(client, -1, p.failErrno);
    return TRUE;
  }
  if (p.writeMilliseconds != 0) g_usleep(p.writeMilliseconds * 1000UL);
  const int took = index == p.shortWriteAt ? p.shortTakes : buffer->data_len;
  p.received.append(reinterpret_cast<const char*>(buffer->data), static_cast<std::size_t>(took));
  umockdev_ioctl_client_complete(client, took, 0);
  if (*attached->onWrite) (*attached->onWrite)(p, *attached->child);
  return TRUE;
}

void OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, gpointer data) {
  ++static_cast<Attached*>(data)->printer.opens;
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
  std::vector<std::unique_ptr<Attached>> printers;
  std::function<void(const FakePrinter&, pid_t)> onWrite;
  pid_t child = -1;
  bool otherUser = false;
};

Bed::Bed() : impl_(std::make_unique<Impl>()) { impl_->testbed = umockdev_testbed_new(); }

Bed::~Bed() {
  for (auto& attached : impl_->printers) {
    if (attached->handler != nullptr) g_object_unref(attached->handler);
  }
  g_object_unref(impl_->testbed);
}

FakePrinter& Bed::Add(const FakePrinter& printer) {
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(impl_->testbed, Description(printer).c_str(), &error)) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("umockdev description: " + message);
  }
  auto attached = std::make_unique<Attached>();
  attached->printer = printer;
  if (printer.nullSink) {
    gchar* root = umockdev_testbed_get_root_dir(impl_->testbed);
    const std::string node = std::string(root) + "/dev/usb/lp" + std::to_string(printer.number);
    g_free(root);
    if (unlink(node.c_str()) != 0 || symlink("/dev/null", node.c_str()) != 0) {
      throw std::runtime_error("cannot link " + node + " to /dev/null");
    }
    impl_->printers.push_back(std::move(attached));
    return impl_->printers.back()->printer;
  }
  attached->onWrite = &impl_->onWrite;
  attached->child = &impl_->child;
  attached->handler = umockdev_ioctl_base_new();
  g_signal_connect(attached->handler, "handle-write", G_CALLBACK(OnWrite), attached.get());
  g_signal_connect(attached->handler, "client-connected", G_CALLBACK(OnConnected), attached.get());
  const std::string node = "/dev/usb/lp" + std::to_string(printer.number);
  if (!umockdev_testbed_attach_ioctl(impl_->testbed, node.c_str(), attached->handler, &error)) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("umockdev attach: " + message);
  }
  impl_->printers.push_back(std::move(attached));
  return impl_->printers.back()->printer;
}

void Bed::RemoveNode(unsigned number) {
  gchar* root = umockdev_testbed_get_root_dir(impl_->testbed);
  const std::string node = std::string(root) + "/dev/usb/lp" + std::to_string(number);
  g_free(root);
  if (unlink(node.c_str()) != 0) throw std::runtime_error("cannot remove " + node);
}

void Bed::RunAsOtherUser() {
  gchar* root = umockdev_testbed_get_root_dir(impl_->testbed);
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
  for (const auto& attached : impl_->printers) {
    chmod((dir + "/dev/usb/lp" + std::to_string(attached->printer.number)).c_str(), 0600);
  }
  impl_->otherUser = true;
}

ToolRun Bed::RunTool(const std::vector<std::string>& arguments, ErrorStream errorStream,
                     std::function<void(const FakePrinter& printer, pid_t child)> onWrite) {
  std::vector<std::string> argv = {TAVI_LINUX_EXE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  impl_->onWrite = std::move(onWrite);
  return RunProgram(argv, errorStream);
}

ToolRun Bed::RunProgram(const std::vector<std::string>& programArgv, ErrorStream errorStream) {
  int out[2];
  int err[2];
  const bool inherit = errorStream == ErrorStream::kInherit;
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (errorStream != ErrorStream::kTerminal) {
    if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  } else if (openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0) {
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
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    if (!inherit) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
    }
    if (impl_->otherUser &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(126);
    }
    setenv("LD_PRELOAD", kPreload, 1);
    execvp(pointers[0], pointers.data());
    _exit(127);
  }
  impl_->child = child;
  close(out[1]);
  close(err[1]);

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
    if (!g_main_context_pending(context)) g_usleep(200);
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
  impl_->child = -1;
  impl_->onWrite = nullptr;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMemoryKiB = usage.ru_maxrss;
  return run;
}

}  // namespace printer_bed
