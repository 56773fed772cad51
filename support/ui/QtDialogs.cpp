// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtDialogs.h"

#include "PathBytes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// None, and any value the switch does not list, falls through to NoIcon; Error maps to Qt's
// Critical icon.
QMessageBox::Icon ToQt(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Error:
        return QMessageBox::Critical;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Where a dialog starts when its caller names no folder: the folder used last, else the user's home
// (never the folder the program happened to be started from).
QString StartFolder(const QString& requested, const QString& lastFolder) {
    if (!requested.isEmpty())
        return requested;
    return lastFolder.isEmpty() ? QDir::homePath() : lastFolder;
}

// The texts are shown as they are: a file name or a translated text that looks like markup must
// not turn the message into rich text, which would also join its lines.
int RunMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                  QMessageBox::StandardButtons buttons) {
    // The box has the active window as parent, or none when no window is active; its text is set
    // only after the plain format.
    QMessageBox box(icon, title, QString(), buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // exec returns the StandardButton that closed the box, which Question compares with Yes.
    return box.exec();
}

// lastFolder is the caller's remembered folder; it changes only when the dialog is accepted with a
// file.
std::optional<QString> RunFileDialog(const Dialogs::FileRequest& request, QFileDialog::AcceptMode mode,
                                     QString& lastFolder) {
    // A full initial name opens its own folder.
    const bool fullName = QFileInfo(request.initialFileName).isAbsolute();
    QFileDialog dialog(QApplication::activeWindow(), request.title,
                       fullName ? request.initialFolder : StartFolder(request.initialFolder, lastFolder),
                       QtFileFilter(request.filter));
    // The same setup serves opening and saving; only the mode and the file-mode branch below
    // differ.
    dialog.setAcceptMode(mode);
    // Qt adds this suffix only to a typed name that has none.
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.initialFileName.isEmpty())
        dialog.selectFile(request.initialFileName);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setFileMode(QFileDialog::AnyFile);
        // With confirmOverwrite false, Qt does not ask about an existing file, so the caller can
        // ask its own question once.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    } else {
        // Without fileMustExist an open dialog also accepts a name that does not exist yet.
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    // A cancelled dialog, or one with nothing selected, leaves lastFolder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    // path() is the chosen file's folder: a later dialog given no folder starts there.
    lastFolder = QFileInfo(chosen).path();
    return PathFromQtName(chosen);
}
} // namespace

QString QtFileFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(u'|');
    QStringList filters;
    // Parts go in description/pattern pairs; a trailing odd part is ignored. Example:
    // "Songs|*.smp;*.SMP|All|*.*" becomes "Songs (*.smp *.SMP);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

void QtDialogs::Message(Icon icon, const QString& title, const QString& text) {
    RunMessageBox(ToQt(icon), title, text, QMessageBox::Ok);
}

bool QtDialogs::Question(const QString& title, const QString& text) {
    // A question always shows the warning icon; anything but Yes, including closing the box,
    // counts as No.
    return RunMessageBox(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::OpenFile(const FileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen, m_lastFolder);
}

std::optional<QString> QtDialogs::SaveFile(const FileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave, m_lastFolder);
}

std::optional<QString> QtDialogs::ChooseFolder(const QString& title, const QString& initialFolder) {
    // getExistingDirectory returns an empty string when cancelled, which the next line turns into
    // nullopt.
    const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title,
                                                             StartFolder(initialFolder, m_lastFolder));
    if (folder.isEmpty())
        return std::nullopt;
    m_lastFolder = folder;
    return PathFromQtName(folder);
}

std::optional<qsizetype> QtDialogs::ChooseItem(const QString& title, const QString& text, const QStringList& items,
                                               qsizetype proposed) {
    bool chosen = false;
    // The list is not editable, so the returned text is one of the items; the index is narrowed to
    // int for Qt.
    const QString item =
        QInputDialog::getItem(QApplication::activeWindow(), title, text, items, int(proposed), false, &chosen);
    if (!chosen)
        return std::nullopt;
    // With duplicate texts, indexOf gives the first matching index, not necessarily the row
    // picked.
    return items.indexOf(item);
}
