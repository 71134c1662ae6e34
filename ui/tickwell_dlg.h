#pragma once

#include <array>
#include <atomic>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "operator_input/port_discovery.h"
#include "platform/device_source.h"
#include "platform/version_info.h"
#include "protocol/session.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialog.h"
#include "ui/version_text.h"

namespace tickwell {

// The main dialog: connection, node identity, the output rows and the cycling.
class CTickwellDlg : public kit::Dialog {
 public:
  enum ConnectionState : int { kDisconnected = 0, kConnecting = 1, kConnected = 2 };

  CTickwellDlg(kit::Backend& backend, GatewayLink& link, DeviceSource& devices);
  ~CTickwellDlg() override;

  // Serial ports have arrived or left. UI thread.
  void OnPortsChanged(const PortChange& change);

 protected:
  void DoDataExchange(kit::DataExchange& exchange) override;
  bool OnInitDialog() override;
  bool PreTranslateMessage(const kit::Message& message) override;
  void OnCommand(int id) override;
  void OnEndRequested() override;
  void OnEnded() override;

 private:
  struct OutputRow {
    kit::Button check;
    kit::Edit on_edit;
    kit::Edit off_edit;
    std::array<kit::StaticText, 4> labels;  // ON label, unit, OFF label, unit
  };
  // What the operator has set in one row, as ApplySettings reads it.
  struct RowInput {
    bool checked;
    uint32_t on_time;
    uint32_t off_time;
  };
  using RowValues = std::array<RowInput, kMaxOutputs>;

  void UpdateControls();
  static void EnableAll(std::initializer_list<const kit::Control*> controls, bool enabled);
  void DisableConnectionChoice();
  void ShowBusy();
  void HideBusy();

  void OnConnect();
  // The open link was lost with cause: while connected, as "切断" does, and the operator is told.
  void OnLinkLost(int cause);
  // Any thread: the link opened last has been lost; a failure it caused is told by OnLinkLost.
  bool LinkLost() const { return session_.LossCause() != 0; }
  // The gateway the operator chose; nothing after a refusal, which has been shown.
  std::optional<Endpoint> ReadConnectionChoice();
  void ConnectWorker(const Endpoint& endpoint, int node);
  // The connection controls back as they are while disconnected, after a connect that failed.
  void EndConnecting();
  bool IdentifyNode();
  // On failure error_text is the message to show, empty after an abort.
  bool ReadSettings(std::string& error_text);
  // The end of a read whose exchanges ended with cause: the rows filled, or error_text set.
  bool EndReadSettings(int cause, std::string& error_text);

  void OnReceiveSettings();
  void OnApplySettings();
  void ApplySettings();
  // Every row at once, in one UI step; nothing once the dialog has ended.
  std::optional<RowValues> ReadRows();
  uint32_t ParseNumberField(const kit::Edit& edit);
  void OnStartStop();
  void EnableSettingsButtons(bool enabled);
  // 1001 is enabled only while neither a settings worker nor Start/Stop runs.
  void EnableConnectUnlessBusy();

  void RefreshPortList();

  DeviceSource& devices_;
  int connection_state_ = kDisconnected;  // UI thread only
  bool settings_worker_running_ = false;  // UI thread only
  bool start_stop_running_ = false;       // UI thread only
  const VersionNumbers version_ = ReadProgramVersion();
  const std::string version_text_ = FormatVersionText(version_);
  std::vector<PortEntry> ports_;  // UI thread only
  std::string open_device_;       // UI thread only: the port of the link, empty over the LAN
  Session session_;

  kit::StaticText node_label_;
  kit::StaticText gateway_group_;
  kit::StaticText address_label_;
  kit::StaticText port_label_;
  kit::Edit node_;
  kit::Button lan_;
  kit::Button usb_;
  kit::Edit address_;
  kit::Edit port_;
  kit::ComboBox port_list_;
  kit::Button connect_;
  std::array<OutputRow, kMaxOutputs> rows_;
  kit::StaticText running_label_;
  kit::Button start_stop_;
  kit::ProgressBar busy_;
  kit::StaticText version_label_;
  kit::Button receive_settings_;
  kit::Button apply_settings_;
  kit::StaticText model_label_;
};

}  // namespace tickwell
