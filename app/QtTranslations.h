#pragma once
// Qt's own texts (the save-file dialog, its overwrite prompt, the standard
// buttons) in Japanese, as the rest of the program speaks.

#include <QString>

class QTranslator;

namespace korimba {

/// The folder where the system keeps Qt's translations.
QString system_qt_translations();

/// Installs Qt's Japanese texts (qtbase_ja) from `folder` in the running
/// application. Null when they are not there: Qt then speaks English, and
/// nothing else changes.
QTranslator* install_qt_translations(const QString& folder = system_qt_translations());

}  // namespace korimba
