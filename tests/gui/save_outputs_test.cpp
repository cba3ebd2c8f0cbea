// The files a person names in the Save dialogs (Save Image, Export As CSV,
// the activity table): a name that is a named pipe receives the content and
// stays a pipe; it is never replaced by a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/common/file_io.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/base/save_image.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/track/export_csv.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::choose;

namespace {

const std::vector<cv::Point> walk = {{10, 10}, {13, 14}, {16, 18}, {50, 10},
                                     {50, 20}, {40, 30}, {20, 30}, {20, 40}};

std::string data_file() {
    return "Frames: 8\nDuration: 0.320\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n" +
           velt::testing::coordinate_lines(walk) + "\n]";
}

std::string text_of(const fs::path& p) {
    auto read = velt::read_file(p);
    return read ? *read : "(unreadable)";
}

bool is_pipe(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Reads everything that comes through the named pipe `fifo` on a thread of
// its own, from the moment it is made until the writer closes the pipe.
class PipeReader {
public:
    explicit PipeReader(const fs::path& fifo)
        : fifo_(fifo), thread_([this, fifo] {
              auto read = velt::read_file(fifo);
              if (read) received_ = *read;
          }) {}
    ~PipeReader() {
        if (thread_.joinable()) received();
    }
    // What came through. A writer of our own opens and closes the pipe first,
    // so a reader still waiting because nothing was written sees the end.
    std::string received() {
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        thread_.join();
        return received_;
    }

private:
    fs::path fifo_;
    std::string received_;
    std::thread thread_;
};

}  // namespace

class SaveOutputsTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    void open_video() {
        const auto arena = velt::testing::write_arena(work.path(), data_file());
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Answers the save dialog with `answer` and runs `save`.
    template <class Save>
    void save_as(const fs::path& answer, Save save) {
        session.save_answer = QString::fromStdString(answer.string());
        save();
    }

    void make_pipe(const fs::path& path) { QCOMPARE(::mkfifo(path.c_str(), 0600), 0); }

    void run_activity() {
        choose("Analysis", "Activity");
        QWidget* form = state().windows.value("activity");
        QVERIFY(form && form->isVisible());
        const QStringList names = {"width", "height", "parts"};
        const QStringList texts = {"100", "50", "4"};
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto* entry = form->findChild<QLineEdit*>(names[i]);
            QVERIFY2(entry, qPrintable(names[i]));
            entry->setText(texts[i]);
        }
        QTest::mouseClick(form->findChild<QPushButton*>("ok"), Qt::LeftButton);
    }

private slots:
    void init() {
        for (const auto& entry : fs::directory_iterator(work.path())) fs::remove_all(entry);
        session.start(QString::fromStdString(work.path().string()));
        open_video();
    }
    void cleanup() { session.stop(); }

    void export_csv_into_a_pipe() {
        save_as(work / "plain.csv", on_export_csv);
        const std::string table = text_of(work / "plain.csv");
        QVERIFY(!table.empty());

        make_pipe(work / "piped.csv");
        PipeReader reader(work / "piped.csv");
        save_as(work / "piped.csv", on_export_csv);
        QCOMPARE(reader.received(), table);
        QVERIFY(is_pipe(work / "piped.csv"));
    }

    void save_image_into_a_pipe() {
        save_as(work / "plain.png", on_save_image);
        const std::string picture = text_of(work / "plain.png");
        QVERIFY(picture.starts_with("\x89PNG"));

        make_pipe(work / "piped.png");
        PipeReader reader(work / "piped.png");
        save_as(work / "piped.png", on_save_image);
        QCOMPARE(reader.received(), picture);
        QVERIFY(is_pipe(work / "piped.png"));
    }

    void activity_table_into_a_pipe() {
        save_as(work / "plain", [this] { run_activity(); });
        QTRY_VERIFY(!state().windows.value("activity"));
        const std::string table = text_of(work / "plain.csv");
        QVERIFY(table.starts_with("s;pix\n"));

        make_pipe(work / "piped.csv");
        PipeReader reader(work / "piped.csv");
        save_as(work / "piped", [this] { run_activity(); });
        QCOMPARE(reader.received(), table);
        QVERIFY(is_pipe(work / "piped.csv"));
    }
};

QTEST_MAIN(SaveOutputsTest)
#include "save_outputs_test.moc"
