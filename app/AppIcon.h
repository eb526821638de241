#pragma once
// The program's icon, drawn once from its SVG at the sizes desktops ask for.

#include <QIcon>

namespace korimba {

/// The icon of the windows and the about box.
QIcon app_icon();

}  // namespace korimba
