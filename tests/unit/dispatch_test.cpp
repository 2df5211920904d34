// The message dispatch of the framework: a handler's "default processing too" concerns its own
// message only, however dispatches nest, and no exception leaves the dispatch boundary.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/message_map.h"

namespace {

using framework::CCmdTarget;
using framework::CFileException;

// Commands whose handlers act as each case says; a handler may dispatch another command inside
// itself, as a handler that opens a modal box or the file dialog has messages dispatched inside.
class Target final : public CCmdTarget {
 public:
  // Command ids routed by the message map below; any other id, such as the 99 sent in the first
  // test, has no entry and so no handler.
  enum Id : UINT { kOuter = 1, kInner = 2, kAfter = 3 };
  // What a handler does at one step: askDefault calls Default(), which the cases expect to make
  // that dispatch report unhandled, and the throws cover std::bad_alloc, a standard exception, a
  // CFileException and a value that is no class at all.
  enum Act { none, askDefault, throwBadAlloc, throwOther, throwFileError, throwInt };

  // One handler's script: an act, then optionally a nested dispatch of kInner, then another act;
  // the defaults do nothing and do not nest.
  struct Handler {
    Act before = none;  // before the nested dispatch, if any
    bool nests = false;
    Act after = none;
  };
  Handler outer;
  Handler inner;

  // Sends the id as a WM_COMMAND through OnWndMsg and returns its handled flag; a local stands in
  // for the result when the caller passes none.
  bool Send(UINT id, LRESULT* result = nullptr) {
    LRESULT ignored = 0;
    return OnWndMsg(WM_COMMAND, id, 0, result != nullptr ? result : &ignored);
  }

  std::vector<std::string> events;
  // Starts true, so a case whose outer handler never nests still compares true against the
  // expected inner flag.
  bool innerHandled = true;
  bool fileErrorBoxFails = false;

  DECLARE_MESSAGE_MAP()

 private:
  // What a command held; let go on every path.
  class Held {
   public:
    // Logs "acquire" when built and "release" when destroyed, so the event order shows that the
    // stack unwound before any error box was shown; copying is deleted so each acquire pairs with
    // exactly one release.
    explicit Held(std::vector<std::string>& events) : m_events(events) {
      m_events.emplace_back("acquire");
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { m_events.emplace_back("release"); }

   private:
    std::vector<std::string>& m_events;
  };

  void Do(Act act) {
    switch (act) {
      case none:
        break;
      case askDefault:
        Default();
        break;
      case throwBadAlloc:
        throw std::bad_alloc();
      case throwOther:
        throw std::runtime_error("handler");
      case throwFileError:
        throw CFileException(CFileException::hardIO, 31, L"C:\\fw.acl");
      case throwInt:
        throw 7;
    }
  }
  // Held is built first, so "release" is logged however the handler leaves; the nested result is
  // stored before the after act runs, which is what lets the "asks after the inner ran" case check
  // that the outer request does not alter it.
  void Run(const Handler& handler) {
    const Held held(events);
    Do(handler.before);
    if (handler.nests) innerHandled = Send(kInner);
    Do(handler.after);
  }
  void OnOuter() { Run(outer); }
  void OnInner() { Run(inner); }
  void OnAfter() { events.emplace_back("after"); }

  // Logs the OS error carried by the exception (31 from throwFileError); with fileErrorBoxFails
  // set it throws bad_alloc itself, and the expected events then show the out-of-memory box
  // following.
  void ShowFileError(const CFileException& error) override {
    events.emplace_back("file error box " + std::to_string(error.m_lOsError));
    if (fileErrorBoxFails) throw std::bad_alloc();
  }
  // Anything other than outOfMemory is logged as "error box", so a standard exception and a thrown
  // int give the same event.
  void ShowUnexpectedError(Unexpected what) noexcept override {
    events.emplace_back(what == Unexpected::outOfMemory ? "out of memory box" : "error box");
  }
};

BEGIN_MESSAGE_MAP(Target, CCmdTarget)
ON_COMMAND(Target::kOuter, &Target::OnOuter)
ON_COMMAND(Target::kInner, &Target::OnInner)
ON_COMMAND(Target::kAfter, &Target::OnAfter)
END_MESSAGE_MAP()

TEST(Dispatch, ACommandWithoutAHandlerIsNotHandled) {
  Target target;
  EXPECT_FALSE(target.Send(99));
  EXPECT_TRUE(target.Send(Target::kAfter));
}

struct NestingCase {
  const char* name;
  Target::Handler outer;
  Target::Handler inner;
  bool outerHandled;
  bool innerHandled;
};

// For example, in "the outer asks after the inner ran" the inner handler asks nothing and reports
// handled, while the outer calls Default only after the nested Send returns and still reports
// unhandled.
TEST(Dispatch, EachNestedDispatchKeepsItsOwnDefaultRequest) {
  const NestingCase cases[] = {
      {"neither asks", {Target::none, true}, {}, true, true},
      {"only the inner asks", {Target::none, true}, {Target::askDefault}, true, false},
      {"the outer asks before the inner runs", {Target::askDefault, true}, {}, false, true},
      {"the outer asks after the inner ran",
       {Target::none, true, Target::askDefault},
       {},
       false,
       true},
      {"both ask", {Target::askDefault, true}, {Target::askDefault}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    target.outer = c.outer;
    target.inner = c.inner;
    EXPECT_EQ(target.Send(Target::kOuter), c.outerHandled);
    EXPECT_EQ(target.innerHandled, c.innerHandled);
    // A request does not outlive its dispatch.
    EXPECT_TRUE(target.Send(Target::kAfter));
  }
}

struct ThrowCase {
  const char* name;
  Target::Handler outer;
  Target::Handler inner;
  bool fileErrorBoxFails;
  std::vector<std::string> events;
};

TEST(Dispatch, NoExceptionLeavesTheBoundary) {
  using Events = std::vector<std::string>;
  const Events once = {"acquire", "release"};
  // In the nested case the inner handler's bad_alloc is caught at the inner dispatch: its Held
  // releases and the box shows before the outer handler releases, so the outer dispatch sees no
  // exception.
  const ThrowCase cases[] = {
      {"out of memory",
       {Target::throwBadAlloc},
       {},
       false,
       {"acquire", "release", "out of memory box"}},
      {"a standard exception",
       {Target::throwOther},
       {},
       false,
       {"acquire", "release", "error box"}},
      {"anything thrown", {Target::throwInt}, {}, false, {"acquire", "release", "error box"}},
      {"a file error",
       {Target::throwFileError},
       {},
       false,
       {"acquire", "release", "file error box 31"}},
      {"a file error whose box cannot be built",
       {Target::throwFileError},
       {},
       true,
       {"acquire", "release", "file error box 31", "out of memory box"}},
      {"inside a nested dispatch",
       {Target::none, true},
       {Target::throwBadAlloc},
       false,
       {"acquire", "acquire", "release", "out of memory box", "release"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    target.outer = c.outer;
    target.inner = c.inner;
    target.fileErrorBoxFails = c.fileErrorBoxFails;
    // Starts at -1 so the check below shows the dispatch wrote 0 even when the handler threw.
    LRESULT result = -1;
    bool handled = false;
    EXPECT_NO_THROW(handled = target.Send(Target::kOuter, &result));
    EXPECT_TRUE(handled);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(target.events, c.events);
    // The target still works.
    target.events.clear();
    EXPECT_TRUE(target.Send(Target::kAfter));
    EXPECT_EQ(target.events, Events{"after"});
  }
}

}  // namespace
