// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>

class QAbstractButton;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLineEdit;
class QMimeData;
class QTimer;
struct LevellingPlan;
struct TLanguage;

namespace Ui {
class TfrmTolvane;
}

// The main window. Creating it runs FormCreate: key file, "spa.lan", the normalisation option,
// the settings file, audio output and the language. The handlers of each subsystem live in a file
// of their own beside this one (language, conversion, key, player).
class TfrmTolvane : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmTolvane(QWidget* parent = nullptr);
    ~TfrmTolvane() override;

    // Fills the table from a language file and sets the window's captions (and Qt's own texts) from it.
    void LoadLanguage(const QString& fileName, TLanguage& language);
    // Lets the user pick a language file; records its bare name and loads it into CurrentLanguage.
    // Cancelled while no language is loaded, the built-in Spanish texts are used (nothing recorded).
    void ChooseLanguage();
    // Converts one file through the codec, levelling its MP3 side first (a ".mp3" source) or after
    // (a ".mp3" destination) when chkNormalizar is checked. Cancelled while the source is levelled,
    // it converts nothing and says so. Raises the file errors. Returns whether the MP3 side (the
    // source when scrambling, else the result) looks like MP3.
    bool ConvertFile(const QString& source, const QString& dest, bool scramble);
    // Puts a file into edFileName as if it had been typed there (the file named on the command line).
    void OpenFile(const QString& fileName);

private Q_SLOTS:
    void edFileNameChange();
    void btnConvertSingleClick();
    void rbToMp3Click();
    void rbToSmpClick();
    void btnBatchConvertClick();
    void btnPlayClick();
    void btnStopClick();
    void TimerTimer();
    void mnuChangeKeyClick();
    void mnuChangelanguageClick();
    // Re-scrambles the ".smp" files of a folder, at any depth, from a kept key to the key in force.
    void mnuRekeyFolderClick();

protected:
    // Enter and the keypad's Enter press the focused button, as Space does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void SetUpControls();
    // Grows the window to the size its controls prefer.
    void FitWindow();
    // The tooltips and accessible names of the picture-only controls.
    void SetHints(const TLanguage& language);
    // The window's captions (and its hints) from a language.
    void ShowLanguage(const TLanguage& language);
    // The built-in texts as the language in use, for the window, the messages and Qt's own texts.
    void UseBuiltInLanguage();
    void ConnectHandlers();
    void BrowseFileName();
    void BrowseDirname();
    void RefreshBatchCaptions();
    // The captions of a convert button and of the normalize option for a target extension.
    void SetTargetCaptions(QAbstractButton& convert, const QString& target);
    void AddBatchFile(const QString& path);
    // Loads the key in force. A failure is recorded and raised: until a key loads, KeyReady refuses.
    void LoadKey();
    // Whether a key is loaded (trying the key file again when none is); else says why nothing that
    // needs a key is done (the key file, the reason and how to mend it) and returns false.
    bool KeyReady();
    // ConvertFile without the levelling; whether the MP3 side looks like MP3.
    bool ConvertWithoutLevelling(const QString& source, const QString& dest, bool scramble);
    // A question with, before it, the note that levelling rewrites the sources when chkNormalizar is
    // checked and the sources are MP3 files.
    QString WithLevellingNote(const QString& question, bool mp3Sources) const;
    // Levelling as chkNormalizar asks, with up to jobs gain programs at once.
    LevellingPlan Levelling(int jobs) const;
    // The edit that a drop of these data fills, or none when the window does not take them.
    QLineEdit* DropTarget(const QMimeData& data, QString& path) const;

    std::unique_ptr<Ui::TfrmTolvane> ui;
    QTimer* Timer;
    Dialogs::FileRequest OpenDialog;
    std::optional<QStringList> BatchFiles; // the sources of the batch that runs, if one does
    QString KeyLoadError;                  // why the key file could not be loaded; empty once it was
    int AudioDevice = -1;                  // the output device of the settings, read at start-up
};
