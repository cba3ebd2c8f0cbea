// Pairwise > Distance and Multi-Distance as a person uses them, on tracks in
// which the animals were not found in every frame.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/widgets/compare_form.hpp"
#include "gui/widgets/path_picker.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

namespace {

using Points = std::vector<cv::Point>;

// A coordinate line of `frame` at (x, y).
std::string line(int frame, int x, int y) {
    // The last number, the delta, is 0.000 throughout: these tests are only about positions.
    return std::to_string(frame) + ": " + std::to_string(x) + " " + std::to_string(y) + " 0.000";
}

// A block of the frames 1 to `frames` but those in `missing`, the animal at
// (3 × frame, y).
std::string block(int frames, const std::vector<int>& missing, int y) {
    // For example, 3 frames without frame 2 at y = 30 give the lines "[", "1: 3 30 0.000", "3: 9
    // 30 0.000" and "]".
    std::string text = "[";
    for (int frame = 1; frame <= frames; ++frame) {
        // A missing frame leaves no line at all, so after a gap the place of a line in the block
        // is no longer its frame number.
        if (std::find(missing.begin(), missing.end(), frame) != missing.end()) continue;
        text += "\n" + line(frame, 3 * frame, y);
    }
    return text + "\n]";
}

// With a coefficient of 0.1 cm per pixel, 30 pixels read as 3 cm. The blocks follow in the order
// of the animals.
std::string multi_data(const std::string& first, const std::string& second) {
    return "Frames: 20\nDuration: 0.800\nCoefficient: 0.1\nUnits: cm\nVersion: v2-m\n"
           "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: 2\n" +
           first + "\n" + second;
}

// There is no Coefficient or Units line, so distances from this track are told in pixels. The
// header says 10 frames, so callers pass ten points.
std::string single_data(const Points& points) {
    return "Frames: 10\nDuration: 0.400\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n" +
           velt::testing::coordinate_lines(points) + "\n]";
}

QAction* pairwise_item(const QString& name) { return velt::testing::menu_action("Pairwise", name); }

CompareForm* open_form() { return velt::testing::visible_form<CompareForm>(); }

// Gives the text of every open result window, so comparing the list also shows that exactly one
// window opened, or none.
QStringList average_distances() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle() != "Average distance") continue;
        texts << w->findChild<QPlainTextEdit*>("output_text")->toPlainText();
    }
    return texts;
}

}  // namespace

// A test writes tracks with known gaps, fills in the compare form as a person would, and reads the
// result window or the recorded errors. The distance between the animals is constant wherever both
// were found, so the expected average does not depend on which samples are taken.
class DistanceWindowsTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    void select(const std::string& data, const std::string& name) {
        const auto arena = velt::testing::write_arena(work.path(), data, name);
        session.next_choice = QString::fromStdString(arena.video.string());
        on_pairwise_select();
        // Stops at an error while opening, which would otherwise be mistaken for one of the
        // comparison.
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    void multi_distance(const QString& parts) {
        QAction* item = pairwise_item("Multi-Distance");
        QVERIFY(item);
        item->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        form->findChild<QLineEdit*>("parts")->setText(parts);
        // Returns without waiting for the result. Callers that expect one wait until the form has
        // closed.
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() {
        // Result windows are top-level windows of their own. One left open would be counted by
        // average_distances() in the next test.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == "Average distance") w->close();
        }
        session.stop();
    }

    // Of 20 frames, 6 lack animal 1 and 2 others lack animal 2, which leaves 12 pairs. Fewer,
    // equal and more parts than that must all give the same text.
    void multi_distance_pairs_the_animals_frame_by_frame_data() {
        QTest::addColumn<QString>("parts");
        QTest::newRow("one sample") << "1";
        QTest::newRow("every paired frame") << "12";
        QTest::newRow("more parts than frames") << "50";
    }

    void multi_distance_pairs_the_animals_frame_by_frame() {
        QFETCH(QString, parts);
        // Animal 2 follows animal 1 30 pixels below it. The tracker lost animal
        // 1 in frames 4 to 9 and animal 2 in frames 15 and 16, so the same
        // place in the two blocks is up to six frames apart.
        select(multi_data(block(20, {4, 5, 6, 7, 8, 9}, 0), block(20, {15, 16}, 30)), "gaps");
        multi_distance(parts);
        QTRY_VERIFY(!open_form());
        // Frames 4 to 9, 15 and 16 make the 8 left out; in the others the animals are 30 × 0.1 = 3
        // cm apart. Pairing by place in the block would go wrong: the fourth lines are frame 10 at
        // x = 30 and frame 4 at x = 12, about 35 pixels apart.
        QCOMPARE(average_distances(),
                 QStringList{"3.000 cm\nFrames with only one of the animals found: 8 (left out)"});
    }

    void multi_distance_of_animals_found_in_every_frame_reads_as_before() {
        select(multi_data(block(20, {}, 0), block(20, {}, 30)), "whole");
        // Seven does not divide 20, so the samples cannot be spaced in whole equal steps.
        multi_distance("7");
        QTRY_VERIFY(!open_form());
        // With nothing left out, the second line is missing altogether rather than telling of 0
        // frames.
        QCOMPARE(average_distances(), QStringList{"3.000 cm"});
    }

    void multi_distance_of_animals_never_found_together_is_reported() {
        // Animal 1 is found in frames 1 to 3 and animal 2 in frames 4 to 6, so no frame has both.
        select(multi_data(block(6, {4, 5, 6}, 0), block(6, {1, 2, 3}, 30)), "apart");
        multi_distance("3");
        const QStringList errors = velt::testing::texts_of(session.take_errors());
        QCOMPARE(errors, QStringList{"Animals 1 and 2 were never found in the same frame."});
        // An error takes the place of the result: no window with an average may open beside it.
        QVERIFY(average_distances().isEmpty());
    }

    void distance_leaves_out_samples_before_an_animal_was_found() {
        // Video one's animal is found from its third frame on; before that
        // the tracker wrote (0, 0). The animals are 30 pixels apart.
        Points one(2, {0, 0});
        Points two;
        // Both lists end with ten points, the first having two at (0, 0) and eight real ones, so a
        // record's index equals x in either track.
        for (int x = 0; x < 10; ++x) {
            if (x >= 2) one.push_back({x, 10});
            two.push_back({x, 40});
        }
        const auto first = velt::testing::write_arena(work.path(), single_data(one), "one");
        const auto second = velt::testing::write_arena(work.path(), single_data(two), "two");
        QAction* item = pairwise_item("Distance");
        QVERIFY(item);
        item->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        // Five parts of ten records make a step of two. The sample at record 0 would measure from
        // (0, 0) to (0, 40), and counting it would give (40 + 4 × 30) / 5 = 32 instead of 30.
        form->findChild<QLineEdit*>("parts")->setText("5");
        const auto pickers = form->findChildren<PathPicker*>();
        // Checked before the pickers are used by index below.
        QCOMPARE(pickers.size(), 2);
        pickers[0]->entry()->setText(QString::fromStdString(first.video.string()));
        pickers[1]->entry()->setText(QString::fromStdString(second.video.string()));
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QTRY_VERIFY(!open_form());
        // Samples at records 0, 2, 4, 6 and 8: the first falls on (0, 0).
        QCOMPARE(average_distances(),
                 QStringList{"30.000 pix\nSamples before an animal was first found: 1 (left out)"});
    }
};

QTEST_MAIN(DistanceWindowsTest)
#include "distance_windows_test.moc"
