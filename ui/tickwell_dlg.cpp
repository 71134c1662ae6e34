#include "ui/tickwell_dlg.h"

#include <variant>

#include "operator_input/text_rules.h"
#include "protocol/model_tables.h"
#include "protocol/node_workflow.h"
#include "ui/control_ids.h"
#include "ui/control_table.h"
#include "ui/kit/data_exchange.h"
#include "ui/link_loss_text.h"

namespace tickwell {
namespace {

// Milliseconds between marquee steps; WxBackend raises this to its own minimum of 15.
constexpr int kBusyInterval = 2;
constexpr int kAddressLimit = 64;
// Five digits are enough for the highest TCP port, 65535.
constexpr int kPortLimit = 5;
constexpr int kNodeLimit = 3;
// Matches the three bytes that ParseNumberText reads, so nothing typed is cut off later.
constexpr int kTimeLimit = 3;

// What a failed exchange of a connect or a read shows: nothing after an abort.
std::string FailureText(int cause) {
  return cause == kLinkAborted ? "" : FormatLinkError(cause);
}

// Neither an abort nor a time-out: only a failed send ends an exchange so.
bool SendFailed(int cause) {
  return cause != 0 && cause != kLinkAborted && cause != kLinkTimeout;
}

}  // namespace

CTickwellDlg::CTickwellDlg(kit::Backend& backend, GatewayLink& link, DeviceSource& devices)
    : kit::Dialog(backend, MainDialogTemplate()), devices_(devices), session_(link) {}

// Workers capture this and use session_, so they are joined while the members still exist.
CTickwellDlg::~CTickwellDlg() {
  JoinWorkers();
}

// Ties each member to its control ID. Row k of rows_ takes its IDs from entry k of kOutputRows, so
// both must keep the same order.
void CTickwellDlg::DoDataExchange(kit::DataExchange& exchange) {
  exchange.Control(kIdNodeLabel, node_label_);
  exchange.Control(kIdGatewayGroup, gateway_group_);
  exchange.Control(kIdAddressLabel, address_label_);
  exchange.Control(kIdPortLabel, port_label_);
  exchange.Control(kIdNode, node_);
  exchange.Control(kIdLan, lan_);
  exchange.Control(kIdUsb, usb_);
  exchange.Control(kIdAddress, address_);
  exchange.Control(kIdPort, port_);
  exchange.Control(kIdPortList, port_list_);
  exchange.Control(kIdConnect, connect_);
  for (size_t k = 0; k < rows_.size(); ++k) {
    exchange.Control(kOutputRows[k].check, rows_[k].check);
  }
  for (size_t k = 0; k < rows_.size(); ++k) {
    exchange.Control(kOutputRows[k].on_label, rows_[k].labels[0]);
    exchange.Control(kOutputRows[k].on_unit, rows_[k].labels[1]);
    exchange.Control(kOutputRows[k].off_label, rows_[k].labels[2]);
    exchange.Control(kOutputRows[k].off_unit, rows_[k].labels[3]);
  }
  for (size_t k = 0; k < rows_.size(); ++k) {
    exchange.Control(kOutputRows[k].on_edit, rows_[k].on_edit);
  }
  for (size_t k = 0; k < rows_.size(); ++k) {
    exchange.Control(kOutputRows[k].off_edit, rows_[k].off_edit);
  }
  exchange.Control(kIdRunningLabel, running_label_);
  exchange.Control(kIdStartStop, start_stop_);
  exchange.Control(kIdBusy, busy_);
  exchange.Control(kIdVersion, version_label_);
  exchange.Control(kIdReceiveSettings, receive_settings_);
  exchange.Control(kIdApplySettings, apply_settings_);
  exchange.Control(kIdModelLabel, model_label_);
}

bool CTickwellDlg::OnInitDialog() {
  SetIcon(kIconId, true);
  SetIcon(kIconId, false);
  version_label_.SetWindowText(version_text_);
  session_.ClearAbort();
  busy_.SetMarquee(true, 0);
  busy_.ShowWindow(false);
  RefreshPortList();
  address_.LimitText(kAddressLimit);
  port_.LimitText(kPortLimit);
  node_.LimitText(kNodeLimit);
  connection_state_ = kDisconnected;
  lan_.SetCheck(true);
  port_.SetWindowText(kDefaultGatewayPort);
  model_label_.SetWindowText("");
  for (const OutputRow& row : rows_) {
    row.on_edit.SetWindowText("10");
    row.off_edit.SetWindowText("10");
    row.on_edit.LimitText(kTimeLimit);
    row.off_edit.LimitText(kTimeLimit);
  }
  session_.mirror().output_count = 0;
  UpdateControls();
  session_.SetLossHandler([this](int cause) { Post([this, cause] { OnLinkLost(cause); }); });
  // Word of ports that come and go is handled on the UI thread.
  devices_.StartWatching(
      [this](const PortChange& change) { Post([this, change] { OnPortsChanged(change); }); });
  return true;
}

bool CTickwellDlg::PreTranslateMessage(const kit::Message& message) {
  // Enter never ends the dialog and never presses a button.
  return message.type == kit::Message::Type::kKeyDown && message.key == kit::kKeyReturn;
}

void CTickwellDlg::OnCommand(int id) {
  switch (id) {
    case kIdConnect:
      OnConnect();
      return;
    case kIdReceiveSettings:
      OnReceiveSettings();
      return;
    case kIdApplySettings:
      OnApplySettings();
      return;
    case kIdStartStop:
      OnStartStop();
      return;
    case kIdLan:
    case kIdUsb:
      UpdateControls();
      return;
    default:
      // Ticking a row's box enables or disables its time fields, which UpdateControls works out
      // from the check mark.
      for (const OutputRowIds& ids : kOutputRows) {
        if (id == ids.check) {
          UpdateControls();
        }
      }
  }
}

void CTickwellDlg::OnEndRequested() {
  session_.AbortForGood();
}

void CTickwellDlg::OnEnded() {
  // The watcher's callback captures this and posts to the dialog, so it is stopped when the dialog
  // ends.
  devices_.StopWatching();
  session_.Close();
}

void CTickwellDlg::UpdateControls() {
  if (connection_state_ == kDisconnected) {
    EnableAll({&node_label_, &address_label_, &port_label_, &gateway_group_, &node_, &lan_, &usb_},
              true);
    const bool lan = lan_.IsChecked();
    address_.EnableWindow(lan);
    port_.EnableWindow(lan);
    port_list_.EnableWindow(usb_.IsChecked());
    model_label_.SetWindowText("");
    connect_.SetWindowText("接続");
    apply_settings_.EnableWindow(false);
    receive_settings_.EnableWindow(false);
    for (const OutputRow& row : rows_) {
      row.check.EnableWindow(false);
      row.on_edit.EnableWindow(false);
      row.off_edit.EnableWindow(false);
      for (const kit::StaticText& label : row.labels) {
        label.EnableWindow(false);
      }
    }
    start_stop_.EnableWindow(false);
    running_label_.SetWindowText("");
    return;
  }
  DisableConnectionChoice();
  connect_.SetWindowText("切断");
  // One settings read or write at a time, as for Start/Stop below.
  apply_settings_.EnableWindow(!settings_worker_running_);
  receive_settings_.EnableWindow(!settings_worker_running_);
  const int outputs = session_.mirror().output_count;
  for (int k = 0; k < kMaxOutputs; ++k) {
    const OutputRow& row = rows_[k];
    const bool checked = row.check.IsChecked();
    const bool shown = k < outputs;
    row.check.ShowWindow(shown);
    row.on_edit.ShowWindow(shown);
    row.off_edit.ShowWindow(shown);
    row.check.EnableWindow(true);
    row.on_edit.EnableWindow(checked);
    row.off_edit.EnableWindow(checked);
    for (const kit::StaticText& label : row.labels) {
      label.ShowWindow(shown);
      label.EnableWindow(checked);
    }
  }
  // One Start/Stop at a time: its button stays disabled until the running one has ended.
  start_stop_.EnableWindow(!start_stop_running_);
  running_label_.SetWindowText(session_.mirror().active != 0 ? "Active" : "Non-active");
}

void CTickwellDlg::EnableAll(std::initializer_list<const kit::Control*> controls, bool enabled) {
  for (const kit::Control* control : controls) {
    control->EnableWindow(enabled);
  }
}

void CTickwellDlg::DisableConnectionChoice() {
  EnableAll({&node_, &lan_, &usb_, &address_, &port_, &port_list_}, false);
}

void CTickwellDlg::ShowBusy() {
  version_label_.ShowWindow(false);
  busy_.ShowWindow(true);
  busy_.SetMarquee(true, kBusyInterval);
}

void CTickwellDlg::HideBusy() {
  busy_.ShowWindow(false);
  version_label_.ShowWindow(true);
}

void CTickwellDlg::OnConnect() {
  if (connection_state_ == kConnecting) {
    session_.Abort();
    return;
  }
  if (connection_state_ == kConnected) {
    session_.Close();
    connection_state_ = kDisconnected;
    UpdateControls();
    return;
  }
  const std::optional<Endpoint> endpoint = ReadConnectionChoice();
  if (!endpoint) {
    return;
  }
  const std::optional<int> node = ParseNodeText(node_.GetWindowText());
  if (!node) {
    MessageBox("宛先ノードが正しくありません。");
    return;
  }
  const auto* serial = std::get_if<SerialEndpoint>(&*endpoint);
  open_device_ = serial != nullptr ? serial->device : std::string();
  // The open waits for the gateway, so it runs on the worker; 1001 aborts it meanwhile.
  connection_state_ = kConnecting;
  DisableConnectionChoice();
  connect_.SetWindowText("中断");
  StartWorker([this, endpoint = *endpoint, node = *node] { ConnectWorker(endpoint, node); },
              ThreadPriority::kAboveNormal);
}

// Gives the endpoint for the checked radio button, or nothing after telling the operator what is
// missing. The port only has to be non-empty here; whether it is a number is not checked.
std::optional<Endpoint> CTickwellDlg::ReadConnectionChoice() {
  std::optional<Endpoint> endpoint;
  if (lan_.IsChecked()) {
    LanEndpoint lan{.host = Trim(address_.GetWindowText()), .port = {}};
    if (lan.host.empty()) {
      MessageBox("LAN接続の場合、接続先アドレスを設定してください。");
      return std::nullopt;
    }
    lan.port = Trim(port_.GetWindowText());
    if (lan.port.empty()) {
      MessageBox("LAN接続の場合、接続先ポートを設定してください。");
      return std::nullopt;
    }
    endpoint = lan;
  }
  if (usb_.IsChecked()) {
    const int selected = port_list_.GetCurSel();
    // The list is filled from ports_ in order, so its index is also the index there; a negative
    // one means no selection.
    if (selected < 0 || static_cast<size_t>(selected) >= ports_.size()) {
      MessageBox("接続先を選択してください。");
      return std::nullopt;
    }
    endpoint = SerialEndpoint{ports_[selected].device};
  }
  return endpoint;
}

void CTickwellDlg::ConnectWorker(const Endpoint& endpoint, int node) {
  if (const int cause = session_.Open(endpoint); cause != 0) {
    // An open that the operator aborted ends without a word, as the exchanges do.
    if (cause != kLinkAborted) {
      MessageBox(FormatLinkError(cause));
    }
    Run([this] { EndConnecting(); });
    return;
  }
  session_.SelectNode(node);
  Run([this] { ShowBusy(); });
  const bool identified = IdentifyNode();
  Run([this, identified] {
    HideBusy();
    if (!identified) {
      EndConnecting();
      // The connect's failure has told of a loss; a port that went with it is offered no more.
      if (LinkLost()) {
        RefreshPortList();
      }
      return;
    }
    connection_state_ = kConnected;
    // An abort pressed after the sequence's last wait must not end a later exchange; the press
    // is handled on this thread too, so it comes wholly before or after this step.
    session_.ClearAbort();
    UpdateControls();
    // Lost after the sequence's last exchange: told as a loss while connected is.
    if (const int cause = session_.LossCause(); cause != 0) {
      OnLinkLost(cause);
    }
  });
}

void CTickwellDlg::OnLinkLost(int cause) {
  // While connecting, the connect's own failure tells of it; once disconnected, or connected
  // again on a new link, it is over.
  if (connection_state_ != kConnected || !LinkLost()) {
    return;
  }
  session_.Close();
  connection_state_ = kDisconnected;
  HideBusy();
  UpdateControls();
  RefreshPortList();
  MessageBox(LinkLossText(cause));
}

// Returns to the disconnected state after a failed or aborted attempt, on the UI thread. The abort
// is cleared so that it cannot carry over into the next attempt.
void CTickwellDlg::EndConnecting() {
  connect_.SetWindowText("接続");
  connection_state_ = kDisconnected;
  session_.ClearAbort();
  UpdateControls();
}

bool CTickwellDlg::IdentifyNode() {
  const workflow::ConnectSteps steps{
      .identified =
          [this] {
            const NodeIdentity& identity = session_.identity();
            const std::string label =
                ModelDisplayName(identity.model_code, identity.extended_model_code) +
                "     ID : " + std::to_string(identity.node_id);
            Run([this, label] { model_label_.SetWindowText(label); });
          },
      .reading = [this] { Run([this] { ShowBusy(); }); },
  };
  const workflow::ConnectEnd end = workflow::Connect(session_, steps);
  std::string error_text;
  switch (end.step) {
    case workflow::ConnectStep::kIdentify:
      // A failed send ends the busy display before its message; after a wait the worker does.
      if (SendFailed(end.cause)) {
        Run([this] { HideBusy(); });
      }
      error_text = FailureText(end.cause);
      break;
    case workflow::ConnectStep::kNoOutputs:
      error_text = workflow::kNoOutputsText;
      break;
    case workflow::ConnectStep::kRead:
      if (EndReadSettings(end.cause, error_text)) {
        return true;
      }
      break;
  }
  // Whichever exchange the loss ended, even as if aborted, the operator learns of the loss.
  if (const int lost = session_.LossCause();
      lost != 0 && end.step != workflow::ConnectStep::kNoOutputs) {
    error_text = LinkLossText(lost);
  }
  // The link is closed before any message is shown.
  session_.Close();
  if (!error_text.empty()) {
    MessageBox(error_text);
  }
  return false;
}

bool CTickwellDlg::ReadSettings(std::string& error_text) {
  Run([this] { ShowBusy(); });
  return EndReadSettings(workflow::ReadSettings(session_), error_text);
}

// Finishes a read for both the connect sequence and ReadSettings. On failure the rows stay
// untouched and error_text is set; on success the mirror's channels are copied into the rows. The
// output count must not exceed the number of rows, which it indexes.
bool CTickwellDlg::EndReadSettings(int cause, std::string& error_text) {
  if (cause != 0) {
    Run([this] { HideBusy(); });
    error_text = FailureText(cause);
    return false;
  }
  const int outputs = session_.mirror().output_count;
  Run([this, outputs] {
    HideBusy();
    for (int k = 0; k < outputs; ++k) {
      const ChannelSettings& settings = session_.mirror().channels[k];
      rows_[k].check.SetCheck(settings.enabled != 0);
      rows_[k].on_edit.SetWindowText(std::to_string(settings.on_time));
      rows_[k].off_edit.SetWindowText(std::to_string(settings.off_time));
    }
    // This follows the SetCheck calls because the time fields are enabled by the new check marks.
    UpdateControls();
  });
  return true;
}

void CTickwellDlg::EnableSettingsButtons(bool enabled) {
  settings_worker_running_ = !enabled;
  if (enabled) {
    EnableConnectUnlessBusy();
  } else {
    connect_.EnableWindow(false);
  }
  // A link lost meanwhile has left the controls as they are while disconnected.
  if (connection_state_ != kConnected) {
    return;
  }
  apply_settings_.EnableWindow(enabled);
  receive_settings_.EnableWindow(enabled);
}

// A settings worker and a Start/Stop worker can overlap. Whichever ends first finds the other's
// flag still set and leaves the button disabled; the last one enables it. Both flags belong to the
// UI thread and need no lock.
void CTickwellDlg::EnableConnectUnlessBusy() {
  if (!settings_worker_running_ && !start_stop_running_) {
    connect_.EnableWindow(true);
  }
}

void CTickwellDlg::OnReceiveSettings() {
  StartWorker(
      [this] {
        Run([this] { EnableSettingsButtons(false); });
        std::string error_text;
        if (!ReadSettings(error_text) && !LinkLost()) {
          MessageBox(error_text);
        }
        Run([this] { EnableSettingsButtons(true); });
      },
      ThreadPriority::kNormal);
}

void CTickwellDlg::OnApplySettings() {
  StartWorker(
      [this] {
        Run([this] { EnableSettingsButtons(false); });
        ApplySettings();
        Run([this] { EnableSettingsButtons(true); });
      },
      ThreadPriority::kNormal);
}

uint32_t CTickwellDlg::ParseNumberField(const kit::Edit& edit) {
  return ParseNumberText(edit.GetWindowText());
}

// Reads the rows on the UI thread for a worker. The query itself always returns a value, so an
// empty result can only be the fallback. Hidden rows are read too.
std::optional<CTickwellDlg::RowValues> CTickwellDlg::ReadRows() {
  return Query<std::optional<RowValues>>(
      [this] {
        RowValues rows;
        for (int k = 0; k < kMaxOutputs; ++k) {
          rows[k] = {rows_[k].check.IsChecked(), ParseNumberField(rows_[k].on_edit),
                     ParseNumberField(rows_[k].off_edit)};
        }
        return std::optional(rows);
      },
      std::nullopt);
}

void CTickwellDlg::ApplySettings() {
  // Every row is read in one step, so that typing meanwhile changes nothing that is sent.
  const std::optional<RowValues> rows = ReadRows();
  if (!rows) {
    return;
  }
  const auto store = [&rows](int k, ChannelSettings& settings) {
    settings.enabled = (*rows)[k].checked ? 1 : 0;
    settings.on_time = static_cast<int>((*rows)[k].on_time);
    settings.off_time = static_cast<int>((*rows)[k].off_time);
  };
  if (workflow::StoreSettings(session_.mirror(), store).has_value()) {
    MessageBox(workflow::kTimeRangeText);
    return;
  }
  Run([this] { ShowBusy(); });
  const int cause = workflow::WriteSettings(session_);
  Run([this] { HideBusy(); });
  if (cause != 0 && LinkLost()) {
    return;
  }
  MessageBox(cause == 0 ? "設定を反映しました。" : FormatLinkError(cause));
}

void CTickwellDlg::OnStartStop() {
  const bool start = session_.mirror().active == 0;
  // The exchange waits for the node, so it runs on a worker; a settings exchange in flight
  // finishes first. Meanwhile neither a second Start/Stop nor a disconnect can begin.
  start_stop_running_ = true;
  start_stop_.EnableWindow(false);
  connect_.EnableWindow(false);
  StartWorker(
      [this, start] {
        const int cause = workflow::StartOrStop(session_, start);
        if (cause != 0) {
          Run([this] { HideBusy(); });
          if (!LinkLost()) {
            MessageBox(FormatLinkError(cause));
          }
        }
        Run([this, cause] {
          start_stop_running_ = false;
          EnableConnectUnlessBusy();
          if (connection_state_ != kConnected) {
            return;
          }
          if (cause == 0) {
            UpdateControls();
          } else {
            start_stop_.EnableWindow(true);
          }
        });
      },
      ThreadPriority::kNormal);
}

void CTickwellDlg::OnPortsChanged(const PortChange& change) {
  if (connection_state_ == kDisconnected) {
    RefreshPortList();
    return;
  }
  // Otherwise the list stays as it is; but the removal of the link's own port is its loss.
  if (!change.removed_device.empty() && change.removed_device == open_device_) {
    session_.ReportLost(change.removal_cause);
  }
}

void CTickwellDlg::RefreshPortList() {
  const int selected = port_list_.GetCurSel();
  // The selected device is noted before ports_ is replaced, because the same index may mean
  // another port afterwards. An empty string stands for no selection, and PortToSelect then skips
  // the comparison.
  const std::string previous_device = selected >= 0 && static_cast<size_t>(selected) < ports_.size()
                                          ? ports_[selected].device
                                          : std::string();
  port_list_.ResetContent();
  // A failed scan is treated like one that found no ports: the list stays empty and disabled.
  ports_ = ScanSerialPorts(devices_).value_or(std::vector<PortEntry>{});
  if (ports_.empty()) {
    port_list_.EnableWindow(false);
    return;
  }
  for (const PortEntry& port : ports_) {
    port_list_.AddString(port.friendly_name);
  }
  port_list_.SetCurSel(0);
  if (const int chosen = PortToSelect(ports_, previous_device); chosen != 0) {
    port_list_.SetCurSel(chosen);
  }
}

}  // namespace tickwell
