// The two messages of one port's arrival or removal make one change; every other event is news.
#include "platform/port_change_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tickwell {
namespace {

using Event = PortChangeFold::Event;

TEST(PortChangeFold, TheSecondMessageOfAnEventIsNotNews) {
  const struct Step {
    Event event;
    std::string port;
    bool news;
  } arrival{Event::kArrival, "COM3", true}, again{Event::kArrival, "COM3", false};
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"one arrival, told twice", {arrival, again}},
      {"an arrival, its removal, its return, each told twice",
       {arrival,
        again,
        {Event::kRemoval, "COM3", true},
        {Event::kRemoval, "COM3", false},
        arrival,
        again}},
      {"a removal first, of a port there at the start",
       {{Event::kRemoval, "COM3", true}, {Event::kRemoval, "COM3", false}, arrival}},
      {"the same port in another case", {arrival, {Event::kArrival, "com3", false}}},
      {"one port's messages between another's",
       {arrival, {Event::kArrival, "COM4", true}, again, {Event::kArrival, "COM4", false}}},
      {"told once each, as by a driver that sends one of them",
       {arrival, {Event::kRemoval, "COM3", true}, arrival}},
      {"a port without a name, every time",
       {{Event::kArrival, "", true}, {Event::kArrival, "", true}, {Event::kRemoval, "", true}}},
  };
  for (const auto& c : cases) {
    PortChangeFold fold;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      EXPECT_EQ(fold.IsNews(step.event, step.port), step.news) << c.what << ", message " << i;
    }
  }
}

}  // namespace
}  // namespace tickwell
