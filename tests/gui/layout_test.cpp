// The real dialog on the wx backend, in a virtual display: every text must have the room that
// GTK needs to draw it whole.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/wx.h>

#include <cmath>

#include "link/gateway_link.h"
#include "tests/support/fake_devices.h"
#include "ui/control_ids.h"
#include "ui/control_table.h"
#include "ui/kit/wx/wx_backend.h"
#include "ui/tickwell_dlg.h"

namespace tickwell {
namespace {

struct Measured {
  int id;
  wxRect rect;
  wxSize best;
  int drawn_height;  // the height GTK draws the control at when it has room
};

TEST(WxLayout, EveryTextFitsItsControl) {
  GatewayLink link;
  test::FakeDevices devices;
  devices.Set({test::Port("ゲートウェイ USB シリアル ポート (/dev/ttyUSB0)")});
  kit::wx::WxBackend backend({});
  CTickwellDlg dialog(backend, link, devices);

  std::vector<Measured> measured;
  wxSize client;
  wxTheApp->CallAfter([&] {
    for (const kit::ControlTemplate& c : MainDialogTemplate().controls) {
      if (c.id <= 0) {
        continue;
      }
      wxWindow* control = wxWindow::FindWindowById(c.id);
      ASSERT_NE(control, nullptr) << c.id;
      // What GTK would draw of its own: the size wx set aside, shown, as the busy indicator is.
      GtkWidget* widget = static_cast<GtkWidget*>(control->GetHandle());
      int set_width = 0;
      int set_height = 0;
      gtk_widget_get_size_request(widget, &set_width, &set_height);
      gtk_widget_set_size_request(widget, -1, -1);
      control->Show();
      int drawn_height = 0;
      gtk_widget_get_preferred_height(widget, &drawn_height, nullptr);
      gtk_widget_set_size_request(widget, set_width, set_height);
      measured.push_back({c.id, control->GetRect(), control->GetBestSize(), drawn_height});
      client = control->GetParent()->GetClientSize();
    }
    dialog.EndDialog(kit::kIdCancel);
  });
  dialog.DoModal();

  ASSERT_EQ(measured.size(), MainDialogTemplate().controls.size() - 1);
  const wxRect inside(wxPoint(0, 0), client);
  const double unit_x = client.x / static_cast<double>(MainDialogTemplate().width);
  const double unit_y = client.y / static_cast<double>(MainDialogTemplate().height);
  for (const Measured& m : measured) {
    const auto& c =
        *std::find_if(MainDialogTemplate().controls.begin(), MainDialogTemplate().controls.end(),
                      [&](const kit::ControlTemplate& t) { return t.id == m.id; });
    EXPECT_TRUE(inside.Contains(m.rect)) << m.id;
    if (c.kind == kit::ControlKind::kProgressBar) {
      // The busy indicator fills its slot of the template, and GTK draws it that tall.
      EXPECT_NEAR(m.rect.x, c.x * unit_x, 1) << m.id;
      EXPECT_NEAR(m.rect.y, c.y * unit_y, 1) << m.id;
      EXPECT_NEAR(m.rect.width, c.width * unit_x, 1) << m.id;
      EXPECT_NEAR(m.rect.height, c.height * unit_y, 1) << m.id;
      EXPECT_EQ(m.drawn_height, m.rect.height) << m.id;
    }
    if (c.kind == kit::ControlKind::kEdit || c.kind == kit::ControlKind::kDropDownList) {
      EXPECT_GE(m.rect.height, m.best.y) << m.id;
    } else if (c.kind != kit::ControlKind::kProgressBar &&
               c.kind != kit::ControlKind::kEtchedLine) {
      EXPECT_GE(m.rect.width, m.best.x) << m.id;
      if (c.kind != kit::ControlKind::kGroupBox) {
        EXPECT_GE(m.rect.height, m.best.y) << m.id;
      }
    }
  }
}

}  // namespace
}  // namespace tickwell
