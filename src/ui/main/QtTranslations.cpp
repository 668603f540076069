/*
 * Installs Qt's Chinese translation only for "Simplified Chinese" and removes it for any other
 * name, with one translator owned by the application object.
 */
#include "main/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
QTranslator& Translator()
{
    static QTranslator* translator = new QTranslator(QCoreApplication::instance());
    return *translator;
}
// Tracks whether the translator is installed now. Removal happens only when it is, and a repeated
// Chinese call does not load it again.
bool g_installed = false;
}   // namespace

bool ApplyQtTranslations(const QString& languageName)
{
    QTranslator& translator = Translator();
    if (languageName != u"Simplified Chinese") {
        if (g_installed)
            QCoreApplication::removeTranslator(&translator);
        g_installed = false;
        return true;
    }
    if (g_installed)
        return true;
    if (!translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    g_installed = QCoreApplication::installTranslator(&translator);
    return g_installed;
}
