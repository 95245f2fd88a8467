/*
 * Tests the writer that puts new bytes in a hidden temporary file in the target's folder and lets
 * them reach the target only when Close succeeds. The static asserts pin that a name must come as
 * a FilePath, both for the OutputFile constructor and for WriteWholeFile. FailingCalls passes
 * every system call through to FileCalls except one chosen step, which fails with a chosen errno.
 * The tests use it to check that a failure anywhere leaves the folder as it was. Other tests cover
 * modes under a umask, writing through symlinks, the temporary file's privacy and the refusal of
 * targets that are not regular files.
 */
#include "base/OutputFile.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace sorvak {
namespace {

// A name must say which kind it is: file-system bytes or a code-page name.
static_assert(!std::is_constructible_v<OutputFile, const std::string&>);
static_assert(!std::is_constructible_v<OutputFile, const char*>);
static_assert(!std::is_constructible_v<OutputFile, std::string_view>);
// Taking a FileCalls as well does not make a plain string acceptable; only the FilePath form below
// is constructible.
static_assert(!std::is_constructible_v<OutputFile, const std::string&, FileCalls&>);
static_assert(std::is_constructible_v<OutputFile, const FilePath&>);
// True when WriteWholeFile accepts a name of this type, so the free function can be held to the
// same rule as the constructor.
template <typename Name>
concept WholeFileName = requires(const Name& name) {
    WriteWholeFile(name, std::string_view());
};
static_assert(!WholeFileName<std::string> && WholeFileName<FilePath>);

namespace fs = std::filesystem;
using test::Entries;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Expected text of a create failure: the quoted path, then std::strerror of the error number.
// Building it from strerror keeps the test in step with the C library's wording.
std::string CreateMessage(const std::string& path, int errnum) {
    return "ファイル \"" + path + "\". " + std::strerror(errnum) + " を作成できません";
}

// The process's umask while it lives.
class ScopedUmask {
public:
    // ::umask returns the previous mask, which is kept so the destructor restores it and a test's
    // mask never reaches later tests.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// The system's calls, except that one of them fails with a chosen error.
class FailingCalls : public FileCalls {
public:
    // step_ is one of "open", "write", "sync", "close" or "rename"; with any other value every
    // call passes through unchanged.
    FailingCalls(std::string step, int error) : step_(std::move(step)), error_(error) {}
    int Open(const char* path, int flags, mode_t mode) override {
        return Fails("open") ? -1 : FileCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, std::size_t count) override {
        return Fails("write") ? -1 : FileCalls::Write(fd, data, count);
    }
    int Sync(int fd) override { return Fails("sync") ? -1 : FileCalls::Sync(fd); }
    int Close(int fd) override {
        // The descriptor is released even when close reports an error.
        const int result = FileCalls::Close(fd);
        return Fails("close") ? -1 : result;
    }
    int Rename(const char* from, const char* to) override {
        return Fails("rename") ? -1 : FileCalls::Rename(from, to);
    }

private:
    // Sets errno before the override returns -1, because the messages checked below are built from
    // that error number. The chosen step fails each time it is called, not just the first time.
    bool Fails(const char* step) {
        if (step_ != step)
            return false;
        errno = error_;
        return true;
    }
    std::string step_;
    int error_;
};

// Each step is failed twice, once over an existing target and once with none. Open and rename
// failures report the create message with the target path; write, sync and close failures report
// the stream write error. Either way the folder must end up exactly as before, holding the old
// bytes or nothing, so no temporary file may be left over.
TEST(OutputFile, FailureAtAnyStepLeavesTheOldFileAndNoNewOne) {
    struct Case {
        const char* step;
        int error;
        // A non-empty value such as "create" only selects the create message; the text compared is
        // built by CreateMessage.
        std::string message; // empty: the write error
    } cases[] = {
        {"open", EROFS, "create"}, {"write", ENOSPC, ""},       {"sync", EIO, ""},
        {"close", EDQUOT, ""},     {"rename", EBUSY, "create"},
    };
    for (const Case& c : cases) {
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(c.step) + (existed ? " replacing" : " new"));
            TempDir dir("sorvak-outputfile");
            const std::string target = dir / "picture.png";
            if (existed)
                WriteFileBytes(target, "old bytes");
            FailingCalls calls(c.step, c.error);
            try {
                // When open fails, the constructor throws, so Write and Close never run and the
                // catch still checks the message.
                OutputFile file(FilePath::FromSystem(target), calls);
                file.Write("new bytes that were never wanted half written");
                file.Close();
                // Reached only when no step threw, which fails the case.
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()), c.message.empty()
                                                     ? "ストリームへの書き込みエラー"
                                                     : CreateMessage(target, c.error));
            }
            if (existed) {
                EXPECT_EQ(ReadFileBytes(target), "old bytes");
                EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"picture.png"});
            } else {
                EXPECT_TRUE(Entries(dir.Path()).empty());
            }
        }
    }
}

// Ending the object without Close keeps the old bytes, and the entry list shows that no temporary
// file remains.
TEST(OutputFile, ObjectEndedWithoutCloseLeavesTheOldFile) {
    TempDir dir("sorvak-outputfile");
    const std::string target = dir / "a.txt";
    WriteFileBytes(target, "old");
    {
        OutputFile file(FilePath::FromSystem(target));
        file.Write("part of the new");
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"a.txt"});
}

// The chain link2.txt to link.txt to private.txt is followed to its end. private.txt is replaced
// and keeps its 0640 mode, and both links stay links instead of becoming regular files.
TEST(OutputFile, ReplacingKeepsPermissionBitsAndWritesThroughLinks) {
    TempDir dir("sorvak-outputfile");
    const std::string target = dir / "private.txt";
    WriteFileBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("private.txt", (dir / "link.txt").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "link.txt").c_str(), (dir / "link2.txt").c_str()), 0);

    WriteWholeFile(FilePath::FromSystem(dir / "link2.txt"), "new");
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "link2.txt"));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A link to a file that is not there yet makes that file.
    ASSERT_EQ(::symlink("later.txt", (dir / "dangling.txt").c_str()), 0);
    WriteWholeFile(FilePath::FromSystem(dir / "dangling.txt"), "made");
    EXPECT_EQ(ReadFileBytes(dir / "later.txt"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
}

// A new file gets 0666 less the umask: 022 gives 0644 and 077 gives 0600. An empty byte string
// still makes a file, of size 0.
TEST(OutputFile, NewFileGetsTheUsualModeAndEmptyBytesMakeAnEmptyFile) {
    TempDir dir("sorvak-outputfile");
    const struct {
        mode_t umask, mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        // A different name per umask ensures each case creates a file and never replaces one made
        // by an earlier case.
        const std::string target = dir / ("empty" + std::to_string(c.umask));
        {
            // The mask is restored when this block ends, before the mode is checked.
            const ScopedUmask mask(c.umask);
            WriteWholeFile(FilePath::FromSystem(target), "");
        }
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(info.st_size, 0);
    }
}

// In a shared folder nobody else may open the new file while it is written;
// it gets its mode only just before it takes the target's place.
TEST(OutputFile, TheNewFileIsPrivateUntilItIsPutInPlace) {
    TempDir dir("sorvak-outputfile");
    WriteFileBytes(dir / "old.txt", "old");
    ASSERT_EQ(::chmod((dir / "old.txt").c_str(), 0664), 0);
    // With umask 0, a new target ends at 0666, which cannot be confused with the temporary file's
    // 0600.
    const ScopedUmask mask(0);
    for (const std::string name : {"old.txt", "new.txt"}) {
        SCOPED_TRACE(name);
        OutputFile file(FilePath::FromSystem(dir / name));
        file.Write("bytes");
        std::string temp;
        // The temporary file is taken to be the folder's entry whose name starts with a dot.
        for (const std::string& entry : Entries(dir.Path()))
            if (entry.front() == '.')
                temp = entry;
        ASSERT_FALSE(temp.empty());
        struct stat info {};
        ASSERT_EQ(::stat((dir / temp).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        // After Close the temporary file has taken the target's place: an existing target keeps
        // its 0664 and a new one gets 0666.
        file.Close();
        ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, name == "old.txt" ? 0664u : 0666u);
    }
}

// Each target that is not a regular file must raise EFCreateError with its errno. A FIFO reached
// directly or through a link, and a device, give ENOTSUP. A folder gives EISDIR, a self-link ELOOP
// and a missing folder ENOENT. A blocking open of the FIFO, which has no reader, would hang the
// test.
TEST(OutputFile, TargetsThatAreNoRegularFileAreRefusedWithoutBlocking) {
    TempDir dir("sorvak-outputfile");
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir / "folder";
    fs::create_directory(folder);
    ASSERT_EQ(::symlink("fifo", (dir / "to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {fifo, ENOTSUP},  {dir / "to-fifo", ENOTSUP}, {"/dev/null", ENOTSUP},
        {folder, EISDIR}, {dir / "loop", ELOOP},      {dir / "missing/x.txt", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            WriteWholeFile(FilePath::FromSystem(c.path), "x");
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), CreateMessage(c.path, c.error));
        }
    }
    // Nothing was touched: the FIFO is still a FIFO, the folder is empty and no temporary file was
    // left.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"fifo", "folder", "loop", "to-fifo"}));
}

} // namespace
} // namespace sorvak
