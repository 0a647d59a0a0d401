#include "app/entry/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace QtTranslations {

std::unique_ptr<QTranslator> install()
{
    auto translator = std::make_unique<QTranslator>();
    // The interface is Chinese whatever the system's language, so Qt's texts are too.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace QtTranslations
