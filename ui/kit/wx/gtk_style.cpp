#include "ui/kit/wx/gtk_style.h"

#include <gtk/gtk.h>

namespace tickwell::kit::wx {
namespace {

constexpr char kCompactStyle[] = R"css(
button { min-height: 0; min-width: 0; padding: 1px 6px; }
entry { min-height: 0; padding: 0 4px; }
combobox button.combo { min-height: 0; padding: 0 4px; }
checkbutton, radiobutton { min-height: 0; padding: 0; }
progressbar trough, progressbar progress { min-height: 6px; }
)css";

}  // namespace

void UseCompactControlStyle() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) {
    return;
  }
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCompactStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace tickwell::kit::wx
