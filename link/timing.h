#pragma once

#include <chrono>

namespace tickwell {

using std::chrono::milliseconds;

// The waits of the link and the exchange that their rules name. Production uses the defaults;
// tests shrink them.
struct Timing {
  milliseconds idle_poll{100};             // the receive thread's wait for bytes on an idle line
  milliseconds open_limit{5000};           // longest OpenLink waits for a quiet line
  milliseconds connect_wait{3000};         // TCP connect
  milliseconds cancel_check{20};           // how often a waiting open (connect, quiet line) asks
                                           // whether it is cancelled
  milliseconds transport_timeout{1000};    // socket send/receive; serial read; write's fixed part
  milliseconds serial_write_per_byte{10};  // serial write, added for every byte
  milliseconds serial_watch_limit{60000};  // Windows: a COM port's wait for its first byte
  milliseconds serial_cancel_wait{1000};   // Windows: longest a cancelled serial call is awaited
  milliseconds exchange_budget{10000};     // SendCommand gives up after this
};

}  // namespace tickwell
