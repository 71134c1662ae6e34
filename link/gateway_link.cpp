#include "link/gateway_link.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "link/frame.h"
#include "link/link_errors.h"
#include "platform/thread_priority.h"

namespace tickwell {

GatewayLink::GatewayLink(Timing timing) : timing_(timing) {}

GatewayLink::~GatewayLink() {
  CloseLink();
}

void GatewayLink::SetMode(LinkMode mode) {
  std::lock_guard lock(settings_mutex_);
  mode_ = mode;
}

void GatewayLink::SetHost(std::string host) {
  std::lock_guard lock(settings_mutex_);
  host_ = std::move(host);
}

void GatewayLink::SetPort(std::string port) {
  std::lock_guard lock(settings_mutex_);
  port_ = std::move(port);
}

void GatewayLink::SetSerialDevice(std::string device) {
  std::lock_guard lock(settings_mutex_);
  serial_device_ = std::move(device);
}

void GatewayLink::SetFrameTap(FrameTap tap) {
  receive_path_.SetFrameTap(tap);
  std::lock_guard lock(transport_mutex_);
  send_tap_ = std::move(tap);
}

void GatewayLink::SetLossHandler(LossHandler handler) {
  std::lock_guard lock(loss_mutex_);
  loss_handler_ = std::move(handler);
}

int GatewayLink::OpenLink(const std::function<bool()>& cancelled) {
  const auto cancel_asked = [&] { return cancelled && cancelled(); };
  std::lock_guard lock(settings_mutex_);
  error_.store(0);
  if (state_.load() != LinkState::kClosed) {
    error_.store(kLinkAlreadyOpen);
    return kLinkAlreadyOpen;
  }
  connect_attempt_ = {};
  loss_cause_.store(0);
  // The receive thread starts first, and waits for the transport: a thread takes a while to
  // start on some systems (a millisecond under Wine), which the connect then hides.
  open_settled_.store(false);
  try {
    receiver_ = std::thread(&GatewayLink::Receive, this);
  } catch (const std::system_error& failure) {
    error_.store(failure.code().value());
    return failure.code().value();
  }
  Result<std::unique_ptr<Transport>> opened =
      mode_ == LinkMode::kSerial
          ? OpenSerialTransport(serial_device_, timing_)
          : OpenTcpTransport(host_, port_, timing_, cancel_asked, connect_attempt_);
  if (!opened.ok()) {
    SettleOpen();
    receiver_.join();
    error_.store(opened.cause);
    return opened.cause;
  }
  {
    std::lock_guard transport_lock(transport_mutex_);
    transport_ = std::move(opened.value);
  }
  state_.store(LinkState::kStarting);
  pending_.store(0);
  receive_path_.Reset();
  SettleOpen();
  // The receive thread reports Running once the line has fallen quiet; a line that never does
  // must not hold the caller forever.
  const auto deadline = std::chrono::steady_clock::now() + timing_.open_limit;
  for (;;) {
    // Read before the check, so that the receive thread's Running, raised after it, ends the
    // wait at once.
    const uint64_t seen = wakeups_.count();
    if (state_.load() == LinkState::kRunning) {
      return 0;
    }
    const bool timed_out = std::chrono::steady_clock::now() >= deadline;
    if (timed_out || cancel_asked()) {
      StopReceiver();
      DropTransport();
      const int cause = timed_out ? kLinkTimeout : kLinkAborted;
      error_.store(cause);
      return cause;
    }
    // An abort raises the wake-ups; a cancel question asked alone is looked at each step.
    wakeups_.WaitUntil(seen,
                       std::min(deadline, std::chrono::steady_clock::now() + timing_.cancel_check));
  }
}

ConnectAttempt GatewayLink::last_connect_attempt() const {
  std::lock_guard lock(settings_mutex_);
  return connect_attempt_;
}

void GatewayLink::CloseLink() {
  std::lock_guard lock(settings_mutex_);
  if (state_.load() != LinkState::kRunning) {
    return;
  }
  StopReceiver();
  DropTransport();
}

void GatewayLink::StopReceiver() {
  state_.store(LinkState::kStopping);
  transport_->Interrupt();
  receiver_.join();
}

void GatewayLink::DropTransport() {
  std::lock_guard lock(transport_mutex_);
  transport_.reset();
}

void GatewayLink::ReportLost(int cause) {
  if (state_.load() == LinkState::kClosed) {
    return;
  }
  int none = 0;
  if (!loss_cause_.compare_exchange_strong(none, cause)) {
    return;
  }
  // Before the handler, so that an exchange ends at once whatever the handler does.
  wakeups_.Raise();
  std::lock_guard lock(loss_mutex_);
  if (loss_handler_) {
    loss_handler_(cause);
  }
}

bool GatewayLink::TakeTurn(EventCount::Clock::time_point deadline,
                           const std::function<bool()>& stop) {
  std::unique_lock lock(turn_mutex_);
  const uint64_t turn = next_turn_++;
  for (;;) {
    // Read before the check, so that a turn given back after it ends the wait.
    const uint64_t seen = wakeups_.count();
    const bool mine = serving_ == turn;
    if (stop() || (!mine && EventCount::Clock::now() >= deadline)) {
      given_up_.insert(turn);
      if (mine) {
        PassTurnOn();
        lock.unlock();
        wakeups_.Raise();
      }
      return false;
    }
    if (mine) {
      return true;
    }
    lock.unlock();
    wakeups_.WaitUntil(seen, deadline);
    lock.lock();
  }
}

uint64_t GatewayLink::turns_asked() {
  std::lock_guard lock(turn_mutex_);
  return next_turn_;
}

void GatewayLink::GiveTurnBack() {
  receive_path_.StopAwaiting();
  {
    std::lock_guard lock(turn_mutex_);
    given_up_.insert(serving_);
    PassTurnOn();
  }
  wakeups_.Raise();
}

void GatewayLink::PassTurnOn() {
  while (given_up_.erase(serving_) != 0) {
    ++serving_;
  }
}

int GatewayLink::SendFrame(std::string_view command_text, std::optional<AwaitedReply> awaited) {
  command_text = command_text.substr(0, command_text.find('\0'));
  if (command_text.size() > kMaxCommandText) {
    error_.store(kLinkCommandError);
    return kLinkCommandError;
  }
  pending_.fetch_add(1);

  const int node = node_.load();
  const std::string frame = AddressedFrame(node, command_text);

  int lost = 0;
  int cause = 0;
  {
    std::lock_guard lock(transport_mutex_);
    if (state_.load() != LinkState::kRunning) {
      error_.store(kLinkNotRunning);
      return kLinkNotRunning;
    }
    error_.store(0);
    // Before the write, so that the frame is seen, and its reply awaited, before the reply comes.
    if (send_tap_) {
      send_tap_(FrameDirection::kSent, frame);
    }
    if (awaited) {
      receive_path_.Await(node, *awaited);
    }
    cause = transport_->Write(frame);
    if (cause != 0) {
      error_.store(cause);
      lost = transport_->LossCause();
    }
  }
  // A write may see the loss before the receive thread does: it is told before the sender
  // reports its failure, so that the failure is known for the loss's.
  if (lost != 0) {
    ReportLost(lost);
  }
  return cause;
}

void GatewayLink::SettleOpen() {
  open_settled_.store(true);
  wakeups_.Raise();
}

void GatewayLink::AwaitSettledOpen() {
  for (;;) {
    // Read before the check, so that the open settling after it ends the wait.
    const uint64_t seen = wakeups_.count();
    if (open_settled_.load()) {
      return;
    }
    wakeups_.WaitUntil(seen, EventCount::Clock::time_point::max());
  }
}

void GatewayLink::Receive() {
  SetCurrentThreadPriority(ThreadPriority::kAboveNormal);
  AwaitSettledOpen();
  for (;;) {
    const LinkState state = state_.load();
    if (state != LinkState::kStarting && state != LinkState::kRunning) {
      break;
    }
    if (const int waiting = transport_->BytesWaiting(); waiting <= 0) {
      error_.store(kLinkNoData);
    } else if (ReadWaiting(waiting) || transport_->LossCause() == 0) {
      // Unless the read failed with the line lost: it would fail again, so the loss is told.
      continue;
    }
    if (state == LinkState::kStarting) {
      // The line has fallen quiet. What arrives during this pause is kept for the open link.
      transport_->Pause(timing_.idle_poll);
      LinkState starting = LinkState::kStarting;
      if (state_.compare_exchange_strong(starting, LinkState::kRunning)) {
        wakeups_.Raise();
      }
    } else if (const int lost = transport_->LossCause(); lost != 0) {
      // Told once what came before the loss has been passed on; then only the close is awaited.
      ReportLost(lost);
      transport_->Pause(kNoLimit);
    } else {
      // The error field holds "no data" already and nothing reads it between waits: the wait
      // ends only for bytes, the loss or the close.
      transport_->WaitReadable(kNoLimit);
      receive_waits_.fetch_add(1);
    }
  }
  state_.store(LinkState::kClosed);
}

bool GatewayLink::ReadWaiting(int waiting) {
  const size_t wanted = std::min(received_.size(), static_cast<size_t>(waiting));
  const Result<size_t> got = transport_->Read(std::span(received_.data(), wanted));
  int cause = got.cause;
  // Whatever waited on the line before the link was open belongs to nobody.
  if (got.ok() && state_.load() != LinkState::kStarting) {
    cause = receive_path_.Feed(std::span(received_.data(), got.value));
  }
  if (cause != 0) {
    error_.store(cause);
  }
  return got.ok();
}

}  // namespace tickwell
