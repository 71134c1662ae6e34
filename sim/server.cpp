#include "sim/server.h"

#include <algorithm>

#include "link/frame_text.h"
#include "sim/gateway.h"
#include "sim/listener.h"
#include "sim/pty.h"

namespace tickwell::sim {
namespace {

// Each log line is one frame, so its end byte goes without saying.
std::string Logged(std::string_view frame) {
  return FrameText(frame, {.final_end_byte_left_out = true});
}

}  // namespace

Server::Server(Gateway& gateway, std::function<void(const std::string&)> log)
    : gateway_(gateway), log_(std::move(log)) {}

Server::~Server() {
  Stop();
}

int Server::Start(const std::string& host, uint16_t port, bool pty) {
  if (const int cause = wake_.Open(); cause != 0) {
    return cause;
  }
  Result<Listener> listener = Listen(host, port);
  if (!listener.ok()) {
    return listener.cause;
  }
  listener_ = std::move(listener.value.fd);
  port_ = listener.value.port;
  if (pty) {
    Result<Pty> opened = OpenPty();
    if (!opened.ok()) {
      return opened.cause;
    }
    pty_slave_ = std::move(opened.value.slave);
    pty_path_ = std::move(opened.value.path);
    connections_.emplace(next_id_++,
                         Connection{.fd = std::move(opened.value.master), .tcp = false});
    // The first actions run before any client is accepted, so only the pty gets this.
    Post({.raw = gateway_.Greeting()});
  }
  thread_ = std::thread(&Server::Run, this);
  return 0;
}

void Server::Stop() {
  if (!thread_.joinable()) {
    return;
  }
  stopping_ = true;
  Post({});
  thread_.join();
  // Refusing first: a client that sees its connection end finds no gateway to connect to again.
  listener_.Reset();
  connections_.clear();
  pending_.clear();
  pty_slave_.Reset();
}

void Server::SendRaw(std::string bytes) {
  Post({.raw = std::move(bytes)});
}

void Server::CloseConnections(bool reset) {
  Post({.close_connections = true, .reset = reset});
}

void Server::Post(Action action) {
  {
    std::lock_guard lock(actions_mutex_);
    actions_.push_back(std::move(action));
  }
  wake_.Signal();
}

void Server::Run() {
  while (!stopping_) {
    RunActions();
    const auto now = Clock::now();
    // While resting, the listener is left out.
    const NativeSocket listener = now >= accept_resumes_ ? listener_.get() : kNoSocket;
    std::vector<PollEntry> polled = {{.socket = wake_.socket(), .want_read = true},
                                     {.socket = listener, .want_read = true}};
    std::vector<ConnectionId> ids;
    for (const auto& [id, connection] : connections_) {
      // A peer that is done is watched only for its hang-up, which needs no asking.
      polled.push_back({.socket = connection.fd.get(),
                        .want_read = !connection.peer_done,
                        .want_write = !connection.output.empty()});
      ids.push_back(id);
    }
    Poll(polled, PollTimeout(now));
    if (polled[0].readable) {
      wake_.Drain();
    }
    if (polled[1].readable) {
      Accept();
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      if (polled[i + 2].readable) {
        Read(ids[i]);
      }
      if (polled[i + 2].writable) {
        Flush(ids[i]);
      }
    }
    SendDueReplies();
  }
}

int Server::PollTimeout(Clock::time_point now) const {
  auto next = Clock::time_point::max();
  if (!pending_.empty()) {
    next = pending_.begin()->first;
  }
  if (accept_resumes_ > now) {
    next = std::min(next, accept_resumes_);
  }
  if (next == Clock::time_point::max()) {
    return -1;
  }
  const auto wait = next - now;
  if (wait <= Clock::duration::zero()) {
    return 0;
  }
  // Rounded up, so that the loop does not wake just before the reply is due.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

void Server::RunActions() {
  std::vector<Action> actions;
  {
    std::lock_guard lock(actions_mutex_);
    actions.swap(actions_);
  }
  for (Action& action : actions) {
    if (action.close_connections) {
      std::erase_if(connections_, [&action](const auto& entry) {
        if (entry.second.tcp && action.reset) {
          ResetOnClose(entry.second.fd.get());
        }
        return entry.second.tcp;
      });
    }
    if (!action.raw.empty()) {
      std::vector<ConnectionId> ids;
      for (const auto& entry : connections_) {
        ids.push_back(entry.first);
      }
      for (const ConnectionId id : ids) {
        Send(id, {action.raw});
      }
    }
  }
}

void Server::Accept() {
  while (true) {
    Accepted client = sim::Accept(listener_.get());
    if (!client.socket) {
      if (client.out_of_descriptors) {
        // The client stays in the backlog, and the listener stays readable: polling it until a
        // descriptor frees would spin.
        accept_resumes_ = Clock::now() + kAcceptRetry;
      }
      return;  // none left, or a client that went away before it was taken
    }
    // Each reply is one small write that leaves at once, as from a real gateway.
    const ConnectionId id = next_id_++;
    connections_.emplace(id, Connection{.fd = std::move(client.socket)});
    const std::string greeting = gateway_.Greeting();
    if (!greeting.empty()) {
      Send(id, {greeting});
    }
  }
}

void Server::Read(ConnectionId id) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) {
    return;
  }
  Connection& connection = found->second;
  if (connection.peer_done) {
    connections_.erase(found);  // a hang-up or an error: nobody is left to take the replies
    return;
  }
  char buffer[4096];
  const long n = ReadSome(connection.fd.get(), connection.tcp, buffer, sizeof buffer);
  if (n < 0 && WouldBlock(LastSocketError())) {
    return;
  }
  if (n < 0) {
    connections_.erase(found);
    return;
  }
  if (n == 0) {
    // A client that has only shut its sending side still waits for its replies.
    connection.peer_done = true;
    Flush(id);
    return;
  }
  for (const std::string& frame : connection.reader.Feed({buffer, static_cast<size_t>(n)})) {
    HandleFrame(id, connection, frame);
  }
}

void Server::HandleFrame(ConnectionId id, Connection& connection, const std::string& frame) {
  if (log_) {
    log_("rx " + Logged(frame));
  }
  ++connection.frames_received;
  auto reply = gateway_.Handle(frame);
  if (reply) {
    ++connection.replies_due;
    pending_.emplace(Clock::now() + reply->delay,
                     PendingReply{id, std::move(reply->frame), connection.frames_received});
  }
}

void Server::SendDueReplies() {
  const auto now = Clock::now();
  while (!pending_.empty() && pending_.begin()->first <= now) {
    const PendingReply reply = std::move(pending_.extract(pending_.begin()).mapped());
    const auto found = connections_.find(reply.connection);
    if (found == connections_.end()) {
      continue;  // the client has gone
    }
    --found->second.replies_due;
    std::vector<std::string> pieces = gateway_.InjectionBytes();
    pieces.push_back(reply.frame);
    if (found->second.tcp && gateway_.CountReply()) {
      found->second.close_when_sent = true;
    }
    Send(reply.connection, pieces, found->second.frames_received > reply.answers_frame);
  }
}

void Server::Send(ConnectionId id, const std::vector<std::string>& pieces, bool stale_reply) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) {
    return;
  }
  Connection& connection = found->second;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    // A peer that has taken everything gets a piece whole, however long.
    if (!connection.output.empty() && connection.output.size() + piece.size() > kMaxOutputBytes) {
      if (connection.tcp) {
        connections_.erase(found);
        return;
      }
      continue;  // the pty
    }
    if (log_) {
      const bool stale = stale_reply && i + 1 == pieces.size();
      log_("tx " + Logged(piece) + (stale ? "  stale: asked again since" : ""));
    }
    connection.output += piece;
  }
  Flush(id);
}

void Server::Flush(ConnectionId id) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) {
    return;
  }
  Connection& connection = found->second;
  while (!connection.output.empty()) {
    const long n = WriteSome(connection.fd.get(), connection.tcp, connection.output.data(),
                             connection.output.size());
    if (n < 0 && WouldBlock(LastSocketError())) {
      return;
    }
    if (n < 0) {
      connections_.erase(found);  // the peer has vanished
      return;
    }
    connection.output.erase(0, static_cast<size_t>(n));
  }
  if (connection.close_when_sent || (connection.peer_done && connection.replies_due == 0)) {
    connections_.erase(found);
  }
}

}  // namespace tickwell::sim
