#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korimba {

QString system_qt_translations() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QTranslator* install_qt_translations(const QString& folder) {
    // Japanese whatever the user's locale: every other text is Japanese too.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace korimba
