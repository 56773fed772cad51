// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

class IniFile;

// The locale that names the language of messages, as gettext finds it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty; empty when none is.
QString MessagesLocale();

// The language file that a locale asks for: "spa.lan" for a Spanish locale ("es", "es_MX.UTF-8",
// "es@euro"), else "eng.lan", or "spa.lan" when englishExists is false.
QString LanguageFileForLocale(const QString& locale, bool englishExists);

// The language of a language file, named by its file name: an ISO 639-2 code ("spa.lan" Spanish,
// "eng.lan" English, "fra.lan" French); QLocale::AnyLanguage for any other name.
QLocale::Language LanguageOfFile(const QString& fileName);

// The language a program starts with.
struct StartLanguage {
    QString path;            // the language file to load (a full path); empty when there is none
    bool fromLocale = false; // chosen from the locale, not recorded in the settings file yet
    // With no path: the language file the locale asks for, when there is one, for the window to
    // speak while it asks the user and to offer first.
    QString offered;
};

// The language file recorded in the settings file ("LANGUAGE"/"FILE") when it exists in the user's
// folder; else, when the programs run installed, the one the locale asks for (from the user's
// folder, else the shipped one); else none, and the window asks the user, speaking meanwhile the
// one the locale asks for (offered) when it lies in the program's folder, as the command line then
// speaks it; without that either, the built-in texts. The settings file is read once (an IniFile
// raises when it cannot be read); the second form takes it as read.
StartLanguage FindStartLanguage();
StartLanguage FindStartLanguage(const IniFile& settings);

// Records a language file as the one to start with: its bare name, without the folder, as
// "LANGUAGE"/"FILE" of the settings file. Throws AppError "Unable to write to %s" when it cannot.
void RecordLanguage(const QString& fileName);
