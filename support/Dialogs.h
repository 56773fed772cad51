// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Every message box and file dialog of the system goes through this interface. The window
// program installs the Qt implementation at start-up; tests install a scripted one that records
// what was shown and answers.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Error };

    struct FileRequest {
        QString title;            // empty: the platform's default title
        QString filter;           // Windows-style "Description|pattern;pattern|Description|pattern"
        QString defaultExtension; // without the dot, added when the chosen name has none
        QString initialFolder;
        QString initialFileName;
        bool confirmOverwrite = false; // save dialogs: ask before replacing an existing file
        bool fileMustExist = false;    // open dialogs
    };

    virtual ~Dialogs() = default;

    // A message box with an OK button.
    virtual void Message(Icon icon, const QString& title, const QString& text) = 0;
    // A warning box with Yes and No; true on Yes.
    virtual bool Question(const QString& title, const QString& text) = 0;
    // Open and save dialogs; no value when the user cancels.
    virtual std::optional<QString> OpenFile(const FileRequest& request) = 0;
    virtual std::optional<QString> SaveFile(const FileRequest& request) = 0;
    // A folder chooser; no value when the user cancels.
    virtual std::optional<QString> ChooseFolder(const QString& title, const QString& initialFolder) = 0;
    // One of several items, the proposed one (an index into items) selected at first; the index of
    // the one chosen, no value when the user cancels.
    virtual std::optional<qsizetype> ChooseItem(const QString& title, const QString& text, const QStringList& items,
                                                qsizetype proposed) = 0;
};

// The installed implementation. Throws std::logic_error when none is installed.
Dialogs& TheDialogs();
// Installs an implementation, returning the one it replaces (may be empty).
std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs);

// The application's title, used as the title of error boxes.
QString ApplicationTitle();
