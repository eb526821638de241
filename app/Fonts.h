#pragma once
// The Japanese Gothic face the windows were designed with, with the free
// Gothic faces that stand in for it where it is not installed.

#include <QFont>
#include <QStringList>

namespace korimba {

/// The families tried in order: the design's face first, then its stand-ins.
QStringList gothic_families();

/// The Gothic face at `point_size`, bold or not.
QFont gothic_font(int point_size, bool bold = false);

}  // namespace korimba
