#include "core/common/file_io.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// A way of reaching a data file through symbolic links: `links` are created
// in order (name, what it points to), then the file is written through `write_to`.
struct LinkCase {
    std::string what;
    std::vector<std::pair<std::string, std::string>> links;
    std::string write_to;
    std::string real;  // the file that must hold the new content
};

}  // namespace

TEST(DataFileReplacement, AWriteThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    const std::vector<LinkCase> cases = {
        {"relative link", {{"clip.data", "real.data"}}, "clip.data", "real.data"},
        {"link to a file in another folder",
         {{"a/clip.data", "../b/real.data"}},
         "a/clip.data",
         "b/real.data"},
        {"chain of links",
         {{"b/second.data", "real.data"}, {"clip.data", "b/second.data"}},
         "clip.data",
         "b/real.data"},
        {"absolute link", {{"clip.data", "<dir>/b/real.data"}}, "clip.data", "b/real.data"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directories(dir / "a");
        fs::create_directories(dir / "b");
        ASSERT_TRUE(velt::write_file_atomic(dir / c.real, "old", fs::perms(0600)));
        ASSERT_EQ(::chmod((dir / c.real).c_str(), 0640), 0);
        for (const auto& [name, to] : c.links) {
            std::string target = to;
            if (target.starts_with("<dir>")) target = dir.path().string() + target.substr(5);
            fs::create_symlink(target, dir / name);
        }

        const velt::Status written = velt::write_data_file(dir / c.write_to, "new");
        ASSERT_TRUE(written.ok()) << c.what << ": " << written.error();
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir / name)) << c.what << ": " << name;
        }
        EXPECT_EQ(text_of(dir / c.real), "new") << c.what;
        EXPECT_EQ(text_of(dir / c.write_to), "new") << c.what;
        EXPECT_EQ(mode_of(dir / c.real), 0640u) << c.what;
        // The temporary went where the real file is, and is gone.
        for (const char* folder : {"", "a", "b"}) {
            for (const auto& entry : fs::directory_iterator(dir / folder)) {
                EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp"))
                    << c.what << ": " << entry.path();
            }
        }
    }
}

TEST(DataFileReplacement, ADanglingLinkGetsItsFileWhenItsFolderExists) {
    TempDir dir;
    fs::create_symlink("later.data", dir / "clip.data");
    fs::create_symlink("clip.data", dir / "chain.data");
    ASSERT_TRUE(velt::write_data_file(dir / "chain.data", "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "chain.data"));
    EXPECT_TRUE(fs::is_symlink(dir / "clip.data"));
    EXPECT_EQ(text_of(dir / "later.data"), "first");
    EXPECT_EQ(mode_of(dir / "later.data"), 0644u & ~process_umask());

    const std::vector<std::pair<std::string, std::string>> no_folder = {
        {"lost.data", "missing-folder/lost.data"},
        {"deep.data", "missing-folder/deeper/lost.data"},
    };
    for (const auto& [name, to] : no_folder) {
        fs::create_symlink(to, dir / name);
        const velt::Status written = velt::write_data_file(dir / name, "x");
        ASSERT_FALSE(written.ok()) << name;
        EXPECT_NE(written.error().find("symbolic link"), std::string::npos) << written.error();
        EXPECT_NE(written.error().find("does not exist"), std::string::npos) << written.error();
        EXPECT_NE(written.error().find("missing-folder"), std::string::npos) << written.error();
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
        EXPECT_FALSE(fs::exists(dir / "missing-folder")) << name;
    }

    fs::create_symlink("loop-b.data", dir / "loop-a.data");
    fs::create_symlink("loop-a.data", dir / "loop-b.data");
    const velt::Status looped = velt::write_data_file(dir / "loop-a.data", "x");
    EXPECT_FALSE(looped.ok());
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a.data"));
}
