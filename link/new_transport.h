#pragma once

#include <memory>
#include <utility>

#include "link/transport.h"

namespace tickwell {

// A new T over channel, the wake-up that ends its waits and the rest, or the cause of the
// wake-up's failure.
template <typename T, typename Channel, typename Wakeup, typename... Rest>
Result<std::unique_ptr<Transport>> NewTransport(Channel channel, Result<Wakeup> wakeup,
                                                Rest&&... rest) {
  using Made = Result<std::unique_ptr<Transport>>;
  if (!wakeup.ok()) {
    return Made::Failure(wakeup.cause);
  }
  return Made::Success(std::make_unique<T>(std::move(channel), std::move(wakeup.value),
                                           std::forward<Rest>(rest)...));
}

}  // namespace tickwell
