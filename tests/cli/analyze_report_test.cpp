// velt-analyze --report: the page, its pictures and the flags of a study of
// good and broken tracks, and the page as a browser shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/velt_analyze_progress.hpp"
#include "core/analysis/report_page.hpp"
#include "core/analysis/study_table.hpp"
#include "fixtures/analyze_run.hpp"
#include "fixtures/checked_tracks.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"

namespace fs = std::filesystem;
using velt::testing::TrackKind;

namespace {

// One study shared by the tests: tracking its videos is the slow part.
class ReportOfStudy : public ::testing::Test {
protected:
    // Runs once, before the first test of the fixture, and does all the tracking and a single run
    // of the tool. The tests then only read its output, so none of them may change the files.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<velt::testing::TempDir>();
        // The order fixes the indices the tests use: 0 … 2 are the good tracks, 3 is the ghost, 4
        // the jumping one and 5 the lost one. The copied data file added below becomes 6.
        for (TrackKind kind : {TrackKind::walking, TrackKind::pausing, TrackKind::resting_cured,
                               TrackKind::ghost, TrackKind::jumping, TrackKind::lost}) {
            inputs_.push_back(velt::testing::tracked_video(dir_->path(), kind, 1).video.string());
        }
        // A track without its video, under a name the page must escape.
        const fs::path odd = dir_->path() / "odd <b>name & \"q\".data";
        const auto second = velt::testing::tracked_video(dir_->path(), TrackKind::walking, 2);
        fs::copy_file(second.data, odd);
        inputs_.push_back(odd.string());
        report_ = dir_->path() / "report";
        // The zone covers columns 0 … 48 of a picture 96 wide, roughly its left half. The size is
        // given outright, and the last input has no video to take one from.
        std::vector<std::string> args{"--zone",   "left=0,0 48,0 48,71 0,71",
                                      "--bins",   "3",
                                      "--size",   "96x72",
                                      "--report", report_.string(),
                                      "--out",    (dir_->path() / "table.csv").string()};
        args.insert(args.end(), inputs_.begin(), inputs_.end());
        outcome_ = velt::testing::run_analyze(args);
    }
    // Releases the folder as soon as the suite is done instead of at the exit of the program,
    // where statics are destroyed.
    static void TearDownTestSuite() { dir_.reset(); }

    // Static because GoogleTest builds a new fixture object for each test, while the study has to
    // outlive them all.
    static std::unique_ptr<velt::testing::TempDir> dir_;
    static std::vector<std::string> inputs_;
    static fs::path report_;
    static velt::testing::AnalyzeOutcome outcome_;
};

std::unique_ptr<velt::testing::TempDir> ReportOfStudy::dir_;
std::vector<std::string> ReportOfStudy::inputs_;
fs::path ReportOfStudy::report_;
velt::testing::AnalyzeOutcome ReportOfStudy::outcome_;

// Collects the source of each image tag in page order, duplicates included, taking the text
// between the quotes as it stands.
std::vector<std::string> pictures_of(const std::string& html) {
    std::vector<std::string> names;
    // Kept in a named variable because the iterator only points to the expression, which must live
    // as long as the loop.
    const std::regex source("<img src=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), source);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

TEST_F(ReportOfStudy, EveryPictureOfThePageExistsAndDecodes) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    const std::string html = velt::testing::read_text(report_ / "index.html");
    const std::vector<std::string> pictures = pictures_of(html);
    // Two per track, the scale, the distance chart and the zone's chart.
    EXPECT_EQ(pictures.size(), 2 * inputs_.size() + 3) << html;
    for (const std::string& name : pictures) {
        // The names in the page are relative to the report folder. Decoding each file catches an
        // empty or cut one, which a test for existence would let through.
        const cv::Mat picture = cv::imread((report_ / name).string(), cv::IMREAD_UNCHANGED);
        EXPECT_FALSE(picture.empty()) << name;
    }
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The search also covers https, as it begins with the same letters.
    EXPECT_EQ(html.find("http"), std::string::npos) << "the page must open offline";
}

TEST_F(ReportOfStudy, FlagsEachBrokenTrackForItsReasonAndNoGoodOne) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    const std::string flags = velt::testing::read_text(report_ / "flags.csv");
    // A set, because the order of the rows is not part of what is checked here.
    std::set<std::string> lines;
    std::istringstream in(flags);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "file,animal,reason");
    for (std::string line; std::getline(in, line);) lines.insert(line);
    // inputs_: walking, pausing, resting, ghost, jumping, lost, odd.
    EXPECT_TRUE(lines.count(inputs_[3] + ",1,ghost")) << flags;
    EXPECT_TRUE(lines.count(inputs_[4] + ",1,jumps")) << flags;
    EXPECT_TRUE(lines.count(inputs_[5] + ",1,lost")) << flags;
    for (size_t good : {0, 1, 2, 6}) {
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(fs::path(inputs_[good]).filename().string()), std::string::npos)
                << line;
        }
    }
    // The jumping and lost tracks are flagged for nothing else.
    for (const std::string& line : lines) {
        // The comma after the name keeps the prefix from matching a longer file name. The ghost
        // track is left out of this check, so it may carry other reasons as well.
        if (line.starts_with(inputs_[4] + ",")) {
            EXPECT_EQ(line, inputs_[4] + ",1,jumps");
        }
        if (line.starts_with(inputs_[5] + ",")) {
            EXPECT_EQ(line, inputs_[5] + ",1,lost");
        }
    }
}

TEST_F(ReportOfStudy, TracksToCheckComeFirstAndLinkToTheirPictures) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    const std::string html = velt::testing::read_text(report_ / "index.html");
    // Three are the ghost, the jumping and the lost track. This position and that of the Tracks
    // heading then mark off the section in which the links must stand.
    const size_t check = html.find("Tracks to check: 3");
    const size_t tracks = html.find("<h2>Tracks</h2>");
    ASSERT_NE(check, std::string::npos) << html;
    ASSERT_NE(tracks, std::string::npos);
    for (size_t bad : {3, 4, 5}) {
        // Anchors count from 1 where the inputs count from 0: input 3 is t4.
        const std::string anchor = "t" + std::to_string(bad + 1);
        const size_t link = html.find("<a href=\"#" + anchor + "\">", check);
        // A link that is missing fails here too, since npos is the largest size_t and so is not
        // below the heading's position.
        EXPECT_LT(link, tracks) << anchor;
        // Searched from the Tracks heading on, so the target must lie in the list of tracks and
        // not in the box above it.
        const size_t target = html.find("id=\"" + anchor + "\"", tracks);
        ASSERT_NE(target, std::string::npos) << anchor;
        EXPECT_NE(html.find("_track.png", target), std::string::npos);
    }
    // All four characters the name was chosen for (<, >, & and the double quote) must show as
    // entities, and the raw tag must not appear anywhere.
    EXPECT_NE(html.find("odd &lt;b&gt;name &amp; &quot;q&quot;.data"), std::string::npos);
    EXPECT_EQ(html.find("<b>name"), std::string::npos);
}

TEST_F(ReportOfStudy, ChecksAreRowsOfTheTable) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    const std::string table = velt::testing::read_text(dir_->path() / "table.csv");
    // The commas on both sides make each name match as a whole field of the row.
    for (const char* measure : {",jumps,", ",still_s,", ",lost_s,", ",ghost_s,"}) {
        EXPECT_NE(table.find(inputs_[0] + ",1,arena,0,6" + measure), std::string::npos) << measure;
    }
    // Without a video there is nothing to judge the ghost by.
    EXPECT_NE(table.find(velt::csv_field(inputs_[6]) + ",1,arena,0,6,ghost_s,,s\n"),
              std::string::npos)
        << table;
}

// The page as headless Chromium draws it: the flagged tracks' box and the
// pictures show.
TEST_F(ReportOfStudy, ShowsInAHeadlessBrowser) {
    ASSERT_EQ(outcome_.status, 0) << outcome_.err;
    std::string browser;
    for (const char* name : {"chromium", "chromium-browser"}) {
        // The shell's own lookup: it exits with 0 if the command exists, and its output is thrown
        // away.
        const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            browser = name;
            break;
        }
    }
    // A machine without the browser skips the test instead of failing it.
    if (browser.empty())
        GTEST_SKIP() << "no chromium installed: the page is not looked at in a browser";
    const fs::path shot = dir_->path() / "shot.png";
    // The time limit ends a browser that hangs, and its non-zero status then fails the assertion
    // below. The quotes around the address keep the shell from splitting a path with spaces.
    const std::string command =
        "timeout 120 " + browser +
        " --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1200,1000"
        " --screenshot=" +
        shot.string() + " 'file://" + (report_ / "index.html").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const cv::Mat picture = cv::imread(shot.string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty());
    // The box of the tracks to check, in its pale red.
    cv::Mat pale;
    // OpenCV keeps colours as blue, green, red, so the highest range, 253 … 255, is the red one.
    // The few levels of play allow for small differences in drawing.
    cv::inRange(picture, cv::Scalar(238, 241, 253), cv::Scalar(242, 245, 255), pale);
    EXPECT_GT(cv::countNonZero(pale), 10000);
    // The pictures drawn: many colours, not a page of text alone.
    cv::Mat hsv;
    cv::cvtColor(picture, hsv, cv::COLOR_BGR2HSV);
    cv::Mat saturated;
    // Hue in 8-bit images ends at 180, so any hue passes. The bounds on saturation and brightness
    // shut out white, grey and black text, and also the pale box, whose saturation is only about
    // 15 of 255.
    cv::inRange(hsv, cv::Scalar(0, 120, 60), cv::Scalar(180, 255, 255), saturated);
    EXPECT_GT(cv::countNonZero(saturated), 2000);
}

TEST(ReportFolder, RefusedWhenItIsAnInput) {
    velt::testing::TempDir dir;
    const velt::testing::TrackedVideo tracked =
        velt::testing::tracked_video(dir.path(), TrackKind::walking, 1);
    // Kept to show afterwards that the refusal came before anything was written over the measured
    // data.
    const std::string before = velt::testing::read_text(tracked.data);
    const velt::testing::AnalyzeOutcome outcome =
        velt::testing::run_analyze({"--report", tracked.data.string(), tracked.data.string()});
    // A refused command line exits with 2, apart from the 1 that the next test expects when a
    // single input cannot be measured.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("--report " + tracked.data.string() + " would replace"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(velt::testing::read_text(tracked.data), before);
}

// The page declares UTF-8: a byte of a name that is no UTF-8 shows as the
// replacement character U+FFFD.
TEST(ReportNames, BytesThatAreNotUtf8AreReplacedOnThePage) {
    velt::testing::TempDir dir;
    // The literal is split because a hex escape takes in all the hex digits that follow: joined
    // up, the a of "at" would become part of the \xff.
    const fs::path odd = dir /
                         "r\xff"
                         "at.data";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it.
    std::ofstream(odd, std::ios::binary)
        << "Frames: 3\nDuration: 0.300\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n"
           "[\n1: 15 5 1.000\n2: 20 5 1.000\n3: 25 5 1.000\n]";
    const fs::path missing = dir / "gone\xfe.data";
    const fs::path report = dir / "report";
    const velt::testing::AnalyzeOutcome outcome =
        velt::testing::run_analyze({"--report", report.string(), odd.string(), missing.string()});
    // One input fails, yet the page is still written, with the good track and an entry for the
    // missing file.
    EXPECT_EQ(outcome.status, 1) << "the missing file is not measured: " << outcome.err;
    const std::string html = velt::testing::read_text(report / "index.html");
    ASSERT_FALSE(html.empty());
    // as_utf8 replaces stray bytes, so text that comes back unchanged had none left.
    EXPECT_EQ(velt::as_utf8(html), html) << "the page is UTF-8 throughout";
    const std::string replaced = "\xef\xbf\xbd";
    EXPECT_NE(html.find((dir / ("r" + replaced + "at.data")).string() + " &middot; animal 1"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find((dir / ("gone" + replaced + ".data")).string() + ": "), std::string::npos)
        << html;
}

TEST(ReportNames, HtmlEscapeReplacesEachStrayByte) {
    const std::string replaced = "\xef\xbf\xbd";
    // One replacement stands for each bad byte, not for each bad sequence: the overlong pair gives
    // two, the surrogate three and the code point past U+10FFFF four. Valid characters of two and
    // four bytes pass unchanged. After a lone \xc3 the < must not be swallowed as its second byte,
    // or it would escape the escaping.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain & <b>", "plain &amp; &lt;b&gt;"},
        {"\xc2\xb5m and \xf0\x9f\x90\x81", "\xc2\xb5m and \xf0\x9f\x90\x81"},
        {"a\xff"
         "b",
         "a" + replaced + "b"},
        {"cut \xc3", "cut " + replaced},
        {"\xc3<", replaced + "&lt;"},
        {"overlong \xc0\xaf", "overlong " + replaced + replaced},
        {"surrogate \xed\xa0\x80", "surrogate " + replaced + replaced + replaced},
        {"past the last \xf4\x90\x80\x80",
         "past the last " + replaced + replaced + replaced + replaced},
        {"\x80lone", replaced + "lone"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(velt::html_escape(text), expected) << text;
    }
}

}  // namespace

namespace {

// On a terminal the lines about single files pass above the bar, whole and
// in order; without one they go to standard error as they are.
TEST(AnalyzeProgress, LinesReachStandardErrorWithOrWithoutTheBar) {
    // The same calls are made both ways, and only the result without the bar is compared in full,
    // because the bar adds output of its own.
    for (const bool live : {false, true}) {
        std::ostringstream err;
        {
            // The inner scope destroys the progress object before the text is read, so whatever it
            // writes on its way out is included.
            velt::cli::AnalyzeProgress progress(err, 2, live);
            // The line is written in two pieces on purpose: nothing of the bar may land between
            // them, which the search for the whole sentence below would reveal.
            progress.lines() << "a.data: the first 3 frames";
            progress.lines() << ", before the animal was first found, are left out\n";
            progress.measured();
            progress.lines() << "b.data: cannot be read\n";
            progress.measured();
        }
        const std::string text = err.str();
        const size_t first = text.find(
            "a.data: the first 3 frames, before the animal was first found, are left out\n");
        const size_t second = text.find("b.data: cannot be read\n");
        EXPECT_NE(first, std::string::npos) << live << ": " << text;
        EXPECT_NE(second, std::string::npos) << live << ": " << text;
        // Both positions are known to be checked against npos above, so this compares the real
        // order of the two lines.
        EXPECT_LT(first, second) << live;
        if (!live) {
            EXPECT_EQ(text,
                      "a.data: the first 3 frames, before the animal was first found, are "
                      "left out\nb.data: cannot be read\n");
        }
    }
}

}  // namespace
