/*
 * Pins down the text of a track data file: a header of "Key: value" lines followed by one
 * bracketed block of coordinate lines per animal. Tracks built in memory are composed into text,
 * compared with the literal result, and in several tests parsed again by the readers, so writer
 * and readers are held to the same layout. Further tests write the text to a temporary folder,
 * make writes fail, and replace blocks in existing text, checking that everything outside the
 * replaced block stays as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "core/track/format_time.hpp"
#include "fixtures/temp_dir.hpp"

namespace fs = std::filesystem;
using velt::Coordinate;
using velt::Track;
using velt::testing::TempDir;

namespace {

// Builds one coordinate line. Delta is whatever the caller passes, not computed from positions, so
// a test can state exactly what should be printed.
Coordinate at(int64_t n, int64_t x, int64_t y, double delta = 0.0, bool valid = true) {
    Coordinate c;
    c.Frame_N = n;
    c.X = x;
    c.Y = y;
    c.Delta = delta;
    c.Is_Valid = valid;
    // Frame_N counts from 1 but time from 0, hence n - 1. The 100 frames and 4.0 seconds must
    // match run_fields: n = 26 gives 25 * 4 / 100 = 1 second.
    c.Frame_Time = velt::format_time(n - 1, 100, 4.0);
    return c;
}

// Leaves units and coefficient unset, so the header has no Coefficient or Units line. The frame
// count stays 100 however short the test's track is; the composer does not derive it from the
// track.
velt::HeaderFields run_fields(std::string format) {
    velt::HeaderFields fields;
    fields.frame_count = 100;
    fields.duration = 4.0;
    fields.coord_format = std::move(format);
    return fields;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // The mask drops the file type bits and keeps the permissions together with setuid, setgid and
    // sticky, so a comparison with 0644 also proves that none of those is set.
    return st.st_mode & 07777;
}

// The header expected for run_fields with the default template. It has no final newline; the
// expectations add "\n[" themselves.
const std::string header =
    "Frames: 100\nDuration: 4.000\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}";

TEST(ComposeDataText, SingleAnimalLayout) {
    const Track track = {at(1, 10, 20), at(2, 11, 20, 1.0)};
    EXPECT_EQ(velt::compose_single(run_fields(velt::default_template), track),
              header + "\n[\n1: 10 20 0.000\n2: 11 20 1.000\n]");
    // An empty track still gets its brackets, with a blank line where the coordinates would be.
    EXPECT_EQ(velt::compose_single(run_fields(velt::default_template), {}), header + "\n[\n\n]");
    // No template given: the default one, so the lines can be read back.
    EXPECT_EQ(velt::compose_single(run_fields("  "), track),
              header + "\n[\n1: 10 20 0.000\n2: 11 20 1.000\n]");
    // The lines follow the template as the readers will see it, without blanks around.
    EXPECT_EQ(velt::compose_single(run_fields(" {x};{y} "), track),
              "Frames: 100\nDuration: 4.000\nVersion: v2\nFormat:  {x};{y} \n[\n10;20\n11;20\n]");
}

TEST(ComposeDataText, MultiAnimalLayout) {
    // The "{x}" asked for here does not show up in the result: the Format line and the blocks of
    // the multi-animal text both use the default template.
    velt::HeaderFields fields = run_fields("{x}");
    // The empty second track must keep its own block, because an animal is found by the position
    // of its block. The Delta 1.41421 comes out as 1.414 under f3.
    const std::vector<Track> tracks = {{at(1, 1, 1)}, {}, {at(1, 3, 3), at(2, 4, 4, 1.41421)}};
    EXPECT_EQ(velt::compose_multiple(fields, tracks),
              "Frames: 100\nDuration: 4.000\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, "
              "f3}\nAnimals: 3\n"
              "[\n1: 1 1 0.000\n]\n[\n\n]\n[\n1: 3 3 0.000\n2: 4 4 1.414\n]");
    // Without tracks there are no brackets at all, unlike one empty track, which gives an empty
    // pair.
    EXPECT_EQ(velt::compose_data_text("H", {}, "{x}"), "H");
}

// The key of each header line of `text`, in order.
std::vector<std::string> header_keys(const std::string& text) {
    std::vector<std::string> keys;
    // Cutting the text to its header first matters: a coordinate line such as "1: 10 20 0.000" has
    // a colon too and would be taken for a key. The keys are copied into strings.
    for (const std::string_view line : velt::split_lines(velt::kept_header(text))) {
        keys.emplace_back(line.substr(0, line.find(':')));
    }
    return keys;
}

// Covers two layers: check_units refuses the value, and the composer cuts it at the first line
// break if it arrives all the same.
TEST(CheckUnits, RefusesALineBreakAndTheHeaderNeverHoldsOne) {
    // Units need not be valid UTF-8 (the lone byte 0xB5 passes), may end in blanks and may be
    // empty.
    for (const std::string units : {"cm", "\xb5m", "µm", "mm  ", "pix", ""}) {
        EXPECT_TRUE(velt::check_units(units).ok()) << units;
    }
    const Track track = {at(1, 10, 20), at(2, 11, 21, 1.0)};
    for (const std::string units :
         {"cm\nFormat: {z}", "cm\r", "\n", "mm\r\nVersion: v2-m", "cm\n[\n1: 9 9 0.000\n]"}) {
        const velt::Status status = velt::check_units(units);
        ASSERT_FALSE(status.ok()) << units;
        EXPECT_NE(status.error().find("line break"), std::string::npos) << status.error();
        // Blanks for the line breaks would not do: the lookup finds "Version: " anywhere.

        // Were such units to reach the header anyway, they stay on their one line.
        velt::HeaderFields fields = run_fields(velt::default_template);
        fields.units = units;
        // With a coefficient set as well, the header shows its full set of keys, so an extra or
        // missing line is noticed.
        fields.coefficient = 0.5;
        // For "cm\r" this is "cm". For "\n" it is empty, and the Units key is still expected in
        // the header.
        const std::string first_line = units.substr(0, units.find_first_of("\r\n"));
        const std::vector<std::string> single_keys = {"Frames", "Duration", "Coefficient",
                                                      "Units",  "Version",  "Format"};
        std::vector<std::string> multi_keys = single_keys;
        multi_keys.push_back("Animals");
        const std::string single = velt::compose_single(fields, track);
        // The braces pass a pointer and a count, giving a view of the one track.
        const std::string multi = velt::compose_multiple(fields, {&track, 1});
        EXPECT_EQ(header_keys(single), single_keys) << single;
        EXPECT_EQ(header_keys(multi), multi_keys) << multi;
        for (const std::string& text : {single, multi}) {
            EXPECT_EQ(velt::get_variable(text, "Units"), first_line) << text;
            // The version tells the two layouts apart, so a "v2-m" carried in by the units must
            // not turn up in a single-animal text.
            EXPECT_EQ(velt::get_variable(text, "Version"), text == single ? "v2" : "v2-m") << text;
            EXPECT_EQ(velt::data_format(text), velt::default_template) << text;
            const Track back = velt::read_first_block(text);
            // If the block inside the last units value were taken for the real one, a single line
            // (9, 9) would come back instead of two.
            ASSERT_EQ(back.size(), track.size()) << text;
            EXPECT_EQ(back[1].X, 11) << text;
            EXPECT_EQ(back[1].Y, 21) << text;
        }
    }
    // These stay on one line, so the colon alone has to be enough for a refusal.
    for (const std::string units : {"cm Version: v2-m", "mm Format: {z}"}) {
        const velt::Status status = velt::check_units(units);
        ASSERT_FALSE(status.ok()) << units;
        EXPECT_NE(status.error().find("colon"), std::string::npos) << status.error();
    }
    // A template's line break would add a header line too.
    const std::string text = velt::compose_single(run_fields("{x}\nUnits: evil {y}"), track);
    // The template is cut at its line break, so no Units line appears, and looking up the absent
    // key gives an empty string.
    EXPECT_EQ(header_keys(text),
              (std::vector<std::string>{"Frames", "Duration", "Version", "Format"}));
    EXPECT_EQ(velt::get_variable(text, "Units"), "") << text;
}

TEST(WriteDataFile, WritesWholeTextWith0644AndReadsBack) {
    TempDir dir;
    // Delta has just three decimals so that "{delta, f3}" loses nothing and the value read back
    // can be compared for equality.
    const Track track = {at(1, 10, 20, 0.0, false), at(2, 11, 21, 1.414),
                         at(3, 11, 21, 0.0, false)};
    const std::vector<std::string> formats = {velt::default_template,
                                              "{frame_n}: {x} {y} {valid} {frame_time} {delta}",
                                              "{frame_n, i6};{x, f2};{y, i5};{valid};{delta, f3}"};
    for (const auto& format : formats) {
        // The path is the same for each format, so the second and third rounds replace an existing
        // file.
        const fs::path path = dir / "clip.data";
        const velt::WrittenText written =
            velt::write_text(path, velt::compose_single(run_fields(format), track));
        ASSERT_TRUE(written.status.ok()) << written.status.error();
        EXPECT_EQ(mode_of(path), 0644u);
        auto on_disk = velt::read_file(path);
        ASSERT_TRUE(on_disk.ok());
        EXPECT_EQ(*on_disk, written.text);
        EXPECT_NE(on_disk->back(), '\n');

        auto back = velt::get_coordinates_file(path);
        ASSERT_TRUE(back.ok()) << back.error();
        ASSERT_EQ(back->size(), track.size()) << format;
        for (size_t i = 0; i < track.size(); ++i) {
            // Holds for "{x, f2}" too: a coordinate printed with decimals has to come back as the
            // same integer.
            EXPECT_EQ((*back)[i].X, track[i].X) << format;
            EXPECT_EQ((*back)[i].Y, track[i].Y) << format;
            EXPECT_EQ((*back)[i].Frame_N, track[i].Frame_N) << format;
            EXPECT_DOUBLE_EQ((*back)[i].Delta, track[i].Delta) << format;
            // The default template stores neither validity nor time, so these fields are compared
            // only where the format carries them.
            if (format.find("valid") != std::string::npos) {
                EXPECT_EQ((*back)[i].Is_Valid, track[i].Is_Valid);
            }
            if (format.find("time") != std::string::npos) {
                EXPECT_EQ((*back)[i].Frame_Time, track[i].Frame_Time);
            }
        }
    }
}

TEST(WriteDataFile, AFailedWriteKeepsTheNewTextAndTheOldFile) {
    TempDir dir;
    // The writer does not create the missing parent folder; it reports an error and still hands
    // back the text.
    const velt::WrittenText missing_folder =
        velt::write_text(dir / "no-folder" / "clip.data", header + "\n[\n\n]");
    EXPECT_FALSE(missing_folder.status.ok());
    EXPECT_NE(missing_folder.status.error(), "");
    EXPECT_EQ(missing_folder.text, header + "\n[\n\n]");

    // A target that cannot be replaced (a folder of that name): the write
    // fails, leaves no temporary file behind, and the text is still the new one.
    const fs::path taken = dir / "taken.data";
    fs::create_directory(taken);
    const velt::WrittenText refused = velt::write_text(taken, "new");
    EXPECT_FALSE(refused.status.ok());
    EXPECT_EQ(refused.text, "new");
    EXPECT_TRUE(fs::is_directory(taken));
    // The one entry is the folder taken.data itself. A leftover temporary file, or a no-folder
    // created by the first write, would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceTrack, SingleAnimalKeepsTheHeaderAndRewritesTheBlock) {
    const std::string text =
        "Frames: 5\nCustom: kept as is  \nVersion: v2\nFormat: {x},{y}\n[\n1,1\n2,2\n]";
    // The last argument is the animal's number, counted from 1. The new lines follow the text's
    // own Format, and "Frames: 5" stays although the block now has two lines.
    auto replaced = velt::replace_track(text, {at(1, 7, 8), at(2, 9, 10)}, 1);
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(*replaced,
              "Frames: 5\nCustom: kept as is  \nVersion: v2\nFormat: {x},{y}\n[\n7,8\n9,10\n]");

    auto emptied = velt::replace_track(text, {}, 1);
    ASSERT_TRUE(emptied.ok());
    EXPECT_EQ(*emptied, "Frames: 5\nCustom: kept as is  \nVersion: v2\nFormat: {x},{y}\n[\n\n]");
}

TEST(ReplaceTrack, FormatWithTrailingBlanksStillReadsBack) {
    const std::string text = "Version: v2\nFormat: {x} {y}  \n[\n1 1\n]";
    auto replaced = velt::replace_track(text, {at(1, 3, 4)}, 1);
    ASSERT_TRUE(replaced.ok());
    // The blanks survive in the Format line but are not added to the coordinate line, which is "3
    // 4" and nothing more.
    EXPECT_EQ(*replaced, "Version: v2\nFormat: {x} {y}  \n[\n3 4\n]");
    EXPECT_EQ(velt::get_coordinates(*replaced, 1).size(), 1u);
}

TEST(ReplaceTrack, MultiAnimalReplacesOnlyTheChosenBlock) {
    velt::HeaderFields fields = run_fields(velt::default_template);
    const std::vector<Track> tracks = {{at(1, 1, 1), at(2, 2, 2, 1.414)},
                                       {at(1, 5, 5), at(2, 6, 6, 1.414)},
                                       {at(1, 9, 9), at(2, 9, 9)}};
    const std::string text = velt::compose_multiple(fields, tracks);
    ASSERT_EQ(velt::get_variable(text, "Animals"), "3");

    // One line takes the place of two, so the blocks behind it shift in the text and must still be
    // found.
    const Track edited = {at(1, 50, 50)};
    auto replaced = velt::replace_track(text, edited, 2);
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    const std::vector<Track> expected_tracks = {tracks[0], edited, tracks[2]};
    // Replacing a block must give the same bytes as composing the file afresh with the edited
    // track.
    EXPECT_EQ(*replaced, velt::compose_multiple(fields, expected_tracks));
    EXPECT_EQ(velt::kept_header(*replaced), velt::kept_header(text));
    for (int64_t n : {1, 3}) {
        EXPECT_EQ(velt::get_coordinates_mul(*replaced, n).size(), 2u);
        const auto before = velt::get_coordinates_mul(text, n);
        const auto after = velt::get_coordinates_mul(*replaced, n);
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].X, before[i].X);
    }

    // Valid numbers are 1 to 3 here, so both 4 and 0 are refused and no block is added.
    auto beyond = velt::replace_track(text, edited, 4);
    EXPECT_FALSE(beyond.ok());
    EXPECT_FALSE(velt::replace_track(text, edited, 0).ok());
}

TEST(ReplaceTrack, WriteTrackWritesTheReplacedTextOrNothing) {
    TempDir dir;
    const fs::path path = dir / "clip.data";
    const std::string text =
        velt::compose_multiple(run_fields(""), std::vector<Track>{{at(1, 1, 1)}, {at(1, 2, 2)}});
    ASSERT_TRUE(velt::write_data_file(path, text));

    const velt::WrittenText written = velt::write_track(path, text, {at(1, 7, 7)}, 2);
    ASSERT_TRUE(written.status.ok()) << written.status.error();
    EXPECT_EQ(*velt::read_file(path), written.text);
    EXPECT_EQ(velt::get_coordinates_mul(written.text, 2)[0].X, 7);
    EXPECT_EQ(velt::get_coordinates_mul(written.text, 1)[0].X, 1);

    // There is no animal 5. The text returned is the one passed in, and the file on disk keeps its
    // content.
    const velt::WrittenText refused = velt::write_track(path, written.text, {at(1, 8, 8)}, 5);
    EXPECT_FALSE(refused.status.ok());
    EXPECT_EQ(refused.text, written.text);
    EXPECT_EQ(*velt::read_file(path), written.text);
}

TEST(ReplaceTrack, EveryBlockAtOnce) {
    const std::string text =
        velt::compose_multiple(run_fields(""), std::vector<Track>{{at(1, 1, 1)}, {at(1, 2, 2)}});
    // Each block may grow or shrink on its own: the first becomes empty, the second goes from one
    // line to two.
    const std::vector<Track> tracks = {{}, {at(1, 4, 4), at(2, 5, 5)}};
    const std::string replaced = velt::replace_all_tracks(text, tracks, velt::default_template);
    EXPECT_EQ(replaced,
              std::string(velt::kept_header(text)) + "\n[\n\n]\n[\n1: 4 4 0.000\n2: 5 5 0.000\n]");
}

}  // namespace
