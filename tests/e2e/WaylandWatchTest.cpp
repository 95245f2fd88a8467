// --watch on Wayland (headless sway, no XWayland): the data-control device's
// selection events give one whole file for each new content, none for the
// one copied again right after.
#include "tests/e2e/Session.h"
#include "tests/e2e/Sway.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace sorvak::e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Raw 8-bit RGB through convert, so files compare by pixels and not by how the PNG was encoded.
std::string Pixels(const fs::path& file) {
    return RunCommand({"convert", file.string(), "-depth", "8", "rgb:-"}, {}, 20s).Output;
}

// A sway session, the program's copy in it and a folder to save into.
class E2eWaylandWatch : public testing::Test {
protected:
    // No XWayland here, so selections can reach the watch only through Wayland; a session that
    // cannot start skips the test.
    void SetUp() override {
        std::string why;
        sway_ = SwaySession::Start(false, why);
        if (!sway_)
            GTEST_SKIP() << "no sway session: " << why;
        program_ = sway_->Root() / "program" / "sorvak";
        folder_ = sway_->Root() / "saved";
        fs::create_directories(program_.parent_path());
        fs::create_directories(folder_);
        CopyBuiltProgram(program_);
    }

    // Standard output is captured because the watch prints each saved file's path as one line,
    // which the tests read with ReadLine.
    std::unique_ptr<Process> Watch(const std::vector<std::string>& extra) const {
        std::vector<std::string> argv{program_.string(), "--watch", folder_.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        Process::Options options = sway_->ClientOptions();
        options.CaptureStdout = true;
        return std::make_unique<Process>(argv, options);
    }

    std::unique_ptr<SwaySession> sway_;
    fs::path program_;
    fs::path folder_;
};

TEST_F(E2eWaylandWatch, EachNewContentOneFile) {
    SwaySession* const sway = sway_.get();
    const fs::path& folder = folder_;
    const std::unique_ptr<Process> watching = Watch({"--format", "png"});
    Process& watch = *watching;

    std::optional<std::string> first;
    // The watch may not listen yet: the first copy is repeated, up to 10 times 2 s apart, until a
    // path comes back.
    for (int attempt = 0; attempt < 10 && !first; ++attempt) {
        sway->Copy("first\nline");
        first = watch.ReadLine(2s);
    }
    // The first text is named ClipboardText.txt inside the watched folder.
    ASSERT_EQ(first, (folder / "ClipboardText.txt").string());
    EXPECT_EQ(ReadFileBytes(*first), "first\r\nline\r\n");

    const fs::path source = sway->Root() / "copied.png";
    RunCommand({"convert", "-size", "320x200", "gradient:red-blue", "-depth", "8", source.string()},
               {}, 20s);
    sway->Copy(ReadFileBytes(source), "image/png");
    const std::optional<std::string> picture = watch.ReadLine(20s);
    // A picture's name carries its size, here 320×200.
    ASSERT_EQ(picture, (folder / "Image（320×200）.png").string());
    EXPECT_EQ(Pixels(*picture), Pixels(source));

    sway->Copy(ReadFileBytes(source), "image/png"); // the same again: skipped
    sway->Copy("last");
    // The repeat yields no line, so the next line read belongs to "last"; its name takes " (2)"
    // because ClipboardText.txt already exists.
    EXPECT_EQ(watch.ReadLine(20s), (folder / "ClipboardText (2).txt").string());
    EXPECT_EQ(ReadFileBytes(folder / "ClipboardText (2).txt"), "last\r\n");

    kill(watch.Pid(), SIGTERM);
    // SIGTERM must end the watch with status 128 + 15 = 143 as Wait reports it.
    EXPECT_EQ(watch.Wait(10s), 128 + SIGTERM);
    // Exactly three entries, the two texts and the picture, so nothing temporary was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST_F(E2eWaylandWatch, PrimarySelectionAloneWhenAsked) {
    const std::unique_ptr<Process> watch = Watch({"--selection", "primary"});
    std::optional<std::string> first;
    for (int attempt = 0; attempt < 10 && !first; ++attempt) {
        sway_->Copy("selected first", "", true);
        first = watch->ReadLine(2s);
    }
    // The first primary selection is saved under the same ClipboardText.txt name.
    ASSERT_EQ(first, (folder_ / "ClipboardText.txt").string());
    EXPECT_EQ(ReadFileBytes(*first), "selected first\r\n");
    // A copy to the clipboard is no news; the next selection is.
    sway_->Copy("on the clipboard");
    sway_->Copy("selected second", "", true);
    const std::optional<std::string> second = watch->ReadLine(20s);
    // Only the second selection produced a line, numbered (2) after the first file.
    ASSERT_EQ(second, (folder_ / "ClipboardText (2).txt").string());
    EXPECT_EQ(ReadFileBytes(*second), "selected second\r\n");
    kill(watch->Pid(), SIGTERM);
    EXPECT_EQ(watch->Wait(10s), 128 + SIGTERM);
    // Two files: the clipboard copy between the two selections left none.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

} // namespace
