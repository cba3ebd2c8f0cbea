/*
 * Tests how files are written and read on a POSIX file system: contents, permission bits, symbolic
 * links, leftover temporaries, and targets that are not regular files. Each test works in a
 * TempDir of its own and checks both the returned status and what is then in the folder, so a
 * stray temporary or a replaced link shows up. Small helpers read back modes, text and names.
 * Others fork child processes to get process numbers that are known to be alive or ended, or run a
 * thread that reads a pipe. The expected names of temporaries follow the pattern built by
 * temporary(), which the clean-up and killed-writer tests depend on.
 */
#include "core/common/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/track/data_writer.hpp"
#include "fixtures/temp_dir.hpp"

namespace fs = std::filesystem;
using velt::testing::TempDir;

namespace {

// Permission bits only: the mask drops the file type that st_mode also holds. stat follows
// symbolic links, so for a link this is the mode of the file it leads to.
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

// Counts the direct entries of any kind, names with a leading dot included, so a leftover
// temporary raises the number.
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
    // Compared without the umask, unlike the data file tests below: the mode asked for must arrive
    // exactly.
    EXPECT_EQ(mode_of(target), 0644u);
    EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(FileIo, ReplacesExistingFileAndCanKeepItsMode) {
    TempDir dir;
    auto target = dir / "a.txt";
    ASSERT_TRUE(velt::write_file_atomic(target, "old old old", fs::perms(0600)));
    // The last argument asks for the existing mode to be kept, so the 0600 of the first write must
    // win over the 0644 given here.
    ASSERT_TRUE(velt::write_file_atomic(target, "new", fs::perms(0644), true));
    EXPECT_EQ(*velt::read_file(target), "new");
    EXPECT_EQ(mode_of(target), 0600u);
}

TEST(FileIo, FailureIsReportedAndTargetUntouched) {
    TempDir dir;
    auto missing_dir = dir / "no-such-folder" / "x.data";
    auto status = velt::write_file_atomic(missing_dir, "x", fs::perms(0644));
    EXPECT_FALSE(status.ok());
    // The message must name the path, so that a user can tell which folder is missing.
    EXPECT_NE(status.error().find("no-such-folder"), std::string::npos);

    auto read = velt::read_file(dir / "absent.txt");
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.error().empty());
}

namespace {

// The umask can only be read by setting it, so it is set to 0 and put back at once. Between the
// two calls the whole process has no mask; no other thread may create files then.
mode_t process_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

TEST(DataFileReplacement, AnExistingFileKeepsItsModeAndANewOneGetsTheDefault) {
    // 0444 shows that a target without write permission is still replaced, and 0755 that execute
    // bits survive.
    for (const mode_t mode : {0600u, 0640u, 0664u, 0444u, 0755u}) {
        TempDir dir;
        const fs::path target = dir / "clip.data";
        ASSERT_TRUE(velt::write_file_atomic(target, "old", fs::perms(0600)));
        // The mode is set with chmod because chmod, unlike file creation, is not subject to the
        // umask.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const velt::Status written = velt::write_data_file(target, "new");
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(text_of(target), "new") << "mode 0" << std::oct << mode;
        EXPECT_EQ(mode_of(target), mode) << "mode 0" << std::oct << mode;
    }
    TempDir dir;
    ASSERT_TRUE(velt::write_data_file(dir / "new.data", "new"));
    // A new file gets 0644 less the umask: a umask of 027, for example, gives 0640.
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
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory. In the chain, clip.data leads to b/second.data, whose target real.data therefore
    // means b/real.data.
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
        // 0640 differs from both the 0600 of the first write and the default 0644, so finding it
        // afterwards proves that the real file's mode was carried over.
        ASSERT_EQ(::chmod((dir / c.real).c_str(), 0640), 0);
        for (const auto& [name, to] : c.links) {
            std::string target = to;
            // The temporary folder's path is known only at run time, so "<dir>" stands for it in
            // the table. Cutting its 5 characters from "<dir>/b/real.data" leaves "/b/real.data"
            // to append to the real path.
            if (target.starts_with("<dir>")) target = dir.path().string() + target.substr(5);
            fs::create_symlink(target, dir / name);
        }

        const velt::Status written = velt::write_data_file(dir / c.write_to, "new");
        ASSERT_TRUE(written.ok()) << c.what << ": " << written.error();
        for (const auto& [name, to] : c.links) {
            // Renaming a new file onto the link's own name would turn the link into a regular file
            // and leave the real file with its old content.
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
    // chain.data leads to clip.data, which leads to later.data, a file that does not exist yet.
    // The write has to create that last name and keep both links.
    fs::create_symlink("clip.data", dir / "chain.data");
    ASSERT_TRUE(velt::write_data_file(dir / "chain.data", "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "chain.data"));
    EXPECT_TRUE(fs::is_symlink(dir / "clip.data"));
    EXPECT_EQ(text_of(dir / "later.data"), "first");
    EXPECT_EQ(mode_of(dir / "later.data"), 0644u & ~process_umask());

    // One missing folder and two nested ones: neither may be created on the way, and the error has
    // to tell that the path came from a link.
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

    // The two links point at each other, so following them never reaches a file. The write must
    // give up with an error instead of going round for ever.
    fs::create_symlink("loop-b.data", dir / "loop-a.data");
    fs::create_symlink("loop-a.data", dir / "loop-b.data");
    const velt::Status looped = velt::write_data_file(dir / "loop-a.data", "x");
    EXPECT_FALSE(looped.ok());
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a.data"));
}

namespace {

std::string host() {
    // The buffer is zeroed and gethostname is told of one byte less, so the name is terminated
    // even when it is cut to fit.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A child process that waits until it is killed, so its number belongs to a
// live process for as long as the object lives.
class LiveChild {
public:
    LiveChild() : pid_(::fork()) {
        // The child stays in this loop and never returns from the constructor; otherwise it would
        // go on to run the test a second time.
        if (pid_ == 0) {
            while (true) ::pause();
        }
    }
    ~LiveChild() { stop(); }
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    pid_t pid() const { return pid_; }
    void stop() {
        // Makes a second call harmless, as when the destructor follows an explicit stop(). It also
        // covers a failed fork: kill with -1 would signal every process this user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // After waitpid the number is free for the kernel to give to another process, so it must
        // not be signalled again.
        pid_ = -1;
    }

private:
    pid_t pid_;
};

// The number of a process that ran and has ended.
pid_t dead_pid() {
    // Waiting for the child also clears its zombie entry, which would still count as an existing
    // process. A failed fork returns -1, which the caller checks for.
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and the flushing of buffers copied from the test program.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// For clip.data on machine box and process 123 this gives
// ".clip.data.box.123.0123456789abcdef.tmp". The default random part is 16 lowercase hexadecimal
// digits; the cases with "0123" or capitals differ from that form on purpose.
std::string temporary(const std::string& name, const std::string& machine, pid_t pid,
                      const std::string& random = "0123456789abcdef") {
    return "." + name + "." + machine + "." + std::to_string(pid) + "." + random + ".tmp";
}

// Sorted because a directory iterator promises no order. A leading dot sorts before letters, so
// temporaries come ahead of clip.data.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DataFileReplacement, RemovesOnlyTheTemporariesOfDeadWritersOfTheSameFile) {
    TempDir dir;
    LiveChild live;
    ASSERT_GT(live.pid(), 0);
    const pid_t dead = dead_pid();
    ASSERT_GT(dead, 0);
    const pid_t self = ::getpid();

    struct Case {
        std::string name;
        bool kept;
    };
    const std::vector<Case> cases = {
        {temporary("clip.data", host(), dead), false},
        {temporary("clip.data", host(), dead, "fedcba9876543210"), false},
        {temporary("clip.data", host(), self), true},  // this process may be writing it
        {temporary("clip.data", host(), live.pid()), true},
        {temporary("other.data", host(), dead), true},  // another file's
        {temporary("clip", host(), dead), true},
        {temporary("clip.data", host() + "-elsewhere", dead), true},  // another machine's
        {temporary("clip.data", host(), dead, "0123"), true},         // not a name it gives
        {temporary("clip.data", host(), dead, "0123456789ABCDEF"), true},
        {".clip.data." + host() + "." + std::to_string(dead) + ".tmp", true},
        {".clip.data.Xy12Ab", true},
        {"clip.data.tmp", true},
    };
    for (const auto& c : cases) {
        // Each leftover is written as a target in its own right. Temporaries are matched by the
        // target's name, so creating one leftover does not clear another.
        ASSERT_TRUE(velt::write_file_atomic(dir / c.name, "left over", fs::perms(0600)));
    }
    ASSERT_TRUE(velt::write_file_atomic(dir / "clip.data", "new", fs::perms(0644)));
    EXPECT_EQ(text_of(dir / "clip.data"), "new");
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(dir / c.name), c.kept) << c.name;
    }
    // Of the 12 leftovers the first two are gone, and clip.data itself is new: 12 - 2 + 1 = 11.
    EXPECT_EQ(entries(dir.path()).size(), cases.size() - 2 + 1);

    // Once its writer has ended, a temporary is stale too.
    live.stop();
    ASSERT_TRUE(velt::write_file_atomic(dir / "clip.data", "newer", fs::perms(0644)));
    // The indexes follow the order of the table: 3 is the live child's temporary, 2 that of this
    // process, which is still running.
    EXPECT_FALSE(fs::exists(dir / cases[3].name));
    EXPECT_TRUE(fs::exists(dir / cases[2].name));
}

TEST(DataFileReplacement, AWriterKilledWhileWritingLeavesATemporaryTheNextWriteRemoves) {
    TempDir dir;
    const fs::path target = dir / "clip.data";
    ASSERT_TRUE(velt::write_file_atomic(target, "old", fs::perms(0644)));
    // The child may write only a few bytes: the kernel kills it in the middle
    // of writing the temporary, as a crash or Ctrl+C would.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // SIGXFSZ dumps core by default; a limit of zero keeps a core file from being left behind.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // Files may grow to 16 bytes, so writing the 4096 goes past the limit and raises SIGXFSZ.
        // If the child survives, it leaves through _exit and the WIFSIGNALED check fails.
        const rlimit few_bytes{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &few_bytes);
        (void)velt::write_file_atomic(target, std::string(4096, 'x'), fs::perms(0644));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was expected to be killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    EXPECT_EQ(text_of(target), "old");
    // The random part cannot be known here, so only the start of the name, up to the writer's
    // process number, and the ending are compared.
    const std::string left =
        "." + target.filename().string() + "." + host() + "." + std::to_string(writer) + ".";
    auto names = entries(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0].starts_with(left)) << names[0];
    EXPECT_TRUE(names[0].ends_with(".tmp")) << names[0];

    ASSERT_TRUE(velt::write_file_atomic(target, "new", fs::perms(0644)));
    EXPECT_EQ(text_of(target), "new");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"clip.data"});
}

namespace {

// A named pipe whose reader, on a thread of its own, collects what comes
// through it until the writer closes it.
class PipeReader {
public:
    explicit PipeReader(const fs::path& fifo)
        : fifo_(fifo), reader_([this, fifo] {
              // Opening a pipe for reading waits until some writer opens it, which is why this
              // runs on its own thread.
              const int fd = ::open(fifo.c_str(), O_RDONLY);
              if (fd < 0) return;
              char buffer[4096];
              // read returns 0 once the last writer has closed its end, and that ends the loop.
              for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                  received_.append(buffer, static_cast<size_t>(n));
              }
              ::close(fd);
          }) {}
    // What came through, once the writer has closed the pipe. A writer of
    // our own opens and closes it first, so a reader still waiting because
    // nothing was written sees the end instead of waiting for ever.
    std::string received() {
        // With O_NONBLOCK the open fails at once when the reader has already finished, instead of
        // waiting for a new one.
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        // Joining before received_ is read makes a lock unnecessary. Call received() exactly once
        // per object: a second join throws, and destroying a thread that was never joined ends the
        // program.
        reader_.join();
        return received_;
    }

private:
    fs::path fifo_;
    std::string received_;
    // Must stay the last member: members are initialised in order of declaration, and the thread
    // appends to received_ as soon as it runs.
    std::thread reader_;
};

}  // namespace

TEST(FileIo, ATargetThatIsNoRegularFileIsNeverReplaced) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "pipe", dir / "to-pipe.data");
    fs::create_symlink("/dev/null", dir / "to-null.data");
    fs::create_directories(dir / "folder.data");
    // Covers each kind directly or through a link; a rename onto any of the links would succeed
    // and quietly cut it off from the pipe or device.
    for (const char* name : {"pipe", "to-pipe.data", "to-null.data", "folder.data"}) {
        const fs::path target = dir / name;
        const velt::Status written = velt::write_file_atomic(target, "track", fs::perms(0644));
        ASSERT_FALSE(written.ok()) << name;
        EXPECT_NE(written.error().find(target.string()), std::string::npos) << written.error();
        EXPECT_NE(written.error().find("not a regular file"), std::string::npos) << written.error();
        const velt::Status data = velt::write_data_file(target, "track");
        EXPECT_FALSE(data.ok()) << name;
    }
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link.
    ASSERT_EQ(::lstat((dir / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
    EXPECT_TRUE(fs::is_symlink(dir / "to-pipe.data"));
    EXPECT_TRUE(fs::is_symlink(dir / "to-null.data"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.data"));
    EXPECT_EQ(files_in(dir.path()), 4u) << "no temporary is left";
}

TEST(FileIo, AnOutputThatIsNoRegularFileIsWrittenIntoDirectly) {
    TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir / "link");
    for (const fs::path& target : {fifo, dir / "link"}) {
        // A new reader for each target, started before the write, because a pipe needs a reader at
        // the other end and received() uses the reader up.
        PipeReader reader(fifo);
        const velt::Status written = velt::write_output_file(target, "a,b\n1,2\n", fs::perms(0644));
        EXPECT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(reader.received(), "a,b\n1,2\n") << target;
    }
    EXPECT_TRUE(velt::write_output_file("/dev/null", "gone", fs::perms(0644)).ok());
    // On Linux every write to /dev/full fails as if the disk were full, which tests that write
    // errors are reported. Not every system has it.
    if (fs::exists("/dev/full")) {
        const velt::Status full = velt::write_output_file("/dev/full", "x", fs::perms(0644));
        ASSERT_FALSE(full.ok());
        EXPECT_NE(full.error().find("/dev/full"), std::string::npos) << full.error();
    }
    // A regular file, new or old, is still replaced whole.
    const fs::path table = dir / "table.csv";
    ASSERT_TRUE(velt::write_output_file(table, "old", fs::perms(0644)).ok());
    ASSERT_TRUE(velt::write_output_file(table, "new", fs::perms(0644)).ok());
    EXPECT_EQ(text_of(table), "new");
    EXPECT_EQ(mode_of(table), 0644u & ~process_umask());
    EXPECT_FALSE(velt::write_output_file(dir.path(), "x", fs::perms(0644)).ok());
}

TEST(FileIo, AWriterInPiecesPutsTheFileInPlaceOnlyAtCommit) {
    TempDir dir;
    const fs::path target = dir / "table.csv";
    ASSERT_TRUE(velt::write_file_atomic(target, "old", fs::perms(0644)));
    {
        auto writer = velt::FileWriter::output(target, fs::perms(0644));
        ASSERT_TRUE(writer.ok()) << writer.error();
        ASSERT_TRUE(writer->write("first,").ok());
        ASSERT_TRUE(writer->write("second").ok());
        EXPECT_EQ(text_of(target), "old") << "nothing shows before the commit";
        // Dropped without a commit: the old file stays, the temporary goes.
    }
    EXPECT_EQ(text_of(target), "old");
    EXPECT_EQ(files_in(dir.path()), 1u);

    // Declared outside a block so that it outlives the commit and can be tried again afterwards.
    auto writer = velt::FileWriter::output(target, fs::perms(0644));
    ASSERT_TRUE(writer.ok()) << writer.error();
    ASSERT_TRUE(writer->write("first,").ok());
    ASSERT_TRUE(writer->write("second").ok());
    ASSERT_TRUE(writer->commit().ok());
    EXPECT_EQ(text_of(target), "first,second");
    EXPECT_EQ(files_in(dir.path()), 1u);
    EXPECT_FALSE(writer->write("more").ok()) << "a committed writer is done";
}

TEST(FileIo, ReadingARegularFileRefusesPipesAndFoldersWithoutWaiting) {
    TempDir dir;
    ASSERT_TRUE(velt::write_file_atomic(dir / "plain.txt", "plain", fs::perms(0644)));
    fs::create_symlink("plain.txt", dir / "link.txt");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Nothing ever writes to this pipe, so a plain blocking open would hang the test.
    fs::create_symlink("pipe", dir / "to-pipe.data");
    EXPECT_EQ(*velt::read_regular_file(dir / "plain.txt"), "plain");
    EXPECT_EQ(*velt::read_regular_file(dir / "link.txt"), "plain");
    // For the missing file only the part up to the colon is compared; the system's own wording
    // follows it.
    const std::vector<std::pair<fs::path, std::string>> refused = {
        {dir / "pipe", "a named pipe, not a regular file"},
        {dir / "to-pipe.data", "a named pipe, not a regular file"},
        {dir.path(), "a folder, not a regular file"},
        {"/dev/null", "a device, not a regular file"},
        {dir / "missing.data", "open " + (dir / "missing.data").string() + ": "},
    };
    for (const auto& [path, reason] : refused) {
        const auto read = velt::read_regular_file(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_NE(read.error().find(reason), std::string::npos) << read.error();
    }
}
