// What a print says when it cannot be done, and the Cancel box shown while
// its pages are sent: the print dialog is answered by a handler with a memory
// DC, the pages go to a recording output that can fail where a printer would.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/ledit/tests/LeditTestSupport.h"
#include "editor/print/ScriptPrinting.h"
#include "fw/Seams.h"
#include "fw/Strings.h"
#include "resources/print_ids.h"

namespace qx {
namespace {

// How the last job went.
struct Job {
  int pages = 0;
  bool ended = false, completed = false;
};

// Pages counted into a Job; StartDocument and EndPage fail when told to, and
// `onPage` runs as each page starts.
struct Output : PageOutput {
  Job* job = nullptr;
  bool startOk = true;
  int failEndPage = 0;  // EndPage fails on this page (from 1); 0 = never
  std::function<void(int)> onPage;
  bool StartDocument(const std::string&) override { return startOk; }
  bool StartPage() override {
    ++job->pages;
    if (onPage) onPage(job->pages);
    return true;
  }
  void Text(int, int, const std::string&) override {}
  void TabbedText(int, int, const std::string&, int) override {}
  void Rule(int, int, int) override {}
  bool EndPage() override { return job->pages != failEndPage; }
  void EndDocument(bool done) override {
    job->ended = true;
    job->completed = done;
  }
};

class PrintFeedback : public ::testing::Test {
 protected:
  void SetUp() override {
    m_edit.Create();
    std::string text;
    for (int i = 0; i < 400; ++i) text += "Line " + std::to_string(i) + "\r\n";
    m_edit.Load(text);
    SetPrintDialogHandler([](PRINTDLGA& pd) -> BOOL {
      pd.hDC = CreateCompatibleDC(nullptr);
      return TRUE;
    });
    SetPageOutputFactory([this](HDC) {
      auto out = std::make_unique<Output>();
      out->job = &job;
      configure(*out);
      return std::unique_ptr<PageOutput>(std::move(out));
    });
  }
  void TearDown() override {
    SetPrintDialogHandler(nullptr);
    SetPageOutputFactory(nullptr);
    m_edit.Destroy();
  }

  bool Print(PrintOptions* options) {
    job = Job();
    return PrintScript(m_edit.parent, m_edit.edit, options, "long.qxs");
  }
  std::string OnlyMessage() {
    return m_edit.boxes.size() == 1 ? m_edit.boxes[0].text
                                    : std::to_string(m_edit.boxes.size()) + " messages";
  }

  test::LeditTest m_edit;
  std::function<void(Output&)> configure = [](Output&) {};
  Job job;
};

TEST_F(PrintFeedback, APrinterThatDoesNotStartTheJobIsReported) {
  configure = [](Output& out) { out.startOk = false; };
  PrintOptions options;
  EXPECT_FALSE(Print(&options));
  EXPECT_EQ(fw::LoadStr(IDS_PRINT_START_FAILED), OnlyMessage());
  EXPECT_EQ(UINT(MB_OK | MB_ICONEXCLAMATION), m_edit.boxes.empty() ? 0u : m_edit.boxes[0].type);
}

TEST_F(PrintFeedback, APageThatFailsIsReported) {
  configure = [](Output& out) { out.failEndPage = 2; };
  PrintOptions options;
  EXPECT_FALSE(Print(&options));
  EXPECT_EQ(fw::LoadStr(IDS_PRINT_PAGE_FAILED), OnlyMessage());
}

TEST_F(PrintFeedback, APageTooSmallForOneLineIsReported) {
  // A font taller than the page.
  LOGFONTA lf{};
  lf.lfHeight = -5000;
  lstrcpyA(lf.lfFaceName, "Courier New");
  HFONT huge = CreateFontIndirectA(&lf);
  PrintOptions options;
  options.font = huge;
  EXPECT_FALSE(Print(&options));
  DeleteObject(huge);
  EXPECT_EQ(0, job.pages) << "no page is started";
  EXPECT_EQ(fw::LoadStr(IDS_PRINT_PAGE_TOO_SMALL), OnlyMessage());
}

// Cancel in the box shown while the pages are sent ends the job after the
// page being rendered; nothing is reported, the owner takes input again.
TEST_F(PrintFeedback, TheCancelBoxStopsALongPrint) {
  HWND box = nullptr;
  std::string boxText;
  bool ownerDisabled = false;
  configure = [&](Output& out) {
    out.onPage = [&](int n) {
      if (n != 2) return;
      ownerDisabled = !IsWindowEnabled(m_edit.parent);
      // The user presses Cancel in the box while page 2 is rendered.
      for (HWND w = GetWindow(m_edit.parent, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == m_edit.parent && GetDlgItem(w, IDC_PRINT_ABORT_TEXT)) box = w;
      if (!box) return;
      char text[64] = {};
      GetDlgItemTextA(box, IDC_PRINT_ABORT_TEXT, text, sizeof text);
      boxText = text;
      PostMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    };
  };
  PrintOptions options;
  EXPECT_FALSE(Print(&options));
  ASSERT_NE(nullptr, box) << "no Cancel box while printing";
  EXPECT_EQ("long.qxs", boxText);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(2, job.pages) << "the job stops after the page being rendered";
  EXPECT_TRUE(job.ended);
  EXPECT_FALSE(job.completed) << "a cancelled job is given up";
  EXPECT_TRUE(m_edit.boxes.empty()) << OnlyMessage();
  EXPECT_FALSE(IsWindow(box)) << "the box goes with the job";
  EXPECT_TRUE(IsWindowEnabled(m_edit.parent));
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  fw::SetResourceInstance(GetModuleHandleA(nullptr));
  return RUN_ALL_TESTS();
}
