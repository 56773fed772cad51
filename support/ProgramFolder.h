// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The two ways the programs run, decided in one place:
// - portable: everything the programs read or write by fixed name lies in the program's folder;
// - installed: the executable's real folder is named "bin" and "../share/tolvane" lies beside it.
//   The user's files then live in the XDG folders of the user, the shipped files under the
//   install prefix, and nothing is written under the prefix.

// The program's folder: the folder of the running executable, with a trailing '/'.
QString ProgramFolder();

// Points ProgramFolder() at another folder (tests); the programs then run portable. An empty text
// returns to the executable's folder.
void SetProgramFolder(const QString& folder);

// The install prefix (with a trailing '/') when an executable in this folder runs installed, else
// an empty text.
QString InstallPrefixOf(const QString& executableFolder);
bool IsInstalled();

// Makes the programs run installed under that prefix (tests). An empty text returns to the rule.
void SetInstallPrefix(const QString& prefix);

enum class UserFiles {
    Settings, // the key file, the settings file, the language files written or chosen
    Log,      // the activity log's folder "LOGS"
};
// Where the user's files of that kind live, with a trailing '/': the program's folder (portable),
// else "$XDG_CONFIG_HOME/tolvane/" or "$XDG_STATE_HOME/tolvane/" (by default under ~/.config and
// ~/.local/state).
QString UserFolder(UserFiles kind = UserFiles::Settings);

enum class ShippedFiles {
    Languages, // *.lan
    Plugins,   // bass*.so
    Icons,     // the application's icon, in the icon theme's folder of scalable icons
};
// Where the files shipped with the programs lie, with a trailing '/': the program's folder
// (portable), else "<prefix>/share/tolvane/lang/", "<prefix>/lib/tolvane/plugins/" or
// "<prefix>/share/icons/hicolor/scalable/apps/".
QString ShippedFolder(ShippedFiles kind);

// Creates the user's folder of that kind when it is missing, readable by its owner alone (0700),
// and, for the settings, copies into it the shipped language files it lacks. Nothing to do in
// portable mode. Throws AppError naming the folder when it cannot be created or written.
void PrepareUserFolder(UserFiles kind = UserFiles::Settings);

// Creates a folder (and the folders above it) when it is missing, the folder itself readable by its
// owner alone (0700). Throws AppError "Cannot create folder "%s". %s".
void CreatePrivateFolder(const QString& folder);

// The running program's base name ("tolvane", "tolvane-cli").
QString ProgramName();

// The settings file: the window program's name with ".ini" in the user's folder. The
// command-line program reads the same file.
QString SettingsFilePath();
