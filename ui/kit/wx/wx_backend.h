#pragma once

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "ui/kit/backend.h"

namespace tickwell::kit::wx {

// An icon resource: the same picture at several sizes, small to large, as PNG images.
struct IconResource {
  int id;
  std::vector<std::span<const unsigned char>> png_images;
};

// The kit on wxWidgets. Only the GUI thread touches widgets: the kit brings every call from a
// worker here through Post, which queues it on the application's event loop.
class WxBackend final : public Backend {
 public:
  explicit WxBackend(std::vector<IconResource> icons);
  ~WxBackend() override;

  int RunModal(Dialog& dialog, const DialogTemplate& dialog_template) override;
  void EndModalLoop(int result) override;
  bool OnUiThread() const override;
  void Post(std::function<void()> call) override;

  std::string Text(int id) override;
  void SetText(int id, const std::string& text) override;
  void Enable(int id, bool enabled) override;
  void Show(int id, bool visible) override;
  bool Checked(int id) override;
  void SetChecked(int id, bool checked) override;
  void LimitText(int id, int characters) override;
  void ResetContent(int id) override;
  void AddString(int id, const std::string& text) override;
  void SetCurSel(int id, int index) override;
  int CurSel(int id) override;
  void SetMarquee(int id, bool on, int interval_ms) override;
  void SetIcon(int icon_id, bool large) override;
  void MessageBox(const std::string& text, const std::string& caption) override;

 private:
  class Window;

  std::vector<IconResource> icons_;
  std::unique_ptr<Window> window_;
};

}  // namespace tickwell::kit::wx
