// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language: from the locale at an installed first start, Qt's own texts with it, and
// the keyboard of its buttons.
#include "WindowFixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {
// Sets only the window title, so the title alone tells which language was loaded.
const QByteArray EnglishFile = "[frmTolvane]\r\nCAPTION=Converter\r\n";

// The locale variables as given (empty: unset) while the object lives.
struct LocaleVariables {
    LocaleVariables(const QByteArray& all, const QByteArray& messages, const QByteArray& lang)
        : all("LC_ALL", all), messages("LC_MESSAGES", messages), lang("LANG", lang) {}
    ScopedEnvironment all, messages, lang;
};

// The texts of a message box's standard buttons as Qt shows them now.
QStringList StandardButtonTexts() {
    // A fresh box each call, so its buttons show the texts of whatever translation is installed at
    // that moment.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text()};
}
} // namespace

// The cases cover LC_ALL winning over the others, LC_MESSAGES winning over LANG, "C", "POSIX" and
// no locale giving English, and English falling back to Spanish when no English file is shipped.
TEST_F(WindowTest, AnInstalledFirstStartTakesTheLanguageOfTheLocaleAndAsksNothing) {
    const struct {
        const char* why;
        QByteArray all, messages, lang;
        bool englishShipped;
        QByteArray recorded;
        QString title;
    } cases[] = {
        {"es_MX.UTF-8", "", "", "es_MX.UTF-8", true, "spa.lan", u"Convertidor SMP <-> MP3"_s},
        {"LC_ALL first", "en_US.UTF-8", "es_ES.UTF-8", "es_MX.UTF-8", true, "eng.lan", u"Converter"_s},
        {"LC_MESSAGES before LANG", "", "es_ES.UTF-8", "en_US.UTF-8", true, "spa.lan", u"Convertidor SMP <-> MP3"_s},
        {"C", "", "", "C", true, "eng.lan", u"Converter"_s},
        {"POSIX", "POSIX", "", "", true, "eng.lan", u"Converter"_s},
        {"no locale at all", "", "", "", true, "eng.lan", u"Converter"_s},
        {"no English file", "", "", "en_US.UTF-8", false, "spa.lan", u"Convertidor SMP <-> MP3"_s},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<QString, QByteArray>> shipped;
        if (c.englishShipped)
            shipped.push_back({u"eng.lan"_s, EnglishFile});
        // A fresh install for each case makes each start a first start, with no settings recorded
        // yet.
        const TempInstall install(shipped);
        const LocaleVariables locale(c.all, c.messages, c.lang);
        CurrentLanguage() = TLanguage{};
        const auto window = Start();

        EXPECT_TRUE(dialogs.History().empty()) << c.why;
        EXPECT_EQ(window->windowTitle(), c.title) << c.why;
        // The settings are written in the tolvane folder under the install's config home, not in
        // the test's program folder.
        const QString user = install.ConfigHome() + u"tolvane/"_s;
        EXPECT_EQ(ReadAll(user + u"tolvane.ini"_s),
                  QByteArray("[AUDIO]\r\nDEVICE=-1\r\n[LANGUAGE]\r\nFILE=" + c.recorded + "\r\n"))
            << c.why;
        EXPECT_EQ(CurrentLanguage()[Text::frmTolvane_CAPTION], c.title) << c.why;
        // Each case starts a window, so the audio layer is freed each time, not only once at
        // teardown.
        BASS_Free();
    }
}

TEST_F(WindowTest, ARecordedLanguageOutlivesTheLocaleUntilItsFileIsGone) {
    const TempInstall install({{u"eng.lan"_s, EnglishFile}});
    const LocaleVariables locale("", "", "en_US.UTF-8");
    const QString user = install.ConfigHome() + u"tolvane/"_s;
    // This first start records eng.lan from the English locale.
    Start();
    BASS_Free();
    {
        const LocaleVariables spanish("es_MX.UTF-8", "", "");
        const auto window = Start();
        EXPECT_EQ(window->windowTitle(), u"Converter"_s) << "the recorded language, not the locale";
        BASS_Free();
        // The file is removed both from the user's folder and from the installed languages; with
        // both gone the next start falls back to Spanish and records spa.lan.
        QFile::remove(user + u"eng.lan"_s);
        QFile::remove(install.Prefix() + u"share/tolvane/lang/eng.lan"_s);
        const auto next = Start();
        EXPECT_EQ(next->windowTitle(), u"Convertidor SMP <-> MP3"_s);
        EXPECT_TRUE(ReadAll(user + u"tolvane.ini"_s).endsWith("FILE=spa.lan\r\n"));
    }
    EXPECT_TRUE(dialogs.History().empty());
}

TEST_F(WindowTest, QtsOwnButtonsSpeakTheLanguageLoaded) {
    WriteAll(File("eng.lan"), EnglishFile);
    WriteSettings("spa.lan");
    const auto window = Start();
    // Spanish is loaded at start, so Qt's own buttons already speak it, mnemonic included.
    EXPECT_EQ(StandardButtonTexts(), QStringList({u"&Sí"_s, u"&No"_s, u"Cancelar"_s}));

    // Switching through the menu switches them at once.
    dialogs.AnswerFile(File("eng.lan"));
    // Calling the menu's handler directly, with the file dialog scripted, switches the language
    // without any menu event.
    window->ChooseLanguage();
    EXPECT_EQ(StandardButtonTexts(), QStringList({u"&Yes"_s, u"&No"_s, u"Cancel"_s}));

    dialogs.AnswerFile(File("spa.lan"));
    window->ChooseLanguage();
    EXPECT_EQ(StandardButtonTexts(), QStringList({u"&Sí"_s, u"&No"_s, u"Cancelar"_s}));
    // A dialog's own buttons, as in the file dialogs.
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    // Qt's Open button is translated too, which covers the file dialogs' buttons.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), u"Abrir"_s);

    // A language file whose name names no language leaves Qt in English.
    WriteAll(File("mine.lan"), EnglishFile);
    // The same texts under a name that names no language: the window's texts change, but Qt's stay
    // in English.
    dialogs.AnswerFile(File("mine.lan"));
    window->ChooseLanguage();
    EXPECT_EQ(StandardButtonTexts(), QStringList({u"&Yes"_s, u"&No"_s, u"Cancel"_s}));
}

// Checks that Return, keypad Enter and Space each press the focused button once, shown by the
// error message its handler gives for empty edits.
TEST_F(WindowTest, EnterPressesTheFocusedButtonAsSpaceDoes) {
    WriteSettings("spa.lan");
    const auto window = Start();
    window->show();
    const struct {
        const char* button;
        int key;
        Qt::KeyboardModifiers modifiers;
        Text message;
    } cases[] = {
        {"btnConvertSingle", Qt::Key_Return, Qt::NoModifier, Text::SELECTED_FILE_DONT_EXISTS},
        {"btnConvertSingle", Qt::Key_Enter, Qt::KeypadModifier, Text::SELECTED_FILE_DONT_EXISTS},
        {"btnBatchConvert", Qt::Key_Return, Qt::NoModifier, Text::SOURCE_DIR_NOT_FOUND},
        {"btnBatchConvert", Qt::Key_Space, Qt::NoModifier, Text::SOURCE_DIR_NOT_FOUND},
    };
    for (const auto& c : cases) {
        auto* button = Control<QPushButton>(*window, c.button);
        button->setFocus();
        const std::size_t shown = dialogs.History().size();
        // Both press and release are sent, as a real key does, so a handler acting on either one
        // is exercised.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(button, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        QApplication::sendEvent(button, &release);
        // Exactly one message per key: a press that fired twice, or not at all, fails here.
        ASSERT_EQ(dialogs.History().size(), shown + 1) << c.button << ' ' << c.key;
        EXPECT_EQ(dialogs.History().back().text, Defaults()[c.message]) << c.button << ' ' << c.key;
    }
}
