/*
 * Styles GTK controls through CSS providers, for the whole screen or for one widget's style
 * context. The screen-wide rules strip the minimum sizes and padding that would make controls
 * outgrow their template; FillProgressBar then builds rules for a single gauge from its pixel
 * height.
 */
#include "ui/kit/wx/gtk_style.h"

#include <gtk/gtk.h>
#include <wx/gauge.h>

#include <algorithm>
#include <string>

namespace tickwell::kit::wx {
namespace {

constexpr char kCompactStyle[] = R"css(
button { min-height: 0; min-width: 0; padding: 1px 6px; }
entry { min-height: 0; padding: 0 4px; }
combobox button.combo { min-height: 0; padding: 0 4px; }
checkbutton, radiobutton { min-height: 0; padding: 0; }
)css";

void AddStyle(GtkStyleContext* context, const std::string& css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference to the provider, so the one from creation is dropped
  // here.
  g_object_unref(provider);
}

}  // namespace

void UseCompactControlStyle() {
  GdkScreen* screen = gdk_screen_get_default();
  // Without a display there is no screen to style.
  if (screen == nullptr) {
    return;
  }
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCompactStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void FillProgressBar(wxGauge& gauge, int height, bool framed) {
  const int frame = framed ? 1 : 0;
  // The frame takes a pixel at the top and one at the bottom: 20 framed leaves 18 for the trough.
  // The floor of 1 keeps the CSS length positive for a height of 2 or less.
  const std::string bar = std::to_string(std::max(height - 2 * frame, 1));
  // The frame is the bar's own node; the height is that of the trough and the moving block
  // inside it, which take their style from the bar's.
  GtkWidget* widget = static_cast<GtkWidget*>(gauge.GetHandle());
  AddStyle(gtk_widget_get_style_context(widget),
           "progressbar { min-height: 0; padding: 0; border: " + std::to_string(frame) +
               "px solid @borders; }"
               "trough, progress { min-height: " +
               bar + "px; margin: 0; padding: 0; border: none; border-radius: 0; }");
}

}  // namespace tickwell::kit::wx
