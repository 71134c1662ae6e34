#pragma once

#include <chrono>

namespace tickwell {

using std::chrono::milliseconds;

// The waits of the link and the exchange that their rules name. Production uses the defaults;
// tests shrink them.
struct Timing {
  milliseconds idle_poll{100};             // the receive thread's wait for bytes on an idle line
  milliseconds state_poll{10};             // a waiting OpenLink's look at its limit and cancel
  milliseconds open_limit{5000};           // longest OpenLink waits for a quiet line
  milliseconds connect_wait{3000};         // TCP connect
  milliseconds cancel_check{20};           // how often a waiting open asks whether it is cancelled
  milliseconds transport_timeout{1000};    // socket send/receive; serial write, fixed part
  milliseconds serial_write_per_byte{10};  // serial write, added for every byte
  milliseconds exchange_budget{10000};     // SendCommand gives up after this
};

}  // namespace tickwell
