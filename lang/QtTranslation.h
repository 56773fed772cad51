// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Qt's own texts (the standard buttons of message boxes, file dialogs) in the language of a
// language file (LanguageOfFile), through Qt's translations ("qtbase_es.qm" of Debian's
// qt6-translations-l10n). Qt's built-in English stands for English, for a language without a
// translation and for a file whose name names no language. Replaces the translation of the
// language used before; needs the application object.
void UseQtTranslation(const QString& languageFile);
