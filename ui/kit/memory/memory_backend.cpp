/*
 * Simulates a modal dialog in memory, so that a program's dialog code can run with no window.
 * RunModal copies the template into maps, then takes tasks from one queue on its own thread until
 * EndModalLoop sets quit_. Simulated input and posted calls both enter that queue through
 * SendInput. One mutex guards all the state, and one condition variable serves both the loop and
 * Sync. The mutex is not recursive, so it is released before the dialog, a queued task or the
 * observer is called, since these may call back in.
 */
#include "ui/kit/memory/memory_backend.h"

#include <memory>

#include "ui/kit/dialog.h"

namespace tickwell::kit::memory {
namespace {

std::string Flag(bool value) {
  return value ? "1" : "0";
}

// Cuts text to its first characters, counting a UTF-8 sequence as one character.
std::string Limited(const std::string& text, int characters) {
  // Zero is the state's default and means no limit, so the text passes whole.
  if (characters <= 0) {
    return text;
  }
  int seen = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    // Only a byte that starts a character reaches the count; continuation bytes stop at the first
    // test. With "aéb" and a limit of 2, the third start is b at byte 3, so the first three bytes,
    // "aé", are kept.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == characters) {
      return text.substr(0, at);
    }
  }
  return text;
}

}  // namespace

void MemoryBackend::SendInput(std::function<void()> input) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(input));
  changed_.notify_all();
}

// Takes the mutex itself, so a caller must not hold it.
bool MemoryBackend::Accepts(int id) {
  std::lock_guard lock(mutex_);
  const ControlState& state = At(id);
  return state.enabled && state.visible;
}

void MemoryBackend::Click(int id) {
  SendInput([this, id] {
    // Tested when the input is handled, not when it is sent, so tasks queued earlier can still
    // enable or disable the control.
    if (!Accepts(id)) {
      return;
    }
    {
      std::lock_guard lock(mutex_);
      ControlState& state = At(id);
      if (state.kind == ControlKind::kCheckBox) {
        state.checked = !state.checked;
      } else if (state.kind == ControlKind::kRadioButton) {
        // An automatic radio button clears the others of its group.
        size_t at = 0;
        // Ends because Accepts has already found id in controls_, which RunModal fills together
        // with order_.
        while (order_[at] != id) {
          ++at;
        }
        size_t first = at;
        while (first > 0 && !group_starts_[order_[first]]) {
          --first;
        }
        // With order 10, 11, 12, 20 and groups starting at 10 and 20, a click on 12 walks back to
        // 10, clears 10 and 11, checks 12 and stops at 20.
        for (size_t i = first; i < order_.size(); ++i) {
          if (i > first && group_starts_[order_[i]]) {
            break;
          }
          if (controls_[order_[i]].kind == ControlKind::kRadioButton) {
            controls_[order_[i]].checked = order_[i] == id;
          }
        }
      }
    }
    // The new check state is stored first and the lock released, so a click handler can already
    // read it through Checked.
    dialog_->RouteClick(id);
  });
}

void MemoryBackend::Type(int id, const std::string& text) {
  SendInput([this, id, text] {
    if (!Accepts(id)) {
      return;
    }
    std::lock_guard lock(mutex_);
    ControlState& state = At(id);
    state.text = Limited(text, state.limit);
  });
}

void MemoryBackend::Choose(int id, int index) {
  SendInput([this, id, index] {
    if (!Accepts(id)) {
      return;
    }
    std::lock_guard lock(mutex_);
    ControlState& state = At(id);
    // An index outside the list leaves the selection as it was, unlike SetCurSel, which clears it.
    if (index >= 0 && static_cast<size_t>(index) < state.items.size()) {
      state.selection = index;
    }
  });
}

void MemoryBackend::Key(int focus_id, int key) {
  SendInput([this, focus_id, key] {
    if (dialog_->RouteMessage({Message::Type::kKeyDown, key, focus_id})) {
      return;
    }
    // What a dialog does with the keys it is left: Escape cancels; Enter presses the focused
    // push button, or else the default OK.
    if (key == kKeyEscape) {
      dialog_->RouteCancel();
    } else if (key == kKeyReturn) {
      bool on_button = false;
      {
        std::lock_guard lock(mutex_);
        on_button =
            controls_.count(focus_id) != 0 && controls_[focus_id].kind == ControlKind::kPushButton;
      }
      // Accepts locks again, hence the inner scope above.
      if (on_button && Accepts(focus_id)) {
        dialog_->RouteClick(focus_id);
      } else {
        dialog_->RouteOk();
      }
    }
  });
}

bool MemoryBackend::Sync(std::chrono::milliseconds limit) {
  // Shared with the queued task, which may run after this call has timed out and returned.
  auto handled = std::make_shared<bool>(false);
  Post([this, handled] {
    std::lock_guard lock(mutex_);
    *handled = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  // Also wakes when the dialog is over, because RunModal drops the tasks left in the queue; the
  // result is then false. Before the dialog starts it keeps waiting. Called on the UI thread it
  // would hold up the very loop it waits for.
  return changed_.wait_for(lock, limit, [&] { return *handled || (!running_ && quit_); }) &&
         *handled;
}

ControlState MemoryBackend::State(int id) const {
  std::lock_guard lock(mutex_);
  return controls_.at(id);
}

std::vector<std::string> MemoryBackend::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<std::string> MemoryBackend::MessageBoxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::string MemoryBackend::LastCaption() const {
  std::lock_guard lock(mutex_);
  return last_caption_;
}

int MemoryBackend::OffThreadCalls() const {
  std::lock_guard lock(mutex_);
  return off_thread_calls_;
}

bool MemoryBackend::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void MemoryBackend::OnMessageBox(std::function<void(const std::string&)> observer) {
  std::lock_guard lock(mutex_);
  box_observer_ = std::move(observer);
}

int MemoryBackend::RunModal(Dialog& dialog, const DialogTemplate& dialog_template) {
  {
    std::lock_guard lock(mutex_);
    for (const ControlTemplate& c : dialog_template.controls) {
      ControlState state;
      state.kind = c.kind;
      state.text = c.text;
      controls_[c.id] = state;
      order_.push_back(c.id);
      group_starts_[c.id] = c.group;
    }
    ui_thread_ = std::this_thread::get_id();
    dialog_ = &dialog;
    // Set before Initialize, so that OnUiThread holds there and an EndModalLoop made during it is
    // not ignored.
    running_ = true;
  }
  dialog.Initialize();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      // The end goes before queued work: tasks still waiting are not run.
      if (quit_) {
        break;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
  // running_ is still true here, so OnUiThread keeps its answer while the dialog finishes, and a
  // waiting Sync is not told of the end until afterwards.
  dialog.Finish();
  std::lock_guard lock(mutex_);
  running_ = false;
  dialog_ = nullptr;
  queue_.clear();
  changed_.notify_all();
  return result_;
}

void MemoryBackend::EndModalLoop(int result) {
  std::lock_guard lock(mutex_);
  // The first result stands: after 1, a later 2 changes nothing, and RunModal returns 1.
  if (running_ && !quit_) {
    quit_ = true;
    result_ = result;
    changed_.notify_all();
  }
}

bool MemoryBackend::OnUiThread() const {
  std::lock_guard lock(mutex_);
  return running_ && std::this_thread::get_id() == ui_thread_;
}

void MemoryBackend::Post(std::function<void()> call) {
  SendInput(std::move(call));
}

void MemoryBackend::CheckUiThread() {
  // Counts the call and lets it go on. Before the first run ui_thread_ matches no thread, so a
  // call made then counts too.
  if (std::this_thread::get_id() != ui_thread_) {
    ++off_thread_calls_;
  }
}

// Throws std::out_of_range for an id the template lacks. The reference may be used only while the
// lock is held.
ControlState& MemoryBackend::At(int id) {
  CheckUiThread();
  return controls_.at(id);
}

void MemoryBackend::Record(std::string entry) {
  log_.push_back(std::move(entry));
}

std::string MemoryBackend::Text(int id) {
  std::lock_guard lock(mutex_);
  return At(id).text;
}

void MemoryBackend::SetText(int id, const std::string& text) {
  std::lock_guard lock(mutex_);
  At(id).text = text;
  Record("text " + std::to_string(id) + " " + text);
}

void MemoryBackend::Enable(int id, bool enabled) {
  std::lock_guard lock(mutex_);
  At(id).enabled = enabled;
  Record("enable " + std::to_string(id) + " " + Flag(enabled));
}

void MemoryBackend::Show(int id, bool visible) {
  std::lock_guard lock(mutex_);
  At(id).visible = visible;
  Record("show " + std::to_string(id) + " " + Flag(visible));
}

bool MemoryBackend::Checked(int id) {
  std::lock_guard lock(mutex_);
  return At(id).checked;
}

void MemoryBackend::SetChecked(int id, bool checked) {
  std::lock_guard lock(mutex_);
  At(id).checked = checked;
  Record("check " + std::to_string(id) + " " + Flag(checked));
}

void MemoryBackend::LimitText(int id, int characters) {
  std::lock_guard lock(mutex_);
  // Stored for Type to apply later; text already there and text set by SetText are not cut.
  At(id).limit = characters;
  Record("limit " + std::to_string(id) + " " + std::to_string(characters));
}

void MemoryBackend::ResetContent(int id) {
  std::lock_guard lock(mutex_);
  At(id).items.clear();
  At(id).selection = -1;
  Record("reset " + std::to_string(id));
}

void MemoryBackend::AddString(int id, const std::string& text) {
  std::lock_guard lock(mutex_);
  At(id).items.push_back(text);
  Record("add " + std::to_string(id) + " " + text);
}

void MemoryBackend::SetCurSel(int id, int index) {
  std::lock_guard lock(mutex_);
  ControlState& state = At(id);
  // The log keeps the index asked for: 7 on a list of three entries stores -1 but records 7.
  state.selection = index >= 0 && static_cast<size_t>(index) < state.items.size() ? index : -1;
  Record("select " + std::to_string(id) + " " + std::to_string(index));
}

int MemoryBackend::CurSel(int id) {
  std::lock_guard lock(mutex_);
  return At(id).selection;
}

void MemoryBackend::SetMarquee(int id, bool on, int interval_ms) {
  std::lock_guard lock(mutex_);
  At(id).marquee = on;
  At(id).marquee_interval = interval_ms;
  Record("marquee " + std::to_string(id) + " " + Flag(on) + " " + std::to_string(interval_ms));
}

void MemoryBackend::SetIcon(int icon_id, bool large) {
  std::lock_guard lock(mutex_);
  CheckUiThread();
  Record("icon " + std::to_string(icon_id) + " " + Flag(large));
}

void MemoryBackend::MessageBox(const std::string& text, const std::string& caption) {
  std::function<void(const std::string&)> observer;
  {
    std::lock_guard lock(mutex_);
    CheckUiThread();
    boxes_.push_back(text);
    last_caption_ = caption;
    Record("box " + text);
    // Copied so that it can run without the lock, and after the box is recorded, so an observer
    // can inspect the backend or send input.
    observer = box_observer_;
  }
  if (observer) {
    observer(text);
  }
}

}  // namespace tickwell::kit::memory
