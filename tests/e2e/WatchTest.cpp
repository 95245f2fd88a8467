// --watch on a private X server: each new content copied by another program
// becomes one whole file, the one copied again right after is skipped, and an
// ending signal leaves no temporary or reserved file behind.
#include "tests/e2e/Session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <thread>

using namespace sorvak::e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A width x height picture as PNG, its colours set by `seed`.
std::string Png(Session& session, int width, int height, int seed) {
    const fs::path file = session.WorkDir().parent_path() / "source.png";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string from = "rgb(" + std::to_string(seed * 37 % 256) + ",0,0)";
    const std::string to = "rgb(0," + std::to_string(seed * 91 % 256) + ",255)";
    RunCommand(
        {"convert", "-size", size, "gradient:" + from + "-" + to, "-depth", "8", file.string()},
        session.Environment(), 20s);
    std::string bytes = ReadFileBytes(file);
    fs::remove(file);
    return bytes;
}

std::string Pixels(Session& session, const fs::path& file) {
    return RunCommand({"convert", file.string(), "-depth", "8", "rgb:-"}, session.Environment(),
                      20s)
        .Output;
}

std::string CrLf(const std::string& text) {
    std::string lines;
    for (const char c : text)
        lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return lines;
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class Watcher {
public:
    Watcher(Session& session, const fs::path& folder, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{(session.ProgramDir() / "sorvak").string(), "--watch",
                                      folder.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        Process::Options options;
        options.Environment = session.Environment();
        options.CaptureStdout = true;
        process_ = std::make_unique<Process>(argv, options);
    }
    // The next file the watch names, or nothing within the time.
    std::optional<std::string> NextFile(std::chrono::milliseconds timeout) {
        return process_->ReadLine(timeout);
    }
    Process& process() { return *process_; }

private:
    std::unique_ptr<Process> process_;
};

struct Content {
    std::string mime; // "text" or "image/png"
    std::string bytes;
};

TEST(E2eWatch, EachNewContentOneWholeFileTheRepeatSkipped) {
    Session session;
    const fs::path folder = session.WorkDir() / "saved";
    fs::create_directories(folder);
    Watcher watch(session, folder, {"--format", "png"});

    std::vector<Content> contents;
    for (int i = 0; i < 20; ++i) {
        if (i == 7) // the same again, right after
            contents.push_back(contents.back());
        else if (i % 2 == 0)
            contents.push_back({"text", "line " + std::to_string(i) + "\nnext\n"});
        else
            contents.push_back({"image/png", Png(session, 40 + i, 30, i)});
    }

    // The watch may not listen yet when the first content comes: that one
    // is offered again until a file comes.
    std::map<std::string, const Content*> saved; // file -> content
    std::optional<std::string> file;
    for (int attempt = 0; attempt < 10 && !file; ++attempt) {
        session.OwnClipboard({{contents[0].mime, contents[0].bytes}});
        file = watch.NextFile(2s);
    }
    ASSERT_TRUE(file) << "the watch saved nothing";
    saved[*file] = &contents[0];
    for (std::size_t i = 1; i < contents.size(); ++i) {
        session.OwnClipboard({{contents[i].mime, contents[i].bytes}});
        if (i == 7)
            continue; // nothing to wait for: the next file shows it was skipped
        file = watch.NextFile(20s);
        ASSERT_TRUE(file) << "no file for content " << i;
        EXPECT_FALSE(saved.contains(*file)) << *file;
        saved[*file] = &contents[i];
    }

    EXPECT_EQ(saved.size(), 19u);
    EXPECT_EQ(Entries(folder).size(), 19u);
    for (const auto& [path, content] : saved) {
        if (content->mime == "text") {
            EXPECT_EQ(ReadFileBytes(path), CrLf(content->bytes)) << path;
            EXPECT_TRUE(path.ends_with(".txt")) << path;
        } else {
            const fs::path source = session.WorkDir() / "source.png";
            WriteFileBytes(source, content->bytes);
            EXPECT_EQ(Pixels(session, path), Pixels(session, source)) << path;
            EXPECT_TRUE(path.ends_with(".png")) << path;
        }
    }

    // The program's own copy (the file list window's, kept after it ends) is
    // not saved; the next content is.
    session.DropClipboard();
    ASSERT_EQ(RunCommand({(fs::path(SORVAK_BINARY_DIR) / "tests/e2e/sorvak-writetext").string(),
                          "own copy"},
                         session.Environment(), 20s)
                  .ExitCode,
              0);
    ASSERT_EQ(session.ReadClipboardText(), "own copy");
    session.OwnClipboard({{"text", "after own"}});
    file = watch.NextFile(20s);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadFileBytes(*file), "after own\r\n");

    // An ending signal while a large picture is on its way or being written.
    const std::set<std::string> before = Entries(folder);
    EXPECT_EQ(before.size(), 20u);
    session.OwnClipboard({{"image/png", Png(session, 3840, 2160, 3)}});
    std::this_thread::sleep_for(300ms);
    kill(watch.process().Pid(), SIGTERM);
    EXPECT_EQ(watch.process().Wait(10s), 128 + SIGTERM);
    const std::set<std::string> after = Entries(folder);
    for (const std::string& name : after) {
        if (before.contains(name))
            continue;
        // Only a whole picture may have come in time.
        EXPECT_EQ(Pixels(session, folder / name).size(), 3840u * 2160 * 3) << name;
    }
    EXPECT_LE(after.size(), before.size() + 1);
}

// --selection primary follows the primary selection alone: a copy to the
// clipboard meanwhile is no news.
TEST(E2eWatch, PrimarySelectionAloneWhenAsked) {
    Session session;
    const fs::path folder = session.WorkDir() / "saved";
    fs::create_directories(folder);
    Watcher watch(session, folder, {"--selection", "primary"});
    std::optional<std::string> first;
    for (int attempt = 0; attempt < 10 && !first; ++attempt) {
        session.OwnPrimary("selected first");
        first = watch.NextFile(2s);
    }
    ASSERT_TRUE(first) << "the watch saved nothing";
    EXPECT_EQ(ReadFileBytes(*first), "selected first\r\n");
    session.OwnClipboard({{"text", "on the clipboard"}});
    session.OwnPrimary("selected second");
    const std::optional<std::string> second = watch.NextFile(20s);
    ASSERT_TRUE(second);
    EXPECT_EQ(ReadFileBytes(*second), "selected second\r\n");
    EXPECT_EQ(Entries(folder).size(), 2u);
}

long VmRssKib(pid_t pid) {
    const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

// Nothing of a saved content is kept: after 40 pictures the watch holds no
// more memory than after 10. (The full-size case, 4K pictures 20 against
// 200 times, is measured by hand: see the report in the commit.)
TEST(E2eWatch, MemoryDoesNotGrowWithTheSaves) {
    Session session;
    const fs::path folder = session.WorkDir() / "saved";
    fs::create_directories(folder);
    Watcher watch(session, folder, {"--format", "png"});
    const std::string pictures[] = {Png(session, 1920, 1080, 1), Png(session, 1920, 1080, 2)};

    long afterTen = 0;
    for (int i = 0; i < 40; ++i) {
        std::optional<std::string> file;
        for (int attempt = 0; attempt < (i == 0 ? 10 : 1) && !file; ++attempt) {
            session.OwnClipboard({{"image/png", pictures[i % 2]}});
            file = watch.NextFile(i == 0 ? 2s : 20s);
        }
        ASSERT_TRUE(file) << "no file for copy " << i;
        fs::remove(*file);
        if (i == 9)
            afterTen = VmRssKib(watch.process().Pid());
    }
    const long afterForty = VmRssKib(watch.process().Pid());
    ASSERT_GT(afterTen, 0);
    EXPECT_LE(afterForty, afterTen + afterTen / 10) << afterTen << " KiB, then " << afterForty;
}

} // namespace
