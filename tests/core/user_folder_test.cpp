/*
 * Checks how a user folder is chosen from the values of XDG_DATA_HOME and HOME, and what entering
 * that folder does. The naming cases pass both values as arguments, so the outcome does not hang
 * on the environment the tests run in. The entering cases change the working folder of the whole
 * process, so each one holds a KeepWorkingFolder beside its TempDir and later tests start from the
 * same place.
 */
#include "core/app/user_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/common/file_io.hpp"
#include "fixtures/temp_dir.hpp"

namespace fs = std::filesystem;
using velt::testing::TempDir;

namespace {

struct FolderCase {
    const char* xdg_data_home;
    const char* home;
    const char* expected;  // null when no folder can be named
};

// Puts the working folder back however the test ends.
class KeepWorkingFolder {
public:
    ~KeepWorkingFolder() { fs::current_path(start_); }

private:
    // Read when the guard is constructed, so the guard has to exist before enter_user_folder is
    // called.
    fs::path start_ = fs::current_path();
};

// A failed read comes back as text, so the comparison fails with the reason in its message.
std::string text_of(const fs::path& p) {
    auto read = velt::read_file(p);
    return read ? *read : "(unreadable: " + read.error() + ")";
}

}  // namespace

class UserFolderName : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserFolderName, FollowsTheXdgRules) {
    const FolderCase& c = GetParam();
    const auto folder = velt::user_folder(c.xdg_data_home, c.home);
    if (!c.expected) {
        // The message is built only when the assertion fails, which is when folder does hold a
        // path to print.
        ASSERT_FALSE(folder.ok()) << folder->string();
        EXPECT_NE(folder.error().find("XDG_DATA_HOME"), std::string::npos) << folder.error();
        return;
    }
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(*folder, fs::path(c.expected));
}

// An empty or relative first value counts as unset and the home folder decides: "relative/data"
// with "/home/me" gives /home/me/.local/share/velt. A relative home is refused too, which leaves
// no folder to name.
INSTANTIATE_TEST_SUITE_P(
    Environment, UserFolderName,
    ::testing::Values(FolderCase{"/data/me", "/home/me", "/data/me/velt"},
                      FolderCase{nullptr, "/home/me", "/home/me/.local/share/velt"},
                      FolderCase{"", "/home/me", "/home/me/.local/share/velt"},
                      FolderCase{"relative/data", "/home/me", "/home/me/.local/share/velt"},
                      FolderCase{"/data/me", nullptr, "/data/me/velt"},
                      FolderCase{nullptr, nullptr, nullptr},
                      FolderCase{"", "relative/home", nullptr}));

TEST(UserFolder, FirstStartMakesTheFolderWithTheIconAndWorksThere) {
    TempDir dir;
    // Declared after dir, so destroyed before it: the process has left the temporary folder by the
    // time dir's destructor runs.
    KeepWorkingFolder keep;
    // Neither share nor velt exists yet, so both levels have to be made.
    const fs::path folder = dir / "share/velt";

    ASSERT_TRUE(velt::enter_user_folder(folder, "icon bytes").ok());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));
    EXPECT_EQ(text_of(folder / "sd-zivo256.png"), "icon bytes");
    // Files named relative to the working folder land in the user folder.
    ASSERT_TRUE(velt::write_file_atomic("settings.conf", "language: English", fs::perms(0644)));
    EXPECT_EQ(text_of(folder / "settings.conf"), "language: English");
}

TEST(UserFolder, LaterStartsKeepWhatIsThere) {
    TempDir dir;
    KeepWorkingFolder keep;
    const fs::path folder = dir / "velt";
    fs::create_directories(folder);
    ASSERT_TRUE(velt::write_file_atomic(folder / "sd-zivo256.png", "own icon", fs::perms(0644)));
    ASSERT_TRUE(velt::write_file_atomic(folder / "recent.cache", "/v/a.avi", fs::perms(0757)));

    ASSERT_TRUE(velt::enter_user_folder(folder, "built-in icon").ok());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));
    EXPECT_EQ(text_of(folder / "sd-zivo256.png"), "own icon");
    EXPECT_EQ(text_of(folder / "recent.cache"), "/v/a.avi");
}

TEST(UserFolder, AFolderThatCannotBeMadeIsReportedAndTheWorkingFolderStays) {
    TempDir dir;
    KeepWorkingFolder keep;
    // A plain file stands where the parent folder should be, so making the folder fails whatever
    // rights the user running the test has.
    ASSERT_TRUE(velt::write_file_atomic(dir / "share", "a file, not a folder", fs::perms(0644)));
    const fs::path start = fs::current_path();

    const velt::Status entered = velt::enter_user_folder(dir / "share/velt", "icon");
    ASSERT_FALSE(entered.ok());
    EXPECT_NE(entered.error().find("share/velt"), std::string::npos) << entered.error();
    EXPECT_EQ(fs::current_path(), start);
}
