// SPDX-License-Identifier: GPL-3.0-or-later
// Levelling in the window's commands with the real progress and message windows and a slow
// stand-in gain program: the two windows stay apart and in place, and the progress window's
// cancel ends hung gain programs at once.
#include "ConversionFixture.h"
#include "MensajesFrm.h"
#include "MensajesPresenter.h"
#include "MzkProgressFrm.h"
#include "NormalizeProgress.h"
#include "PathBytes.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <functional>
#include <set>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

template <typename Window> Window* Shown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

class LevellingWindowTest : public ConversionTest {
protected:
    void SetUp() override {
        ConversionTest::SetUp();
        SetProgressWindowFactory(MakeProgressWindow);
        InstallMensajesPresenter();
        StandInGain::Write(File("mp3gain"), Log(), "0.8");
        window = Start();
        window->show();
        Control<QCheckBox>("chkNormalizar")->setChecked(true);
        ASSERT_TRUE(QDir(folder.Path()).mkdir(S("songs")));
        Control<QLineEdit>("edDirname")->setText(File("songs"));
        Control<QRadioButton>("rbBatchToSmp")->setChecked(true);
    }
    void TearDown() override {
        SetProgressWindowFactory({});
        SetNormalizeProgressFactory({});
        ConversionTest::TearDown();
    }

    QString Log() const { return File("gain.log"); }

    // More songs than gain programs run at once, each an MP3 holding its name.
    QStringList Songs() const {
        QStringList songs;
        for (int i = 0; i < std::max(1, QThread::idealThreadCount()) + 3; ++i) {
            songs << File("songs/") + QString::number(i) + S(".mp3");
            WriteAll(songs.back(), Mp3Fixture(QByteArray::number(i) + ".mp3"));
        }
        return songs;
    }

    // The stand-in hangs until it is killed.
    void HangingGain() const { StandInGain::Write(File("mp3gain"), Log(), "1000"); }

    // Runs the command of button, calling watch every few milliseconds while it runs.
    void RunWatched(const char* button, const std::function<void()>& watch) {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, watch);
        timer.start(5);
        Click(button);
    }

    // Every source untouched, none converted, no copy or temporary file, no levelling ran to its end.
    void ExpectUntouchedAndNoneConverted(const QStringList& songs) const {
        for (const QString& song : songs) {
            EXPECT_EQ(ReadAll(song), Mp3Fixture(PathFileName(song).toUtf8())) << song.toStdString();
            EXPECT_FALSE(QFile::exists(song.chopped(4) + S(".smp"))) << song.toStdString();
        }
        const QDir folder(songs.first().left(songs.first().lastIndexOf(u'/')));
        EXPECT_EQ(folder.entryList({S("*.TMP"), S(".tolvane-*")}, QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(ReadAll(Log()).count("end "), 0);
    }
};

// The ways to cancel: the button, and Escape to whatever has the keyboard. Each says when a person
// could use it: the button as soon as it shows, Escape once the progress window has the keyboard.
bool CancelShown(const TMzkfrmProgress& progress) {
    auto* cancel = progress.findChild<QPushButton*>(S("btnCancelar"));
    return cancel && cancel->isVisible() && cancel->isEnabled();
}
// The desktop gives a new window the keyboard (the offscreen platform has no window manager to do it
// when another window asked for it last).
bool HasKeyboard(const TMzkfrmProgress& progress) {
    if (!CancelShown(progress))
        return false;
    if (QApplication::activeWindow() != &progress)
        const_cast<TMzkfrmProgress&>(progress).activateWindow();
    return QApplication::activeWindow() == &progress;
}
void ClickCancel(TMzkfrmProgress& progress) {
    ASSERT_TRUE(CancelShown(progress));
    progress.findChild<QPushButton*>(S("btnCancelar"))->click();
}
// The key goes where the system sends a key press: the focus widget, else the active window itself.
void PressEscape(TMzkfrmProgress& progress) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->window(), &progress) << "the progress window has the keyboard";
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}
} // namespace

TEST_F(LevellingWindowTest, CancelWhileLevellingKillsTheLevellingsAndConvertsNothing) {
    HangingGain();
    struct Way {
        const char* how;
        bool (*usable)(const TMzkfrmProgress&);
        void (*cancel)(TMzkfrmProgress&);
    };
    for (const Way& way : {Way{"button", &CancelShown, &ClickCancel}, Way{"Escape", &HasKeyboard, &PressEscape}}) {
        SCOPED_TRACE(way.how);
        QDir(File("songs")).removeRecursively();
        QDir(folder.Path()).mkdir(S("songs"));
        QFile::remove(Log());
        const QStringList songs = Songs();
        dialogs.AnswerQuestion(true);
        bool cancelled = false;
        RunWatched("btnBatchConvert", [&] {
            TMzkfrmProgress* progress = Shown<TMzkfrmProgress>();
            if (!cancelled && progress && !StandInGain::Started(Log()).isEmpty() && way.usable(*progress)) {
                cancelled = true;
                way.cancel(*progress);
            }
        });
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(dialogs.History().back().text, Text(Text::CONVERTION_CANCELLED));
        EXPECT_LT(StandInGain::Started(Log()).size(), songs.size()) << "a levelling was started after the cancel";
        ExpectUntouchedAndNoneConverted(songs);
        EXPECT_EQ(Shown<TMzkfrmProgress>(), nullptr);
        EXPECT_EQ(Shown<TfrmMensajes>(), nullptr);
        EXPECT_TRUE(window->isEnabled());
    }
}

TEST_F(LevellingWindowTest, TheSingleFileCommandCancelsTheSameWay) {
    HangingGain();
    const QString song = File("song.mp3");
    WriteAll(song, Mp3Fixture("song.mp3"));
    Type(song);
    Control<QRadioButton>("rbSingleToSmp")->setChecked(true);
    dialogs.AnswerFile(File("song.smp"));
    bool cancelled = false;
    RunWatched("btnConvertSingle", [&] {
        TMzkfrmProgress* progress = Shown<TMzkfrmProgress>();
        if (!cancelled && progress && !StandInGain::Started(Log()).isEmpty() && CancelShown(*progress)) {
            cancelled = true;
            ClickCancel(*progress);
        }
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(dialogs.History().back().text, Text(Text::CONVERTION_CANCELLED));
    ExpectUntouchedAndNoneConverted({song});
}

// Across a whole batch the message window keeps its place, the progress window keeps its place once
// the files are being converted, and the two never cover each other.
TEST_F(LevellingWindowTest, TheTwoWindowsStayApartAndInPlaceAcrossTheBatch) {
    StandInGain::Write(File("mp3gain"), Log(), "0.15");
    const QStringList songs = Songs();
    dialogs.AnswerQuestion(true);
    std::set<std::pair<int, int>> messagePlaces;
    std::set<std::tuple<int, int, int, int>> progressPlacesWhileConverting;
    int overlaps = 0;
    int sightsTogether = 0;
    RunWatched("btnBatchConvert", [&] {
        TMzkfrmProgress* progress = Shown<TMzkfrmProgress>();
        TfrmMensajes* message = Shown<TfrmMensajes>();
        if (message)
            messagePlaces.insert({message->x(), message->y()});
        if (!progress || !message)
            return;
        ++sightsTogether;
        overlaps += progress->frameGeometry().intersects(message->frameGeometry());
        if (!QDir(File("songs")).entryList({S("*.smp")}, QDir::Files).isEmpty()) {
            const QRect place = progress->frameGeometry();
            progressPlacesWhileConverting.insert({place.x(), place.y(), place.width(), place.height()});
        }
    });
    EXPECT_TRUE(dialogs.History().back().text.startsWith(Text(Text::CONVERSION_ENDED)));
    for (const QString& song : songs)
        EXPECT_TRUE(QFile::exists(song.chopped(4) + S(".smp"))) << song.toStdString();
    EXPECT_GT(sightsTogether, 10);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(messagePlaces.size(), 1u) << "one message window for the batch, never moved";
    EXPECT_EQ(progressPlacesWhileConverting.size(), 1u) << "the progress window does not move between files";
}
