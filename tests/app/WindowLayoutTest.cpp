// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's arrangement, texts that always fit, names of the picture-only controls, the
// keyboard and the desktop's colours.
#include "TextFit.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QPalette>
#include <QSet>
#include <QTimer>
#include <map>
#include <span>

namespace {
QWidget* Widget(const TfrmTolvane& window, const char* name) {
    auto* control = window.findChild<QWidget*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// A control's place in the client area.
QRect Place(const TfrmTolvane& window, const char* name) {
    const QWidget* control = Widget(window, name);
    return {control->mapTo(window.centralWidget(), QPoint(0, 0)), control->size()};
}

void Show(TfrmTolvane& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
}

const char* const PictureControls[] = {"btnPlay", "btnStop", "edFileNameBrowse", "edDirnameBrowse"};
} // namespace

TEST_F(WindowTest, ControlsKeepTheFormsArrangementAndFollowTheWidth) {
    WriteWindowFiles();
    const auto window = Start();
    Show(*window);
    const QSize client = window->centralWidget()->size();
    EXPECT_GE(client.width(), 502);
    EXPECT_GE(client.height(), 288);

    // The group boxes one under the other, then the option; each box as wide as the client area.
    for (const char* box : {"gbSingleFile", "gbConvertBatch"}) {
        EXPECT_EQ(Place(*window, box).left(), 8) << box;
        EXPECT_EQ(Place(*window, box).right(), client.width() - 9) << box;
    }
    EXPECT_LT(Place(*window, "gbSingleFile").bottom(), Place(*window, "gbConvertBatch").top());
    EXPECT_LT(Place(*window, "gbConvertBatch").bottom(), Place(*window, "chkNormalizar").top());

    // In each box: the label before the edit, the two directions under the edit, the button beside them.
    const struct {
        const char *label, *edit, *toMp3, *toSmp, *button;
    } groups[] = {{"lblSOrigen", "edFileName", "rbSingleToMp3", "rbSingleToSmp", "btnConvertSingle"},
                  {"lblBOrigen", "edDirname", "rbBatchToMp3", "rbBatchToSmp", "btnBatchConvert"}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.edit);
        const QRect label = Place(*window, g.label), edit = Place(*window, g.edit);
        const QRect toMp3 = Place(*window, g.toMp3), toSmp = Place(*window, g.toSmp);
        const QRect button = Place(*window, g.button);
        EXPECT_LT(label.right(), edit.left());
        EXPECT_NEAR(label.center().y(), edit.center().y(), 2);
        EXPECT_EQ(toMp3.left(), edit.left());
        EXPECT_EQ(toSmp.left(), edit.left());
        EXPECT_LT(edit.bottom(), toMp3.top());
        EXPECT_LT(toMp3.bottom(), toSmp.top());
        EXPECT_LT(toMp3.right(), button.left());
        EXPECT_GE(button.top(), toMp3.top() - 4);
        EXPECT_LE(button.bottom(), toSmp.bottom() + 4);
    }
    // The edits and the batch button end under one another, at the stop button's right edge.
    EXPECT_EQ(Place(*window, "edDirnameBrowse").right(), Place(*window, "edFileNameBrowse").right());
    EXPECT_EQ(Place(*window, "btnBatchConvert").right(), Place(*window, "btnStop").right());
    EXPECT_EQ(Place(*window, "edFileNameBrowse").right(), Place(*window, "btnStop").right());
    // Play, stop and the meter at the right of the single file's box.
    const QRect convert = Place(*window, "btnConvertSingle"), play = Place(*window, "btnPlay");
    const QRect stop = Place(*window, "btnStop"), meter = Place(*window, "MzkLevel");
    EXPECT_LT(convert.right(), play.left());
    EXPECT_LT(play.right(), stop.left());
    EXPECT_EQ(play.center().y(), convert.center().y());
    EXPECT_LT(stop.right(), meter.left());
    EXPECT_LT(Place(*window, "edFileNameBrowse").right(), meter.left());
    EXPECT_EQ(meter.width(), 15);
    EXPECT_GE(meter.height(), 84);
    EXPECT_LE(meter.top(), Place(*window, "edFileName").top());
    EXPECT_GE(meter.bottom(), Place(*window, "rbSingleToSmp").bottom());

    // Widening the window stretches the boxes, the edits and the convert buttons; the rest keeps
    // its distance to the left or the right edge.
    const char* const stretching[] = {"gbSingleFile", "gbConvertBatch",   "edFileName",
                                      "edDirname",    "btnConvertSingle", "btnBatchConvert"};
    const char* const keptRight[] = {"btnPlay", "btnStop", "MzkLevel", "edFileNameBrowse", "edDirnameBrowse"};
    const char* const keptLeft[] = {"lblSOrigen", "rbSingleToMp3", "rbBatchToSmp", "chkNormalizar"};
    std::map<const char*, QRect> before;
    using Names = std::span<const char* const>;
    for (const Names names : {Names(stretching), Names(keptRight), Names(keptLeft)})
        for (const char* name : names)
            before[name] = Place(*window, name);
    window->resize(window->width() + 100, window->height() + 40);
    QCoreApplication::processEvents();
    for (const char* name : stretching) {
        EXPECT_EQ(Place(*window, name).left(), before[name].left()) << name;
        EXPECT_EQ(Place(*window, name).width(), before[name].width() + 100) << name;
    }
    for (const char* name : keptRight)
        EXPECT_EQ(Place(*window, name).topLeft(), before[name].topLeft() + QPoint(100, 0)) << name;
    for (const char* name : keptLeft)
        EXPECT_EQ(Place(*window, name).topLeft(), before[name].topLeft()) << name;
}

// Run once more at twice the scale by the test below.
TEST_F(WindowTest, TextsFitAtTheDesktopFontALargerFontAndLongerTexts) {
    WriteWindowFiles();
    {
        const auto window = Start();
        Show(*window);
        EXPECT_DOUBLE_EQ(window->devicePixelRatio(), ExpectedScale());
        SCOPED_TRACE("desktop font");
        ExpectTextsFit(*window);
    }
    {
        const ScopedApplicationFont large(16);
        const auto window = Start();
        Show(*window);
        EXPECT_EQ(Widget(*window, "btnConvertSingle")->font().pixelSize(), 16) << "the desktop's font is used";
        SCOPED_TRACE("16 pixels");
        ExpectTextsFit(*window);
    }
    {
        // Every text much longer, loaded into a window that is already shown.
        const auto window = Start();
        Show(*window);
        TLanguage longer = Defaults();
        for (QString& text : longer.Texts)
            text = QStringLiteral("Un texto mucho más largo que el de antes: ") + text;
        SaveLanguage(File("long.lan"), longer);
        dialogs.AnswerFile(File("long.lan"));
        Control<QAction>(*window, "mnuChangelanguage")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(Caption(*window, "gbConvertBatch"), longer[Text::gbConvertBatch_CAPTION]);
        SCOPED_TRACE("longer texts");
        ExpectTextsFit(*window);
        // A caption that changes later still fits.
        Control<QLineEdit>(*window, "edFileName")->setText(File("song.mp3"));
        QCoreApplication::processEvents();
        SCOPED_TRACE("a caption changed");
        ExpectTextsFit(*window);
    }
}

TEST(WindowScale, TextsFitAtTwiceTheScale) {
    ExpectPassesAtTwiceTheScale("WindowTest.TextsFitAtTheDesktopFontALargerFontAndLongerTexts");
}

TEST_F(WindowTest, PictureOnlyControlsHaveDistinctNamesAndTooltipsFromTheLanguage) {
    const auto check = [](const TfrmTolvane& window, const QStringList& expected) {
        QSet<QString> names;
        for (int i = 0; i < int(std::size(PictureControls)); ++i) {
            const QWidget* control = Widget(window, PictureControls[i]);
            EXPECT_EQ(control->accessibleName(), expected[i]) << PictureControls[i];
            EXPECT_EQ(control->toolTip(), expected[i]) << PictureControls[i];
            names.insert(control->accessibleName());
        }
        EXPECT_EQ(names.size(), qsizetype(std::size(PictureControls)));
    };
    const TLanguage spanish = Defaults();
    const QStringList spanishNames = {spanish[Text::HINT_PLAY], spanish[Text::HINT_STOP],
                                      spanish[Text::HINT_BROWSE_FILE], spanish[Text::HINT_BROWSE_DIRECTORY]};
    {
        // No language loaded: the Spanish names.
        dialogs.AnswerFile(std::nullopt);
        const auto window = Start();
        check(*window, spanishNames);
    }
    WriteAll(File("eng.lan"), "[HINT]\r\nPLAY=Play\r\nSTOP=Stop\r\nBROWSE_FILE=Choose a file\r\n"
                              "BROWSE_DIRECTORY=Choose a folder\r\n");
    WriteSettings("eng.lan");
    const auto english = Start();
    check(*english, {QStringLiteral("Play"), QStringLiteral("Stop"), QStringLiteral("Choose a file"),
                     QStringLiteral("Choose a folder")});
    // A language file from before the names gives the Spanish ones.
    WriteAll(File("old.lan"), "[frmTolvane]\r\nCAPTION=Old\r\n");
    WriteSettings("old.lan");
    check(*Start(), spanishNames);
}

TEST_F(WindowTest, TabRunsInReadingOrderAndArrowsChooseTheDirection) {
    WriteWindowFiles();
    const auto window = Start();
    Show(*window);
    if (!window->isActiveWindow())
        GTEST_SKIP() << "this platform does not activate the test window";
    // Both player buttons usable, as the timer leaves them while a file plays.
    Control<QTimer>(*window, "Timer")->stop();
    Widget(*window, "btnPlay")->setEnabled(true);
    Widget(*window, "btnStop")->setEnabled(true);
    Widget(*window, "edFileName")->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 11; ++i) {
        Press(Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // Of each pair of directions only the chosen one is a Tab stop; the arrows move between them.
    QStringList expected;
    for (const char* name :
         {"edFileName", "edFileNameBrowse", "rbSingleToMp3", "btnConvertSingle", "btnPlay", "btnStop", "edDirname",
          "edDirnameBrowse", "rbBatchToMp3", "btnBatchConvert", "chkNormalizar", "edFileName"})
        expected << QString::fromUtf8(name);
    EXPECT_EQ(order, expected);

    Widget(*window, "rbBatchToMp3")->setFocus();
    Press(Qt::Key_Down);
    EXPECT_TRUE(Control<QRadioButton>(*window, "rbBatchToSmp")->isChecked());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("rbBatchToSmp"));
    EXPECT_EQ(Caption(*window, "btnBatchConvert"), QStringLiteral("Convertir a .smp"));
    Press(Qt::Key_Up);
    EXPECT_TRUE(Control<QRadioButton>(*window, "rbBatchToMp3")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(*window, "rbSingleToMp3")->isChecked()) << "the other group stays";
}

TEST_F(WindowTest, FollowsTheDesktopPaletteButTheMeterKeepsItsColours) {
    WriteSettings("spa.lan");
    const QPalette saved = QApplication::palette();
    // The meter's bevel and bar, down its middle.
    const auto meterImage = [](TfrmTolvane& window) {
        const QImage image = Widget(window, "MzkLevel")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<QRgb> column;
        for (int y = 0; y < image.height(); ++y)
            column << image.pixel(image.width() / 2, y);
        return column;
    };
    const auto light = Start();
    Show(*light);
    const QList<QRgb> lightMeter = meterImage(*light);

    QPalette dark;
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(32, 33, 36)},
                                       {QPalette::WindowText, QColor(230, 230, 230)},
                                       {QPalette::Base, QColor(20, 20, 20)},
                                       {QPalette::Button, QColor(50, 50, 55)},
                                       {QPalette::ButtonText, QColor(230, 230, 230)}})
        dark.setColor(role, colour);
    QApplication::setPalette(dark);
    const auto window = Start();
    Show(*window);
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> darkMeter = meterImage(*window);
    QApplication::setPalette(saved);

    // The empty corner at the bottom of the client area shows the desktop's window colour.
    const QPoint corner =
        window->centralWidget()->mapTo(window.get(), QPoint(2, window->centralWidget()->height() - 3));
    EXPECT_EQ(QColor(image.pixel(corner)), QColor(32, 33, 36));
    EXPECT_EQ(Widget(*window, "lblSOrigen")->palette().color(QPalette::WindowText), QColor(230, 230, 230));
    EXPECT_EQ(darkMeter, lightMeter);
}
