#include "app/ApplicationSetup.h"

#include <QApplication>

#include "app/AppIcon.h"
#include "app/Fonts.h"
#include "app/QtTranslations.h"

namespace korimba {

void set_up_application() {
    QApplication::setApplicationName(QStringLiteral("korimba"));
    QApplication::setApplicationVersion(QStringLiteral(KORIMBA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("korimba"));
    QApplication::setWindowIcon(app_icon());
    QApplication::setFont(gothic_font(9));
    install_qt_translations();  // without them Qt's own dialogs speak English
    // The exit sequence ends the program, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace korimba
