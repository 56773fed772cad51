// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders dropped on the main window.
#include "PathBytes.h"
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A "text/uri-list" naming the paths, percent-encoded from their bytes.
QByteArray UriList(const QStringList& paths) {
    QByteArray list;
    for (const QString& path : paths)
        list += "file://" + PathToBytes(path).toPercentEncoding("/") + "\r\n";
    return list;
}

// Drags the data over the window and drops them; true when the window took them.
bool Drop(TfrmTolvane& window, const QByteArray& uriList) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    const QPoint inside(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Clearing the accepted flag before sending makes isAccepted report only what the window's
    // handler decided.
    enter.ignore();
    QCoreApplication::sendEvent(&window, &enter);
    // As in a real drag, a refused enter is followed by no drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}
} // namespace

TEST_F(WindowTest, ADroppedFileOrFolderFillsItsEditAsIfTyped) {
    WriteSettings("spa.lan");
    const auto window = Start();
    auto* fileName = Control<QLineEdit>(*window, "edFileName");
    auto* dirname = Control<QLineEdit>(*window, "edDirname");
    EXPECT_FALSE(fileName->acceptDrops()) << "drops on the edits reach the window";

    // A space, "%" and brackets in the name check that the window decodes the URL rather than
    // taking it as written.
    const QString song = File("canción 50% [uno].mp3");
    WriteAll(song, "ID3");
    ASSERT_TRUE(Drop(*window, UriList({song})));
    EXPECT_EQ(fileName->text(), song);
    EXPECT_EQ(Caption(*window, "btnConvertSingle"), QStringLiteral("Convertir a .smp")) << "its handler ran";
    EXPECT_EQ(dirname->text(), QString());

    const QString music = File("Música");
    ASSERT_TRUE(QDir().mkdir(music));
    // The list as a file manager may send it: a comment line, which must be skipped, and the host
    // "localhost", which must count as this machine.
    ASSERT_TRUE(Drop(*window, "# from a file manager\r\nfile://localhost" +
                                  QFile::encodeName(music).toPercentEncoding("/") + "\r\n"));
    EXPECT_EQ(dirname->text(), music);
    EXPECT_EQ(fileName->text(), song);

    const QString scrambled = File("SONG.SMP");
    WriteAll(scrambled, "x");
    EXPECT_TRUE(Drop(*window, UriList({scrambled})));
    EXPECT_EQ(fileName->text(), scrambled);
    EXPECT_EQ(Caption(*window, "btnConvertSingle"), QStringLiteral("Convertir a .mp3"));

    // A name that is not UTF-8 (Latin-1 "canción") keeps its bytes from the drop to the edit.
    const QByteArray latin1 = PathToBytes(File("canci")) + "\xe9n.mp3";
    // The file is made with open() on raw bytes so that no name encoding of Qt's stands between
    // the test and the name on disk.
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(Drop(*window, UriList({PathFromBytes(latin1)})));
    EXPECT_EQ(PathToBytes(fileName->text()), latin1);
    EXPECT_EQ(Caption(*window, "btnConvertSingle"), QStringLiteral("Convertir a .smp")) << "its handler ran";
}

// Checks that every drop naming anything other than one existing .mp3 or .smp file or one folder
// on this machine is refused and changes neither edit.
TEST_F(WindowTest, DropsTheWindowCannotUseAreRefused) {
    WriteSettings("spa.lan");
    const auto window = Start();
    // "ſ" (long s) is "s" to Unicode case folding, but only a to z change case in a file name.
    const QString text = File("notes.txt"), song = File("a.mp3"), longS = File("a.ſmp");
    WriteAll(text, "x");
    WriteAll(song, "x");
    WriteAll(longS, "x");
    const struct {
        const char* why;
        QByteArray uriList;
    } cases[] = {
        {"not an audio file", UriList({text})},
        {"an extension that is .smp only to Unicode case folding", UriList({longS})},
        {"missing", UriList({File("missing.mp3")})},
        {"two files", UriList({song, song})},
        {"another machine", "file://server" + QFile::encodeName(song) + "\r\n"},
        {"not a file URL", "https://example.org/a.mp3\r\n"},
        {"nothing", "# only a comment\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Drop(*window, c.uriList)) << c.why;
        EXPECT_EQ(Control<QLineEdit>(*window, "edFileName")->text(), QString()) << c.why;
        EXPECT_EQ(Control<QLineEdit>(*window, "edDirname")->text(), QString()) << c.why;
    }
}
