#include "TolvaneFrm.h"

#include "Anchors.h"
#include "Bass.h"
#include "ErrorDisplay.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "Language.h"
#include "PathBytes.h"
#include "ProgramFolder.h"
#include "ui_TolvaneFrm.h"

#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStyle>
#include <QTimer>

namespace {
constexpr int ClientWidth = 502;
constexpr int ClientHeight = 288;

const QString FileNameFilter =
    QStringLiteral("Archivos soportados (.smp y .mp3)|*.smp;*.mp3|Archivos .mp3|*.mp3|Archivos .smp|*.smp");

bool FileExists(const QString& path) {
    return IsExistingFile(path);
}

void WriteSpanishLanguageIfMissing() {
    const QString path = ProgramFolder() + QStringLiteral("spa.lan");
    if (FileExists(path))
        return;
    TLanguage language;
    GetDefaultLanguage(language);
    SaveLanguage(path, language);
}

struct Settings {
    int device = -1;
    QString languageFile;
};

// The settings file: "DEVICE" is written as -1 when missing; a write that fails is shown and
// the values are read all the same.
Settings ReadSettings() {
    IniFile ini(SettingsFilePath());
    if (!ini.ValueExists("AUDIO", "DEVICE"))
        ShowingErrors([&] { ini.WriteString("AUDIO", "DEVICE", "-1"); });
    Settings settings;
    settings.device = ini.ReadInteger("AUDIO", "DEVICE", -1);
    if (ini.ValueExists("LANGUAGE", "FILE"))
        settings.languageFile = PathFromBytes(ini.ReadString("LANGUAGE", "FILE", "spa.lan"));
    return settings;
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
    // Tahoma where it is installed, else a face of similar width.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    setFont(font);
    ui->lblSOrigen->adjustSize();
    ui->lblBOrigen->adjustSize();

    ui->btnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui->btnStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ui->edFileName->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QLineEdit::TrailingPosition)
        ->setObjectName(QStringLiteral("edFileNameBrowse"));
    ui->edDirname->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition)
        ->setObjectName(QStringLiteral("edDirnameBrowse"));
    auto* folders = new QFileSystemModel(ui->edDirname);
    folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    folders->setRootPath(QString());
    auto* completer = new QCompleter(folders, ui->edDirname);
    ui->edDirname->setCompleter(completer);

    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    Timer->start();

    OpenDialog.filter = QStringLiteral("*.lan|*.lan");
    OpenDialog.defaultExtension = QStringLiteral("lan");
    OpenDialog.initialFileName = QStringLiteral("spa.lan");
    OpenDialog.fileMustExist = true;

    // The client area at its designed size, then the controls keep their distances to the edges.
    ui->centralwidget->resize(ClientWidth, ClientHeight);
    resize(ClientWidth, ClientHeight + ui->MainMenu->sizeHint().height());
    auto* anchors = new Anchors(this);
    for (QWidget* control : {static_cast<QWidget*>(ui->gbSingleFile), static_cast<QWidget*>(ui->gbConvertBatch),
                             static_cast<QWidget*>(ui->edFileName), static_cast<QWidget*>(ui->btnConvertSingle),
                             static_cast<QWidget*>(ui->edDirname), static_cast<QWidget*>(ui->btnBatchConvert)})
        anchors->Add(control, Anchors::Left | Anchors::Top | Anchors::Right);
    anchors->Add(ui->btnPlay, Anchors::Top | Anchors::Right);
    anchors->Add(ui->btnStop, Anchors::Top | Anchors::Right);
    anchors->Add(ui->MzkLevel, Anchors::Top | Anchors::Right | Anchors::Bottom);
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
    connect(ui->edFileName->findChild<QAction*>(QStringLiteral("edFileNameBrowse")), &QAction::triggered, this,
            &TfrmTolvane::BrowseFileName);
    connect(ui->edDirname->findChild<QAction*>(QStringLiteral("edDirnameBrowse")), &QAction::triggered, this,
            &TfrmTolvane::BrowseDirname);
}

// Each step runs even when an earlier one failed; a failure is shown in the error box.
void TfrmTolvane::FormCreate() {
    ShowingErrors([] { LoadAlgorithm(); });
    ShowingErrors(WriteSpanishLanguageIfMissing);
    ui->chkNormalizar->setVisible(FileExists(ProgramFolder() + QStringLiteral("mp3gain")));
    const Settings settings = ReadSettings();
    // A failure here shows only when a file is played.
    BASS_Init(settings.device, 44100, 0, reinterpret_cast<void*>(winId()), nullptr);
    ShowingErrors([&] {
        const QString languagePath = ProgramFolder() + settings.languageFile;
        if (!settings.languageFile.isEmpty() && FileExists(languagePath)) {
            TLanguage language;
            LoadLanguage(languagePath, language);
            CurrentLanguage() = language;
        } else {
            ChooseLanguage();
        }
    });
}

void TfrmTolvane::BrowseFileName() {
    const QFileInfo current(ui->edFileName->text());
    Dialogs::FileRequest request;
    request.filter = FileNameFilter;
    if (!ui->edFileName->text().isEmpty()) {
        request.initialFolder = current.path();
        request.initialFileName = current.fileName();
    }
    if (const std::optional<QString> chosen = TheDialogs().OpenFile(request))
        ui->edFileName->setText(*chosen);
}

void TfrmTolvane::BrowseDirname() {
    if (const std::optional<QString> chosen = TheDialogs().ChooseFolder(QString(), ui->edDirname->text()))
        ui->edDirname->setText(*chosen);
}
