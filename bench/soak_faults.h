// The faults a soak mixes into its exchanges, and what each makes of the exchange it meets.
#pragma once

#include <array>
#include <random>

namespace tickwell {

enum class Fault {
  kNone,
  kSlowReply,          // the reply comes well within the budget
  kLateReply,          // the reply comes after the budget
  kSilentNode,         // no reply at all
  kStatusFrame,        // a gateway status frame before the reply
  kGarbageFrame,       // a frame with an unknown code before the reply
  kUnterminatedFrame,  // bytes without an end byte run into the reply
  kOversizeFrame,      // a frame longer than the receive buffer before the reply
  kRawStatusFrame,     // a status frame with a random status while the exchange waits
  kGatewayClose,       // the gateway closes the connection after its reply (TCP only)
  kReopen,             // the soak closes and reopens the link before the exchange
};

inline constexpr std::array kAllFaults = {
    Fault::kNone,
    Fault::kSlowReply,
    Fault::kLateReply,
    Fault::kSilentNode,
    Fault::kStatusFrame,
    Fault::kGarbageFrame,
    Fault::kUnterminatedFrame,
    Fault::kOversizeFrame,
    Fault::kRawStatusFrame,
    Fault::kGatewayClose,
    Fault::kReopen,
};

const char* FaultName(Fault fault);

// The result the exchange must give: 0, or the time-out of a reply that never counts.
int ExpectedResult(Fault fault);

// Mostly none; every fault that the transport can play, equally often, in the rest.
Fault PickFault(std::mt19937& random, bool tcp, double fault_share);

}  // namespace tickwell
