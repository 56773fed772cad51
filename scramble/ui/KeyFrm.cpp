// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyFrm.h"

#include "AppError.h"
#include "Codec.h"
#include "Dialogs.h"
#include "FitToContents.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "Language.h"
#include "MzkStrings.h"
#include "PathBytes.h"
#include "PictureControl.h"
#include "ProgramFolder.h"
#include "StrToInt.h"
#include "ui_KeyFrm.h"

#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

namespace {
const QByteArray XorSection = QByteArrayLiteral("XOR");
const QByteArray RotateSection = QByteArrayLiteral("ROTATE");
// The most characters of the kept-keys line that widen the dialog: the message with a folder of
// about forty characters, as a user's configuration folder is.
constexpr int KeptKeysLineCharacters = 90;

bool NeedsQuotes(const QString& line) {
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= u' ' || c == u',' || c == u'"'; });
}

// The lines of a text box: a line break ends a line, so a final break adds no empty line.
QStringList Lines(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Text box contents holding the items one to a line, each line ended by a line break.
QString LinesText(const QList<QByteArray>& items) {
    QString text;
    for (const QByteArray& item : items)
        text += QString::fromUtf8(item) + u'\n';
    return text;
}

// The key bytes of a stored key text as the key file gives them back. Raises the error that reading
// it back would raise (a text longer than the reader takes, the integer conversion error for the
// first item it refuses), and refuses an item above 255, which would come back as its low byte.
std::vector<std::uint8_t> StoredKeyBytes(const QString& keyFile, const QByteArray& stored) {
    CheckKeyTextLength(keyFile, stored);
    std::vector<std::uint8_t> bytes;
    for (const QByteArray& item : SplitKeyText(Unescape(stored))) {
        const int value = StrToInt(item);
        if (value > 255)
            throw AppError(FormatText(MessageText(Text::KEY_ITEM_TOO_LARGE), QString::fromUtf8(item)));
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// Lines joined by commas; a line holding a character of code 32 or less, a comma or a double quote
// is enclosed in double quotes with its quotes doubled; a single empty line gives two double quotes.
QString JoinKeyLines(const QStringList& lines) {
    if (lines.size() == 1 && lines.constFirst().isEmpty())
        return QStringLiteral("\"\"");
    QStringList joined;
    for (const QString& line : lines) {
        if (NeedsQuotes(line))
            joined << u'"' + QString(line).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            joined << line;
    }
    return joined.join(u',');
}

Dialogs::FileRequest KeyFileRequest(const QString& title) {
    Dialogs::FileRequest request;
    request.title = title;
    request.filter = QStringLiteral("*.key|*.key");
    request.defaultExtension = QStringLiteral("key");
    request.initialFolder = UserFolder();
    request.initialFolder.chop(1);
    return request;
}
} // namespace

TfrmKey::TfrmKey(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmKey>()) {
    ui->setupUi(this);
    ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    TLanguage defaults;
    GetDefaultLanguage(defaults);
    SetHints(defaults);
    FitAndCentre();

    ui->lblKeptKeys->installEventFilter(this);

    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmKey::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmKey::btnCancelClick);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TfrmKey::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TfrmKey::SpeedButton2Click);
}

TfrmKey::~TfrmKey() = default;

void TfrmKey::SetTexts(const TLanguage& language) {
    setWindowTitle(language[Text::frmKey_CAPTION]);
    ui->btnOK->setText(language[Text::frmKey_btnOK]);
    ui->btnCancel->setText(language[Text::frmKey_btnCancel]);
    ui->gbRotate->setTitle(language[Text::frmKey_gbRotate]);
    ui->gbXORkey->setTitle(language[Text::frmKey_gbXORkey]);
    ui->lblTimes->setText(language[Text::frmKey_lblTimes]);
    ui->lblTime->setText(language[Text::frmKey_lblTime]);
    ui->rgRotate->setItems({language[Text::frmKey_rgRotate_disabled], language[Text::frmKey_rgRotate_right],
                            language[Text::frmKey_rgRotate_left]});
    ui->cboTime->clear();
    ui->cboTime->addItems({language[Text::frmKey_cboTime_beforeXOR], language[Text::frmKey_cboTime_afterXOR]});
    SetLoadTitle(language[Text::frmKey_LoadFromFile]);
    SetSaveTitle(language[Text::frmKey_SaveToFile]);
    KeptKeysFormat = language[Text::KEPT_KEYS];
    KeptKeysPath = PathForDisplay(KeptKeysFolder());
    // Room for the whole line up to a bound; a longer folder is elided rather than widening the dialog.
    QLabel& keptKeys = *ui->lblKeptKeys;
    keptKeys.setText(FormatText(KeptKeysFormat, KeptKeysPath));
    keptKeys.setMinimumWidth(
        std::min(keptKeys.sizeHint().width(), KeptKeysLineCharacters * keptKeys.fontMetrics().averageCharWidth()));
    SetHints(language);
    FitAndCentre();
    ShowKeptKeys();
}

void TfrmKey::ShowKeptKeys() {
    if (KeptKeysFormat.isEmpty())
        return;
    QLabel& label = *ui->lblKeptKeys;
    label.setToolTip(KeptKeysPath);
    // The folder takes what the rest of the line leaves: each pass takes from it what the line
    // still lacks.
    for (int room = label.width();;) {
        label.setText(FormatText(KeptKeysFormat, label.fontMetrics().elidedText(KeptKeysPath, Qt::ElideMiddle, room)));
        const int lacking = label.sizeHint().width() - label.width();
        if (lacking <= 0 || room <= 0)
            return;
        room -= lacking;
    }
}

bool TfrmKey::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lblKeptKeys && event->type() == QEvent::Resize)
        ShowKeptKeys();
    return QDialog::eventFilter(watched, event);
}

void TfrmKey::SetHints(const TLanguage& language) {
    SetPictureControlName(*ui->SpeedButton1, language[Text::HINT_SAVE_KEY]);
    SetPictureControlName(*ui->SpeedButton2, language[Text::HINT_LOAD_KEY]);
}

// At least the designed size and the room every control prefers, centred on the screen.
void TfrmKey::FitAndCentre() {
    FitToContents(*this, QSize(382, 275));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
}

void TfrmKey::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmKey::FormShow() {
    ReadKeyFile(KeyFilePath());
}

void TfrmKey::ReadKeyFile(const QString& fileName) {
    const IniFile file(fileName);
    const std::optional<IniFile::StoredValue> stored = file.ReadStoredValue(XorSection, "KEY");
    if (stored)
        CheckKeyTextLength(fileName, stored->text);
    // Stored escaped, read back as LoadAlgorithm reads it.
    const QByteArray keyText = Unescape(stored ? stored->text : Escape(QByteArray(DefaultKeyText)));
    ui->memKey->setPlainText(LinesText(SplitKeyText(keyText)));
    ui->rgRotate->setItemIndex(file.ReadInteger(RotateSection, "KIND", 0));
    ui->seTimes->setValue(file.ReadInteger(RotateSection, "COUNT", 0));
    const int time = file.ReadInteger(RotateSection, "TIME", 0);
    ui->cboTime->setCurrentIndex(time >= 0 && time < ui->cboTime->count() ? time : -1);
}

// One rewrite of the file: a replaced key in force is kept once, and a failure writes nothing.
void TfrmKey::WriteKeyFile(const QString& fileName) {
    // A key longer than the reader takes would come back cut: it is never stored.
    const QByteArray stored = Escape(KeyText());
    CheckKeyTextLength(fileName, stored);
    WriteKeyValues(fileName, {{XorSection, "KEY", stored},
                              {RotateSection, "KIND", QByteArray::number(ui->rgRotate->ItemIndex())},
                              {RotateSection, "COUNT", QByteArray::number(RotateCount())},
                              {RotateSection, "TIME", QByteArray::number(ui->cboTime->currentIndex())}});
}

QByteArray TfrmKey::KeyText() const {
    return JoinKeyLines(Lines(ui->memKey->toPlainText())).toUtf8();
}

// The number shown; a text that is not an integer counts as 0.
int TfrmKey::RotateCount() const {
    bool ok = false;
    const int count = ui->seTimes->locale().toInt(ui->seTimes->cleanText(), &ok);
    return ok ? count : 0;
}

// The settings the controls hold, as the key file would give them back.
TAlgorithm TfrmKey::Settings(std::vector<std::uint8_t> key) const {
    TAlgorithm settings;
    settings.Key = std::move(key);
    settings.RotateKind = static_cast<std::uint8_t>(ui->rgRotate->ItemIndex());
    settings.RotateTime = static_cast<std::uint8_t>(ui->cboTime->currentIndex());
    settings.RotateCount = static_cast<std::uint8_t>(RotateCount());
    return settings;
}

// A key that LoadAlgorithm could not read, or that holds an item above 255, is refused; a key that
// changes nothing is stored only when the user says so. Otherwise the dialog stays open and
// nothing is written.
void TfrmKey::btnOKClick() {
    std::vector<std::uint8_t> key;
    try {
        key = StoredKeyBytes(KeyFilePath(), Escape(KeyText()));
    } catch (const AppError& error) {
        const QString& text = error.text();
        TheDialogs().Message(Dialogs::Icon::Error, ApplicationTitle(), text.endsWith(u'.') ? text : text + u'.');
        return;
    }
    if (ChangesNothing(Settings(std::move(key))) &&
        !TheDialogs().Question(ApplicationTitle(), MessageText(Text::KEY_CHANGES_NOTHING_PROMPT)))
        return;
    WriteKeyFile(KeyFilePath());
    accept();
}

void TfrmKey::btnCancelClick() {
    reject();
}

void TfrmKey::SpeedButton1Click() {
    Dialogs::FileRequest request = KeyFileRequest(SaveTitle);
    request.confirmOverwrite = true;
    if (const std::optional<QString> fileName = TheDialogs().SaveFile(request))
        WriteKeyFile(*fileName);
}

void TfrmKey::SpeedButton2Click() {
    if (const std::optional<QString> fileName = TheDialogs().OpenFile(KeyFileRequest(LoadTitle)))
        ReadKeyFile(*fileName);
}
