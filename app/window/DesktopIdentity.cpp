// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopIdentity.h"

#include "ProgramFolder.h"

#include <QGuiApplication>

// The icon lives in this library's resources; a static library must register them itself.
static void RegisterIcon() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(ApplicationIcon);
        return true;
    }();
    Q_UNUSED(registered);
}

QString ApplicationId() {
    return QStringLiteral(TOLVANE_APP_ID);
}

QIcon ApplicationIcon() {
    const QString file = ApplicationId() + QStringLiteral(".svg");
    if (IsInstalled())
        return QIcon(ShippedFolder(ShippedFiles::Icons) + file);
    RegisterIcon();
    return QIcon(QStringLiteral(":/icons/") + file);
}

void ApplyDesktopIdentity() {
    QGuiApplication::setDesktopFileName(ApplicationId());
    QGuiApplication::setWindowIcon(ApplicationIcon());
}
