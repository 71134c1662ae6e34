#include "link/gateway_link.h"

#include <cstdio>
#include <system_error>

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

int GatewayLink::OpenLink() {
  std::lock_guard lock(settings_mutex_);
  error_.store(0);
  if (state_.load() != LinkState::kClosed) {
    error_.store(kLinkAlreadyOpen);
    return kLinkAlreadyOpen;
  }
  std::unique_ptr<Channel> channel;
  const int cause = mode_ == LinkMode::kUsb ? OpenSerialChannel(serial_device_, timing_, channel)
                                            : OpenTcpChannel(host_, port_, timing_, channel);
  if (cause != 0) {
    error_.store(cause);
    return cause;
  }
  {
    std::lock_guard channel_lock(channel_mutex_);
    channel_ = std::move(channel);
  }
  state_.store(LinkState::kStarting);
  pending_.store(0);
  receive_path_.Reset();
  try {
    receiver_ = std::thread(&GatewayLink::Receive, this);
  } catch (const std::system_error&) {
    state_.store(LinkState::kClosed);
    DropChannel();
    error_.store(kLinkTimeout);
    return kLinkTimeout;
  }
  // The receive thread reports Running once the line has fallen quiet; a line that never does
  // must not hold the caller forever.
  const auto deadline = std::chrono::steady_clock::now() + timing_.open_limit;
  while (state_.load() != LinkState::kRunning) {
    if (std::chrono::steady_clock::now() >= deadline) {
      StopReceiver();
      DropChannel();
      error_.store(kLinkTimeout);
      return kLinkTimeout;
    }
    std::this_thread::sleep_for(timing_.state_poll);
  }
  return 0;
}

void GatewayLink::CloseLink() {
  std::lock_guard lock(settings_mutex_);
  if (state_.load() != LinkState::kRunning) {
    return;
  }
  StopReceiver();
  DropChannel();
}

void GatewayLink::StopReceiver() {
  state_.store(LinkState::kStopping);
  { std::lock_guard lock(wake_mutex_); }
  wake_.notify_all();
  receiver_.join();
}

void GatewayLink::DropChannel() {
  std::lock_guard lock(channel_mutex_);
  channel_.reset();
}

int GatewayLink::SendFrame(std::string_view command_text) {
  command_text = command_text.substr(0, command_text.find('\0'));
  if (command_text.size() > kMaxCommandText) {
    error_.store(kLinkCommandError);
    return kLinkCommandError;
  }
  pending_.fetch_add(1);

  char address[12];
  std::snprintf(address, sizeof address, "%02X", static_cast<unsigned>(node_.load()));
  std::string frame(address, 2);
  frame.append(command_text);

  std::lock_guard lock(channel_mutex_);
  if (state_.load() != LinkState::kRunning) {
    error_.store(kLinkNotRunning);
    return kLinkNotRunning;
  }
  error_.store(0);
  const int cause = channel_->Write(frame);
  if (cause != 0) {
    error_.store(cause);
  }
  return cause;
}

void GatewayLink::Receive() {
  SetCurrentThreadPriority(ThreadPriority::kAboveNormal);
  for (;;) {
    const LinkState state = state_.load();
    if (state != LinkState::kStarting && state != LinkState::kRunning) {
      break;
    }
    const int cause = ReadByte();
    if (cause == kLinkNoData || cause == kLinkTimeout) {
      PauseIdle();
      LinkState starting = LinkState::kStarting;
      state_.compare_exchange_strong(starting, LinkState::kRunning);
    }
  }
  state_.store(LinkState::kClosed);
}

int GatewayLink::ReadByte() {
  uint8_t byte = 0;
  int cause = channel_->BytesWaiting() > 0 ? channel_->ReadOne(byte) : kLinkNoData;
  // Whatever waited on the line before the link was open belongs to nobody.
  if (cause == 0 && state_.load() != LinkState::kStarting) {
    cause = receive_path_.Feed(std::span(&byte, 1));
  }
  if (cause != 0) {
    error_.store(cause);
  }
  return cause;
}

void GatewayLink::PauseIdle() {
  std::unique_lock lock(wake_mutex_);
  wake_.wait_for(lock, timing_.idle_poll, [this] { return state_.load() == LinkState::kStopping; });
}

}  // namespace tickwell
