#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "link/awaited_reply.h"
#include "link/event_count.h"
#include "link/receive_path.h"
#include "link/timing.h"
#include "link/transport.h"

namespace tickwell {

enum class LinkMode : int { kSerial = 0, kLan = 1 };
enum class LinkState : int { kClosed = 0, kStarting = 1, kRunning = 2, kStopping = 3 };

// The one connection to the gateway: a TCP connection or a serial port, with a receive thread
// that assembles frames and hands them to the registered handler.
class GatewayLink {
 public:
  // Longest command text, end byte included, that fits a frame behind the address.
  static constexpr size_t kMaxCommandText = 125;

  explicit GatewayLink(Timing timing = Timing{});
  ~GatewayLink();
  GatewayLink(const GatewayLink&) = delete;
  GatewayLink& operator=(const GatewayLink&) = delete;

  // Connection choice, read by the next OpenLink.
  void SetMode(LinkMode mode);
  void SetHost(std::string host);
  void SetPort(std::string port);
  void SetSerialDevice(std::string device);
  // Destination node, put in front of every frame.
  void SetNode(int node) { node_.store(node); }

  // The handler runs on the receive thread. Once ClearHandler has returned, it is not running
  // and will not be called.
  void SetHandler(ResponseHandler handler) { receive_path_.SetHandler(std::move(handler)); }
  void ClearHandler() { receive_path_.ClearHandler(); }
  // Replaces the tap; once it has returned, the previous one is not running.
  void SetFrameTap(FrameTap tap);
  // Told once when the open link is lost, with the loss's cause, on the thread that saw it: the
  // receive thread, or ReportLost's caller. Once ClearLossHandler has returned, it is not running
  // and will not be called.
  using LossHandler = std::function<void(int cause)>;
  void SetLossHandler(LossHandler handler);
  void ClearLossHandler() { SetLossHandler(nullptr); }

  // Each returns 0 or the cause of its own failure, which is also left in error().
  // cancelled, when given, is asked while the open waits; once it says true, the open ends
  // with kLinkAborted.
  int OpenLink(const std::function<bool()>& cancelled = {});
  void CloseLink();
  // command_text ends with the end byte; it is sent up to its first zero byte. With awaited, the
  // reply from this frame's node that answers it is the one the link now waits for.
  int SendFrame(std::string_view command_text, std::optional<AwaitedReply> awaited = {});
  // No reply answers anything from now on, a late one to the last frame included.
  void StopAwaiting() { receive_path_.StopAwaiting(); }

  // One exchange at a time: each takes the turn before its send and gives it back when its wait
  // has ended. Turns go in the order they were asked for. TakeTurn waits for the turn until
  // deadline or until stop() says true, and is then false; it asks stop() again whenever
  // wakeups() is raised.
  bool TakeTurn(EventCount::Clock::time_point deadline, const std::function<bool()>& stop);
  // Also ends the wait for the awaited reply.
  void GiveTurnBack();
  // How many turns have been asked for on this link, the waiting ones included.
  uint64_t turns_asked();

  LinkState state() const { return state_.load(); }
  int error() const { return error_.load(); }
  // The last open's TCP connect attempt (nothing after a serial open).
  ConnectAttempt last_connect_attempt() const;
  int pending() const { return pending_.load(); }
  void ClearPending() { pending_.store(0); }
  int gateway_status() const { return receive_path_.gateway_status(); }
  // 0 while the link opened last holds; once it is lost, the loss's cause (see
  // Transport::LossCause, and ReportLost). It stays so after the close, until the next open. The
  // link stays Running until it is closed.
  int LossCause() const { return loss_cause_.load(); }
  // The open link is lost, with cause, as something outside it saw (the removal of its port):
  // the first cause is kept, every wait on the link is woken and the loss handler is told. Does
  // nothing on a closed link or one already lost.
  void ReportLost(int cause);
  // How often the open link's receive thread has come back from waiting for bytes: once for each
  // batch of bytes, and never for a clock.
  uint64_t receive_waits() const { return receive_waits_.load(); }
  // Raised when an awaited reply has lowered the counter, when the turn is given back and when
  // the link has become Running; a waiter may raise it too.
  EventCount& wakeups() { return wakeups_; }
  const Timing& timing() const { return timing_; }

 private:
  // Lets the receive thread, which starts before the transport opens, go on: to a Starting link
  // with its transport, or to a Closed one after a failed open.
  void SettleOpen();
  void AwaitSettledOpen();
  void Receive();
  // True unless the read failed.
  bool ReadWaiting(int waiting);
  void StopReceiver();
  // Under turn_mutex_: the turn goes to the first asker still waiting.
  void PassTurnOn();
  void DropTransport();

  const Timing timing_;

  mutable std::mutex settings_mutex_;  // also serialises OpenLink and CloseLink
  LinkMode mode_ = LinkMode::kLan;
  std::string host_;
  std::string port_;
  std::string serial_device_;

  ConnectAttempt connect_attempt_;  // under settings_mutex_

  std::atomic<int> error_{0};
  std::atomic<int> node_{0};
  std::atomic<int> pending_{0};
  std::atomic<LinkState> state_{LinkState::kClosed};
  std::atomic<bool> open_settled_{false};
  std::atomic<uint64_t> receive_waits_{0};
  std::atomic<int> loss_cause_{0};
  std::mutex loss_mutex_;     // held while the loss handler runs
  LossHandler loss_handler_;  // under loss_mutex_
  std::mutex turn_mutex_;
  uint64_t next_turn_ = 0;       // under turn_mutex_
  uint64_t serving_ = 0;         // under turn_mutex_
  std::set<uint64_t> given_up_;  // under turn_mutex_: turns whose askers stopped waiting
  EventCount wakeups_;
  ReceivePath receive_path_{pending_, wakeups_};  // fed only by the receive thread

  mutable std::mutex transport_mutex_;  // senders against the close
  std::unique_ptr<Transport> transport_;
  FrameTap send_tap_;  // under transport_mutex_
  std::thread receiver_;
  std::array<uint8_t, 4096> received_{};  // receive thread only
};

}  // namespace tickwell
