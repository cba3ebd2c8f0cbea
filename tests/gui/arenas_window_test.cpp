// Settings > Arenas as a person uses it: click each arena's corners over the
// background, type its name, Add Arena, Ctrl+Z for a mistake, Save Arenas,
// and the file that velt-track --arenas reads lies beside the video.
#include "gui/vid/arenas_window.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/tracking/arenas_file.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/widgets/custom_calib_serial.hpp"

using namespace velt::gui;

namespace {

using Points = std::vector<cv::Point>;

// The event reaches the widget directly and is handled before sendEvent returns. `held` is the
// button state after the event, so a press passes the left button and a release passes none.
void send_mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Turns picture pixels into widget points, aiming at the middle of the pixel. With the 96 by 72
// picture shown at 192 by 144, the corner (44, 68) is clicked at (89, 137). The saved files are
// compared to the exact pixel, so the way there and back must lose nothing.
void click_corners(PickingWidget* widget, const Points& corners) {
    const QSize image = widget->base().size();
    for (cv::Point corner : corners) {
        const QPointF at((corner.x + 0.5) * widget->width() / image.width(),
                         (corner.y + 0.5) * widget->height() / image.height());
        send_mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
        send_mouse(widget, QEvent::MouseButtonRelease, at, {});
    }
}

// The size sets the range of the corners used below: x from 0 to 95 and y from 0 to 71.
QImage grey_background() {
    QImage image(96, 72, QImage::Format_Grayscale8);
    image.fill(150);
    return image;
}

}  // namespace

// The tests work on an ArenasWindow alone, without the main window. Each makes its own temporary
// folder, so an .arenas file saved by one is not loaded by another.
class ArenasWindowTest : public QObject {
    Q_OBJECT

private slots:
    void draws_names_and_saves_arenas_beside_the_video() {
        velt::testing::TempDir dir;
        ArenasWindow window(grey_background(), (dir / "tanks.avi").string());
        window.show();
        // click_corners() scales by the picker's present size, so the window has to be laid out on
        // the screen before the first click.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* picker = window.findChild<CustomCalibSerial*>("arenas_picker");
        auto* name = window.findChild<QLineEdit*>("arena_name");
        auto* add = window.findChild<QPushButton*>("add_arena");
        auto* save = window.findChild<QPushButton*>("save_arenas");
        auto* status = window.findChild<QLabel*>("arenas_status");
        QVERIFY(picker && name && add && save && status);

        click_corners(picker, {{2, 2}, {44, 2}, {44, 68}, {2, 68}});
        QTest::keyClicks(name, "left");
        add->click();
        // Three corners are already enough for an arena, so the mistake is one that Add Arena
        // accepts and Ctrl+Z has to take back.
        click_corners(picker, {{50, 2}, {92, 2}, {92, 68}});
        QTest::keyClicks(name, "wrong");
        add->click();
        // Ctrl+Z takes the last arena back, its name with it.
        QTest::keyClick(picker, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window.names(), (std::vector<std::string>{"left"}));
        click_corners(picker, {{50, 2}, {92, 2}, {92, 68}, {50, 68}});
        // The space makes this name invalid; the arena must be refused and the reason shown in the
        // status label.
        QTest::keyClicks(name, "right side");
        add->click();
        QVERIFY2(status->text().contains("an arena name may hold only letters"),
                 qPrintable(status->text()));
        // The refused name has to go before another is typed, as keyClicks would add to it.
        name->clear();
        QTest::keyClicks(name, "right");
        // No corner is clicked again: the four from before the refusal must still be there for the
        // corrected name.
        add->click();
        QCOMPARE(window.names(), (std::vector<std::string>{"left", "right"}));

        save->click();
        const std::string path = (dir / "tanks.arenas").string();
        QCOMPARE(window.file_path(), path);
        // One line per arena in the order of adding, as name=x,y x,y and so on, in picture pixels.
        // Neither the arena taken back nor the refused name leaves a trace.
        QCOMPARE(velt::testing::read_text(path),
                 std::string("left=2,2 44,2 44,68 2,68\nright=50,2 92,2 92,68 50,68\n"));
        // Reading the file back with load_arenas() shows that what the window writes is also
        // understood by the core.
        auto loaded = velt::load_arenas(path);
        QVERIFY2(loaded.ok(), loaded.ok() ? "" : loaded.error().c_str());
        QCOMPARE(loaded->size(), size_t{2});
        QCOMPARE((*loaded)[1].points, (Points{{50, 2}, {92, 2}, {92, 68}, {50, 68}}));
    }

    void refuses_a_name_used_twice_and_a_save_without_arenas() {
        velt::testing::TempDir dir;
        ArenasWindow window(grey_background(), (dir / "v.avi").string());
        window.show();
        auto* picker = window.findChild<CustomCalibSerial*>("arenas_picker");
        auto* name = window.findChild<QLineEdit*>("arena_name");
        auto* status = window.findChild<QLabel*>("arenas_status");
        // With nothing drawn, save() reports failure and leaves no empty file behind.
        QVERIFY(!window.save());
        QVERIFY(!std::filesystem::exists(dir / "v.arenas"));
        click_corners(picker, {{2, 2}, {40, 2}, {40, 40}});
        QTest::keyClicks(name, "A");
        QVERIFY(window.add_arena());
        click_corners(picker, {{50, 2}, {90, 2}, {90, 40}});
        // The field is not cleared here: the accepted add must have emptied it, or the name would
        // become "Aa" and clash with nothing. "A" and "a" differ in case alone and still count as
        // the same data file.
        QTest::keyClicks(name, "a");
        QVERIFY(!window.add_arena());
        QVERIFY2(status->text().contains("would share one data file"), qPrintable(status->text()));
    }

    void opens_with_the_arenas_saved_before() {
        velt::testing::TempDir dir;
        const std::string path = (dir / "tanks.arenas").string();
        // Written exactly as Save would write it, so that the last comparison can expect this text
        // unchanged at the front.
        const std::string saved = "left=2,2 44,2 44,68 2,68\nright=50,2 92,2 92,68 50,68\n";
        QVERIFY(velt::write_file_atomic(path, saved, std::filesystem::perms(0644)).ok());
        ArenasWindow window(grey_background(), (dir / "tanks.avi").string());
        // The names are there before the window is shown, so the constructor itself reads the file
        // beside the video.
        QCOMPARE(window.names(), (std::vector<std::string>{"left", "right"}));
        auto* picker = window.findChild<CustomCalibSerial*>("arenas_picker");
        // The outlines are loaded into the picker as well as the names, one entry per arena.
        QCOMPARE(picker->points().size(), size_t{2});
        // One more arena, and Save keeps the two that were there.
        click_corners(picker, {{2, 70}, {40, 70}, {40, 71}});
        // The strip uses y = 71, the last row of the picture. Shown 144 high, that is 71.5 * 144 /
        // 72 = 143, still inside the widget.
        QTest::keyClicks(window.findChild<QLineEdit*>("arena_name"), "strip");
        QVERIFY(window.add_arena());
        QVERIFY(window.save());
        QCOMPARE(velt::testing::read_text(path), saved + "strip=2,70 40,70 40,71\n");
    }

    void a_mask_arena_is_not_lost_without_a_word() {
        velt::testing::TempDir dir;
        const std::string path = (dir / "v.arenas").string();
        QVERIFY(velt::write_file_atomic(path, "a=2,2 40,2 40,40\nb=b.png\n",
                                        std::filesystem::perms(0644))
                    .ok());
        // cv::Mat takes rows before columns, so 72, 96 matches the background that is 96 wide and
        // 72 high.
        cv::imwrite((dir / "b.png").string(), cv::Mat(72, 96, CV_8UC1, cv::Scalar(255)));
        ArenasWindow window(grey_background(), (dir / "v.avi").string());
        // The polygon "a" is left out together with the mask "b". Showing "a" alone would look
        // like the whole list, and a later Save would then drop "b" from the file.
        QVERIFY(window.names().empty());
        QVERIFY2(window.findChild<QLabel*>("arenas_status")->text().contains("mask picture"),
                 qPrintable(window.findChild<QLabel*>("arenas_status")->text()));
    }
};

QTEST_MAIN(ArenasWindowTest)
#include "arenas_window_test.moc"
