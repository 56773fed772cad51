// SPDX-License-Identifier: GPL-3.0-or-later
// The key dialog driven directly: its controls, reading and writing key files, saving and loading,
// and the refusal of a key that could not be read back.
#include "AppError.h"
#include "Codec.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "KeyFrm.h"
#include "Language.h"
#include "RadioGroup.h"
#include "ScrambleTestSupport.h"
#include "TestSupport.h"
#include "TextFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QToolButton>
#include <climits>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Builds QStrings from UTF-8 so the accents in the expected Spanish texts compare correctly.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// 700 key items of three digits, one to a line.
const QByteArray LongKeyLinesBytes = [] {
    // Each line is 4 bytes, 2800 in all; joined with commas as in a key file they make 700·3 + 699
    // = 2799 characters.
    QByteArray lines;
    for (int i = 0; i < 700; ++i)
        lines += "246\n";
    return lines;
}();
const char* const LongKeyLines = LongKeyLinesBytes.constData();

// Each test gets a fresh program folder, scripted answers for file and message dialogs, and the
// default language loaded in SetUp; TearDown clears the language so texts a test edits do not
// reach the next one.
class KeyDialogTest : public ::testing::Test {
protected:
    void SetUp() override { GetDefaultLanguage(CurrentLanguage()); }
    void TearDown() override { CurrentLanguage() = TLanguage{}; }

    // Resolves a file name inside the test's temporary program folder.
    QString File(const char* name) const { return folder.File(S(name)); }
    // Writes the key file the dialog reads on opening, so it must come before Open.
    void WriteKey(const QByteArray& content) const { WriteAll(KeyFilePath(), content); }

    // The dialog with the texts of the current language, shown: it has read "HexKey.key".
    std::unique_ptr<TfrmKey> Open() const {
        auto dialog = std::make_unique<TfrmKey>();
        dialog->SetTexts(CurrentLanguage());
        dialog->show();
        return dialog;
    }
    // Finds a child control by object name; a missing one fails the expectation and then throws,
    // so the test stops instead of dereferencing null.
    template <typename T> static T& Get(const TfrmKey& dialog, const char* name) {
        T* control = dialog.findChild<T*>(S(name));
        EXPECT_NE(control, nullptr) << name;
        if (!control)
            throw std::logic_error(name);
        return *control;
    }
    static void Click(const TfrmKey& dialog, const char* name) { Get<QAbstractButton>(dialog, name).click(); }
    // Texts of the rotation choices in child order, the order in which the kind index selects
    // them.
    static QStringList RadioTexts(const TfrmKey& dialog) {
        QStringList texts;
        for (const QRadioButton* button : Get<TRadioGroup>(dialog, "rgRotate").findChildren<QRadioButton*>())
            texts << button->text();
        return texts;
    }
    static QStringList ComboTexts(const TfrmKey& dialog) {
        const auto& combo = Get<QComboBox>(dialog, "cboTime");
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i);
        return texts;
    }

    // Temporary program folder: file dialogs open in it and changed keys are kept in its keys/
    // subfolder.
    TempProgramFolder folder;
    // Queued answers for file and question dialogs, and a history of every dialog shown.
    ScriptedDialogs dialogs;
    AlgorithmGuard algorithm;
};
} // namespace

TEST_F(KeyDialogTest, TheFormKeepsItsArrangement) {
    const auto dialog = Open();
    // The dialog is at least its designed size, 382 by 275.
    EXPECT_GE(dialog->width(), 382);
    EXPECT_GE(dialog->height(), 275);
    const struct {
        const char* name;
        const char* parent;
    } controls[] = {
        {"gbRotate", "frmKey"},  {"gbXORkey", "frmKey"},     {"rgRotate", "gbRotate"},   {"seTimes", "gbRotate"},
        {"cboTime", "gbRotate"}, {"lblTimes", "gbRotate"},   {"lblTime", "gbRotate"},    {"btnOK", "frmKey"},
        {"btnCancel", "frmKey"}, {"SpeedButton1", "frmKey"}, {"SpeedButton2", "frmKey"},
    };
    // Each control must sit directly in the named parent, so a layout change that reparents it
    // fails here.
    for (const auto& c : controls)
        EXPECT_EQ(Get<QWidget>(*dialog, c.name).parentWidget()->objectName(), S(c.parent)) << c.name;
    // Maps a control into dialog coordinates so controls inside different group boxes can be
    // compared.
    const auto place = [&](const char* name) {
        const QWidget& control = Get<QWidget>(*dialog, name);
        return QRect(control.mapTo(dialog.get(), QPoint(0, 0)), control.size());
    };
    // Rotation above the key, the buttons under both: the two picture buttons at the left, OK and
    // Cancel at the right.
    EXPECT_LT(place("gbRotate").bottom(), place("gbXORkey").top());
    EXPECT_LT(place("gbXORkey").bottom(), place("btnOK").top());
    EXPECT_LT(place("rgRotate").bottom(), place("seTimes").top());
    EXPECT_LT(place("seTimes").bottom(), place("cboTime").top());
    EXPECT_LT(place("lblTimes").right(), place("seTimes").left());
    EXPECT_LT(place("lblTime").right(), place("cboTime").left());
    EXPECT_LT(place("SpeedButton1").right(), place("SpeedButton2").left());
    EXPECT_LT(place("SpeedButton2").right(), place("btnOK").left());
    EXPECT_LT(place("btnOK").right(), place("btnCancel").left());
    // Margins: 9 pixels right of Cancel, 8 pixels left of the first picture button.
    EXPECT_EQ(place("btnCancel").right(), dialog->width() - 9);
    EXPECT_EQ(place("SpeedButton1").left(), 8);
    // The count shows its widest number.
    Get<QSpinBox>(*dialog, "seTimes").setValue(INT_MIN);
    EXPECT_GE(Get<QSpinBox>(*dialog, "seTimes").width(), Get<QSpinBox>(*dialog, "seTimes").sizeHint().width());
    EXPECT_EQ(Get<QPlainTextEdit>(*dialog, "memKey").parentWidget()->objectName(), S("gbXORkey"));
    const auto& times = Get<QSpinBox>(*dialog, "seTimes");
    // The dialog does not limit the count to 0..8: the whole int range is accepted.
    EXPECT_EQ(times.minimum(), INT_MIN);
    EXPECT_EQ(times.maximum(), INT_MAX);
    EXPECT_FALSE(Get<QComboBox>(*dialog, "cboTime").isEditable());
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").Columns(), 3);

    // The Spanish texts, and the first start's settings.
    EXPECT_EQ(dialog->windowTitle(), CurrentLanguage()[Text::frmKey_CAPTION]);
    EXPECT_EQ(Get<QGroupBox>(*dialog, "gbRotate").title(), S("Rotar bits"));
    EXPECT_EQ(Get<QLabel>(*dialog, "lblTime").text(), CurrentLanguage()[Text::frmKey_lblTime]);
    EXPECT_EQ(RadioTexts(*dialog), QStringList({S("Deshabilitado"), S("Derecha"), S("Izquierda")}));
    EXPECT_EQ(ComboTexts(*dialog), QStringList({S("Antes de XOR"), S("Después de XOR")}));
    // With no key file the dialog shows the default key, one byte per line with a trailing
    // newline.
    EXPECT_EQ(Get<QPlainTextEdit>(*dialog, "memKey").toPlainText(), S("0x3C\n0x7E\n0x14\n0xA9\n"));
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), 0);
    EXPECT_EQ(Get<QComboBox>(*dialog, "cboTime").currentIndex(), 0);
    EXPECT_FALSE(QFile::exists(KeyFilePath())) << "reading writes nothing";

    // The form's own captions, before the language replaces them.
    const TfrmKey form;
    EXPECT_EQ(Get<QLabel>(form, "lblTimes").text(), S("Veces:"));
    EXPECT_EQ(Get<QLabel>(form, "lblTime").text(), S("Momento:"));
    EXPECT_EQ(Get<QGroupBox>(form, "gbXORkey").title(), S("Clave XOR"));
    EXPECT_EQ(Get<QAbstractButton>(form, "btnCancel").text(), S("Cancel"));
    EXPECT_EQ(RadioTexts(form), QStringList({S("Deshabilitado"), S("Derecha"), S("Izquierda")}));
    EXPECT_EQ(ComboTexts(form), QStringList({S("Antes de XOR"), S("Después de XOR")}));
    EXPECT_EQ(Get<QComboBox>(form, "cboTime").currentIndex(), 0);
}

TEST_F(KeyDialogTest, StoredValuesAreShownAndOkStoresWhatIsShown) {
    // Each row gives the file's values, what the dialog shows and what OK writes: KIND=5 is shown
    // and written as 2, a negative KIND and a TIME outside 0..1 as -1 (no choice), 0x2 is read as
    // 2, and the unreadable TIME=x falls back to 0.
    const struct {
        const char* rotate;
        int shownKind;
        int shownCount;
        int shownTime;
        int writtenKind;
        int writtenTime;
    } cases[] = {
        {"KIND=1\r\nTIME=1\r\nCOUNT=3", 1, 3, 1, 1, 1},
        {"KIND=5\r\nTIME=0\r\nCOUNT=0", 2, 0, 0, 2, 0},
        {"KIND=-5\r\nTIME=0\r\nCOUNT=0", -1, 0, 0, -1, 0},
        {"KIND=0\r\nTIME=2\r\nCOUNT=0", 0, 0, -1, 0, -1},
        {"KIND=0\r\nTIME=-1\r\nCOUNT=-300", 0, -300, -1, 0, -1},
        {"KIND=0x2\r\nTIME=x\r\nCOUNT=2147483647", 2, INT_MAX, 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate);
        // The key "1, 2 3" mixes separators; OK writes it back as 1,2,3.
        WriteKey("[ROTATE]\r\n" + QByteArray(c.rotate) + "\r\n[XOR]\r\nKEY=1, 2 3\r\n");
        const auto dialog = Open();
        EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), c.shownKind);
        EXPECT_EQ(Get<QSpinBox>(*dialog, "seTimes").value(), c.shownCount);
        EXPECT_EQ(Get<QComboBox>(*dialog, "cboTime").currentIndex(), c.shownTime);
        Click(*dialog, "btnOK");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Existing values are replaced where they stand.
        EXPECT_EQ(ReadAll(KeyFilePath()), "[ROTATE]\r\nKIND=" + QByteArray::number(c.writtenKind) +
                                              "\r\nTIME=" + QByteArray::number(c.writtenTime) + "\r\nCOUNT=" +
                                              QByteArray::number(c.shownCount) + "\r\n[XOR]\r\nKEY=1,2,3\r\n");
    }
}

TEST_F(KeyDialogTest, ACountThatIsNotANumberIsStoredAsZero) {
    const auto dialog = Open();
    auto& times = Get<QSpinBox>(*dialog, "seTimes");
    // 5 is set first so a stored 0 can only come from the unparsed text, not from the starting
    // value.
    times.setValue(5);
    times.findChild<QLineEdit*>()->setText(S("-")); // typed, not yet a number
    Click(*dialog, "btnOK");
    // The default "missing" would be returned if COUNT were not written at all.
    EXPECT_EQ(IniFile(KeyFilePath()).ReadString("ROTATE", "COUNT", "missing"), QByteArray("0"));
}

TEST_F(KeyDialogTest, LinesAreJoinedQuotedWhereNeededAndEscaped) {
    // Items with a space, quote, comma or tab are quoted with inner quotes doubled, then quotes,
    // tabs and backslashes are escaped; a trailing newline adds no item, an empty line between
    // items stays an empty item, and a lone empty line is written as a quoted empty item.
    const struct {
        const char* lines;
        const char* stored;
    } cases[] = {
        {"0x3C\n0x7E\n", "0x3C,0x7E"},
        {"1\n\n2", "1,,2"},
        {"", ""},
        {"\n", "\\\"\\\""},
        {"a b\nq\"x\ny,z\n\t1", "\\\"a b\\\",\\\"q\\\"\\\"x\\\",\\\"y,z\\\",\\\"\\t1\\\""},
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const auto dialog = Open();
        Get<QPlainTextEdit>(*dialog, "memKey").setPlainText(S(c.lines));
        Get<QSpinBox>(*dialog, "seTimes").setValue(4);
        dialogs.AnswerFile(File("new.key"));
        // Removed first so each case writes a new file rather than rewriting the previous one.
        QFile::remove(File("new.key"));
        Click(*dialog, "SpeedButton1");
        // A new file: "XOR" first, then "ROTATE" with its keys in this order.
        EXPECT_EQ(ReadAll(File("new.key")),
                  "[XOR]\r\nKEY=" + QByteArray(c.stored) + "\r\n[ROTATE]\r\nKIND=0\r\nCOUNT=4\r\nTIME=0\r\n");
    }
    // Only the last request is checked; every round answers with the same file.
    const Dialogs::FileRequest& request = dialogs.History().back().request;
    EXPECT_EQ(dialogs.History().back().kind, ScriptedDialogs::Shown::Kind::SaveFile);
    EXPECT_EQ(request.title, S("Guardar llave como"));
    EXPECT_EQ(request.filter, S("*.key|*.key"));
    EXPECT_EQ(request.defaultExtension, S("key"));
    // The requested folder has no trailing slash, while folder.Path() ends with one.
    EXPECT_EQ(request.initialFolder + u'/', folder.Path());
    EXPECT_EQ(request.initialFileName, QString());
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_FALSE(QFile::exists(KeyFilePath())) << "saving elsewhere leaves the key file alone";
}

TEST_F(KeyDialogTest, LoadingShowsTheFileOrItsDefaultsAndStoresNothing) {
    // KEY="9",8 7: the reader drops the quotes and splits at both the comma and the space.
    WriteAll(File("other.key"), "[ROTATE]\r\nKIND=2\r\nTIME=1\r\nCOUNT=7\r\n[XOR]\r\nKEY=\"9\",8 7\r\n");
    const auto dialog = Open();
    dialogs.AnswerFile(File("other.key"));
    Click(*dialog, "SpeedButton2");
    EXPECT_EQ(Get<QPlainTextEdit>(*dialog, "memKey").toPlainText(), S("9\n8\n7\n"));
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), 2);
    EXPECT_EQ(Get<QSpinBox>(*dialog, "seTimes").value(), 7);
    EXPECT_EQ(Get<QComboBox>(*dialog, "cboTime").currentIndex(), 1);
    const Dialogs::FileRequest& request = dialogs.History().back().request;
    EXPECT_EQ(dialogs.History().back().kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(request.title, S("Cargar llave"));
    EXPECT_EQ(request.filter, S("*.key|*.key"));
    EXPECT_EQ(request.defaultExtension, S("key"));
    EXPECT_EQ(request.initialFolder + u'/', folder.Path());
    EXPECT_EQ(request.initialFileName, QString());
    // The open dialog does not insist on an existing file; a missing one is handled by the key
    // dialog itself, as below.
    EXPECT_FALSE(request.fileMustExist);

    // No file chosen, as a cancelled file dialog would answer.
    dialogs.AnswerFile(std::nullopt);
    Click(*dialog, "SpeedButton2");
    EXPECT_EQ(Get<QSpinBox>(*dialog, "seTimes").value(), 7) << "a cancelled load changes nothing";

    // A missing file loads the defaults, the same as a first start, and creates neither that file
    // nor the key file.
    dialogs.AnswerFile(File("missing.key"));
    Click(*dialog, "SpeedButton2");
    EXPECT_EQ(Get<QPlainTextEdit>(*dialog, "memKey").toPlainText(), S("0x3C\n0x7E\n0x14\n0xA9\n"));
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), 0);
    EXPECT_EQ(Get<QSpinBox>(*dialog, "seTimes").value(), 0);
    EXPECT_EQ(Get<QComboBox>(*dialog, "cboTime").currentIndex(), 0);
    EXPECT_FALSE(QFile::exists(File("missing.key")));
    EXPECT_FALSE(QFile::exists(KeyFilePath()));
}

TEST_F(KeyDialogTest, WithoutALanguageTheTextsAreEmptyAndTheChoicesWorkByPosition) {
    // Clears the language SetUp loaded, so every text the dialog sets comes out empty.
    CurrentLanguage() = TLanguage{};
    WriteKey("[ROTATE]\r\nKIND=1\r\nTIME=1\r\nCOUNT=2\r\n[XOR]\r\nKEY=5\r\n");
    const auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QString());
    for (const char* name : {"btnOK", "btnCancel"})
        EXPECT_EQ(Get<QAbstractButton>(*dialog, name).text(), QString()) << name;
    for (const char* name : {"gbRotate", "gbXORkey"})
        EXPECT_EQ(Get<QGroupBox>(*dialog, name).title(), QString()) << name;
    for (const char* name : {"lblTimes", "lblTime"})
        EXPECT_EQ(Get<QLabel>(*dialog, name).text(), QString()) << name;
    EXPECT_EQ(RadioTexts(*dialog), QStringList(3, QString()));
    EXPECT_EQ(ComboTexts(*dialog), QStringList(2, QString()));
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), 1);
    EXPECT_EQ(Get<QComboBox>(*dialog, "cboTime").currentIndex(), 1);

    // The third choice is picked by position alone, its text being empty; OK writes KIND=2 in
    // place and keeps the file's order.
    Get<TRadioGroup>(*dialog, "rgRotate").findChildren<QRadioButton*>().at(2)->click();
    Click(*dialog, "btnOK");
    EXPECT_EQ(ReadAll(KeyFilePath()), QByteArray("[ROTATE]\r\nKIND=2\r\nTIME=1\r\nCOUNT=2\r\n[XOR]\r\nKEY=5\r\n"));
}

TEST_F(KeyDialogTest, OkRefusesAKeyThatCouldNotBeReadBack) {
    const QByteArray stored = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=1,2\r\n";
    // A line is one item: "1 2" is refused whole, an empty line is an empty item, and a quoted
    // number is refused although the file reader removes quotes when loading.
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"0x3C\nzz\nyy", "'zz' is not a valid integer value."},
        {"1\n\n2", "'' is not a valid integer value."},
        {"1 2", "'1 2' is not a valid integer value."},
        {"\"7\"", "'\"7\"' is not a valid integer value."},
        {"\n", "'' is not a valid integer value."},
        // 700 items: 2,799 characters, more than the reader takes.
        {LongKeyLines, "La llave de %1 pasa de 2047 caracteres; no se guarda ni se usa cortada."},
    };
    // Each case replaces the key text, clicks OK and expects exactly one error message, the dialog
    // still open and the key file byte for byte as before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        WriteKey(stored);
        const auto dialog = Open();
        Get<QPlainTextEdit>(*dialog, "memKey").setPlainText(S(c.lines));
        const std::size_t before = dialogs.History().size();
        Click(*dialog, "btnOK");
        ASSERT_EQ(dialogs.History().size(), before + 1);
        const ScriptedDialogs::Shown& shown = dialogs.History().back();
        EXPECT_EQ(shown.icon, Dialogs::Icon::Error);
        EXPECT_EQ(shown.title, ApplicationTitle());
        // The %1 of the message is replaced with the key file's path.
        EXPECT_EQ(shown.text, S(c.error).replace(u"%1"_s, KeyFilePath()));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(ReadAll(KeyFilePath()), stored);
    }
}

// An item above 255 would be stored and read back as its low byte: OK refuses it, naming it. A key
// file that holds one still loads as it always did.
TEST_F(KeyDialogTest, OkRefusesAnItemAbove255NamingIt) {
    const QByteArray stored = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=1,2\r\n";
    // 0x100 is 256 written in hex and 256 is the smallest value refused; 255 after it is accepted,
    // so the message must name the item that is too large.
    for (const char* item : {"300", "0x100", "256"}) {
        SCOPED_TRACE(item);
        WriteKey(stored);
        const auto dialog = Open();
        Get<QPlainTextEdit>(*dialog, "memKey").setPlainText(S("1\n") + S(item) + S("\n255"));
        Click(*dialog, "btnOK");
        const ScriptedDialogs::Shown& shown = dialogs.History().back();
        EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::Message);
        EXPECT_EQ(shown.icon, Dialogs::Icon::Error);
        EXPECT_EQ(shown.text, u"'"_s + S(item) + u"' pasa de 255: cada número de la llave va de 0 a 255."_s);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(ReadAll(KeyFilePath()), stored);
    }
    // The file reader keeps the low byte of 300: 300 - 256 = 44 = 0x2C.
    WriteKey("[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=300,255\r\n");
    LoadAlgorithm();
    EXPECT_EQ(Algorithm()->Key, (std::vector<std::uint8_t>{0x2C, 0xFF}));
}

// A key that changes nothing (no key byte other than 0, no rotation that moves a bit) is stored only
// when the question is answered yes; a key that changes something asks nothing.
TEST_F(KeyDialogTest, OkAsksBeforeStoringAKeyThatChangesNothing) {
    const QByteArray stored = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=1,2\r\n";
    // Kind 1 with count 8 asks because rotating by 8 moves no bit, as does kind 2 with count 0; a
    // key of only zeros in any notation asks, while one nonzero byte or a rotation that moves bits
    // asks nothing.
    const struct {
        const char* lines;
        int kind;
        int count;
        bool asks;
    } cases[] = {
        {"", 0, 0, true},  {"0\n0x00", 0, 0, true}, {"", 1, 8, true},   {"", 2, 0, true},
        {"", 1, 3, false}, {"0\n1", 0, 0, false},   {"1", 0, 0, false},
    };
    for (const auto& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.lines) + " kind " + std::to_string(c.kind) + " count " +
                         std::to_string(c.count) + (yes ? " yes" : " no"));
            WriteKey(stored);
            const auto dialog = Open();
            Get<QPlainTextEdit>(*dialog, "memKey").setPlainText(S(c.lines));
            Get<TRadioGroup>(*dialog, "rgRotate").setItemIndex(c.kind);
            Get<QSpinBox>(*dialog, "seTimes").setValue(c.count);
            const std::size_t before = dialogs.History().size();
            // The answer must be queued before the click, since the question is shown while OK is
            // handled.
            if (c.asks)
                dialogs.AnswerQuestion(yes);
            Click(*dialog, "btnOK");
            ASSERT_EQ(dialogs.History().size(), before + (c.asks ? 1 : 0));
            if (c.asks) {
                const ScriptedDialogs::Shown& shown = dialogs.History().back();
                EXPECT_EQ(shown.kind, ScriptedDialogs::Shown::Kind::Question);
                EXPECT_EQ(shown.text, u"Esta llave no cambia nada: los archivos .smp serían iguales a sus MP3.\r\n"
                                      u"¿Guardarla de todos modos?"_s);
            }
            const bool stores = !c.asks || yes;
            EXPECT_EQ(dialog->result() == QDialog::Accepted, stores);
            // The key file changes exactly when the key is stored; a no leaves it as written.
            EXPECT_EQ(ReadAll(KeyFilePath()) != stored, stores);
        }
    }
}

// A long folder of kept keys is elided in the middle to fit the line, in full in the tooltip: the
// dialog does not grow with the folder.
TEST_F(KeyDialogTest, ALongKeptKeysFolderIsElidedRatherThanWideningTheDialog) {
    // The label text starts with this sentence and goes on with the folder.
    const QString message = S("Al cambiar la llave, la anterior se conserva en ");
    std::vector<int> widths;
    for (const int depth : {8, 30}) {
        // Each level adds 101 characters: depth 8 adds 808 and depth 30 adds 3030, both far wider
        // than the dialog.
        const QString user = folder.Path() + QString(QString(100, u'a') + u'/').repeated(depth) + S("end");
        ASSERT_TRUE(QDir().mkpath(user));
        SetProgramFolder(user);
        const auto dialog = Open();
        const auto& label = Get<QLabel>(*dialog, "lblKeptKeys");
        EXPECT_EQ(label.toolTip(), user + S("/keys/")) << depth;
        // The text keeps the start of the path and its end, with an ellipsis between them.
        EXPECT_TRUE(label.text().startsWith(message + folder.Path().left(4))) << label.text().toStdString();
        EXPECT_TRUE(label.text().endsWith(S("end/keys/"))) << label.text().toStdString();
        EXPECT_TRUE(label.text().contains(u'\u2026')) << label.text().toStdString();
        EXPECT_GE(label.width(), label.sizeHint().width()) << "the elided line fits";
        // The dialog is narrower than the full text would need, and both depths leave it at the
        // same width.
        EXPECT_LT(dialog->width(), label.fontMetrics().horizontalAdvance(message + label.toolTip()));
        widths.push_back(dialog->width());
    }
    EXPECT_EQ(widths[0], widths[1]) << "the dialog's width does not follow the folder's length";
}

// OK that changes the key in force keeps the previous file once; OK without a change keeps none;
// settings loaded from another file and confirmed keep one more. The dialog says where.
TEST_F(KeyDialogTest, AChangedKeyIsKeptWhereTheDialogSays) {
    const QByteArray first = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=1,2\r\n";
    WriteKey(first);
    // Kept copies in the kept keys folder, sorted by name.
    const auto kept = [] { return QDir(KeptKeysFolder()).entryList(QDir::Files, QDir::Name); };
    {
        const auto dialog = Open();
        EXPECT_EQ(Get<QLabel>(*dialog, "lblKeptKeys").text(),
                  S("Al cambiar la llave, la anterior se conserva en ") + folder.Path() + S("keys/"));
        // OK with the key unchanged must keep no copy.
        Click(*dialog, "btnOK");
    }
    EXPECT_EQ(kept(), QStringList()) << "nothing changed";
    {
        const auto dialog = Open();
        // A different key: OK must keep a copy of the first file before replacing it.
        Get<QPlainTextEdit>(*dialog, "memKey").setPlainText(S("9\n8"));
        Click(*dialog, "btnOK");
    }
    ASSERT_EQ(kept().size(), 1);
    EXPECT_EQ(ReadAll(KeptKeysFolder() + kept()[0]), first);
    const QByteArray second = ReadAll(KeyFilePath());
    WriteAll(File("other.key"), "[ROTATE]\r\nKIND=1\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=5\r\n");
    {
        const auto dialog = Open();
        // Loading another file and confirming changes the key in force again, so the second file
        // is kept as well.
        dialogs.AnswerFile(File("other.key"));
        Click(*dialog, "SpeedButton2");
        Click(*dialog, "btnOK");
    }
    // keys[0] is expected to be the older copy and keys[1] the newer one.
    const std::vector<KeptKey> keys = KeptKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(ReadAll(keys[0].path), first);
    EXPECT_EQ(ReadAll(keys[1].path), second);
    // Compared as settings read back, not as bytes.
    EXPECT_EQ(ReadAlgorithm(KeyFilePath()), ReadAlgorithm(File("other.key")));

    // A write that fails half-way keeps the key in force and no copy.
    const QByteArray third = ReadAll(KeyFilePath());
    {
        const auto dialog = Open();
        // 300 items of 1 make a key of 599 characters, more than the 100 bytes the limit leaves
        // over the current file.
        Get<QPlainTextEdit>(*dialog, "memKey").setPlainText(S("1\n").repeated(300));
        const ScopedFileSizeLimit limit(third.size() + 100);
        EXPECT_THROW(Click(*dialog, "btnOK"), AppError);
        EXPECT_TRUE(dialog->isVisible());
    }
    // The key file still holds the third version, and no third copy was kept.
    EXPECT_EQ(ReadAll(KeyFilePath()), third);
    EXPECT_EQ(KeptKeys().size(), 2u);
}

// A key longer than the reader takes is neither shown cut nor stored under another name.
TEST_F(KeyDialogTest, ALongKeyIsNeitherShownCutNorSaved) {
    // The 700 lines joined with commas, the last comma removed: a KEY of 2799 characters, over the
    // 2047 the reader takes.
    QByteArray longKey = "[XOR]\r\nKEY=" + QByteArray(LongKeyLines).replace('\n', ',');
    longKey.chop(1);
    WriteAll(File("long.key"), longKey + "\r\n");
    WriteKey("[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=1\r\n");
    const auto dialog = Open();
    dialogs.AnswerFile(File("long.key"));
    try {
        Click(*dialog, "SpeedButton2");
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(),
                  S("La llave de %1 pasa de 2047 caracteres; no se guarda ni se usa cortada.").arg(File("long.key")));
    }
    EXPECT_EQ(Get<QPlainTextEdit>(*dialog, "memKey").toPlainText(), S("1\n")) << "the controls stay as they were";

    Get<QPlainTextEdit>(*dialog, "memKey").setPlainText(S(LongKeyLines));
    dialogs.AnswerFile(File("saved.key"));
    // Saving the same long text elsewhere is refused too and creates no file.
    EXPECT_THROW(Click(*dialog, "SpeedButton1"), AppError);
    EXPECT_FALSE(QFile::exists(File("saved.key")));
}

TEST_F(KeyDialogTest, AKeyFileThatCannotBeWrittenLeavesTheDialogOpen) {
    const auto dialog = Open();
    // A folder where the key file should be: no one can write it.
    ASSERT_TRUE(QDir().mkdir(KeyFilePath()));
    try {
        Click(*dialog, "btnOK");
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        // The error names the file and gives the system's reason.
        EXPECT_EQ(error.text(), S("Cannot open file \"") + KeyFilePath() + S("\". Is a directory"));
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

// Run once more at twice the scale by the test below.
TEST_F(KeyDialogTest, TextsFitAtTheDesktopFontALargerFontAndLongerTexts) {
    {
        const auto dialog = Open();
        // The dialog is drawn at the scale this run expects, the normal one or twice it when the
        // test below runs it.
        EXPECT_DOUBLE_EQ(dialog->devicePixelRatio(), ExpectedScale());
        SCOPED_TRACE("desktop font");
        ExpectTextsFit(*dialog);
    }
    {
        // A 16-pixel application font, which the dialog's labels must take on.
        const ScopedApplicationFont large(16);
        const auto dialog = Open();
        EXPECT_EQ(Get<QLabel>(*dialog, "lblTimes").font().pixelSize(), 16) << "the desktop's font is used";
        SCOPED_TRACE("16 pixels");
        ExpectTextsFit(*dialog);
    }
    {
        // Lengthens every text of the language; TearDown discards the change.
        for (QString& text : CurrentLanguage().Texts)
            text = S("Un texto mucho más largo que el de antes: ") + text;
        const auto dialog = Open();
        SCOPED_TRACE("longer texts");
        ExpectTextsFit(*dialog);
    }
}

TEST(KeyDialogScale, TextsFitAtTwiceTheScale) {
    ExpectPassesAtTwiceTheScale("KeyDialogTest.TextsFitAtTheDesktopFontALargerFontAndLongerTexts");
}

TEST_F(KeyDialogTest, ThePictureButtonsHaveDistinctNamesAndTooltips) {
    // Custom texts make the names easy to tell apart from the form's built-in Spanish ones.
    CurrentLanguage()[Text::HINT_SAVE_KEY] = S("Save the key");
    CurrentLanguage()[Text::HINT_LOAD_KEY] = S("Load a key");
    const auto dialog = Open();
    for (const auto& [name, text] : {std::pair{"SpeedButton1", "Save the key"}, {"SpeedButton2", "Load a key"}}) {
        EXPECT_EQ(Get<QWidget>(*dialog, name).accessibleName(), S(text)) << name;
        EXPECT_EQ(Get<QWidget>(*dialog, name).toolTip(), S(text)) << name;
    }
    // Without a language the Spanish names stay.
    const TfrmKey form;
    EXPECT_EQ(Get<QWidget>(form, "SpeedButton1").accessibleName(), S("Guardar la llave en un archivo"));
    EXPECT_EQ(Get<QWidget>(form, "SpeedButton2").toolTip(), S("Cargar la llave de un archivo"));
}

TEST_F(KeyDialogTest, TheKeyboardReachesEveryControlInReadingOrder) {
    const auto dialog = Open();
    QApplication::setActiveWindow(dialog.get());
    QCoreApplication::processEvents();
    // Focus and key presses need an active window; where the platform refuses activation the test
    // is skipped, not failed.
    if (!dialog->isActiveWindow())
        GTEST_SKIP() << "this platform does not activate the test window";
    const auto radios = Get<TRadioGroup>(*dialog, "rgRotate").findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    radios[0]->setFocus();
    QList<QWidget*> order{QApplication::focusWidget()};
    // Eight Tabs from the first radio visit the seven other controls and wrap back to it, so only
    // one radio is in the tab chain.
    for (int i = 0; i < 8; ++i) {
        Press(Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    const QList<QWidget*> expected = {radios[0],
                                      &Get<QWidget>(*dialog, "seTimes"),
                                      &Get<QWidget>(*dialog, "cboTime"),
                                      &Get<QWidget>(*dialog, "memKey"),
                                      &Get<QWidget>(*dialog, "SpeedButton1"),
                                      &Get<QWidget>(*dialog, "SpeedButton2"),
                                      &Get<QWidget>(*dialog, "btnOK"),
                                      &Get<QWidget>(*dialog, "btnCancel"),
                                      radios[0]};
    EXPECT_EQ(order, expected);

    // The arrows move through the rotation's choices.
    radios[0]->setFocus();
    // Right and Left move the selection within the group, not just the focus.
    Press(Qt::Key_Right);
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), 1);
    Press(Qt::Key_Right);
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), 2);
    Press(Qt::Key_Left);
    EXPECT_EQ(Get<TRadioGroup>(*dialog, "rgRotate").ItemIndex(), 1);

    // Enter confirms: the key file is written.
    Get<QWidget>(*dialog, "seTimes").setFocus();
    // Return from the spin box accepts the dialog; the kind written is 1, where the arrows left
    // it.
    Press(Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(KeyFilePath()));
    IniFile written(KeyFilePath());
    EXPECT_EQ(written.ReadInteger("ROTATE", "KIND", -9), 1);
}

TEST_F(KeyDialogTest, EscapeClosesWithoutWriting) {
    const auto dialog = Open();
    QApplication::setActiveWindow(dialog.get());
    QCoreApplication::processEvents();
    if (!dialog->isActiveWindow())
        GTEST_SKIP() << "this platform does not activate the test window";
    Get<QWidget>(*dialog, "cboTime").setFocus();
    // Escape rejects the dialog from any control, and no key file is written.
    Press(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(KeyFilePath()));
}
