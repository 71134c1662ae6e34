/*
 * Describes the faults of the soak: a printable name, the link result that an exchange should end
 * with, and a random choice of the next one. The choice depends on the transport and on the
 * caller's generator alone, so a seed repeats it.
 */
#include "bench/soak_faults.h"

#include <vector>

#include "link/link_errors.h"

namespace tickwell {

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "none";
    case Fault::kSlowReply:
      return "slow reply";
    case Fault::kLateReply:
      return "late reply";
    case Fault::kSilentNode:
      return "silent node";
    case Fault::kStatusFrame:
      return "status frame";
    case Fault::kGarbageFrame:
      return "garbage frame";
    case Fault::kUnterminatedFrame:
      return "frame without end byte";
    case Fault::kOversizeFrame:
      return "oversize frame";
    case Fault::kRawStatusFrame:
      return "status frame while waiting";
    case Fault::kGatewayClose:
      return "gateway closes";
    case Fault::kReopen:
      return "link reopened";
  }
  // Reached by a value outside the cases above; leaving out a default lets compilers warn about a
  // missing enumerator.
  return "?";
}

int ExpectedResult(Fault fault) {
  switch (fault) {
    case Fault::kLateReply:
    case Fault::kSilentNode:
    case Fault::kUnterminatedFrame:  // the reply is read as part of an unknown frame
      return kLinkTimeout;
    default:
      return 0;
  }
}

Fault PickFault(std::mt19937& random, bool tcp, double fault_share) {
  // With a fault_share of 0.25, this is true in about three of four draws. The share must lie
  // between 0 and 1.
  if (std::bernoulli_distribution(1.0 - fault_share)(random)) {
    return Fault::kNone;
  }
  std::vector<Fault> faults(kAllFaults.begin() + 1, kAllFaults.end());
  if (!tcp) {
    std::erase(faults, Fault::kGatewayClose);  // a pty has no connection to close
  }
  // Both bounds are inclusive, hence size() - 1.
  return faults[std::uniform_int_distribution<size_t>(0, faults.size() - 1)(random)];
}

}  // namespace tickwell
