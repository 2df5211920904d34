// One send of several at once, on a thread of its own, with the printer it goes to: the front end
// reads how far it is while it runs and takes its report once it has ended.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "cli/options.h"
#include "cli/report.h"
#include "platform/platform.h"
#include "windows/printer_list.h"
#include "windows/upgrade_run.h"

namespace wincli {

class SendStream final : public Watcher {
 public:
  // `os` and `arguments` outlive the stream; `ended` (null: none), an event, is set as the thread
  // ends.
  SendStream(platform::Platform& os, const cli::Arguments& arguments, Printer printer,
             HANDLE ended = nullptr);
  SendStream(const SendStream&) = delete;
  SendStream& operator=(const SendStream&) = delete;
  ~SendStream() override;  // waits for the thread

  // Starts the thread; without one the stream has ended at once, out of memory.
  void Start();
  // Waits for the thread to end.
  void Join();

  void Progress(std::uint64_t sent, std::uint64_t total) override;
  bool StopRequested() override;

  unsigned Percent() const;
  bool Done() const { return m_done; }
  const Printer& Target() const { return m_printer; }
  // How the send ended; once joined.
  cli::Report& Result() { return m_report; }

 private:
  static DWORD WINAPI Run(void* self);

  platform::Platform& m_os;
  const cli::Arguments& m_arguments;
  Printer m_printer;
  cli::Report m_report;  // the thread's until it has ended
  std::atomic<std::uint64_t> m_sent{0};
  std::atomic<std::uint64_t> m_total{0};
  std::atomic<bool> m_done{false};
  HANDLE m_ended;
  HANDLE m_thread = nullptr;
};

}  // namespace wincli
