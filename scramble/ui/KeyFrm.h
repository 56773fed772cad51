// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <memory>

struct TLanguage;

namespace Ui {
class TfrmKey;
}

// The key dialog: shows the scramble settings of "HexKey.key" (read when the dialog is shown),
// saves them to other ".key" files and loads them from such files; OK writes "HexKey.key".
class TfrmKey : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKey(QWidget* parent = nullptr);
    ~TfrmKey() override;

    // The captions, the rotation choices, the moments and the file dialogs' titles from a language.
    void SetTexts(const TLanguage& language);
    void SetLoadTitle(const QString& title) { LoadTitle = title; }
    void SetSaveTitle(const QString& title) { SaveTitle = title; }

    // Reads a key file into the controls (a missing file or value shows its default); writes nothing.
    void ReadKeyFile(const QString& fileName);
    // Writes the controls into a key file in one rewrite: "XOR"/"KEY", then "ROTATE"/"KIND", "COUNT",
    // "TIME" (WriteKeyValues: the key in force is kept when replaced). A key text longer than the
    // reader takes is refused before anything is written (KEY_TOO_LONG).
    void WriteKeyFile(const QString& fileName);

private Q_SLOTS:
    void btnOKClick();
    void btnCancelClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void SetHints(const TLanguage& language);
    void FitAndCentre();
    // The line that says where a replaced key is kept, fitted to the label's width: the folder
    // elided in the middle when it does not fit, in full in the tooltip.
    void ShowKeptKeys();
    // The lines of memKey joined by commas, quoted where a line needs it.
    QByteArray KeyText() const;
    int RotateCount() const;
    TAlgorithm Settings(std::vector<std::uint8_t> key) const;

    std::unique_ptr<Ui::TfrmKey> ui;
    QString LoadTitle;
    QString SaveTitle;
    QString KeptKeysFormat;
    QString KeptKeysPath;
};
