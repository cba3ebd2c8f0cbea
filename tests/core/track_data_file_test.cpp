/*
 * Pins down how a data file is named and how its header is composed, searched and split from the
 * blocks of coordinate lines. Header text is plain "key: value" lines up to the first line that
 * holds only an opening bracket. HeaderFields go in at one end and the lookups take values out at
 * the other, so the two sides must agree; the background test checks this by reading composed
 * headers back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/temp_dir.hpp"

namespace fs = std::filesystem;
using velt::testing::TempDir;

namespace {

struct PathCase {
    std::string video;
    std::string data;
};

class DataPath : public ::testing::TestWithParam<PathCase> {};

// Both functions must give the same path for a video, so neither may change its rule alone.
TEST_P(DataPath, MapsVideoToItsDataFile) {
    EXPECT_EQ(velt::fname_to_data(GetParam().video), GetParam().data);
    EXPECT_EQ(velt::vid_data(GetParam().video), GetParam().data);
}

// The text after the last dot of the last path component is replaced; a name without a dot gets
// the extension appended. A leading dot counts too: "/a/.hidden" becomes "/a/.data". Slash and
// backslash both end a folder name, on whatever platform the test runs.
INSTANTIATE_TEST_SUITE_P(
    Paths, DataPath,
    ::testing::Values(PathCase{R"(C:\videos\trial.avi)", R"(C:\videos\trial.data)"},
                      PathCase{R"(D:\trials\frog 7.avi)", R"(D:\trials\frog 7.data)"},
                      PathCase{"run.2024.mp4", "run.2024.data"}, PathCase{"a.b.c", "a.b.data"},
                      PathCase{"/home/lab/clip.mkv", "/home/lab/clip.data"},
                      PathCase{"/home/lab/clip.", "/home/lab/clip.data"},
                      // A dot in a folder name is never taken for the extension.
                      PathCase{R"(C:\my.dir\video)", R"(C:\my.dir\video.data)"},
                      PathCase{"/a/my.dir/video", "/a/my.dir/video.data"},
                      PathCase{"/a/my.dir/other", "/a/my.dir/other.data"},
                      PathCase{"video", "video.data"}, PathCase{"/a/.hidden", "/a/.data"},
                      PathCase{"", ".data"}));

// Holds two traps for the lookup: the blanks after "mm", which must survive, and the "Animals: 7"
// line between the brackets, which must not be taken for a header value.
const std::string header =
    "Frames: 150\n"
    "Duration: 6.000\n"
    "Coefficient: 0.250000\n"
    "Units: mm  \n"
    "Version: v2\n"
    "Format: {frame_n}: {x} {y} {delta, f3}\n"
    "[\n"
    "1: 10 20 0.000\n"
    "Animals: 7\n"
    "]";

struct LookupCase {
    std::string text;
    std::string key;
    std::string value;
};

TEST(HeaderLookup, FindsValuesAsTheyStandInTheHeader) {
    // A match needs the key, a colon, one blank and at least one more character on the same line.
    // In "Frames:  " the second blank is therefore the value, while "Frames: " is passed over and
    // a later line may match. A carriage return stays in the value, since only the line feed ends
    // it.
    const std::vector<LookupCase> cases = {
        {header, "Frames", "150"},
        {header, "Duration", "6.000"},
        {header, "Units", "mm  "},  // trailing blanks are part of the value
        {header, "Format", "{frame_n}: {x} {y} {delta, f3}"},
        {header, "Version", "v2"},
        {header, "Animals", ""},  // stands only inside a block
        {header, "Missing", ""},
        {"Frames: \nFrames: 12\n[\n]", "Frames", "12"},  // nothing after the blank: no match
        {"Frames:\nFrames:  \n[", "Frames", " "},
        {"Frames: 3\r\nVersion: v2\r\n[\r\n]", "Frames", "3\r"},
        {"Frames: 3\r\nVersion: v2\r\n[\r\n]", "Version", "v2\r"},
        {"Units: a\nUnits: b", "Units", "a"},  // the first line wins
        {"MyUnits: cm", "Units", "cm"},        // the lookup is not anchored
        {"Units: cm: x", "Units", "cm: x"},
        {"[\nUnits: cm\n]", "Units", ""},
        {"Units: \xb5m", "Units", "\xb5m"},  // bytes that are not UTF-8 pass through
        {"Units: µm", "Units", "µm"},
        {"", "Frames", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::get_variable(c.text, c.key), c.value) << "key " << c.key << " in\n"
                                                              << c.text;
    }
}

TEST(HeaderLookup, KeysArePlainTextWhateverCharactersTheyHold) {
    const std::string text =
        "Units: cm\n\\Q: quoted\nA(b: open\nx+: plus\n(?P<var>.+): named\n[\n]";
    // The keys hold characters with a meaning in regular expressions and must match only
    // themselves: "U.its" finds nothing, although a pattern of that spelling would match Units.
    const std::vector<LookupCase> cases = {
        {text, "\\Q", "quoted"},  // once quoted the rest of the pattern away and threw
        {text, "\\Q\\E", ""},     // once an empty key that found Units
        {text, "A(b", "open"},    // once a pattern that did not compile
        {text, "x+", "plus"},    {text, "(?P<var>.+)", "named"},
        {text, "U.its", ""},  // once any character
    };
    for (const auto& c : cases) {
        std::string value;
        ASSERT_NO_THROW(value = velt::get_variable(c.text, c.key)) << "key " << c.key;
        EXPECT_EQ(value, c.value) << "key " << c.key << " in\n" << c.text;
    }
}

TEST(HeaderLookup, UnitsInsideTheFirstBlockIsNotAHeaderValue) {
    const std::string text = "Frames: 2\nVersion: v2\nFormat: {x}\n[\nUnits: cm\n]";
    EXPECT_EQ(velt::get_variable(text, "Units"), "");
}

TEST(HeaderLookup, ReadsAFileOnDiskAndReportsAMissingOne) {
    TempDir dir;
    ASSERT_TRUE(velt::write_file_atomic(dir / "clip.data", header, fs::perms(0644)));
    auto value = velt::get_variable_file("Coefficient", dir / "clip.data");
    ASSERT_TRUE(value.ok()) << value.error();
    EXPECT_EQ(*value, "0.250000");

    // A file that cannot be read gives an error, not the empty value that stands for a missing
    // key.
    auto missing = velt::get_variable_file("Frames", dir / "none.data");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error(), "");
}

TEST(HeaderComposition, SingleAnimalHeaderWithAndWithoutUnits) {
    velt::HeaderFields fields;
    fields.frame_count = 1500;
    fields.duration = 60.0;
    fields.coord_format = "{frame_n}: {x} {y} {delta, f3}";
    EXPECT_EQ(
        velt::make_data_fields(fields),
        "Frames: 1500\nDuration: 60.000\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}");

    // A coefficient of zero is still a value: next to a unit name it is printed, not left out.
    fields.coefficient = 0.0;
    fields.units = "cm";
    EXPECT_EQ(velt::make_data_fields(fields),
              "Frames: 1500\nDuration: 60.000\nCoefficient: 0.000000\nUnits: cm\nVersion: v2\n"
              "Format: {frame_n}: {x} {y} {delta, f3}");

    // A coefficient without a unit name writes neither line.
    fields.coefficient = 0.5;
    fields.units.clear();
    // Rounded, not cut, to three decimals: 0.6666 gives 0.667.
    fields.duration = 2.0 / 3.0;
    EXPECT_EQ(velt::make_data_fields(fields),
              "Frames: 1500\nDuration: 0.667\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}");
}

// The caller's "{x};{y}" gives way to the default template. The second argument is the animal
// count, and zero falls back to fields.animals, here 4.
TEST(HeaderComposition, MultiAnimalHeaderAlwaysUsesTheDefaultTemplate) {
    velt::HeaderFields fields;
    fields.frame_count = 30;
    fields.duration = 1.0;
    fields.coefficient = 0.125;
    fields.units = "m.m";
    fields.coord_format = "{x};{y}";
    fields.animals = 4;
    const std::string start =
        "Frames: 30\nDuration: 1.000\nCoefficient: 0.125000\nUnits: m.m\nVersion: v2-m\n"
        "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: ";
    EXPECT_EQ(velt::make_data_fields_multiple(fields, 3), start + "3");
    EXPECT_EQ(velt::make_data_fields_multiple(fields, 0), start + "4");
}

// What the background did is one line after the others, its first line
// only; the keys read before stay readable by name.
TEST(HeaderComposition, BackgroundLineComesLastAndLeavesTheOtherKeys) {
    velt::HeaderFields fields;
    fields.frame_count = 30;
    fields.duration = 1.0;
    fields.coord_format = "{x} {y}";
    fields.animals = 2;
    // Written whole, this text would add a second Format line to the header; cutting it at the
    // line feed keeps "{x} {y}" the only template.
    fields.background = "auto; animals darker than the floor\nFormat: {y}";
    const std::string single = velt::make_data_fields(fields);
    EXPECT_EQ(single,
              "Frames: 30\nDuration: 1.000\nVersion: v2\nFormat: {x} {y}\n"
              "Background: auto; animals darker than the floor");
    const std::string multiple = velt::make_data_fields_multiple(fields, 2);
    EXPECT_EQ(multiple.substr(multiple.rfind('\n') + 1),
              "Background: auto; animals darker than the floor");
    for (const std::string& header : {single, multiple}) {
        const std::string text = header + "\n[\n1 2\n]";
        EXPECT_EQ(velt::get_variable(text, "Background"), "auto; animals darker than the floor");
        EXPECT_EQ(velt::get_variable(text, "Frames"), "30");
    }
    EXPECT_EQ(velt::data_format(single + "\n[\n]"), "{x} {y}");
    EXPECT_EQ(velt::animal_count(multiple + "\n[\n]\n[\n]"), 2);
}

// An opener is a line of exactly one bracket, so a bracket followed by a carriage return starts no
// block and the whole text is kept as header. Only the line feed right before the opener is
// removed, which leaves the first of the two after "Frames: 1". The version must match to the end
// of its line: "v2-m" with a trailing blank counts as single. The template, by contrast, is
// trimmed.
TEST(HeaderParts, VersionKeptHeaderAndFormat) {
    struct Case {
        std::string text;
        bool multi;
        std::string kept;
        std::string format;
    };
    const std::vector<Case> cases = {
        {header, false, header.substr(0, header.find("\n[")), "{frame_n}: {x} {y} {delta, f3}"},
        {"Version: v2-m\nFormat:  {x} \n[\n1\n]\n[\n2\n]", true, "Version: v2-m\nFormat:  {x} ",
         "{x}"},
        {"Version: v2-m \n[\n]", false, "Version: v2-m ", ""},
        {"Format:{y}\nVersion: v2-m", true, "Format:{y}\nVersion: v2-m", "{y}"},
        {"[\n1\n]", false, "", ""},
        {"Frames: 3\r\n[\r\n]", false, "Frames: 3\r\n[\r\n]", ""},
        {"Frames: 1\n\n[\n]", false, "Frames: 1\n", ""},
        {"[\nFormat: {x}\n]", false, "",
         "{x}"},  // the template line is looked for in the whole text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::is_multi_animal(c.text), c.multi) << c.text;
        EXPECT_EQ(velt::kept_header(c.text), c.kept) << c.text;
        EXPECT_EQ(velt::data_format(c.text), c.format) << c.text;
    }
}

}  // namespace
