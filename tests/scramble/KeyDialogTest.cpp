// The key dialog driven directly: its controls, reading and writing key files, saving and loading,
// and the refusal of a key that could not be read back.
#include "AppError.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "KeyFrm.h"
#include "Language.h"
#include "RadioGroup.h"
#include "ScrambleTestSupport.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <climits>
#include <gtest/gtest.h>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

class KeyDialogTest : public ::testing::Test {
protected:
    void SetUp() override { GetDefaultLanguage(CurrentLanguage()); }
    void TearDown() override { CurrentLanguage() = TLanguage{}; }

    QString File(const char* name) const { return folder.File(S(name)); }
    void WriteKey(const QByteArray& content) const { WriteAll(KeyFilePath(), content); }

    // The dialog with the texts of the current language, shown: it has read "HexKey.key".
    std::unique_ptr<TfrmKey> Open() const {
        auto dialog = std::make_unique<TfrmKey>();
        dialog->SetTexts(CurrentLanguage());
        dialog->show();
        return dialog;
    }
    template <typename T> static T& Get(const TfrmKey& dialog, const char* name) {
        T* control = dialog.findChild<T*>(S(name));
        EXPECT_NE(control, nullptr) << name;
        if (!control)
            throw std::logic_error(name);
        return *control;
    }
    static void Click(const TfrmKey& dialog, const char* name) { Get<QAbstractButton>(dialog, name).click(); }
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

    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    AlgorithmGuard algorithm;
};
} // namespace

TEST_F(KeyDialogTest, TheFormHoldsItsControlsWhereTheTableSays) {
    const auto dialog = Open();
    EXPECT_EQ(dialog->size(), QSize(382, 275));
    const struct {
        const char* name;
        const char* parent;
        QRect rect;
    } controls[] = {
        {"gbRotate", "frmKey", {8, 8, 366, 113}},      {"gbXORkey", "frmKey", {8, 127, 366, 105}},
        {"rgRotate", "gbRotate", {11, 17, 342, 32}},   {"seTimes", "gbRotate", {49, 55, 32, 22}},
        {"cboTime", "gbRotate", {65, 83, 288, 21}},    {"lblTimes", "gbRotate", {11, 58, 0, 0}},
        {"lblTime", "gbRotate", {11, 86, 0, 0}},       {"btnOK", "frmKey", {218, 242, 75, 25}},
        {"btnCancel", "frmKey", {299, 242, 75, 25}},   {"SpeedButton1", "frmKey", {8, 236, 23, 22}},
        {"SpeedButton2", "frmKey", {37, 236, 23, 22}},
    };
    for (const auto& c : controls) {
        const auto& control = Get<QWidget>(*dialog, c.name);
        EXPECT_EQ(control.parentWidget()->objectName(), S(c.parent)) << c.name;
        EXPECT_EQ(control.pos(), c.rect.topLeft()) << c.name;
        if (!c.rect.isEmpty()) {
            EXPECT_EQ(control.size(), c.rect.size()) << c.name;
        }
    }
    EXPECT_EQ(Get<QPlainTextEdit>(*dialog, "memKey").parentWidget()->objectName(), S("gbXORkey"));
    const auto& times = Get<QSpinBox>(*dialog, "seTimes");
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
    times.setValue(5);
    times.findChild<QLineEdit*>()->setText(S("-")); // typed, not yet a number
    Click(*dialog, "btnOK");
    EXPECT_EQ(IniFile(KeyFilePath()).ReadString("ROTATE", "COUNT", "missing"), QByteArray("0"));
}

TEST_F(KeyDialogTest, LinesAreJoinedQuotedWhereNeededAndEscaped) {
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
        QFile::remove(File("new.key"));
        Click(*dialog, "SpeedButton1");
        // A new file: "XOR" first, then "ROTATE" with its keys in this order.
        EXPECT_EQ(ReadAll(File("new.key")),
                  "[XOR]\r\nKEY=" + QByteArray(c.stored) + "\r\n[ROTATE]\r\nKIND=0\r\nCOUNT=4\r\nTIME=0\r\n");
    }
    const Dialogs::FileRequest& request = dialogs.History().back().request;
    EXPECT_EQ(dialogs.History().back().kind, ScriptedDialogs::Shown::Kind::SaveFile);
    EXPECT_EQ(request.title, S("Guardar llave como"));
    EXPECT_EQ(request.filter, S("*.key|*.key"));
    EXPECT_EQ(request.defaultExtension, S("key"));
    EXPECT_EQ(request.initialFolder + u'/', folder.Path());
    EXPECT_EQ(request.initialFileName, QString());
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_FALSE(QFile::exists(KeyFilePath())) << "saving elsewhere leaves the key file alone";
}

TEST_F(KeyDialogTest, LoadingShowsTheFileOrItsDefaultsAndStoresNothing) {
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
    EXPECT_FALSE(request.fileMustExist);

    dialogs.AnswerFile(std::nullopt);
    Click(*dialog, "SpeedButton2");
    EXPECT_EQ(Get<QSpinBox>(*dialog, "seTimes").value(), 7) << "a cancelled load changes nothing";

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

    Get<TRadioGroup>(*dialog, "rgRotate").findChildren<QRadioButton*>().at(2)->click();
    Click(*dialog, "btnOK");
    EXPECT_EQ(ReadAll(KeyFilePath()), QByteArray("[ROTATE]\r\nKIND=2\r\nTIME=1\r\nCOUNT=2\r\n[XOR]\r\nKEY=5\r\n"));
}

TEST_F(KeyDialogTest, OkRefusesAKeyThatCouldNotBeReadBack) {
    const QByteArray stored = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=1,2\r\n";
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"0x3C\nzz\nyy", "'zz' is not a valid integer value."},
        {"1\n\n2", "'' is not a valid integer value."},
        {"1 2", "'1 2' is not a valid integer value."},
        {"\"7\"", "'\"7\"' is not a valid integer value."},
        {"\n", "'' is not a valid integer value."},
    };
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
        EXPECT_EQ(shown.text, S(c.error));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(ReadAll(KeyFilePath()), stored);
    }
}

TEST_F(KeyDialogTest, AKeyFileThatCannotBeWrittenLeavesTheDialogOpen) {
    const auto dialog = Open();
    // A folder where the key file should be: no one can write it.
    ASSERT_TRUE(QDir().mkdir(KeyFilePath()));
    try {
        Click(*dialog, "btnOK");
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), S("Unable to write to ") + KeyFilePath());
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}
