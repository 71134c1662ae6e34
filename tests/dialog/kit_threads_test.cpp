// The kit's thread rules on a dialog of one label: a worker changes controls only through a
// whole step on the UI thread, and a dialog is not destroyed with its workers still running.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/support/one_label_template.h"
#include "ui/kit/controls.h"
#include "ui/kit/data_exchange.h"
#include "ui/kit/dialog.h"
#include "ui/kit/memory/memory_backend.h"

namespace tickwell {
namespace {

// Runs work on a worker as soon as the dialog is up, then ends the dialog.
class LabelDialog : public kit::Dialog {
 public:
  LabelDialog(kit::Backend& backend, std::function<void(LabelDialog&)> work)
      : Dialog(backend, test::kOneLabelTemplate), work_(std::move(work)) {}
  ~LabelDialog() override { JoinWorkers(); }

  const kit::StaticText& label() const { return label_; }
  using Dialog::Run;

 protected:
  void DoDataExchange(kit::DataExchange& exchange) override {
    exchange.Control(test::kOneLabel, label_);
  }
  bool OnInitDialog() override {
    StartWorker(
        [this] {
          work_(*this);
          EndDialog(kit::kIdCancel);
        },
        ThreadPriority::kNormal);
    return true;
  }

 private:
  std::function<void(LabelDialog&)> work_;
  kit::StaticText label_;
};

void RunDialog(const std::function<void(LabelDialog&)>& work, std::string* text = nullptr) {
  kit::memory::MemoryBackend ui;
  LabelDialog dialog(ui, work);
  std::thread ui_thread([&] { dialog.DoModal(); });
  ui_thread.join();
  if (text != nullptr) {
    *text = ui.State(test::kOneLabel).text;
  }
}

TEST(KitThreads, AWorkerChangesControlsInAWholeStepOnTheUiThread) {
  std::string text;
  RunDialog([](LabelDialog& d) { d.Run([&d] { d.label().SetWindowText("whole"); }); }, &text);
  EXPECT_EQ(text, "whole");
}

TEST(KitThreadsDeathTest, AControlTouchedOffTheUiThreadStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(RunDialog([](LabelDialog& d) { d.label().SetWindowText("torn"); }),
               "control 100 used off the UI thread");
}

// Joins nothing itself, as a derived dialog that forgot its workers would.
class ForgetfulDialog : public kit::Dialog {
 public:
  explicit ForgetfulDialog(kit::Backend& backend) : Dialog(backend, test::kOneLabelTemplate) {}
  void Begin() {
    StartWorker([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); },
                ThreadPriority::kNormal);
  }

 protected:
  void DoDataExchange(kit::DataExchange&) override {}
};

TEST(KitThreadsDeathTest, ADialogDestroyedWithItsWorkersNotJoinedStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        kit::memory::MemoryBackend ui;
        ForgetfulDialog(ui).Begin();
      },
      "dialog destroyed with 1 workers not joined");
}

}  // namespace
}  // namespace tickwell
