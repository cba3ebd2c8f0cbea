// The ghost of a resting animal as a person meets it: File > Process on a
// video whose animal rests at the start tells of it once, without holding up
// the run, and Settings > Custom Background > Spread makes and saves a
// background without it.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <string>

#include "core/track/data_file.hpp"
#include "core/vid/background.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/app/image_canvas.hpp"
#include "gui/app/state.hpp"
#include "gui/app/video_selection.hpp"
#include "gui/tracking/notification.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/background_editor.hpp"
#include "gui/vid/ghost_notice.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::TestVideo;

namespace {

constexpr int timeout_ms = 60000;

ParamsForm* open_form() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<ParamsForm*>(widget); form && form->isVisible()) return form;
    }
    return nullptr;
}

QSlider* slider(QWidget* editor, int i) {
    return editor->findChild<QSlider*>(QString("frame_%1").arg(i));
}

cv::Mat grey_of(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

cv::Mat grey_of(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.bits()),
                   static_cast<size_t>(grey.bytesPerLine()))
        .clone();
}

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

}  // namespace

class GhostTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    int videos = 0;

    // A new video (the notice comes once per video for the program's run).
    TestVideo select(bool resting, unsigned seed) {
        const fs::path path = work / ("trial" + std::to_string(++videos) + ".mkv");
        const auto recipe = resting ? velt::testing::resting_animal_recipe({120, 90}, 40, seed)
                                    : velt::testing::moving_animal_recipe({120, 90}, 40, seed);
        TestVideo video = velt::testing::write_test_video(path, recipe);
        session.next_choice = QString::fromStdString(path.string());
        on_select();
        return video;
    }

    // File > Process with threshold 0.25 and blur 5, to the end of the run.
    void process() {
        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), timeout_ms);
    }

    QStringList notices() const {
        QStringList texts;
        for (const auto& info : session.infos)
            if (info.title == "Background") texts << info.text;
        return texts;
    }

private slots:
    void init() {
        session.start(QString::fromStdString(work.path().string()));
        notification_hook() = [](const QString&, const QString&) {};
    }
    void cleanup() {
        reset_notification_hook();
        session.stop();
    }

    void process_tells_once_where_an_animal_rests() {
        const TestVideo video = select(true, 1);
        process();
        QVERIFY(fs::exists(velt::fname_to_data(video.path().string())));
        QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, timeout_ms);
        const QString text = notices().front();
        auto checked = velt::background_with_check(video.path().string(), {});
        QVERIFY(checked.ok() && checked->ghost);
        QCOMPARE(text, ghost_notice_text(video.path().string(), *checked->ghost));
        QVERIFY(text.contains(QString::fromStdString(video.path().string())));
        QVERIFY(text.contains("Settings > Custom Background > Spread"));
        const cv::Point rests = video.position(0);
        QVERIFY2(
            std::hypot(checked->ghost->place.x - rests.x, checked->ghost->place.y - rests.y) <= 2.0,
            qPrintable(text));
        QVERIFY(text.contains(
            QString("(%1, %2)").arg(checked->ghost->place.x).arg(checked->ghost->place.y)));

        // Once per video.
        process();
        QTest::qWait(500);
        QCOMPARE(notices().size(), 1);
    }

    void process_is_silent_on_a_walking_animal() {
        const TestVideo video = select(false, 2);
        process();
        QVERIFY(fs::exists(velt::fname_to_data(video.path().string())));
        QTest::qWait(1000);
        QVERIFY2(notices().isEmpty(), qPrintable(notices().join("; ")));
    }

    void spread_sets_the_sliders_and_save_stores_its_background() {
        const TestVideo video = select(true, 3);
        on_background();
        auto* editor = qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        auto* spread = editor->findChild<QPushButton*>("spread");
        QVERIFY(spread);
        QCOMPARE(spread->text(), QString("Spread"));
        QTest::mouseClick(spread, Qt::LeftButton);
        const int expected[] = {5, 15, 25, 35};
        for (int i = 0; i < 4; ++i) QCOMPARE(slider(editor, i + 1)->value(), expected[i]);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), timeout_ms);
        // The animal rests in the first spread frame only: the arena wins.
        const cv::Mat arena = grey_of(video.background());
        QVERIFY(same_pixels(grey_of(editor->preview()->image()), arena));

        QTest::mouseClick(editor->findChild<QPushButton*>("save"), Qt::LeftButton);
        QVERIFY(!state().windows.value("bg_maker") ||
                !state().windows.value("bg_maker")->isVisible());
        auto saved = get_bg();
        QVERIFY(saved.ok());
        QVERIFY(same_pixels(*saved, arena));

        // Tracked with the saved background, the run needs no notice.
        process();
        QTest::qWait(1000);
        QVERIFY2(notices().isEmpty(), qPrintable(notices().join("; ")));
    }
};

QTEST_MAIN(GhostTest)
#include "ghost_test.moc"
