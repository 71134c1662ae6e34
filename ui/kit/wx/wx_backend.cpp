#include "ui/kit/wx/wx_backend.h"

#include <wx/fontenum.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/statline.h>
#include <wx/valtext.h>
#include <wx/wx.h>

#include <cmath>
#include <map>

#include "ui/kit/dialog.h"
#include "ui/kit/wx/dialog_units.h"
#include "ui/kit/wx/gtk_style.h"

namespace tickwell::kit::wx {
namespace {

constexpr int kDefaultMarqueeMs = 30;
constexpr int kClosedListHeight = 14;  // dialog units
constexpr int kFastestMarqueeMs = 15;  // a 2 ms animation would only burn CPU

wxString FromUtf8(const std::string& text) {
  return wxString::FromUTF8(text.data(), text.size());
}

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

// The template's face where the system has it, else a Japanese face close to it: IPA P Gothic
// is proportional with lines one em high, as the template's face is; Noto's lines are taller.
wxFont DialogFont(const DialogTemplate& dialog_template) {
  wxString face;
  for (const char* candidate : {dialog_template.font_face, "IPAPGothic", "Noto Sans CJK JP"}) {
    if (wxFontEnumerator::IsValidFacename(candidate)) {
      face = candidate;
      break;
    }
  }
  return wxFont(wxFontInfo(dialog_template.font_points).FaceName(face));
}

long AlignStyle(Align align) {
  switch (align) {
    case Align::kCenter:
      return wxALIGN_CENTRE_HORIZONTAL;
    case Align::kRight:
      return wxALIGN_RIGHT;
    case Align::kLeft:
      break;
  }
  return wxALIGN_LEFT;
}

wxControl* CreateControl(wxWindow* parent, const ControlTemplate& c) {
  const wxString text = wxString::FromUTF8(c.text);
  const wxWindowID id = c.id > 0 ? c.id : wxID_ANY;
  switch (c.kind) {
    case ControlKind::kText:
      return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize,
                              AlignStyle(c.align) | wxST_NO_AUTORESIZE);
    case ControlKind::kGroupBox:
      return new wxStaticBox(parent, id, text);
    case ControlKind::kEdit: {
      auto* edit = new wxTextCtrl(parent, id, text);
      if (c.digits_only) {
        edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
      }
      return edit;
    }
    case ControlKind::kPushButton:
      return new wxButton(parent, id, text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    case ControlKind::kRadioButton:
      return new wxRadioButton(parent, id, text, wxDefaultPosition, wxDefaultSize,
                               c.group ? wxRB_GROUP : 0);
    case ControlKind::kCheckBox:
      return new wxCheckBox(parent, id, text);
    case ControlKind::kDropDownList:
      return new wxChoice(parent, id);
    case ControlKind::kProgressBar:
      return new wxGauge(parent, id, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    case ControlKind::kEtchedLine:
      return new wxStaticLine(parent, id);
  }
  return nullptr;
}

// The room a control needs for its text: the whole text across, and a whole line up and down.
NeededSize Needed(const ControlTemplate& c, wxControl* control) {
  const wxSize best = control->GetBestSize();
  switch (c.kind) {
    case ControlKind::kText:
    case ControlKind::kPushButton:
    case ControlKind::kRadioButton:
    case ControlKind::kCheckBox:
      return {best.x, best.y};
    case ControlKind::kEdit:
      return {0, best.y};
    case ControlKind::kGroupBox:
      return {best.x, 0};
    case ControlKind::kDropDownList:
      return {0, best.y};
    case ControlKind::kProgressBar:
    case ControlKind::kEtchedLine:
      break;
  }
  return {0, 0};
}

}  // namespace

// The dialog's window: its controls by ID, and the events it hands to the kit.
class WxBackend::Window final : public wxDialog {
 public:
  Window(Dialog& dialog, const DialogTemplate& dialog_template)
      : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8(dialog_template.caption), wxDefaultPosition,
                 wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
        dialog_(dialog) {
    SetFont(DialogFont(dialog_template));
    std::vector<NeededSize> needed;
    for (const ControlTemplate& c : dialog_template.controls) {
      wxControl* control = CreateControl(this, c);
      control->SetFont(GetFont());
      controls_[c.id] = {control, c.kind};
      needed.push_back(Needed(c, control));
    }
    Place(dialog_template, needed);
    Bind(wxEVT_CHAR_HOOK, &Window::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { dialog_.RouteCancel(); });
    Bind(wxEVT_BUTTON, &Window::OnClick, this);
    Bind(wxEVT_CHECKBOX, &Window::OnClick, this);
    Bind(wxEVT_RADIOBUTTON, &Window::OnClick, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { Pulse(event.GetId()); });
    CentreOnScreen();
  }

  ~Window() override {
    for (auto& [id, marquee] : marquees_) {
      marquee.timer->Stop();
    }
  }

  struct Control {
    wxControl* window;
    ControlKind kind;
  };

  Control& At(int id) { return controls_.at(id); }
  template <typename T>
  T* As(int id) {
    return static_cast<T*>(controls_.at(id).window);
  }

  void SetMarquee(int id, bool on, int interval_ms) {
    Marquee& marquee = marquees_[id];
    if (!marquee.timer) {
      marquee.timer = std::make_unique<wxTimer>(this, id);
    }
    marquee.on = on;
    marquee.interval_ms =
        interval_ms == 0 ? kDefaultMarqueeMs : std::max(interval_ms, kFastestMarqueeMs);
    Animate(id);
  }

  // A control disabled while it has the keyboard hands it on as Tab would, since GTK would
  // leave it with no control at all, where not even Escape reaches the dialog. It gets it back
  // when it is enabled again, unless the user has moved it to another control meanwhile.
  void Enable(int id, bool enabled) {
    wxWindow* control = At(id).window;
    if (!enabled && control == wxWindow::FindFocus()) {
      control->Navigate();
      parked_focus_ = {id, wxWindow::FindFocus()};
    }
    control->Enable(enabled);
    if (enabled && parked_focus_.id == id) {
      // Right after a message box the keyboard may not be back in the dialog yet.
      wxWindow* focus = wxWindow::FindFocus();
      if (focus == parked_focus_.holder || focus == nullptr || wxGetTopLevelParent(focus) != this) {
        control->SetFocus();
      }
      parked_focus_ = {};
    }
  }

  // The window manager picks the size it shows from every picture set so far.
  void SetIconPicture(const wxImage& image) {
    wxIcon picture;
    picture.CopyFromBitmap(wxBitmap(image));
    icons_.AddIcon(picture);
    SetIcons(icons_);
  }

  // A marquee moves only while it is on and can be seen.
  void Animate(int id) {
    const auto found = marquees_.find(id);
    if (found == marquees_.end()) {
      return;
    }
    Marquee& marquee = found->second;
    if (marquee.on && At(id).window->IsShown()) {
      marquee.timer->Start(marquee.interval_ms);
    } else {
      marquee.timer->Stop();
      // A pulsed GTK bar animates on every frame of the window, seen or not, until it is
      // given a value.
      As<wxGauge>(id)->SetValue(0);
    }
  }

 private:
  struct Marquee {
    std::unique_ptr<wxTimer> timer;
    bool on = false;
    int interval_ms = kDefaultMarqueeMs;
  };

  void Place(const DialogTemplate& dialog_template, const std::vector<NeededSize>& needed) {
    const wxSize alphabet = GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const DialogUnits units = FitDialogUnits((alphabet.x / 26 + 1) / 2, GetCharHeight(),
                                             dialog_template.controls, needed);
    const auto px = [](int du, double per_unit) {
      return static_cast<int>(std::lround(du * per_unit));
    };
    for (size_t i = 0; i < dialog_template.controls.size(); ++i) {
      const ControlTemplate& c = dialog_template.controls[i];
      // The template's height of a drop-down list is that of the open list; the closed box is
      // as tall as an edit, which leaves room for the line GTK draws once it holds entries.
      const int height = c.kind == ControlKind::kDropDownList
                             ? std::max(needed[i].height, px(kClosedListHeight, units.y))
                             : px(c.height, units.y);
      At(c.id).window->SetSize(px(c.x, units.x), px(c.y, units.y), px(c.width, units.x),
                               std::max(height, 1));
      if (c.kind == ControlKind::kProgressBar) {
        FillProgressBar(*As<wxGauge>(c.id), height, c.border);
      }
    }
    SetClientSize(px(dialog_template.width, units.x), px(dialog_template.height, units.y));
  }

  void OnCharHook(wxKeyEvent& event) {
    int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
      key = kKeyReturn;
    } else if (key == WXK_ESCAPE) {
      key = kKeyEscape;
    }
    const wxWindow* focus = wxWindow::FindFocus();
    if (dialog_.RouteMessage({Message::Type::kKeyDown, key, focus ? focus->GetId() : 0})) {
      return;
    }
    if (key == kKeyEscape) {
      dialog_.RouteCancel();
      return;
    }
    event.Skip();
  }

  void OnClick(wxCommandEvent& event) { dialog_.RouteClick(event.GetId()); }

  void Pulse(int id) {
    if (const auto found = controls_.find(id); found != controls_.end()) {
      static_cast<wxGauge*>(found->second.window)->Pulse();
    }
  }

  Dialog& dialog_;
  std::map<int, Control> controls_;
  std::map<int, Marquee> marquees_;
  wxIconBundle icons_;
  struct ParkedFocus {
    int id = 0;                        // the disabled control the keyboard belongs to; 0: none
    const wxWindow* holder = nullptr;  // where it went meanwhile
  };
  ParkedFocus parked_focus_;
};

WxBackend::WxBackend(std::vector<IconResource> icons) : icons_(std::move(icons)) {}

WxBackend::~WxBackend() = default;

int WxBackend::RunModal(Dialog& dialog, const DialogTemplate& dialog_template) {
  UseCompactControlStyle();
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
    wxImage::AddHandler(new wxPNGHandler);
  }
  window_ = std::make_unique<Window>(dialog, dialog_template);
  dialog.Initialize();
  const int result = window_->ShowModal();
  dialog.Finish();
  window_.reset();
  return result;
}

void WxBackend::EndModalLoop(int result) {
  // An end asked for before ShowModal has made the window modal, by the dialog's own start-up,
  // waits for the loop: EndModal would do nothing yet, and the loop would then never end. The
  // window's events, the close box among them, come only once the loop runs.
  if (!OnUiThread() || (window_ && !window_->IsModal())) {
    Post([this, result] { EndModalLoop(result); });
    return;
  }
  if (window_) {
    window_->EndModal(result);
  }
}

bool WxBackend::OnUiThread() const {
  return wxThread::IsMain();
}

void WxBackend::Post(std::function<void()> call) {
  wxTheApp->CallAfter(std::move(call));
}

std::string WxBackend::Text(int id) {
  const Window::Control& control = window_->At(id);
  if (control.kind == ControlKind::kEdit) {
    return ToUtf8(static_cast<wxTextCtrl*>(control.window)->GetValue());
  }
  return ToUtf8(control.window->GetLabelText());
}

void WxBackend::SetText(int id, const std::string& text) {
  const Window::Control& control = window_->At(id);
  if (control.kind == ControlKind::kEdit) {
    static_cast<wxTextCtrl*>(control.window)->ChangeValue(FromUtf8(text));
  } else {
    control.window->SetLabelText(FromUtf8(text));
  }
}

void WxBackend::Enable(int id, bool enabled) {
  window_->Enable(id, enabled);
}

void WxBackend::Show(int id, bool visible) {
  window_->At(id).window->Show(visible);
  window_->Animate(id);
}

bool WxBackend::Checked(int id) {
  const Window::Control& control = window_->At(id);
  if (control.kind == ControlKind::kRadioButton) {
    return static_cast<wxRadioButton*>(control.window)->GetValue();
  }
  return static_cast<wxCheckBox*>(control.window)->GetValue();
}

void WxBackend::SetChecked(int id, bool checked) {
  const Window::Control& control = window_->At(id);
  if (control.kind == ControlKind::kRadioButton) {
    static_cast<wxRadioButton*>(control.window)->SetValue(checked);
  } else {
    static_cast<wxCheckBox*>(control.window)->SetValue(checked);
  }
}

void WxBackend::LimitText(int id, int characters) {
  window_->As<wxTextCtrl>(id)->SetMaxLength(static_cast<unsigned long>(characters));
}

void WxBackend::ResetContent(int id) {
  window_->As<wxChoice>(id)->Clear();
}

void WxBackend::AddString(int id, const std::string& text) {
  window_->As<wxChoice>(id)->Append(FromUtf8(text));
}

void WxBackend::SetCurSel(int id, int index) {
  window_->As<wxChoice>(id)->SetSelection(index);
}

int WxBackend::CurSel(int id) {
  return window_->As<wxChoice>(id)->GetSelection();
}

void WxBackend::SetMarquee(int id, bool on, int interval_ms) {
  window_->SetMarquee(id, on, interval_ms);
}

void WxBackend::SetIcon(int icon_id, bool large) {
  for (const IconResource& icon : icons_) {
    if (icon.id != icon_id || icon.png_images.empty()) {
      continue;
    }
    // The resource lists its pictures from small to large.
    const std::span<const unsigned char> png =
        large ? icon.png_images.back() : icon.png_images.front();
    wxMemoryInputStream stream(png.data(), png.size());
    const wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (image.IsOk()) {
      window_->SetIconPicture(image);
    }
  }
}

void WxBackend::MessageBox(const std::string& text, const std::string& caption) {
  wxMessageDialog box(window_.get(), FromUtf8(text), FromUtf8(caption), wxOK | wxICON_NONE);
  box.ShowModal();
}

}  // namespace tickwell::kit::wx
