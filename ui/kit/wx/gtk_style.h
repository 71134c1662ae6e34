#pragma once

class wxGauge;

namespace tickwell::kit::wx {

// Makes GTK's controls as compact as the dialog units of the template expect: without it an
// entry or a button is drawn taller than the 14 units it has, and its text is cut.
void UseCompactControlStyle();

// GTK draws a progress bar as a thin strip whatever room it has; this one fills its height in
// pixels, inside a one-pixel frame when framed.
void FillProgressBar(wxGauge& gauge, int height, bool framed);

}  // namespace tickwell::kit::wx
