// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command that re-scrambles a folder with the key in force: its dialogs, the files it
// re-scrambles or leaves alone, its summary and its cancel.
#include "CancellingProgressWindow.h"
#include "CodecFixtures.h"
#include "RecordingProgressWindow.h"
#include "ToneFiles.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QDir>
#include <QDirIterator>
#include <sys/stat.h>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The key in force (the new key), the newest kept key (the old one) and an older kept key.
const TAlgorithm New = MakeSettings({0x3C, 0x7E, 0x14, 0xA9}, 0, 0, 0);
const TAlgorithm Old = MakeSettings({0x01, 0xFF, 0x10, 200}, 1, 1, 3);
const TAlgorithm Older = MakeSettings({0x55, 0x66, 0x77}, 2, 0, 2);

const QString NotFitting = S(": la clave anterior no lo desencripta en MP3; se deja como está");

QString Summary(int rescrambled, int alreadyDone, int notFitting, int failed) {
    return S("Reencriptados: %1. Ya hechos: %2. No encajan con la clave anterior: %3. Fallidos: %4.")
        .arg(rescrambled)
        .arg(alreadyDone)
        .arg(notFitting)
        .arg(failed);
}

class RekeyWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteSettings("spa.lan");
        WriteAll(File("HexKey.key"), KeyFileOf(New));
        ASSERT_TRUE(QDir().mkpath(File("keys")));
        WriteAll(File("keys/HexKey-20240101-000000.key"), KeyFileOf(Older));
        WriteAll(File("keys/HexKey-20250101-101010.key"), KeyFileOf(Old));
        ASSERT_TRUE(QDir().mkpath(File("music/sub")));
        WriteToneMp3(File("a.mp3"), Tone{.seconds = 1.0});
        WriteToneMp3(File("b.mp3"), Tone{.seconds = 1.5, .frequency = 660.0});
        songA = ReadAll(File("a.mp3"));
        songB = ReadAll(File("b.mp3"));
        window = Start();
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }

    void WriteScrambled(const char* name, const TAlgorithm& settings, const QByteArray& song) const {
        WriteAll(File(name), TransformedBytes(settings, song, true));
    }

    // Each kind of file: three made with the old key (one named in capitals, one in a subfolder), one
    // with the new key, one with an older kept key, noise under a ".smp" name, a file of another type
    // and a named pipe under a ".smp" name.
    void WriteMixedFolder() const {
        WriteScrambled("music/a.smp", Old, songA);
        WriteScrambled("music/B.SMP", Old, songB);
        WriteScrambled("music/sub/d.smp", Old, songB);
        WriteScrambled("music/c.smp", New, songA);
        WriteScrambled("music/older.smp", Older, songB);
        WriteAll(File("music/noise.smp"), RandomBytes(64 * 1024));
        WriteAll(File("music/notes.txt"), "notes\n");
        ASSERT_EQ(::mkfifo(File("music/pipe.smp").toLocal8Bit().constData(), 0600), 0);
    }
    // The files re-scrambled where the old key fits, with their songs.
    const std::vector<std::pair<const char*, QByteArray>> OldKeyFiles() const {
        return {{"a.smp", songA}, {"B.SMP", songB}, {"sub/d.smp", songB}};
    }

    // Every regular file under the music folder, hidden ones too, with its content.
    QMap<QString, QByteArray> Tree() const {
        QMap<QString, QByteArray> tree;
        QDirIterator it(File("music"), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).isFile())
                tree.insert(QDir(File("music")).relativeFilePath(path), ReadAll(path));
        }
        return tree;
    }

    void Trigger() const { Control<QAction>(*window, "mnuRekeyFolder")->trigger(); }
    const ScriptedDialogs::Shown& LastShown() const { return dialogs.History().back(); }

    std::unique_ptr<TfrmTolvane> window;
    QByteArray songA;
    QByteArray songB;
};
} // namespace

TEST_F(RekeyWindowTest, TheMenuItemIsNamedForScreenReaders) {
    auto* config = Control<QMenu>(*window, "mnuConfig");
    ASSERT_EQ(config->actions().size(), 3);
    EXPECT_EQ(config->actions()[2]->objectName(), S("mnuRekeyFolder"));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(config);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->childCount(), 3);
    EXPECT_EQ(menu->child(2)->text(QAccessible::Name), S("Reencriptar una carpeta con la llave en uso"));
}

// The folder, then the old key among the kept ones with the newest proposed; the chosen key is the one
// taken, the files are re-scrambled where it fits, and the summary counts each kind.
TEST_F(RekeyWindowTest, TheCommandReScramblesTheFolderWithTheKeyChosen) {
    WriteMixedFolder();
    const QMap<QString, QByteArray> before = Tree();
    const struct {
        qsizetype chosen;
        QString summary;
        QStringList left; // the files named in the box, in the order of their names
    } cases[] = {
        {0, Summary(3, 1, 2, 1), {S("noise.smp") + NotFitting, S("older.smp") + NotFitting}},
        {1,
         Summary(1, 1, 4, 1),
         {S("B.SMP") + NotFitting, S("a.smp") + NotFitting, S("noise.smp") + NotFitting, S("sub/d.smp") + NotFitting}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.chosen);
        for (const auto& [name, content] : before.asKeyValueRange())
            WriteAll(File("music/") + name, content);
        const std::size_t shownBefore = dialogs.History().size();
        RecordingProgress progress;
        dialogs.AnswerFolder(File("music"));
        dialogs.AnswerItem(test.chosen);
        Trigger();

        ASSERT_EQ(dialogs.History().size(), shownBefore + 3);
        const auto& folderDialog = dialogs.History()[shownBefore];
        EXPECT_EQ(folderDialog.kind, ScriptedDialogs::Shown::Kind::ChooseFolder);
        EXPECT_EQ(folderDialog.title, S("Elija la carpeta cuyos archivos .smp se reencriptan con la llave en uso"));
        const auto& keyChoice = dialogs.History()[shownBefore + 1];
        EXPECT_EQ(keyChoice.kind, ScriptedDialogs::Shown::Kind::ChooseItem);
        EXPECT_EQ(keyChoice.items, QStringList({S("HexKey-20250101-101010.key"), S("HexKey-20240101-000000.key")}));
        EXPECT_EQ(keyChoice.proposed, 0);
        EXPECT_EQ(keyChoice.text,
                  S("Los archivos .smp de \"%1\" y de sus subcarpetas están encriptados con la llave conservada:")
                      .arg(File("music")));

        EXPECT_EQ(LastShown().kind, ScriptedDialogs::Shown::Kind::Message);
        EXPECT_EQ(LastShown().icon, Dialogs::Icon::Warning);
        QStringList lines = LastShown().text.split(S("\r\n"));
        ASSERT_GE(lines.size(), 3) << LastShown().text.toStdString();
        EXPECT_EQ(lines.takeFirst(), S("La reencriptación ha terminado."));
        EXPECT_EQ(lines.takeFirst(), test.summary);
        QStringList expectedLines{File("music/pipe.smp") + S(": No es un archivo regular; se omite.")};
        for (const QString& left : test.left)
            expectedLines.append(File("music/") + left);
        lines.sort();
        expectedLines.sort();
        EXPECT_EQ(lines, expectedLines);

        // Re-scrambled files hold their songs scrambled with the key in force; nothing else changed
        // and nothing was left behind.
        QMap<QString, QByteArray> expected = before;
        if (test.chosen == 0) {
            for (const auto& [name, song] : OldKeyFiles())
                expected[S(name)] = TransformedBytes(New, song, true);
        } else {
            expected[S("older.smp")] = TransformedBytes(New, songB, true);
        }
        EXPECT_EQ(Tree(), expected);

        // One step per file under a level with a cancel button.
        ASSERT_FALSE(progress->closed.empty());
        EXPECT_EQ(progress->closed.back().steps, 6);
        EXPECT_EQ(progress->closed.back().position, 6);
        EXPECT_TRUE(progress->closed.back().showCancel);
        EXPECT_TRUE(window->isEnabled());
    }
}

// The cancel button of the progress window starts no new file: the file under way is finished, so
// every file holds its song whole with either the old key or the new one, and a second run finishes.
TEST_F(RekeyWindowTest, CancelLeavesEveryFileWholeWithOneKeyOrTheOther) {
    WriteMixedFolder();
    for (const int cancelDuring : {1, 2}) {
        SCOPED_TRACE(cancelDuring);
        for (const auto& [name, song] : OldKeyFiles())
            WriteScrambled(qPrintable(S("music/") + S(name)), Old, song);
        const QMap<QString, QByteArray> before = Tree();
        int destroyed = 0;
        SetProgressWindowFactory([&] { return std::make_unique<CancellingProgressWindow>(cancelDuring, destroyed); });
        dialogs.AnswerFolder(File("music"));
        dialogs.AnswerItem(0);
        Trigger();
        SetProgressWindowFactory({});

        int rescrambled = 0;
        const QMap<QString, QByteArray> after = Tree();
        EXPECT_EQ(after.keys(), before.keys()) << "no temporary file left";
        for (const auto& [name, song] : OldKeyFiles()) {
            const QByteArray content = after.value(S(name));
            if (content == TransformedBytes(New, song, true))
                ++rescrambled;
            else
                EXPECT_EQ(content, TransformedBytes(Old, song, true)) << name;
        }
        EXPECT_EQ(rescrambled, cancelDuring);
        EXPECT_EQ(LastShown().icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(LastShown().text.startsWith(
            S("Se canceló la reencriptación: los archivos que no se alcanzaron conservan la llave anterior.\r\n") +
            S("Reencriptados: %1. ").arg(cancelDuring)))
            << LastShown().text.toStdString();
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(window->isEnabled());
    }
    // A run to the end finishes the job, re-scrambling nothing twice.
    dialogs.AnswerFolder(File("music"));
    dialogs.AnswerItem(0);
    Trigger();
    EXPECT_TRUE(LastShown().text.startsWith(S("La reencriptación ha terminado.\r\n") + Summary(1, 3, 2, 1)))
        << LastShown().text.toStdString();
    for (const auto& [name, song] : OldKeyFiles())
        EXPECT_EQ(ReadAll(File("music/") + S(name)), TransformedBytes(New, song, true)) << name;
}

// No folder chosen, or no key, does nothing, and neither does a folder without ".smp" files; without a
// kept key nothing is asked.
TEST_F(RekeyWindowTest, NothingChosenDoesNothing) {
    WriteMixedFolder();
    const QMap<QString, QByteArray> before = Tree();
    RecordingProgress progress;
    dialogs.AnswerFolder(std::nullopt);
    Trigger();
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(LastShown().kind, ScriptedDialogs::Shown::Kind::ChooseFolder);

    dialogs.AnswerFolder(File("music"));
    dialogs.AnswerItem(std::nullopt);
    Trigger();
    ASSERT_EQ(dialogs.History().size(), 3u);
    EXPECT_EQ(LastShown().kind, ScriptedDialogs::Shown::Kind::ChooseItem);

    // A folder without ".smp" files is said to have none.
    ASSERT_TRUE(QDir().mkpath(File("empty/sub")));
    WriteAll(File("empty/sub/song.mp3"), songA);
    dialogs.AnswerFolder(File("empty"));
    dialogs.AnswerItem(0);
    Trigger();
    ASSERT_EQ(dialogs.History().size(), 6u);
    EXPECT_EQ(LastShown().icon, Dialogs::Icon::Error);
    EXPECT_EQ(LastShown().text, S("No se encontraron archivos .smp a convertir."));

    ASSERT_TRUE(QDir(File("keys")).removeRecursively());
    Trigger();
    ASSERT_EQ(dialogs.History().size(), 7u);
    EXPECT_EQ(LastShown().icon, Dialogs::Icon::Error);
    EXPECT_EQ(LastShown().text, S("No hay ninguna llave conservada en %1: la llave nunca se cambió, así que ningún "
                                  "archivo tiene una llave anterior.")
                                    .arg(File("keys/")));

    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(progress->windowsMade, 0);
    EXPECT_TRUE(window->isEnabled());
}
