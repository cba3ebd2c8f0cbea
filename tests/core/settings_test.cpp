/*
 * Checks the settings text, which holds one "key: value" line per setting, together with the
 * calibration stored in it and the translation table chosen by its language value. Reading and
 * changing are first tested on plain strings, then through files in a temporary folder. The parts
 * meet at the carriage return: a plain lookup keeps it in the value, so the table parser has to
 * accept a language that ends in one.
 */
#include "core/app/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/app/translation.hpp"
#include "fixtures/temp_dir.hpp"

using velt::testing::TempDir;

namespace {

void write_text(const std::filesystem::path& path, const std::string& text) {
    // Binary mode writes the line endings exactly as given, which the carriage return cases rely
    // on.
    std::ofstream(path, std::ios::binary) << text;
}

// The first row names the languages. The table also holds a row of blanks, a repeated key and a
// last row without a line break, so the parser meets all three in the tests below.
const char* table =
    "English;Русский\r\nFile;Файл\r\nInsert Params;Введите Параметры\r\n"
    "Remove Selected;Удалить Выделенное\r\n  \r\nInsert Params;Введите Данные";

}  // namespace

TEST(Settings, LookupRules) {
    struct Case {
        const char* text;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"language: Русский", "language", "Русский"},
        {"language: English\r\n", "language", "English\r"},
        {"other: 1\nlanguage: English", "language", "English"},
        {"Frames: \nDuration: 2.000", "Frames", ""},     // nothing after the blank
        {"Frames: 5   ", "Frames", "5   "},              // trailing spaces kept
        {"Frames: 1\n[\nAnimals: 3\n]", "Animals", ""},  // keys inside a block are unseen
        {"Animals: 2\nAnimals: 3", "Animals", "2"},      // the first line wins
        {"", "language", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::lookup_key(c.text, c.key), c.expected) << c.text;
    }
}

TEST(Settings, ReadsFileAndTreatsMissingFileAsEmpty) {
    TempDir dir;
    // The file does not exist yet, and that reads the same as a missing key.
    EXPECT_EQ(velt::get_setting("language", dir / "settings.conf"), "");
    write_text(dir / "settings.conf", "language: Русский");
    EXPECT_EQ(velt::get_setting("language", dir / "settings.conf"), "Русский");
}

// A known key is replaced where it stands and a new one is added at the end, so the file's order
// wins over the order of the given values. A replaced line loses its carriage return, a final line
// break is not kept, and an empty value still leaves "language: " behind.
TEST(Settings, SettingAKeyKeepsTheOtherLines) {
    struct Case {
        const char* text;
        velt::SettingValues values;
        const char* expected;
    };
    const Case cases[] = {
        {"", {{"language", "Русский"}}, "language: Русский"},
        {"language: English",
         {{"coefficient", "0.05"}, {"units", "cm"}},
         "language: English\ncoefficient: 0.05\nunits: cm"},
        {"language: English\r\ncoefficient: 1\nunits: mm",
         {{"language", "Русский"}},
         "language: Русский\ncoefficient: 1\nunits: mm"},
        {"language: English\n", {{"language", ""}}, "language: "},
        {"coefficient: 1\nunits: mm\nlanguage: English",
         {{"units", "cm"}, {"coefficient", "2"}},
         "coefficient: 2\nunits: cm\nlanguage: English"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::with_settings(c.text, c.values), c.expected) << c.text;
    }
}

TEST(Settings, CalibrationIsKeptBesideTheLanguage) {
    TempDir dir;
    const auto file = dir / "settings.conf";
    write_text(file, "language: Русский");
    // One third has no finite decimal form, so the text must carry enough digits to read back as
    // the same double. Three decimals would return 0.333 and fail the exact comparison below.
    const double coefficient = 1.0 / 3.0;
    ASSERT_TRUE(velt::save_calibration({coefficient, "cm"}, file).ok());
    EXPECT_EQ(velt::get_setting("language", file), "Русский");
    const auto saved = velt::saved_calibration(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->coefficient, coefficient);  // exactly the double that was kept
    EXPECT_EQ(saved->units, "cm");
    // The saved file must be writable by its owner and readable by everyone else.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
}

TEST(Settings, FilesWithoutAUsableCalibrationGiveNone) {
    TempDir dir;
    const auto file = dir / "settings.conf";
    EXPECT_FALSE(velt::saved_calibration(file)) << "no file";
    // Both keys must be present, the units must not be blank, and the coefficient must be a finite
    // number above 0 with nothing after it. One bad half rejects the whole calibration.
    const char* texts[] = {
        "language: English",  // written before calibrations were kept
        "coefficient: 0.05",
        "coefficient: 0.05\nunits:    ",
        "coefficient: five\nunits: cm",
        "coefficient: 0\nunits: cm",
        "coefficient: -1\nunits: cm",
        "coefficient: inf\nunits: cm",
        "coefficient: 0.05x\nunits: cm",
    };
    for (const char* text : texts) {
        write_text(file, text);
        EXPECT_FALSE(velt::saved_calibration(file)) << text;
    }
    // Unlike the trailing x above, a carriage return after the number is accepted, and the units
    // come back without theirs.
    write_text(file, "language: English\r\ncoefficient: 0.05\r\nunits: cm\r\n");
    const auto saved = velt::saved_calibration(file);
    ASSERT_TRUE(saved) << "a file saved with carriage returns";
    EXPECT_EQ(saved->units, "cm");
}

TEST(Translation, RussianColumnAndLaterRowWins) {
    const auto russian = velt::parse_translation_table(table, "Русский");
    EXPECT_EQ(russian.lang_index, 1);
    EXPECT_EQ(russian.texts.at("File"), "Файл");
    // The key occurs twice in the table, and the last row replaces the earlier text.
    EXPECT_EQ(russian.texts.at("Insert Params"), "Введите Данные");
    EXPECT_EQ(russian.texts.at("Remove Selected"), "Удалить Выделенное");
    // A text without a row is absent from the map, so at() would throw for it.
    EXPECT_EQ(russian.texts.count("Smoothen Test"), 0u);
}

TEST(Translation, EnglishWithCarriageReturnStillSelectsEnglish) {
    const auto english = velt::parse_translation_table(table, "English\r");
    EXPECT_EQ(english.lang_index, 0);
    EXPECT_EQ(english.texts.at("File"), "File");
    // A language missing from the first row falls back to column 0, where each text maps to
    // itself.
    const auto unknown = velt::parse_translation_table(table, "Deutsch");
    EXPECT_EQ(unknown.lang_index, 0);
    EXPECT_EQ(unknown.texts.at("Insert Params"), "Insert Params");
}

// Points become commas unless the language is exactly "English", so an empty name or one with a
// carriage return gets commas too. What surrounds a number decides whether it is changed, and a
// sign stays in place. The last case needs both equal numbers converted, not just the first.
TEST(Translation, LocalizeNumbers) {
    struct Case {
        const char* text;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"Seconds: 3.500\nUnits (cm): 12.250", "Русский", "Seconds: 3,500\nUnits (cm): 12,250"},
        {"Seconds: 12.345\n", "Русский", "Seconds: 12,345\n"},
        {"Seconds: 3.500\nUnits (cm): 12.250", "English", "Seconds: 3.500\nUnits (cm): 12.250"},
        {"Seconds: 3.500\n", "English\r", "Seconds: 3,500\n"},  // not exactly English
        {"Seconds: 3.500\n", "", "Seconds: 3,500\n"},
        {"1.5 s", "Русский", "1.5 s"},                    // nothing before the point
        {"x 12.5cm", "Русский", "x 12.5cm"},              // a letter follows
        {"share 12.5% of", "Русский", "share 12.5% of"},  // percent not at the end
        {"share 12.5%", "Русский", "share 12,5%"},
        {"d: -4.25 and -4.25", "Русский", "d: -4,25 and -4,25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::localize_numbers(c.text, c.language), c.expected) << c.text;
    }
}
