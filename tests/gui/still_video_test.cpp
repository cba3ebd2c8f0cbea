// A video in which nothing moves, tracked from the window: File > Process
// says that the animal was not found and keeps the data file there was,
// with the automatic background and with the clean one made in Settings >
// Custom Background alike, rather than writing positions that are only the
// noise of the pictures against the background.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <string>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/state.hpp"
#include "gui/tracking/notification.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/background_editor.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::TestVideo;

namespace {

constexpr int timeout_ms = 60000;

constexpr const char* old_track =
    "Frames: 1\nDuration: 0.040\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, "
    "f3}\n[\n1: 5 6 0.000\n]";

}  // namespace

class StillVideoTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    QStringList notifications;

    // File > Process with threshold 0.25 and blur 5, to the end of the run.
    void process() {
        velt::testing::menu_action("File", "Process")->trigger();
        auto* form = velt::testing::visible_form<ParamsForm>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), timeout_ms);
    }

    // Settings > Custom Background > Clean, then Save.
    void choose_the_clean_background() {
        velt::testing::menu_action("Settings", "Custom Background")->trigger();
        auto* editor = qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        QTest::mouseClick(editor->findChild<QPushButton*>("clean"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), timeout_ms);
        QTest::mouseClick(editor->findChild<QPushButton*>("save"), Qt::LeftButton);
    }

private slots:
    void init() {
        session.start(QString::fromStdString(work.path().string()));
        notifications.clear();
        notification_hook() = [this](const QString& title, const QString&) {
            notifications << title;
        };
    }
    void cleanup() { session.stop(); }

    // An animal that never stirs, in Motion JPEG: the clean background's
    // samples and the tracker decode its pictures a little differently.
    void processing_a_still_video_finds_nothing_with_either_background() {
        velt::testing::VideoRecipe recipe;
        recipe.size = {160, 120};
        recipe.frame_count = 40;
        recipe.codec = velt::testing::VideoCodec::mjpg_avi;
        recipe.blobs.push_back({.start = {148, 41}, .legs = {}});
        const TestVideo video = velt::testing::write_test_video(work / "still.avi", recipe);
        const std::string path = video.path().string();
        const std::string data = velt::fname_to_data(path);
        QVERIFY(velt::write_file_atomic(data, old_track, fs::perms(0644)).ok());
        session.next_choice = QString::fromStdString(path);
        velt::testing::menu_action("File", "Select")->trigger();

        for (const bool clean : {false, true}) {
            if (clean) choose_the_clean_background();
            process();
            QCOMPARE(
                velt::testing::texts_of(session.take_errors()),
                QStringList{QString::fromStdString("The animal was not found in any frame of " +
                                                   path + ". Its data file was kept as it was.")});
            QCOMPARE(velt::testing::read_text(data), std::string(old_track));
            QVERIFY(notifications.isEmpty());
        }
    }
};

QTEST_MAIN(StillVideoTest)
#include "still_video_test.moc"
