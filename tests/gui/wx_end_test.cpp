// The wx backend's end of a dialog: the first EndDialog ends the modal loop, also when it comes
// before ShowModal has made the window modal and when it comes from another thread. A loop that
// is not ended leaves the test hanging until ctest's time-out.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/one_label_template.h"
#include "ui/kit/dialog.h"
#include "ui/kit/wx/wx_backend.h"

namespace tickwell {
namespace {

// Does its start-up work in OnInitDialog, while the window is made and not yet shown.
class StartUpDialog : public kit::Dialog {
 public:
  StartUpDialog(kit::Backend& backend, std::function<void(StartUpDialog&)> start_up)
      : Dialog(backend, test::kOneLabelTemplate), start_up_(std::move(start_up)) {}
  ~StartUpDialog() override { JoinWorkers(); }

  using Dialog::StartWorker;

 protected:
  void DoDataExchange(kit::DataExchange&) override {}
  bool OnInitDialog() override {
    start_up_(*this);
    return true;
  }

 private:
  std::function<void(StartUpDialog&)> start_up_;
};

int RunDialog(const std::function<void(StartUpDialog&)>& start_up) {
  kit::wx::WxBackend backend({});
  StartUpDialog dialog(backend, start_up);
  return dialog.DoModal();
}

TEST(WxEnd, AnEndBeforeTheWindowIsModalEndsItsLoop) {
  EXPECT_EQ(RunDialog([](StartUpDialog& d) { d.EndDialog(kit::kIdOk); }), kit::kIdOk);
}

TEST(WxEnd, AnEndFromAnotherThreadEndsTheLoop) {
  EXPECT_EQ(RunDialog([](StartUpDialog& d) {
              d.StartWorker([&d] { d.EndDialog(kit::kIdOk); }, ThreadPriority::kNormal);
            }),
            kit::kIdOk);
}

}  // namespace
}  // namespace tickwell
