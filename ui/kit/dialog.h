#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_priority.h"
#include "ui/kit/backend.h"
#include "ui/kit/message.h"

namespace tickwell::kit {

class DataExchange;

// A modal dialog written against the kit. Its controls are reached through wrappers bound by
// DoDataExchange, on the UI thread; a worker hands each UI step to that thread whole with Run.
//
// The end of the dialog: once EndDialog has been called, kit calls do nothing and message boxes
// return at once. Finish then joins the workers before the window goes, so no worker ever
// touches a destroyed dialog. A derived dialog whose workers use its members joins them in its
// own destructor (JoinWorkers); this base only checks that none is left.
class Dialog {
 public:
  Dialog(Backend& backend, const DialogTemplate& dialog_template);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  int DoModal();
  // Any thread. The first call wakes the dialog's waits and ends the modal loop.
  void EndDialog(int result);
  bool ended() const;
  // Workers started and not yet finished.
  int RunningWorkers() const;

  // Called by the backend.
  void Initialize();
  void Finish();
  // True when the message was handled and goes no further.
  bool RouteMessage(const Message& message) { return !ended() && PreTranslateMessage(message); }
  void RouteClick(int id);
  // The backend's default answer to Escape, the close box and Enter.
  void RouteCancel() { EndDialog(kIdCancel); }
  void RouteOk() { EndDialog(kIdOk); }

  // Runs op on the UI thread, as one step, and returns its result; fallback once the dialog has
  // ended. On the UI thread itself op runs at once.
  template <typename R>
  R Query(std::function<R()> op, R fallback);
  void Run(std::function<void()> op);
  // Runs op on the UI thread later, unless the dialog has ended by then.
  void Post(std::function<void()> op);

  Backend& backend() { return backend_; }

 protected:
  virtual void DoDataExchange(DataExchange& exchange) = 0;
  virtual bool OnInitDialog() { return true; }
  virtual bool PreTranslateMessage(const Message&) { return false; }
  virtual void OnCommand(int /*id*/) {}
  // Any thread, once: end every wait the dialog's workers may be in.
  virtual void OnEndRequested() {}
  // UI thread, after the workers have been joined and before the window goes.
  virtual void OnEnded() {}

  void MessageBox(const std::string& text);
  void SetIcon(int icon_id, bool large);
  // Runs body on a new thread that the dialog tracks; refused once the dialog has ended.
  void StartWorker(std::function<void()> body, ThreadPriority priority);
  void JoinWorkers();

 private:
  struct Life {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  Backend& backend_;
  const DialogTemplate& template_;
  const std::shared_ptr<Life> life_ = std::make_shared<Life>();
  mutable std::mutex workers_mutex_;
  std::vector<Worker> workers_;
};

template <typename R>
R Dialog::Query(std::function<R()> op, R fallback) {
  if (backend_.OnUiThread()) {
    return ended() ? fallback : op();
  }
  // The result lives with the posted call: a worker that gave up must not be written to.
  auto result = std::make_shared<std::optional<R>>();
  std::shared_ptr<Life> life = life_;
  backend_.Post([life, result, op = std::move(op)] {
    {
      std::lock_guard lock(life->mutex);
      if (life->ended) {
        return;
      }
    }
    R value = op();
    std::lock_guard lock(life->mutex);
    *result = std::move(value);
    life->changed.notify_all();
  });
  std::unique_lock lock(life->mutex);
  life->changed.wait(lock, [&] { return result->has_value() || life->ended; });
  return result->has_value() ? std::move(**result) : fallback;
}

}  // namespace tickwell::kit
