#pragma once

#include <array>
#include <atomic>

namespace tickwell {

inline constexpr int kMaxOutputs = 5;

// One output's cycling: times in units of 100 ms, valid 1 to 255.
struct ChannelSettings {
  std::atomic<int> enabled{0};
  std::atomic<int> on_time{0};
  std::atomic<int> off_time{0};

  void Forget() {
    enabled = 0;
    on_time = 0;
    off_time = 0;
  }
};

// What is known of the connected node. Written by replies on the receive thread and by the
// workflows, read by the workflows.
struct NodeMirror {
  std::atomic<int> output_count{0};
  std::array<ChannelSettings, kMaxOutputs> channels;
  std::atomic<int> active{0};

  // Back to what is known of a node before it has been asked anything.
  void Forget() {
    output_count = 0;
    for (ChannelSettings& channel : channels) {
      channel.Forget();
    }
    active = 0;
  }
};

}  // namespace tickwell
