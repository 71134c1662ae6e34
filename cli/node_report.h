#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/settings_words.h"
#include "messages/message.h"

namespace tickwell::cli {

// What the node said of itself.
struct NodeFacts {
  std::string model_name;
  int model_code = 0;
  int extended_code = 0;
  int id = 0;
  int outputs = 0;
};

// The node's cycling and its outputs, DO1 first.
struct NodeSettings {
  bool running = false;
  std::vector<OutputSetting> outputs;
};

// How far an apply's write got when it did not finish: "OC", then "DO1" to "DOn" for their
// times, in the order they are written.
struct WriteSteps {
  std::vector<std::string> written;  // answered
  // Asked when the write ended, unanswered: the node may have taken it.
  std::vector<std::string> unanswered;
  std::vector<std::string> not_written;
};

// apply --dry-run: an output that the write would change.
struct OutputChange {
  int channel = 0;
  OutputSetting from;  // as the node has it
  OutputSetting to;
};

inline constexpr const char* kInterruptedText = Marked("interrupted");
inline constexpr const char* kNotStartedText = Marked("not started");

// A round of read --every: its number from 1 and when it began, as UTC "2026-01-02T03:04:05.678Z".
struct RoundStamp {
  int round = 0;
  std::string time;
};

// The outcome of a command on one node.
struct NodeReport {
  std::string gateway;
  int node = 0;
  Message error;             // empty when the node is fine
  bool silent = false;       // scan: the address did not answer
  bool started = true;       // false: the run stopped before this node
  bool interrupted = false;  // the run stopped while this node was worked on
  std::optional<NodeFacts> facts;
  // What the node is known to hold: read, start, stop (afterwards); apply as read back whole
  // after its write, and none once a write has begun and not been read back.
  std::optional<NodeSettings> settings;
  std::optional<bool> was_running;  // start, stop
  // apply, when its write or the read-back failed or was interrupted
  std::optional<WriteSteps> write;
  bool wrote =
      false;  // apply's write or start's or stop's "OL" was begun: the node may have changed
  std::optional<std::vector<OutputChange>> changes;  // apply --dry-run, instead of a write
  // The link was opened again before this node: after its loss, with the loss's cause, or, 0,
  // after an open that failed.
  std::optional<int> reopened;

  bool fine() const { return error.empty(); }
  // scan: the address answered with its model.
  bool answered() const { return fine() && !silent; }
};

}  // namespace tickwell::cli
