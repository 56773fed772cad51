// SPDX-License-Identifier: GPL-3.0-or-later
#include "TolvaneFrm.h"

#include "AppError.h"
#include "ErrorDisplay.h"
#include "FitToContents.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "Language.h"
#include "MzkDXPlayer.h"
#include "PathBytes.h"
#include "PictureControl.h"
#include "ProgramFolder.h"
#include "StartLanguage.h"
#include "mzkAudioUtils.h"
#include "ui_TolvaneFrm.h"

#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {
// The client area as designed; the window grows beyond it when its texts need more room.
constexpr int ClientWidth = 502;
constexpr int ClientHeight = 288;

// Both types, ".mp3" only, ".smp" only, described in the language in use.
QString FileNameFilter() {
    return MessageText(Text::FILTER_SUPPORTED_FILES) + QStringLiteral("|*.smp;*.mp3|") +
           MessageText(Text::FILTER_MP3_FILES) + QStringLiteral("|*.mp3|") + MessageText(Text::FILTER_SMP_FILES) +
           QStringLiteral("|*.smp");
}

void WriteSpanishLanguageIfMissing() {
    const QString path = UserFolder() + QStringLiteral("spa.lan");
    if (IsExistingFile(path))
        return;
    TLanguage language;
    GetDefaultLanguage(language);
    SaveLanguage(path, language);
}

// The device of the settings file: "DEVICE" is written as -1 when missing; a write that fails is shown
// and the value is read all the same.
int ReadDevice(IniFile& settings) {
    if (!settings.ValueExists("AUDIO", "DEVICE"))
        ShowingErrors([&] { settings.WriteString("AUDIO", "DEVICE", "-1"); });
    return settings.ReadInteger("AUDIO", "DEVICE", -1);
}
} // namespace

TfrmTolvane::TfrmTolvane(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmTolvane>()), Timer(new QTimer(this)) {
    ui->setupUi(this);
    SetUpControls();
    ConnectHandlers();
    FormCreate();
}

TfrmTolvane::~TfrmTolvane() = default;

void TfrmTolvane::SetUpControls() {
    ui->btnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui->btnStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ui->edFileNameBrowse->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui->edDirnameBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    TLanguage defaults;
    GetDefaultLanguage(defaults);
    SetHints(defaults);
    auto* folders = new QFileSystemModel(ui->edDirname);
    folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    folders->setRootPath(QString());
    auto* completer = new QCompleter(folders, ui->edDirname);
    ui->edDirname->setCompleter(completer);

    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))
            button->installEventFilter(this);

    // Files and folders dropped anywhere on the window, the edits included, go to the window.
    setAcceptDrops(true);
    ui->edFileName->setAcceptDrops(false);
    ui->edDirname->setAcceptDrops(false);

    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    Timer->start();

    OpenDialog.defaultExtension = QStringLiteral("lan");
    OpenDialog.initialFileName = QStringLiteral("spa.lan");
    OpenDialog.fileMustExist = true;

    FitWindow();
}

// The layouts keep the window at least at its minimum size; this also gives every control the room
// it prefers, so a longer text or a larger font never cuts it.
void TfrmTolvane::FitWindow() {
    FitToContents(*this, QSize(ClientWidth, ClientHeight + ui->MainMenu->sizeHint().height()));
}

void TfrmTolvane::SetHints(const TLanguage& language) {
    const std::pair<QWidget*, Text> hints[] = {
        {ui->btnPlay, Text::HINT_PLAY},
        {ui->btnStop, Text::HINT_STOP},
        {ui->edFileNameBrowse, Text::HINT_BROWSE_FILE},
        {ui->edDirnameBrowse, Text::HINT_BROWSE_DIRECTORY},
    };
    for (const auto& [control, entry] : hints)
        SetPictureControlName(*control, language[entry]);
}

void TfrmTolvane::ConnectHandlers() {
    connect(ui->edFileName, &QLineEdit::textChanged, this, &TfrmTolvane::edFileNameChange);
    connect(ui->btnConvertSingle, &QPushButton::clicked, this, &TfrmTolvane::btnConvertSingleClick);
    // A radio button's click handler runs when the button becomes checked.
    const auto onChecked = [this](QRadioButton* button, void (TfrmTolvane::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    };
    onChecked(ui->rbSingleToMp3, &TfrmTolvane::rbToMp3Click);
    onChecked(ui->rbBatchToMp3, &TfrmTolvane::rbToMp3Click);
    onChecked(ui->rbSingleToSmp, &TfrmTolvane::rbToSmpClick);
    onChecked(ui->rbBatchToSmp, &TfrmTolvane::rbToSmpClick);
    connect(ui->btnBatchConvert, &QPushButton::clicked, this, &TfrmTolvane::btnBatchConvertClick);
    connect(ui->btnPlay, &QToolButton::clicked, this, &TfrmTolvane::btnPlayClick);
    connect(ui->btnStop, &QToolButton::clicked, this, &TfrmTolvane::btnStopClick);
    connect(Timer, &QTimer::timeout, this, &TfrmTolvane::TimerTimer);
    connect(ui->mnuChangeKey, &QAction::triggered, this, &TfrmTolvane::mnuChangeKeyClick);
    connect(ui->mnuChangelanguage, &QAction::triggered, this, &TfrmTolvane::mnuChangelanguageClick);
    connect(ui->mnuRekeyFolder, &QAction::triggered, this, &TfrmTolvane::mnuRekeyFolderClick);
    connect(ui->edFileNameBrowse, &QToolButton::clicked, this, &TfrmTolvane::BrowseFileName);
    connect(ui->edDirnameBrowse, &QToolButton::clicked, this, &TfrmTolvane::BrowseDirname);
}

// Each step runs even when an earlier one failed; a failure is shown in the error box. The language
// is loaded before the key, so that every box is in the language in use. A user's
// folder that cannot be created or written is shown once: the steps that would only add files
// to it are left out, the key is still loaded.
void TfrmTolvane::FormCreate() {
    bool userFolderReady = false;
    ShowingErrors([&] {
        PrepareUserFolder();
        userFolderReady = true;
    });
    if (userFolderReady)
        ShowingErrors(WriteSpanishLanguageIfMissing);
    ui->chkNormalizar->setVisible(!FindGainProgram(QString::fromLatin1(Mp3GainName)).isEmpty());
    // The settings file is read once; one that cannot be read is shown and the defaults hold (nothing
    // is written to it). Without a user's folder there is none to read.
    std::optional<IniFile> settings;
    if (userFolderReady)
        ShowingErrors([&] { settings.emplace(SettingsFilePath()); });
    AudioDevice = settings ? ReadDevice(*settings) : -1;
    if (!userFolderReady)
        settings.emplace(SettingsFilePath(), QByteArray());
    // A failure here shows only when a file is played, which tries again.
    StartAudioLayer(AudioDevice, reinterpret_cast<void*>(winId()));
    ShowingErrors([&] {
        const StartLanguage start = settings ? FindStartLanguage(*settings) : StartLanguage{};
        if (!start.path.isEmpty()) {
            // A language file that cannot be used is named; the chooser opens as without one.
            try {
                TLanguage language;
                LoadLanguage(start.path, language);
                CurrentLanguage() = language;
                // A language taken from the locale is recorded as the chooser would record it.
                if (start.fromLocale)
                    RecordLanguage(start.path);
                return;
            } catch (const AppError& error) {
                ShowError(ErrorText(error));
            }
        }
        // Nothing recorded yet (running from the program's folder): the window speaks the
        // locale's language while it asks, offers that file first, and keeps it if the user
        // cancels; nothing is recorded, so the next start asks again.
        if (!start.offered.isEmpty()) {
            try {
                TLanguage language;
                LoadLanguage(start.offered, language);
                CurrentLanguage() = language;
                OpenDialog.initialFileName = PathFileName(start.offered);
            } catch (const AppError&) {
                // Unreadable: the chooser opens as without it.
            }
        }
        ChooseLanguage();
    });
    // After the language, so that a key file that cannot be loaded is told in it.
    ShowingErrors([this] { LoadKey(); });
}

bool TfrmTolvane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            static_cast<QAbstractButton*>(watched)->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmTolvane::OpenFile(const QString& fileName) {
    ui->edFileName->setText(fileName);
}

void TfrmTolvane::BrowseFileName() {
    const QFileInfo current(ui->edFileName->text());
    Dialogs::FileRequest request;
    request.filter = FileNameFilter();
    // A bare name in the edit names no folder: the dialog then starts where the last one ended.
    if (current.isAbsolute())
        request.initialFolder = current.path();
    request.initialFileName = current.fileName();
    if (const std::optional<QString> chosen = TheDialogs().OpenFile(request))
        ui->edFileName->setText(*chosen);
}

void TfrmTolvane::BrowseDirname() {
    if (const std::optional<QString> chosen = TheDialogs().ChooseFolder(QString(), ui->edDirname->text()))
        ui->edDirname->setText(*chosen);
}
