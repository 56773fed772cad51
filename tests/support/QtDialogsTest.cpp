// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtDialogs.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Runs an action on the modal dialog as soon as it shows, while the call under test waits in it.
template <typename T> void WhenShown(std::function<void(T&)> action) {
    // The timer is parented to qApp so it outlives this function. It polls every 5 ms because the
    // call under test blocks in the dialog's own event loop, and the timer fires inside that loop.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, action] {
        // Any other kind of modal widget, or none, is skipped, and polling continues until a
        // widget of type T is active.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer is stopped and scheduled for deletion before the action runs, so an action
            // that closes the dialog or starts another one cannot fire it again. Deletion is
            // deferred because this code runs inside the timer's own signal.
            poll->deleteLater();
            poll->stop();
            action(*dialog);
        }
    });
    poll->start(5);
}

// If the box lacks the requested standard button, the null result is recorded as a test failure.
QAbstractButton* Button(QMessageBox& box, QMessageBox::StandardButton which) {
    QAbstractButton* button = box.button(which);
    EXPECT_NE(button, nullptr);
    return button;
}

// What a message box showed.
struct ShownBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString labelText;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
};

// The label is found by the object name qt_msgbox_label. If it is missing, the text comes back
// empty and the format AutoText, with a failure recorded.
ShownBox Record(const QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    EXPECT_NE(label, nullptr);
    return {box.icon(), box.windowTitle(), label ? label->text() : QString(),
            label ? label->textFormat() : Qt::AutoText, box.standardButtons()};
}

// What a file dialog was set to.
struct ShownFileDialog {
    QString title;
    QStringList filters;
    QString suffix;
    QString folder;
    QStringList selected;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool confirmsOverwrite = false;
};

// confirmsOverwrite is the inverse of the DontConfirmOverwrite option, so true means the dialog
// will ask before replacing a file.
ShownFileDialog Record(const QFileDialog& dialog) {
    return {dialog.windowTitle(),   dialog.nameFilters(),
            dialog.defaultSuffix(), dialog.directory().absolutePath(),
            dialog.selectedFiles(), dialog.acceptMode(),
            dialog.fileMode(),      !dialog.testOption(QFileDialog::DontConfirmOverwrite)};
}

// A message with a line break and text that would read as markup.
const QString TwoLines = QStringLiteral("No se pudo abrir \"<b>a</b>.mp3\".\r\n¿Aún así desea continuar?");
} // namespace

// Each icon kind must map to its QMessageBox icon. The text must be shown as plain text, so "<b>"
// stays literal and the CRLF line break is kept.
TEST(QtDialogs, MessagesShowTheirKindTitleAndTextAsTheyAre) {
    QtDialogs dialogs;
    const struct {
        Dialogs::Icon icon;
        QMessageBox::Icon shown;
    } kinds[] = {
        {Dialogs::Icon::None, QMessageBox::NoIcon},
        {Dialogs::Icon::Information, QMessageBox::Information},
        {Dialogs::Icon::Warning, QMessageBox::Warning},
        {Dialogs::Icon::Error, QMessageBox::Critical},
    };
    for (const auto& kind : kinds) {
        ShownBox shown;
        // The action is queued before Message is called, because Message does not return until the
        // box is closed.
        WhenShown<QMessageBox>([&shown](QMessageBox& box) {
            shown = Record(box);
            Button(box, QMessageBox::Ok)->click();
        });
        dialogs.Message(kind.icon, QStringLiteral("tolvane"), TwoLines);
        EXPECT_EQ(shown.icon, kind.shown);
        EXPECT_EQ(shown.title, QStringLiteral("tolvane"));
        EXPECT_EQ(shown.labelText, TwoLines);
        EXPECT_EQ(shown.format, Qt::PlainText);
        EXPECT_EQ(shown.buttons, QMessageBox::Ok);
    }
}

// Question shows a warning with Yes and No buttons and returns true only when Yes is clicked.
TEST(QtDialogs, AQuestionIsAWarningThatGoesOnOnlyOnYes) {
    QtDialogs dialogs;
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        ShownBox shown;
        WhenShown<QMessageBox>([&shown, answer](QMessageBox& box) {
            shown = Record(box);
            Button(box, answer)->click();
        });
        EXPECT_EQ(dialogs.Question(QStringLiteral("tolvane"), TwoLines), answer == QMessageBox::Yes);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.title, QStringLiteral("tolvane"));
        EXPECT_EQ(shown.labelText, TwoLines);
        EXPECT_EQ(shown.format, Qt::PlainText);
        EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // Closed without an answer: No.
    WhenShown<QMessageBox>([](QMessageBox& box) { box.reject(); });
    // A rejected box, as when closed without a button, counts as No.
    EXPECT_FALSE(dialogs.Question(QStringLiteral("tolvane"), TwoLines));
}

// The request's filter uses "label|pattern;pattern|..." pairs. These must become Qt filters of the
// form "label (pattern pattern)", one per pair.
TEST(QtDialogs, AnOpenDialogAppliesEveryFieldOfTheRequest) {
    TempProgramFolder folder;
    WriteAll(folder.File(QStringLiteral("spa.lan")), "");
    QtDialogs dialogs;
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Cargar llave");
    request.filter = QStringLiteral("Archivos soportados (.smp y .mp3)|*.smp;*.mp3|Archivos .mp3|*.mp3");
    request.defaultExtension = QStringLiteral("lan");
    request.initialFolder = folder.Path();
    request.initialFileName = QStringLiteral("spa.lan");
    request.fileMustExist = true;

    ShownFileDialog shown;
    WhenShown<QFileDialog>([&shown](QFileDialog& dialog) {
        shown = Record(dialog);
        static_cast<QDialog&>(dialog).accept(); // as its Open or Save button does
    });
    // OpenFile returns the accepted selection as a full path inside the initial folder.
    EXPECT_EQ(dialogs.OpenFile(request), folder.File(QStringLiteral("spa.lan")));
    EXPECT_EQ(shown.title, request.title);
    EXPECT_EQ(shown.filters, (QStringList{QStringLiteral("Archivos soportados (.smp y .mp3) (*.smp *.mp3)"),
                                          QStringLiteral("Archivos .mp3 (*.mp3)")}));
    EXPECT_EQ(shown.suffix, QStringLiteral("lan"));
    // absolutePath() carries no trailing slash while Path() does, hence the added '/'.
    EXPECT_EQ(shown.folder + u'/', folder.Path());
    EXPECT_EQ(shown.selected, QStringList{folder.File(QStringLiteral("spa.lan"))});
    EXPECT_EQ(shown.mode, QFileDialog::AcceptOpen);
    // fileMustExist maps to ExistingFile. Below, without it, the mode is AnyFile.
    EXPECT_EQ(shown.fileMode, QFileDialog::ExistingFile);

    // A file that need not exist; cancelling gives no name.
    request.fileMustExist = false;
    WhenShown<QFileDialog>([&shown](QFileDialog& dialog) {
        shown = Record(dialog);
        dialog.reject();
    });
    // A rejected dialog yields std::nullopt rather than an empty name.
    EXPECT_EQ(dialogs.OpenFile(request), std::nullopt);
    EXPECT_EQ(shown.fileMode, QFileDialog::AnyFile);
}

TEST(QtDialogs, ASaveDialogOpensInTheFolderOfAFullInitialNameAndAsksBeforeOverwriting) {
    TempProgramFolder folder;
    QtDialogs dialogs;
    Dialogs::FileRequest request;
    request.title = QStringLiteral("Convertir a .mp3");
    request.defaultExtension = QStringLiteral("mp3");
    // A full path as the initial name supplies both the starting folder and the preselected file,
    // with no initialFolder set.
    request.initialFileName = folder.File(QStringLiteral("Song.mp3"));
    request.confirmOverwrite = true;

    ShownFileDialog shown;
    WhenShown<QFileDialog>([&shown](QFileDialog& dialog) {
        shown = Record(dialog);
        static_cast<QDialog&>(dialog).accept(); // as its Open or Save button does
    });
    EXPECT_EQ(dialogs.SaveFile(request), folder.File(QStringLiteral("Song.mp3")));
    EXPECT_EQ(shown.title, request.title);
    EXPECT_EQ(shown.folder + u'/', folder.Path());
    EXPECT_EQ(shown.selected, QStringList{folder.File(QStringLiteral("Song.mp3"))});
    EXPECT_EQ(shown.suffix, QStringLiteral("mp3"));
    EXPECT_EQ(shown.mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(shown.confirmsOverwrite);

    // Without a filter of its own every file is listed; without the confirmation none is asked.
    request.confirmOverwrite = false;
    WhenShown<QFileDialog>([&shown](QFileDialog& dialog) {
        shown = Record(dialog);
        dialog.reject();
    });
    EXPECT_EQ(dialogs.SaveFile(request), std::nullopt);
    EXPECT_FALSE(shown.confirmsOverwrite);
    // Without a filter in the request, exactly one filter is set, and the check for '*' shows it
    // matches every file.
    ASSERT_EQ(shown.filters.size(), 1);
    EXPECT_TRUE(shown.filters[0].contains(u'*'));
}

// A dialog whose caller names no folder starts in the folder chosen last, before that in the home
// folder, never in the folder the program was started from.
TEST(QtDialogs, DialogsWithoutAFolderStartInTheLastOneUsedElseAtHome) {
    // HOME is pointed at one temp folder and the working directory at another, so the test can
    // tell the home fallback apart from the folder the program was started from.
    TempProgramFolder home;
    TempProgramFolder current;
    TempProgramFolder chosen;
    WriteAll(chosen.File(QStringLiteral("song.mp3")), "");
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.Path()));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(current.Path());
    QtDialogs dialogs;
    Dialogs::FileRequest request;
    request.initialFileName = QStringLiteral("song.mp3"); // a bare name names no folder

    QString folder;
    WhenShown<QFileDialog>([&folder, &chosen](QFileDialog& dialog) {
        folder = dialog.directory().absolutePath();
        dialog.selectFile(chosen.File(QStringLiteral("song.mp3")));
        static_cast<QDialog&>(dialog).accept();
    });
    // With no folder remembered yet, the first dialog opens at HOME. Accepting a file in chosen
    // makes chosen the folder remembered for later dialogs.
    EXPECT_EQ(dialogs.OpenFile(request), chosen.File(QStringLiteral("song.mp3")));
    EXPECT_EQ(folder + u'/', home.Path());

    // Save and open dialogs share the remembered folder, and a cancelled dialog does not change
    // it.
    for (const bool save : {true, false}) {
        WhenShown<QFileDialog>([&folder](QFileDialog& dialog) {
            folder = dialog.directory().absolutePath();
            dialog.reject();
        });
        EXPECT_EQ(save ? dialogs.SaveFile(request) : dialogs.OpenFile(request), std::nullopt);
        EXPECT_EQ(folder + u'/', chosen.Path()) << save;
    }
    WhenShown<QFileDialog>([&folder](QFileDialog& dialog) {
        folder = dialog.directory().absolutePath();
        dialog.reject();
    });
    // ChooseFolder with no start folder also opens in the remembered folder.
    EXPECT_EQ(dialogs.ChooseFolder(QString(), QString()), std::nullopt);
    EXPECT_EQ(folder + u'/', chosen.Path());
    // Restores the working directory changed above, so the tests that follow run from where they
    // started.
    QDir::setCurrent(previous);
}
