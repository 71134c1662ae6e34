#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/gateway_link.h"
#include "sim/simulator.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_devices.h"
#include "tests/support/fast_timing.h"
#include "tests/support/system.h"
#include "ui/control_ids.h"
#include "ui/kit/memory/memory_backend.h"
#include "ui/tickwell_dlg.h"

namespace tickwell::test {

inline const std::string kEnd(1, static_cast<char>(0xC8));

// True when the entries appear in the log one after another, in this order.
inline bool InSequence(const std::vector<std::string>& log,
                       const std::vector<std::string>& entries) {
  return std::search(log.begin(), log.end(), entries.begin(), entries.end()) != log.end();
}

// The busy display's end, as the log shows it.
inline const std::vector<std::string> kBusyEnds = {"show 1051 0", "show 1070 1"};

// The two entries before the log's first message box from entry from on.
inline std::vector<std::string> TwoBeforeBox(const std::vector<std::string>& log, size_t from = 0) {
  const auto box = std::find_if(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(),
                                [](const std::string& entry) { return entry.starts_with("box "); });
  if (box - log.begin() < 2) {
    return {};
  }
  return {box - 2, box};
}

// The whole dialog on the memory backend, its own UI thread, the process link and a simulated
// gateway with nodes behind it.
class DialogHarness {
 public:
  explicit DialogHarness(std::vector<sim::NodeConfig> nodes = {}, Timing timing = FastTiming())
      : sim_(Options(std::move(nodes))), link_(timing) {}

  ~DialogHarness() { End(); }

  // Starts the simulator and runs the dialog on its UI thread.
  void Start() {
    if (sim_.Start() != 0) {
      throw std::runtime_error("simulator did not start");
    }
    ui_.OnMessageBox([this](const std::string&) {
      state_at_last_box_ = link_.state();
      if (dialog_->ended()) {
        ++boxes_after_end_;
      }
    });
    dialog_ = std::make_unique<CTickwellDlg>(ui_, link_, devices_);
    ui_thread_ = std::thread([this] { dialog_->DoModal(); });
    ui_.Sync();
  }

  // Ends the dialog with Escape and waits for its UI thread.
  void End() {
    if (ui_thread_.joinable()) {
      ui_.Key(kIdConnect, kit::kKeyEscape);
      ui_thread_.join();
    }
  }

  void ConnectLan(const std::string& node = "1") {
    ui_.Type(kIdAddress, "127.0.0.1");
    ui_.Type(kIdPort, std::to_string(sim_.port()));
    ui_.Type(kIdNode, node);
    ui_.Click(kIdConnect);
  }

  bool WaitText(int id, const std::string& text) {
    return Eventually([&] { return ui_.State(id).text == text; });
  }
  bool WaitBoxes(size_t count) {
    return Eventually([&] { return ui_.MessageBoxes().size() >= count; });
  }
  // Once no worker runs and the input so far has been handled.
  bool Settled() {
    return ui_.Sync() && Eventually([&] { return dialog_->RunningWorkers() == 0; }) && ui_.Sync();
  }
  bool WaitConnected() {
    return Eventually([&] { return ui_.State(kIdConnect).text == "切断"; }) && Settled() &&
           ui_.State(kIdConnect).text == "切断";
  }
  bool WaitDisconnected() {
    return Settled() && ui_.State(kIdConnect).text == "接続" && ui_.State(kIdNode).enabled &&
           link_.state() == LinkState::kClosed;
  }
  bool WaitSettingsButtons() { return Settled() && ui_.State(kIdConnect).enabled; }

  // The link's state while the latest message box was shown.
  LinkState StateAtLastBox() const { return state_at_last_box_; }
  // Message boxes shown once the dialog had ended.
  int BoxesAfterEnd() const { return boxes_after_end_; }

  sim::Simulator& sim() { return sim_; }
  GatewayLink& link() { return link_; }
  FakeDevices& devices() { return devices_; }
  kit::memory::MemoryBackend& ui() { return ui_; }
  CTickwellDlg& dialog() { return *dialog_; }
  std::thread& ui_thread() { return ui_thread_; }

 private:
  static sim::SimulatorOptions Options(std::vector<sim::NodeConfig> nodes) {
    sim::SimulatorOptions options;
    options.listen_port = 0;
    options.pty = test::kInProcessSerialPort;
    options.nodes = std::move(nodes);
    return options;
  }

  sim::Simulator sim_;
  GatewayLink link_;
  FakeDevices devices_;
  kit::memory::MemoryBackend ui_;
  std::unique_ptr<CTickwellDlg> dialog_;
  std::thread ui_thread_;
  std::atomic<LinkState> state_at_last_box_{LinkState::kStopping};
  std::atomic<int> boxes_after_end_{0};
};

}  // namespace tickwell::test
