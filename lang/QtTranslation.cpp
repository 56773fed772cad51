// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtTranslation.h"

#include "StartLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

void UseQtTranslation(const QString& languageFile) {
    // The static translator survives between calls, so each call first removes the one installed
    // before and at most one Qt translation is ever installed.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QLocale::Language language = LanguageOfFile(languageFile);
    // English or an unrecognised file name returns with the previous translation already removed,
    // leaving Qt's built-in texts.
    if (language == QLocale::AnyLanguage || language == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    // The static keeps the installed translator alive, since the application does not take
    // ownership of it.
    installed = std::move(translator);
}
