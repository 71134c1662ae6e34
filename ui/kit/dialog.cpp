/*
 * Runs a dialog's life from DoModal to the joining of its workers. The backend's modal loop calls
 * Initialize, then Finish once it stops; in between, workers reach the UI thread through Run and
 * Post. The ended flag in life_ is set once, under its mutex, and turns later clicks, posts and
 * new workers away. A derived class that starts workers must have them joined before the base
 * destructor runs.
 */
#include "ui/kit/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/program_name.h"
#include "ui/kit/data_exchange.h"

namespace tickwell::kit {

Dialog::Dialog(Backend& backend, const DialogTemplate& dialog_template)
    : backend_(backend), template_(dialog_template) {}

Dialog::~Dialog() {
  std::lock_guard lock(workers_mutex_);
  if (!workers_.empty()) {
    // The derived members a worker uses are gone by now.
    std::fprintf(stderr, "dialog destroyed with %zu workers not joined\n", workers_.size());
    std::abort();
  }
}

int Dialog::DoModal() {
  return backend_.RunModal(*this, template_);
}

void Dialog::EndDialog(int result) {
  {
    std::lock_guard lock(life_->mutex);
    if (life_->ended) {
      return;
    }
    life_->ended = true;
    life_->changed.notify_all();
  }
  // Called with the mutex released, because ended() takes it too. Only the first EndDialog gets
  // here, so its result stands: after EndDialog(1), the kIdCancel from Finish returns early.
  OnEndRequested();
  backend_.EndModalLoop(result);
}

bool Dialog::ended() const {
  std::lock_guard lock(life_->mutex);
  return life_->ended;
}

void Dialog::Initialize() {
  DataExchange exchange(*this, template_);
  DoDataExchange(exchange);
  OnInitDialog();
}

void Dialog::Finish() {
  EndDialog(kIdCancel);  // a loop that ended on its own ends the dialog too
  JoinWorkers();
  OnEnded();
}

void Dialog::RouteClick(int id) {
  if (!ended()) {
    OnCommand(id);
  }
}

void Dialog::Run(std::function<void()> op) {
  Query<bool>(
      [op = std::move(op)] {
        op();
        return true;
      },
      false);
}

void Dialog::Post(std::function<void()> op) {
  // The posted call holds its own share of life_, so it can still read the flag if it runs after
  // the dialog is destroyed.
  std::shared_ptr<Life> life = life_;
  backend_.Post([life, op = std::move(op)] {
    {
      std::lock_guard lock(life->mutex);
      if (life->ended) {
        return;
      }
    }
    op();
  });
}

void Dialog::MessageBox(const std::string& text) {
  Run([this, text] { backend_.MessageBox(text, ProgramName()); });
}

void Dialog::SetIcon(int icon_id, bool large) {
  Run([this, icon_id, large] { backend_.SetIcon(icon_id, large); });
}

void Dialog::StartWorker(std::function<void()> body, ThreadPriority priority) {
  std::lock_guard lock(workers_mutex_);
  // Checked under workers_mutex_: Finish sets ended before JoinWorkers takes that mutex, so a
  // worker is either in the list to be joined or not started at all.
  if (ended()) {
    return;
  }
  // Reap the workers that have finished, so a long session does not collect threads.
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.done->load()) {
      return false;
    }
    worker.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([body = std::move(body), priority, done] {
                        SetCurrentThreadPriority(priority);
                        body();
                        done->store(true);
                      }),
                      done});
}

int Dialog::RunningWorkers() const {
  std::lock_guard lock(workers_mutex_);
  return static_cast<int>(std::count_if(workers_.begin(), workers_.end(),
                                        [](const Worker& worker) { return !worker.done->load(); }));
}

void Dialog::JoinWorkers() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(workers_mutex_);
    // Joining with the mutex held would deadlock with a worker waiting for it in StartWorker or
    // RunningWorkers.
    workers.swap(workers_);
  }
  for (Worker& worker : workers) {
    worker.thread.join();
  }
}

}  // namespace tickwell::kit
