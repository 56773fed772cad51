// SPDX-License-Identifier: GPL-3.0-or-later
// The key dialog opened from the main window's menu: OK rewrites the key file and reloads the
// codec; Cancel and a refused key change nothing.
#include "Codec.h"
#include "KeyFile.h"
#include "KeyFrm.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Fixture for the key dialog: each test starts with the four-byte key file on disk and a running
// window whose codec is then replaced by the sentinel, so any reload becomes visible.
class KeyMenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteSettings("spa.lan");
        WriteAll(KeyFilePath(), StoredKey);
        window = Start();
        // Overwrites the algorithm the window loaded from StoredKey, so the codec only matches the
        // file's key again if OK reloads it.
        SetAlgorithm(Sentinel());
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }

    // Settings that no key file here holds, to see whether the codec was reloaded.
    static TAlgorithm Sentinel() {
        TAlgorithm settings;
        // A one-byte key of 1 with default rotation, unlike both StoredKey and other.key's key of
        // 9.
        settings.Key = {1};
        return settings;
    }

    // Opens the dialog from the menu and acts on it while it runs modally; it must be closed by then.
    void WithKeyDialog(const std::function<void(TfrmKey&)>& act) {
        bool reached = false;
        // The zero timer fires once the dialog's modal event loop is running, because trigger()
        // below does not return until the dialog closes.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmKey*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            reached = true;
            act(*dialog);
            // Rejecting an open dialog lets the modal loop end, so trigger() returns instead of
            // blocking the test.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog->reject();
            }
        });
        Control<QAction>(*window, "mnuChangeKey")->trigger();
        EXPECT_TRUE(reached);
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TfrmKey*>(widget), nullptr) << "the dialog is freed";
    }
    static void Click(const TfrmKey& dialog, const char* name) { dialog.findChild<QAbstractButton*>(S(name))->click(); }

    // The separators are mixed on purpose: comma-space, space, then comma. OK writes them back as
    // plain commas, so the byte comparison proves the file was rewritten.
    static constexpr char StoredKey[] =
        "[ROTATE]\r\nKIND=2\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=0x3C, 0x7E 0x14,0xA9\r\n";
    std::unique_ptr<TfrmTolvane> window;
};
} // namespace

TEST_F(KeyMenuTest, OkWithoutChangesRewritesTheKeyFileAndReloadsTheCodec) {
    WithKeyDialog([](TfrmKey& dialog) {
        EXPECT_EQ(dialog.windowTitle(), CurrentLanguage()[Text::frmKey_CAPTION]);
        Click(dialog, "btnOK");
    });
    // Even an unchanged key is written back, normalised to comma-separated values with CRLF line
    // ends.
    EXPECT_EQ(ReadAll(KeyFilePath()),
              QByteArray("[ROTATE]\r\nKIND=2\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14,0xA9\r\n"));
    TAlgorithm expected;
    expected.Key = {0x3C, 0x7E, 0x14, 0xA9};
    expected.RotateKind = 2;
    expected.RotateTime = 1;
    expected.RotateCount = 3;
    EXPECT_EQ(*Algorithm(), expected);
}

TEST_F(KeyMenuTest, LoadingThenCancellingChangesNeitherTheFileNorTheCodec) {
    // This file holds the key 9, so loading it puts "9\n" into the memo.
    WriteAll(File("other.key"), "[ROTATE]\r\nKIND=1\r\n[XOR]\r\nKEY=9\r\n");
    WithKeyDialog([this](TfrmKey& dialog) {
        dialogs.AnswerFile(File("other.key"));
        Click(dialog, "SpeedButton2");
        EXPECT_EQ(dialog.findChild<QPlainTextEdit*>(S("memKey"))->toPlainText(), S("9\n"));
        Click(dialog, "btnCancel");
    });
    EXPECT_EQ(ReadAll(KeyFilePath()), QByteArray(StoredKey));
    EXPECT_EQ(*Algorithm(), Sentinel());
}

TEST_F(KeyMenuTest, ARefusedKeyKeepsTheDialogOpenAndChangesNothing) {
    WithKeyDialog([this](TfrmKey& dialog) {
        dialog.findChild<QPlainTextEdit*>(S("memKey"))->setPlainText(S("0x3C\nnot a number"));
        Click(dialog, "btnOK");
        // The bad entry is named in an error message, and the dialog stays visible so Cancel can
        // still close it.
        EXPECT_EQ(dialogs.Messages(), QStringList{S("'not a number' is not a valid integer value.")});
        EXPECT_TRUE(dialog.isVisible());
        Click(dialog, "btnCancel");
    });
    EXPECT_EQ(ReadAll(KeyFilePath()), QByteArray(StoredKey));
    EXPECT_EQ(*Algorithm(), Sentinel());
}
