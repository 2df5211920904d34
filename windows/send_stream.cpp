/*
 * Runs one send on a thread of its own. Start creates the thread, and its Run stores RunUpgrade's
 * report, marks the stream done and sets the optional ended event. Progress stores the counts that
 * Percent reads while the thread runs. Join, which the destructor also calls, waits for the thread
 * and closes its handle.
 */
#include "windows/send_stream.h"

#include <utility>

#include "cli/text.h"
#include "transfer/outcome.h"
#include "windows/stop_events.h"
#include "windows/wide_text.h"

namespace wincli {

SendStream::SendStream(platform::Platform& os, const cli::Arguments& arguments, Printer printer,
                       HANDLE ended)
    : m_os(os), m_arguments(arguments), m_printer(std::move(printer)), m_ended(ended) {}

SendStream::~SendStream() { Join(); }

void SendStream::Start() {
  m_thread = ::CreateThread(nullptr, 0, &SendStream::Run, this, 0, nullptr);
  if (m_thread != nullptr) return;
  // Without a thread the report is filled in here as out of memory and the stream is marked done,
  // so a caller polling Done sees it end at once, and Join returns without waiting.
  m_report.outcome = transfer::Outcome::kNoMemory;
  m_report.message = cli::Tr(Utf8Of(transfer::MessageOf(m_report.outcome)).c_str());
  m_done = true;
}

void SendStream::Join() {
  if (m_thread == nullptr) return;
  ::WaitForSingleObject(m_thread, INFINITE);
  ::CloseHandle(m_thread);
  m_thread = nullptr;
}

void SendStream::Progress(std::uint64_t sent, std::uint64_t total) {
  m_sent = sent;
  m_total = total;
}

bool SendStream::StopRequested() { return wincli::StopRequested(); }

unsigned SendStream::Percent() const {
  const std::uint64_t total = m_total;
  // Before any Progress call the total is 0, so this reads 0 while the send runs and 100 once it
  // is done; sent 3 of total 12 gives 25.
  return total == 0 ? (m_done ? 100U : 0U) : static_cast<unsigned>(m_sent * 100 / total);
}

DWORD WINAPI SendStream::Run(void* self) {
  auto& stream = *static_cast<SendStream*>(self);
  stream.m_report = RunUpgrade(stream.m_os, stream.m_arguments.file, stream, stream.m_printer.port,
                               stream.m_arguments.dryRun ? Mode::kDryRun : Mode::kSend);
  // The report is stored before m_done is set, so a reader that sees Done true also sees the
  // report; the event is set last to wake whoever waits on it.
  stream.m_done = true;
  if (stream.m_ended != nullptr) ::SetEvent(stream.m_ended);
  return 0;
}

}  // namespace wincli
