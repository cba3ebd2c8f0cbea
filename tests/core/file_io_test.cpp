#include "core/common/file_io.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/track/data_writer.hpp"
#include "fixtures/temp_dir.hpp"

namespace fs = std::filesystem;
using velt::testing::TempDir;

namespace {

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// The file's content, or why it cannot be read, so a failed read fails the
// comparison instead of the test program.
std::string text_of(const fs::path& p) {
    auto read = velt::read_file(p);
    return read ? *read : "(unreadable: " + read.error() + ")";
}

size_t files_in(const fs::path& dir) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(FileIo, WritesWholeTextWithRequestedModeAndLeavesNoTemporary) {
    TempDir dir;
    auto target = dir / "clip.data";
    ASSERT_TRUE(velt::write_file_atomic(target, "Frames: 3\n[\n1: 2 3 0.000\n]", fs::perms(0644)));
    auto read = velt::read_file(target);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, "Frames: 3\n[\n1: 2 3 0.000\n]");
    EXPECT_EQ(mode_of(target), 0644u);
    EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(FileIo, ReplacesExistingFileAndCanKeepItsMode) {
    TempDir dir;
    auto target = dir / "a.txt";
    ASSERT_TRUE(velt::write_file_atomic(target, "old old old", fs::perms(0600)));
    ASSERT_TRUE(velt::write_file_atomic(target, "new", fs::perms(0644), true));
    EXPECT_EQ(*velt::read_file(target), "new");
    EXPECT_EQ(mode_of(target), 0600u);
}

TEST(FileIo, FailureIsReportedAndTargetUntouched) {
    TempDir dir;
    auto missing_dir = dir / "no-such-folder" / "x.data";
    auto status = velt::write_file_atomic(missing_dir, "x", fs::perms(0644));
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error().find("no-such-folder"), std::string::npos);

    auto read = velt::read_file(dir / "absent.txt");
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.error().empty());
}

namespace {

mode_t process_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

TEST(DataFileReplacement, AnExistingFileKeepsItsModeAndANewOneGetsTheDefault) {
    for (const mode_t mode : {0600u, 0640u, 0664u, 0444u, 0755u}) {
        TempDir dir;
        const fs::path target = dir / "clip.data";
        ASSERT_TRUE(velt::write_file_atomic(target, "old", fs::perms(0600)));
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const velt::Status written = velt::write_data_file(target, "new");
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(text_of(target), "new") << "mode 0" << std::oct << mode;
        EXPECT_EQ(mode_of(target), mode) << "mode 0" << std::oct << mode;
    }
    TempDir dir;
    ASSERT_TRUE(velt::write_data_file(dir / "new.data", "new"));
    EXPECT_EQ(mode_of(dir / "new.data"), 0644u & ~process_umask());
}
