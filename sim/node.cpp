/*
 * Answers one command for one node. Answer looks the command up in a table by its two-letter code
 * and exact length, then calls the function listed there, which reads or changes the node and
 * returns the reply without address and end byte. Because the length is checked first, the
 * functions index their arguments without checks of their own. An empty result means that no reply
 * is sent.
 */
#include "sim/node.h"

#include "sim/wire.h"

namespace tickwell::sim {
namespace {

using Reply = std::optional<std::string>;

// Channels count from 0 on the wire; anything outside the node's channels gives nothing.
std::optional<int> ChannelOf(char byte) {
  const int channel = SmallNumberOf(byte);
  if (channel < 0 || channel >= kChannelCount) {
    return std::nullopt;
  }
  return channel;
}

Reply Identify(Node& node, std::string_view) {
  const NodeConfig& config = node.config;
  std::string reply = {'m', 'd', IdByte(config.id), SmallNumberByte(config.model)};
  // The reply has a third byte after "md" when an extended code is set. Model 15 has it in any
  // case, with 0 if none is set.
  if (config.extended || config.model == 15) {
    reply += SmallNumberByte(config.extended.value_or(0));
  }
  return reply;
}

Reply RunningState(Node& node, std::string_view) {
  return std::string{'o', 'j', SmallNumberByte(node.running ? 1 : 0)};
}

// Sends one bit per channel, split into two bytes of four bits, low half first. With outputs 1, 3
// and 5 enabled the mask is 0x15, which gives 0x25 and 0x21, so the reply is "oh%!". Adding 0x20
// keeps both bytes out of the control characters.
Reply EnableBits(Node& node, std::string_view) {
  int mask = 0;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (node.channels[channel].enabled != 0) {
      mask |= 1 << channel;
    }
  }
  return std::string{'o', 'h', static_cast<char>(0x20 | (mask & 0x0F)),
                     static_cast<char>(0x20 | (mask >> 4))};
}

Reply Times(Node& node, std::string_view args) {
  const auto channel = ChannelOf(args[0]);
  if (!channel) {
    return std::nullopt;
  }
  const ChannelState& state = node.channels[*channel];
  return "oi" + std::string(1, args[0]) + HexDigits(state.on_time) + HexDigits(state.off_time);
}

Reply SetEnableBits(Node& node, std::string_view args) {
  // The reverse of EnableBits: "%!" gives 5 | (1 << 4) = 0x15. The upper half of each byte is
  // ignored, and so are bits beyond the last channel.
  const int mask = (args[0] & 0x0F) | ((args[1] & 0x0F) << 4);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    node.channels[channel].enabled = (mask >> channel) & 1;
  }
  return "oc";
}

Reply SetTimes(Node& node, std::string_view args) {
  // The five bytes are the channel, two hex digits for on and two for off: "0A14" after the
  // channel means 10 and 20.
  const auto channel = ChannelOf(args[0]);
  const auto on = ParseHexDigits(args.substr(1, 2), HexCase::kEither);
  const auto off = ParseHexDigits(args.substr(3, 2), HexCase::kEither);
  // Everything is parsed before anything is stored, so a bad command leaves the times as they
  // were.
  if (!channel || !on || !off) {
    return std::nullopt;
  }
  if (!node.ignores_times) {
    node.channels[*channel].on_time = *on;
    node.channels[*channel].off_time = *off;
  }
  return "ot";
}

Reply StartStop(Node& node, std::string_view args) {
  // 0x28 starts and 0x20 stops; another byte gets no reply and changes nothing.
  if (args[0] != '\x28' && args[0] != '\x20') {
    return std::nullopt;
  }
  node.running = args[0] == '\x28';
  return "ol";
}

// All the functions share one signature so that they fit this table; those without arguments leave
// the second parameter unnamed.
struct Command {
  std::string_view code;
  size_t argument_bytes;
  Reply (*run)(Node&, std::string_view);
};

constexpr Command kCommands[] = {
    {"MD", 0, Identify},      {"OJ", 0, RunningState}, {"OH", 0, EnableBits}, {"OI", 1, Times},
    {"OC", 2, SetEnableBits}, {"OT", 5, SetTimes},     {"OL", 1, StartStop},
};

}  // namespace

NodeConfig DefaultNodeConfig() {
  // Times count units of 100 ms, so output 1 is half a second on and half a second off. Fields not
  // named here keep their defaults.
  return {.channels = {{
              {.enabled = 1, .on_time = 5, .off_time = 5},
              {.enabled = 0, .on_time = 10, .off_time = 20},
              {.enabled = 1, .on_time = 3, .off_time = 12},
              {.enabled = 0, .on_time = 30, .off_time = 30},
              {.enabled = 1, .on_time = 1, .off_time = 9},
          }}};
}

std::optional<std::string> Answer(Node& node, std::string_view command) {
  for (const Command& candidate : kCommands) {
    // An "OT" command must be 2 + 5 = 7 bytes long; a shorter or longer one matches no entry.
    if (command.substr(0, 2) == candidate.code && command.size() == 2 + candidate.argument_bytes) {
      return candidate.run(node, command.substr(2));
    }
  }
  return std::nullopt;
}

}  // namespace tickwell::sim
