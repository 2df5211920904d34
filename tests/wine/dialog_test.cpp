// The main dialog as a person meets it: what it shows at first, how it closes, and Browse.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "formats/dialog_template.h"
#include "pe_image.h"
#include "tests/wine/harness/tool_test.h"
#include "formats/text.h"

namespace {

using harness::DriverOutput;
using harness::kDialogCaption;
using harness::RunResult;
using harness::ToolTest;

// A rectangle in the four-number form the driver's dump writes: left, top, right, bottom.
struct Rect {
  long left, top, right, bottom;
};

// Reads four whitespace-separated longs in order. A short or non-numeric text leaves the remaining
// fields at zero.
Rect ParseRect(const std::string& text) {
  Rect r{};
  std::istringstream in(text);
  in >> r.left >> r.top >> r.right >> r.bottom;
  return r;
}

long MulDiv(long value, long numerator, long denominator) {
  // Rounds half away from zero, as the dialog manager does.
  const long long product = static_cast<long long>(value) * numerator;
  return static_cast<long>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) /
                           denominator);
}

struct Control {
  int id;
  std::string cls;
  unsigned long style;
  unsigned long exstyle;
  Rect rect;
  std::string text;
};

// Keeps only the dump's "control ..." lines and skips every other key. The text group is last and
// greedy, so a control text with spaces stays whole. stoul with base 16 accepts the "0x" prefix
// that Hex writes.
std::vector<Control> Controls(const DriverOutput& dump) {
  static const std::regex line(
      R"(control id=(\d+) class=(\S+) style=(0x[0-9A-F]+) exstyle=(0x[0-9A-F]+) rect=(-?\d+ -?\d+ -?\d+ -?\d+) text=(.*))");
  std::vector<Control> controls;
  for (const auto& text : dump.lines) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    controls.push_back({std::stoi(m[1]), m[2], std::stoul(m[3], nullptr, 16),
                        std::stoul(m[4], nullptr, 16), ParseRect(m[5]), m[6]});
  }
  return controls;
}

// What the running program's own template holds (the static checks compare it with their
// spelling), with the path box showing the default image's name.
struct Expected {
  // The control id, which is compared against the running control's id in the same position.
  int id;
  std::string cls;
  std::string text;
  long x, y, cx, cy;
  unsigned long style;
};

constexpr std::uint16_t kRtDialog = 5;
constexpr std::uint16_t kMainDialog = 102;
constexpr int kPathBox = 1000;
constexpr char kDefaultImage[] = "tavi_fw_all.acl";

// Decodes the main dialog's template from the built exe so that the test's expectations follow the
// resource itself. Returns false with error set when the image cannot be read or the resource is
// absent or undecodable.
bool ReadTemplate(pe::DialogTemplate& dialog, std::string& error) {
  pe::Image exe;
  if (!pe::ReadImage(TAVI_X64_DIR "/tavi_marlo.exe", exe, error)) return false;
  const pe::Resource* resource = pe::FindResource(exe, kRtDialog, kMainDialog);
  if (resource == nullptr || !pe::DecodeDialogTemplate(resource->data, dialog)) {
    error = "the exe has no readable dialog 102";
    return false;
  }
  return true;
}

// Turns the template items into expectations, in template order. Only the path box's text is
// replaced, because at start-up it shows the default image name rather than the template's title.
std::vector<Expected> TemplateControls(const pe::DialogTemplate& dialog) {
  std::vector<Expected> controls;
  for (const pe::DialogItem& item : dialog.items) {
    const int id = static_cast<int>(item.id);
    controls.push_back({id, pe::ClassName(item.windowClass),
                        id == kPathBox ? kDefaultImage : pe::Utf8(item.title.name), item.x, item.y,
                        item.cx, item.cy, item.style});
  }
  return controls;
}

// Style bits masked in or out below. The runtime adds or changes them, so the template alone does
// not hold them.
constexpr unsigned long kWsBorder = 0x00800000;
constexpr unsigned long kWsExClientEdge = 0x00000200;
constexpr unsigned long kWsExNoParentNotify = 0x00000004;
constexpr unsigned long kWsClipSiblings = 0x04000000;
constexpr unsigned long kDs3dLook = 0x0004;

// The shared fixture. StartTool, Dump, Click and the path helpers come from ToolTest.
class DialogTest : public ToolTest {};

TEST_F(DialogTest, FirstDisplayShowsTheTemplateCentredWithFocusOnConfirm) {
  pe::DialogTemplate dialog;
  std::string error;
  ASSERT_TRUE(ReadTemplate(dialog, error)) << error;
  const std::vector<Expected> templateControls = TemplateControls(dialog);
  // The template is read before the tool starts, so a broken exe fails the test without launching
  // anything.
  StartTool();
  const DriverOutput dump = Dump();
  const DriverOutput& v = dump;
  // The screenshot path is printed so that a failing run leaves a picture to look at.
  const std::string screenshot = session().Screenshot("main-dialog");
  std::printf("screenshot of the dialog: %s\n", screenshot.c_str());

  EXPECT_EQ(v["caption"], kDialogCaption);
  EXPECT_EQ(v["class"], "#32770");
  // The dialog manager adds a 3D look and sibling clipping at run time; nothing else may differ.
  EXPECT_EQ(std::stoul(v["style"], nullptr, 16) & ~(kWsClipSiblings | kDs3dLook), dialog.style);
  // The default button and the focus are both control 1, the confirm button.
  EXPECT_EQ(v["defid"], "1");
  EXPECT_EQ(v["focus"], "1");
  // The dump lists tab stops from the first onward, stopping when the walk wraps. So this is the
  // whole cycle in order.
  EXPECT_EQ(v["taborder"], "1 2 1000 1001");
  EXPECT_EQ(v["iconic"], "0");

  long baseX = 0;
  long baseY = 0;
  // Base units come from the dump's "base=X Y". A zero would make every scaled size zero and hide
  // real mismatches, hence the asserts.
  std::istringstream(v["base"]) >> baseX >> baseY;
  ASSERT_GT(baseX, 0);
  ASSERT_GT(baseY, 0);

  const Rect client = ParseRect(v["client"]);
  // Dialog units convert to pixels as 4 per horizontal base unit and 8 per vertical one. A cx of
  // 200 with baseX 7 gives MulDiv(200, 7, 4) = 350.
  EXPECT_EQ(client.right - client.left, MulDiv(dialog.cx, baseX, 4));
  EXPECT_EQ(client.bottom - client.top, MulDiv(dialog.cy, baseY, 8));

  const Rect window = ParseRect(v["rect"]);
  const Rect work = ParseRect(v["workarea"]);
  const long width = window.right - window.left;
  const long height = window.bottom - window.top;
  // Centred in the primary monitor's work area, with truncating division. A work area of 0..1920
  // and a width of 401 give a left edge of (1920 - 401) / 2 = 759.
  EXPECT_EQ(window.left, work.left + (work.right - work.left - width) / 2);
  EXPECT_EQ(window.top, work.top + (work.bottom - work.top - height) / 2);

  const auto controls = Controls(dump);
  // Controls are paired by index, so the dump's child order (the dialog's z-order) must match the
  // template's item order.
  ASSERT_EQ(controls.size(), templateControls.size()) << "every control, nothing more";
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Control& got = controls[i];
    const Expected& want = templateControls[i];
    SCOPED_TRACE("control " + std::to_string(want.id));
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.cls, want.cls);
    EXPECT_EQ(got.text, want.text);
    // An edit's border is drawn as a client edge at run time.
    unsigned long wantStyle = want.style;
    // Non-edit controls expect no extended style at all.
    unsigned long wantExstyle = 0;
    if (got.cls == "Edit") {
      wantStyle &= ~kWsBorder;
      wantExstyle = kWsExClientEdge;
    }
    // Sibling clipping is masked from the running style only. Any other extra or missing bit
    // fails.
    EXPECT_EQ(got.style & ~kWsClipSiblings, wantStyle);
    EXPECT_EQ(got.exstyle & ~kWsExNoParentNotify, wantExstyle);
    // The control rectangles are in dialog client pixels, as the driver maps them, so x, y, cx and
    // cy scale like the client size.
    EXPECT_EQ(got.rect.left, MulDiv(want.x, baseX, 4));
    EXPECT_EQ(got.rect.top, MulDiv(want.y, baseY, 8));
    EXPECT_EQ(got.rect.right - got.rect.left, MulDiv(want.cx, baseX, 4));
    EXPECT_EQ(got.rect.bottom - got.rect.top, MulDiv(want.cy, baseY, 8));
  }
}

TEST_F(DialogTest, CaptionShowsTheApplicationIcon) {
  StartTool();
  // The driver compares the exe's icon 128, drawn small, with the left end of the dialog's
  // caption.
  const RunResult icon =
      session().Driver({"caption-icon", kDialogCaption,
                        harness::WineSession::WindowsPath(TAVI_X64_DIR "/tavi_marlo.exe")});
  EXPECT_EQ(icon.exitCode, 0) << icon;
  EXPECT_EQ(harness::ParseDriverOutput(icon.out)["icon"], "application") << icon.out;
}

TEST_F(DialogTest, F1AsksForTheHelpFileNamedLikeTheExe) {
  StartTool();
  // 112 is the virtual-key code sent for F1.
  const RunResult key = session().Driver({"key", kDialogCaption, "112"});
  ASSERT_EQ(key.exitCode, 0) << key;
  // No help file ships: the help viewer says so, naming the file it was asked for.
  const RunResult viewer = session().Driver({"window-with-text", "tavi_marlo.HLP", "20000"});
  ASSERT_EQ(viewer.exitCode, 0) << viewer;
  // The viewer's text is printed through the driver's escaping, which doubles backslashes, so the
  // expected path is doubled too.
  const std::string helpFile = harness::DoubledBackslashes(
      harness::WineSession::WindowsPath(TAVI_X64_DIR "/tavi_marlo.HLP"));
  EXPECT_NE(viewer.out.find(helpFile), std::string::npos) << viewer.out;
  // Answering the viewer must not end the tool.
  EXPECT_TRUE(m_tool.Running());
}

// Each way a person leaves the program ends the process.
struct Exit {
  // The parameter name, also used as the generated test's name.
  const char* name;
  // The driver command line that performs the exit.
  std::vector<std::string> command;
};

class DialogExitTest : public ToolTest, public ::testing::WithParamInterface<Exit> {};

TEST_P(DialogExitTest, EndsTheProcess) {
  StartTool();
  const RunResult result = session().Driver(GetParam().command);
  ASSERT_EQ(result.exitCode, 0) << result;
  // The driver command only posts the action, so the process is given up to 10 seconds to end.
  EXPECT_TRUE(m_tool.WaitExit(10000)) << "the tool is still running";
}

// Control 2 is the Exit button and 27 is the Escape key code. "close" posts the window's close
// command.
INSTANTIATE_TEST_SUITE_P(Ways, DialogExitTest,
                         ::testing::Values(Exit{"ExitButton", {"click", kDialogCaption, "2"}},
                                           Exit{"Escape", {"key", kDialogCaption, "27"}},
                                           Exit{"CloseBox", {"close", kDialogCaption}}),
                         [](const ::testing::TestParamInfo<Exit>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(DialogTest, ConfirmRunsTheUpgradeAndKeepsTheDialogOpen) {
  StartTool();
  // No printer is attached: the upgrade reports that and the dialog stays.
  Click(1);
  // AnswerMessageBox reads the box and presses OK.
  const DriverOutput box = AnswerMessageBox();
  EXPECT_EQ(box["box.text"], "设备未连接，或PID/VID不正确");
  EXPECT_EQ(box["box.caption"], "tavi_marlo");
  // The box must be owned by the main dialog, not by the desktop or another window.
  EXPECT_EQ(box["box.owner"], "dialog");
  // Still running after one second counts as "kept open".
  EXPECT_FALSE(m_tool.WaitExit(1000)) << "confirm closed the dialog";
  // The confirm path must not change the box's text.
  EXPECT_EQ(PathText(), "tavi_fw_all.acl");
}

TEST_F(DialogTest, BrowseOffersFirmwareFirstAndCancelKeepsATypedPath) {
  StartTool();
  // The path is set directly with WM_SETTEXT, as if typed, before Browse is pressed.
  SetPath("C:\\typed by hand\\image.acl");
  Click(1001);
  // "cancel" reads the file dialog's combo boxes and then cancels it.
  const RunResult files = session().Driver({"filedlg", kDialogCaption, "cancel"});
  ASSERT_EQ(files.exitCode, 0) << files;
  const DriverOutput out = harness::ParseDriverOutput(files.out);
  // The file dialog is modal to the main dialog, so the main dialog is disabled while it shows.
  EXPECT_EQ(out["filedlg.dialog_enabled"], "0") << "the main dialog is disabled";
  bool filterSeen = false;
  for (const auto& line : out.lines) {
    // The filter combo lists firmware first, and "selected=0" means the first entry is chosen on
    // open.
    if (line.find("entries=Firmware Files (*.acl)|All Files (*.*)") != std::string::npos) {
      filterSeen = true;
      EXPECT_NE(line.find("selected=0"), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(filterSeen) << files.out;
  // Cancel leaves the typed path. The expected value doubles each backslash, the form the dump's
  // escaping writes.
  EXPECT_EQ(PathText(), "C:\\\\typed by hand\\\\image.acl");
  // Pressing Browse gave it the focus; it has it again once the file dialog is gone.
  EXPECT_EQ(Dump()["focus"], "1001");
}

TEST_F(DialogTest, BrowseWithANewFileNamePutsItsFullPathInTheBox) {
  StartTool();
  // The file does not exist yet, so this checks that Open accepts a new name and that the box gets
  // the full Windows path.
  const std::string missing = harness::WineSession::WindowsPath(m_folder) + "\\not-there-yet.acl";
  Click(1001);
  const RunResult files = session().Driver({"filedlg", kDialogCaption, "open", missing});
  ASSERT_EQ(files.exitCode, 0) << files;
  EXPECT_EQ(PathText(), harness::DoubledBackslashes(missing));
}

// The classic file dialog, where the Vista-style one cannot be created (forced in a test build):
// the pick reaches the box whole.
TEST_F(DialogTest, TheClassicFileDialogPutsTheWholePickedPathInTheBox) {
  // A second build forces the classic dialog.
  StartTool({}, "tavi_marlo_classic_file_dialog.exe");
  // A 100-character folder and a 64-character file name make a long path. Any shortening on its
  // way into the box then fails the comparison, whose message prints the length.
  const std::string folder = m_folder + "/" + std::string(100, 'd');
  std::filesystem::create_directories(folder);
  const std::string name =
      harness::WineSession::WindowsPath(folder) + "\\" + std::string(60, 'f') + ".acl";
  Click(1001);
  const RunResult files = session().Driver({"filedlg", kDialogCaption, "open", name});
  ASSERT_EQ(files.exitCode, 0) << files;
  EXPECT_EQ(PathText(), harness::DoubledBackslashes(name)) << name.size() << " characters";
}

}  // namespace
