#pragma once

namespace tickwell::kit::wx {

// Makes GTK's controls as compact as the dialog units of the template expect: without it an
// entry or a button is drawn taller than the 14 units it has, and its text is cut.
void UseCompactControlStyle();

}  // namespace tickwell::kit::wx
