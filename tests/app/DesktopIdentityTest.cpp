// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's identity towards the desktop: the id of its desktop entry and its icon,
// taken from the install prefix when installed and from the program itself when portable.
#include "DesktopIdentity.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {
QImage Rendered(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QString SourceFile(const QString& name) {
    return QString::fromUtf8(TestSourceDir) + QStringLiteral("/dist/") + name;
}
} // namespace

TEST(DesktopIdentity, APortableProgramShowsTheIconBuiltIntoIt) {
    const QImage shipped = Rendered(QIcon(SourceFile(ApplicationId() + QStringLiteral(".svg"))));
    ASSERT_FALSE(shipped.isNull()) << "the SVG icon engine is missing (libqt6svg6)";
    ASSERT_NE(shipped.pixel(16, 16), 0u) << "the icon's middle is transparent";
    EXPECT_EQ(Rendered(ApplicationIcon()), shipped);
}

TEST(DesktopIdentity, AnInstalledProgramShowsTheInstalledIcon) {
    const TempInstall install;
    const QString folder = install.Prefix() + QStringLiteral("share/icons/hicolor/scalable/apps/");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteAll(
        folder + ApplicationId() + QStringLiteral(".svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#f00"/></svg>)");
    const QImage icon = Rendered(ApplicationIcon());
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixel(16, 16), qRgb(255, 0, 0));
}

TEST(DesktopIdentity, TheApplicationNamesItsDesktopEntryAndCarriesTheIcon) {
    ApplyDesktopIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), ApplicationId());
    EXPECT_EQ(Rendered(QGuiApplication::windowIcon()), Rendered(ApplicationIcon()));
    // The entry of that name is the one installed, and names the icon by the same id.
    const QByteArray entry = ReadAll(SourceFile(ApplicationId() + QStringLiteral(".desktop")));
    EXPECT_TRUE(entry.contains(QByteArray("\nIcon=" + ApplicationId().toUtf8() + '\n'))) << entry.toStdString();
    QGuiApplication::setDesktopFileName(QString());
    QGuiApplication::setWindowIcon(QIcon());
}
