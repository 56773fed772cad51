// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders dragged onto the main window: an ".mp3" or ".smp" file goes into edFileName, a
// folder into edDirname, as if typed there.
#include "FileNames.h"
#include "PathBytes.h"
#include "TolvaneFrm.h"
#include "ui_TolvaneFrm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <optional>

namespace {

// The one local path that a "text/uri-list" names, as bytes: the name is percent-decoded from the
// list's own bytes, so a name that is not UTF-8 keeps its bytes. Comment lines are skipped; a list
// of several entries, a remote one or an entry that is not a file URL gives none.
std::optional<QByteArray> SingleLocalPath(const QByteArray& uriList) {
    std::optional<QByteArray> path;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (path || !line.toLower().startsWith("file:"))
            return std::nullopt;
        QByteArray rest = line.mid(5);
        if (rest.startsWith("//")) {
            // An authority: nothing or "localhost" is this machine.
            const qsizetype slash = rest.indexOf('/', 2);
            const QByteArray host = rest.mid(2, slash < 0 ? -1 : slash - 2);
            if (slash < 0 || !(host.isEmpty() || host.toLower() == "localhost"))
                return std::nullopt;
            rest = rest.mid(slash);
        }
        const QByteArray decoded = QByteArray::fromPercentEncoding(rest);
        if (!decoded.startsWith('/') || decoded.contains('\0'))
            return std::nullopt;
        path = decoded;
    }
    return path;
}

} // namespace

QLineEdit* TfrmTolvane::DropTarget(const QMimeData& data, QString& path) const {
    const std::optional<QByteArray> bytes = SingleLocalPath(data.data(QStringLiteral("text/uri-list")));
    if (!bytes)
        return nullptr;
    path = PathFromBytes(*bytes);
    if (IsExistingFolder(path))
        return ui->edDirname;
    if (IsExistingFile(path) && (IsMp3Name(path) || IsSmpName(path)))
        return ui->edFileName;
    return nullptr;
}

void TfrmTolvane::dragEnterEvent(QDragEnterEvent* event) {
    QString path;
    if (isEnabled() && DropTarget(*event->mimeData(), path))
        event->acceptProposedAction();
}

void TfrmTolvane::dragMoveEvent(QDragMoveEvent* event) {
    QString path;
    if (isEnabled() && DropTarget(*event->mimeData(), path))
        event->acceptProposedAction();
}

void TfrmTolvane::dropEvent(QDropEvent* event) {
    QString path;
    QLineEdit* target = isEnabled() ? DropTarget(*event->mimeData(), path) : nullptr;
    if (!target)
        return;
    target->setText(path);
    event->acceptProposedAction();
}
