// The program in a real Wayland session (sway, headless) as a hotkey starts
// it: a Wayland window has the focus and wl-copy owns the clipboard, which
// the compositor then refuses to X11 programs. With XWayland running and
// without it.
#include "tests/e2e/Session.h"
#include "tests/e2e/Sway.h"

#include <gtest/gtest.h>

using namespace sorvak::e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A copy of the program in the session's folder (its settings land there),
// started as the session's client.
class ProgramUnderSway {
public:
    // Empty with the reason where sway cannot start.
    std::string Start(bool xwayland) {
        // Start reports failure only through `why`; an empty reason still gets a text here, so the
        // caller's rule that an empty result means ready keeps holding.
        std::string why;
        sway_ = SwaySession::Start(xwayland, why);
        if (!sway_)
            return why.empty() ? "sway did not start" : why;
        // The program copy and the work folder both sit under the session root, so each session
        // has its own program copy, settings and outputs.
        program_ = sway_->Root() / "program" / "sorvak";
        work_ = sway_->Root() / "work";
        fs::create_directories(program_.parent_path());
        fs::create_directories(work_);
        CopyBuiltProgram(program_);
        // A Wayland window must already hold the focus when the program starts, as it would when a
        // hotkey launches it.
        sway_->FocusWaylandWindow();
        return {};
    }

    // Each start gets the session's client environment and runs in the work folder, so relative
    // targets and any other files the program writes land there.
    std::unique_ptr<Process> StartProgram(const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> argv{program_.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Process::Options options = sway_->ClientOptions();
        options.WorkingDirectory = work_.string();
        return std::make_unique<Process>(argv, options);
    }

    // Exit status of saving the clipboard to `target`; -1 stands for no status from Wait within 30
    // s.
    int Save(const fs::path& target) const {
        return StartProgram({"-o", target.string()})->Wait(30s).value_or(-1);
    }

    // Exit status and what the program printed on standard error.
    RunResult RunWithErrors(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& extra) const {
        // The shell gets the second "sh" as $0 and execs the program with its arguments after
        // folding standard error into standard output, so the captured output is the error text.
        std::vector<std::string> argv{"sh", "-c", "exec \"$@\" 2>&1", "sh", program_.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Process::Options options = sway_->ClientOptions();
        options.WorkingDirectory = work_.string();
        options.CaptureStdout = true;
        // Extra variables add to or override the client environment, e.g. forcing the clipboard
        // backend.
        for (const auto& [key, value] : extra)
            options.Environment[key] = value;
        Process process(argv, options);
        RunResult result;
        // The output is read to its end before waiting, and the exit status is collected after
        // that, with its own 5 s limit.
        result.Output = process.ReadToEnd(30s);
        result.ExitCode = process.Wait(5s).value_or(-1);
        return result;
    }

    SwaySession& Sway() const { return *sway_; }
    const fs::path& Work() const { return work_; }

private:
    std::unique_ptr<SwaySession> sway_;
    fs::path program_;
    fs::path work_;
};

// Pixels through an independent decoder.
std::string Pixels(const fs::path& file) {
    return RunCommand({"convert", file.string(), "-depth", "8", "rgb:-"}, {}, 20s).Output;
}

std::string Picture(const fs::path& file) {
    RunCommand({"convert", "-size", "320x200", "gradient:red-blue", "-depth", "8", file.string()},
               {}, 20s);
    return ReadFileBytes(file);
}

// A file-list payload: the operation line, then one percent-escaped file URI per line, with no
// trailing newline; the tests expect the plain decoded paths back.
const std::string CopiedFiles = "copy\nfile:///home/u/a%20b.txt\nfile:///tmp/%E5%86%99.png";

// The parameter true starts sway with XWayland, false without; the instance names read Running and
// Absent.
class WaylandRoad : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A sway that cannot start here skips the test instead of failing it.
        if (const std::string why = run_.Start(GetParam()); !why.empty())
            GTEST_SKIP() << "no sway session: " << why;
    }
    ProgramUnderSway run_;
};

INSTANTIATE_TEST_SUITE_P(XWayland, WaylandRoad, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Running" : "Absent"; });

// The windows too need Wayland here.
class WaylandOnlyRoad : public testing::Test {
protected:
    // Always without XWayland, so the program's dialogs can only appear as Wayland windows.
    void SetUp() override {
        if (const std::string why = run_.Start(false); !why.empty())
            GTEST_SKIP() << "no sway session: " << why;
    }
    ProgramUnderSway run_;
};

} // namespace

TEST_P(WaylandRoad, OutputWritesTextPicturesAndFileLists) {
    SwaySession& sway = run_.Sway();
    const fs::path& work = run_.Work();
    // Worked case: "日本語\nsecond line" is saved with CRLF line ends and a closing CRLF added, the
    // UTF-8 text itself unchanged.
    sway.Copy("日本語\nsecond line");
    ASSERT_EQ(run_.Save(work / "t.txt"), 0);
    EXPECT_EQ(ReadFileBytes(work / "t.txt"), "日本語\r\nsecond line\r\n");

    const fs::path picture = sway.Root() / "copied.png";
    sway.Copy(Picture(picture), "image/png");
    ASSERT_EQ(run_.Save(work / "p.png"), 0);
    const std::string pixels = Pixels(picture);
    // 320 × 200 pixels × 3 bytes = 192000 bytes shows the reference decode is complete;
    // EXPECT_TRUE below keeps a mismatch from printing both buffers.
    ASSERT_EQ(pixels.size(), 320u * 200u * 3u);
    EXPECT_TRUE(Pixels(work / "p.png") == pixels);

    // Saving a file list writes one decoded path per line and drops the "copy" line.
    sway.Copy(CopiedFiles, "x-special/gnome-copied-files");
    ASSERT_EQ(run_.Save(work / "files.txt"), 0);
    EXPECT_EQ(ReadFileBytes(work / "files.txt"), "/home/u/a b.txt\r\n/tmp/写.png\r\n");
}

TEST_P(WaylandRoad, SelectionPrimaryReadsWhatWasSelectedNotTheClipboard) {
    SwaySession& sway = run_.Sway();
    const fs::path& work = run_.Work();
    sway.Copy("on the clipboard");
    // The third argument targets the primary selection, so the two selections now hold different
    // text.
    sway.Copy("selected 日本語\nwith the mouse", "", true);
    const fs::path text = work / "selected.txt";
    ASSERT_EQ(run_.StartProgram({"--selection", "primary", "-o", text.string()})->Wait(30s), 0);
    EXPECT_EQ(ReadFileBytes(text), "selected 日本語\r\nwith the mouse\r\n");
    // The clipboard stays the default, and the explicit choice.
    ASSERT_EQ(run_.Save(work / "default.txt"), 0);
    EXPECT_EQ(ReadFileBytes(work / "default.txt"), "on the clipboard\r\n");
    const fs::path chosen = work / "clipboard.txt";
    ASSERT_EQ(run_.StartProgram({"--selection", "clipboard", "-o", chosen.string()})->Wait(30s), 0);
    EXPECT_EQ(ReadFileBytes(chosen), "on the clipboard\r\n");

    // A picture selected: the owner's bytes, unchanged, and its types alone.
    const std::string png = Picture(sway.Root() / "selected.png");
    sway.Copy(png, "image/png", true);
    // The primary selection lists exactly the owner's one type, with no types derived from it.
    const RunResult listed = run_.RunWithErrors({"--selection", "primary", "--list-types"}, {});
    EXPECT_EQ(listed.ExitCode, 0);
    EXPECT_EQ(listed.Output, "image/png\n");
    // The clipboard, still owned by the earlier text, offers text types and nothing of the
    // selected picture.
    const RunResult clipboardTypes = run_.RunWithErrors({"--list-types"}, {});
    EXPECT_EQ(clipboardTypes.ExitCode, 0);
    EXPECT_NE(clipboardTypes.Output.find("text/plain;charset=utf-8\n"), std::string::npos)
        << clipboardTypes.Output;
    EXPECT_EQ(clipboardTypes.Output.find("image/png"), std::string::npos) << clipboardTypes.Output;
    const fs::path picture = work / "selected.png";
    ASSERT_EQ(run_.StartProgram({"--selection", "primary", "-o", picture.string()})->Wait(30s), 0);
    // The saved bytes equal the owner's PNG byte for byte, so the picture was written without
    // re-encoding.
    EXPECT_TRUE(ReadFileBytes(picture) == png);
}

TEST_F(WaylandOnlyRoad, TextDialogSavesWhatIsTyped) {
    run_.Sway().Copy("first\nsecond");
    const std::unique_ptr<Process> program = run_.StartProgram();
    // Typing must wait until the dialog has the focus, or the keys would reach the GTK window
    // instead.
    ASSERT_TRUE(run_.Sway().WaitForFocusedWindow(TextDialogTitle));
    const fs::path target = run_.Work() / "typed.txt";
    // The full target path is typed and Return confirms; the file gets the same CRLF conversion as
    // with -o.
    run_.Sway().Type(target.string(), {"Return"});
    ASSERT_EQ(program->Wait(20s), 0);
    EXPECT_EQ(ReadFileBytes(target), "first\r\nsecond\r\n");
}

TEST_F(WaylandOnlyRoad, EscapeOnThePictureDialogEndsAtOnceWithNothingWritten) {
    run_.Sway().Copy(Picture(run_.Sway().Root() / "copied.png"), "image/png");
    const std::unique_ptr<Process> program = run_.StartProgram();
    ASSERT_TRUE(run_.Sway().WaitForFocusedWindow(PictureDialogTitle));
    run_.Sway().Press({"Escape"});
    // Only has_value is checked: any exit status counts, as long as the program ended within 5 s.
    EXPECT_TRUE(program->Wait(5s).has_value()) << "the program did not end";
    // An empty work folder means neither the target nor any leftover file was written.
    EXPECT_TRUE(fs::is_empty(run_.Work()));
}

TEST_F(WaylandOnlyRoad, FileListCopyOutlivesTheProgram) {
    run_.Sway().Copy(CopiedFiles, "x-special/gnome-copied-files");
    const std::unique_ptr<Process> program = run_.StartProgram();
    ASSERT_TRUE(run_.Sway().WaitForFocusedWindow("ファイルのコピー"));
    // From the text box: Tab to Copy, then twice more to Close.
    run_.Sway().Press({"Tab", "space", "Tab", "Tab", "space"});
    // The program exits 0 after Close, yet its copy must still be readable from the clipboard
    // afterwards.
    ASSERT_EQ(program->Wait(20s), 0);
    // The copied list uses plain LF line ends, unlike the CRLF of a saved file.
    EXPECT_EQ(run_.Sway().Paste("text/plain;charset=utf-8"), "/home/u/a b.txt\n/tmp/写.png\n");
}

TEST_F(WaylandOnlyRoad, ForcingX11WithoutXWaylandSaysThereIsNoDisplay) {
    run_.Sway().Copy("text");
    // SORVAK_CLIPBOARD=x11 forces the X11 backend; without XWayland the client environment has no
    // DISPLAY, hence the empty value in the message.
    const RunResult run = run_.RunWithErrors({"-o", "x.txt"}, {{"SORVAK_CLIPBOARD", "x11"}});
    // Exit status 1 and exactly one error line, which RunWithErrors captured from standard error.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Output, "sorvak: X11 ディスプレイを開けません (DISPLAY=)\n");
    EXPECT_TRUE(fs::is_empty(run_.Work()));
}
