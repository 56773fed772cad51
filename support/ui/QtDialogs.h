// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

class QWidget;

// Dialogs shown with Qt's message boxes and file dialogs, owned by the active window. A file or
// folder dialog whose caller names no folder starts in the folder of the one chosen last through
// this object, before that in the user's home.
class QtDialogs final : public Dialogs {
public:
    void Message(Icon icon, const QString& title, const QString& text) override;
    bool Question(const QString& title, const QString& text) override;
    std::optional<QString> OpenFile(const FileRequest& request) override;
    std::optional<QString> SaveFile(const FileRequest& request) override;
    std::optional<QString> ChooseFolder(const QString& title, const QString& initialFolder) override;
    std::optional<qsizetype> ChooseItem(const QString& title, const QString& text, const QStringList& items,
                                        qsizetype proposed) override;

private:
    QString m_lastFolder;
};

// Turns a Windows-style filter "Description|*.a;*.b|..." into Qt's ";;"-separated form.
QString QtFileFilter(const QString& windowsFilter);
