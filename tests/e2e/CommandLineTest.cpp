// The command line as scripts use it: the real program on a private X
// server, its exit status, its one line on standard error, and what it wrote
// read back by ImageMagick.
#include "base/CodePage.h"
#include "tests/e2e/Session.h"
#include "tests/support/Locales.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

using namespace sorvak::e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// status is the exit code, out the captured standard output, and err what the program wrote to
// standard error.
struct Outcome {
    int status;
    std::string out, err;
};

// The program copy with these arguments; stderr through a file, as RunCommand
// reads standard output only. redirect: more of the shell's redirections
// (">/dev/full"); a program that hangs is killed after a few seconds.
Outcome RunProgram(Session& session, const std::vector<std::string>& arguments,
                   std::map<std::string, std::string> environment = {},
                   const std::string& redirect = {}) {
    // The stderr file sits beside the work folder, not in it, so tests that expect an empty work
    // folder are unaffected.
    const fs::path err = session.WorkDir().parent_path() / "stderr";
    // exec replaces the shell with timeout, which kills the program with SIGKILL after 5 s. The
    // program path arrives as $0, the arguments as "$@", and the stderr path through
    // SORVAK_STDERR, so none of them needs quoting. redirect comes last and acts on the program's
    // own descriptors; for example, ">&-" closes its standard output.
    std::vector<std::string> argv{
        "sh", "-c", "exec timeout -s KILL 5 \"$0\" \"$@\" 2>\"$SORVAK_STDERR\" " + redirect,
        (session.ProgramDir() / "sorvak").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::map<std::string, std::string> env = session.Environment();
    env["SORVAK_STDERR"] = err.string();
    // The caller's values override the session's, so {"DISPLAY", ""} clears the display for this
    // run.
    for (const auto& [key, value] : environment)
        env[key] = value;
    // RunCommand's 30 s limit is above timeout's 5 s, so a hang ends with timeout's kill rather
    // than here.
    RunResult result = RunCommand(argv, env, 30s);
    Outcome run{result.ExitCode, result.Output, ReadFileBytes(err)};
    // The file is removed after reading so the next run cannot see stale text.
    fs::remove(err);
    return run;
}

std::string Identify(Session& session, const fs::path& file) {
    // The format "%m %wx%h" prints, for example, "PNG 7x5".
    return RunCommand({"identify", "-format", "%m %wx%h", file.string()}, session.Environment(),
                      20s)
        .Output;
}

std::string DecodeRgb(Session& session, const fs::path& file) {
    // Raw 8-bit RGB at three bytes per pixel (105 bytes for 7x5), so two files can be compared
    // pixel for pixel.
    return RunCommand({"convert", file.string(), "-depth", "8", "rgb:-"}, session.Environment(),
                      20s)
        .Output;
}

// A width x height picture with a gradient, as PNG, made by ImageMagick.
std::string Png(Session& session, int width, int height) {
    // The file is made outside the work folder and removed again. A failed convert gives empty
    // bytes, which one caller checks with ASSERT_FALSE.
    const fs::path file = session.WorkDir().parent_path() / "source.png";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    RunCommand({"convert", "-size", size, "gradient:red-blue", "-depth", "8", file.string()},
               session.Environment(), 20s);
    std::string bytes = ReadFileBytes(file);
    fs::remove(file);
    return bytes;
}

// The literal is split so that each hex escape ends before the plain character that follows it;
// otherwise a hex escape would swallow a following hex digit.
const std::string ProposedName = "Image\xEF\xBC\x88"
                                 "7\xC3\x97"
                                 "5\xEF\xBC\x89";

} // namespace

TEST(CommandLineRun, AnswersWithoutADisplay) {
    Session session;
    // An empty DISPLAY keeps the program off X, so only argument handling and the display error
    // can show.
    const std::map<std::string, std::string> noDisplay{{"DISPLAY", ""}};
    // Status 0 means help or version, 2 a usage error, and 1 the display failure. "--bogus --help"
    // shows help still wins after an unknown option; "--bogus --quiet" keeps status 2 but drops
    // the line. A path that is not a folder is refused with the same message whether it is missing
    // or a file.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string outStart, err;
    } cases[] = {
        {{"--help"}, 0, "使い方: sorvak [オプション]\n", ""},
        {{"--version"}, 0, "sorvak 0.1\n", ""},
        {{"--bogus", "--help"}, 0, "使い方: sorvak [オプション]\n", ""},
        {{"--bogus", "--quiet"}, 2, "", ""},
        {{"--bogus"}, 2, "", "sorvak: 不明なオプションです: --bogus（--help を参照）\n"},
        {{"-o"}, 2, "", "sorvak: -o には値が必要です\n"},
        {{"-o", "x", "--format", "tiff"},
         2,
         "",
         "sorvak: 不明な画像形式です: tiff（bmp, png, jpg, jpeg, gif のいずれか）\n"},
        {{"--folder", "/nonexistent/folder"},
         2,
         "",
         "sorvak: フォルダーではありません: /nonexistent/folder\n"},
        {{"--folder", "/etc/hostname"}, 2, "", "sorvak: フォルダーではありません: /etc/hostname\n"},
        {{"--selection", "secondary", "-o", "x.txt"},
         2,
         "",
         "sorvak: 不明なセレクションです: secondary（clipboard か primary のいずれか）\n"},
        {{"-o", "x.png"}, 1, "", "sorvak: X11 ディスプレイを開けません (DISPLAY=)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Outcome run = RunProgram(session, c.arguments, noDisplay);
        EXPECT_EQ(run.status, c.status);
        // Only the start of standard output is fixed, since the help text goes on. Where no start
        // is given, standard output must be empty.
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(run.out, "");
        }
        EXPECT_EQ(run.err, c.err);
    }
    // Forced onto Wayland where it cannot read: that is what it says.
    const Outcome forced = RunProgram(
        session, {"-o", "x.png"},
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-9"}, {"SORVAK_CLIPBOARD", "wayland"}});
    // SORVAK_CLIPBOARD=wayland forces the Wayland road; with no compositor behind wayland-9 it
    // fails with status 1 and names the socket.
    EXPECT_EQ(forced.status, 1);
    EXPECT_EQ(forced.err, "sorvak: Wayland のクリップボードを読めません。data-control "
                          "のあるコンポジターが必要です (WAYLAND_DISPLAY=wayland-9)\n");
    // None of these runs wrote a file or created the settings file.
    EXPECT_TRUE(fs::is_empty(session.WorkDir()));
    EXPECT_FALSE(fs::exists(session.SettingsPath()));
}

TEST(CommandLineRun, SpeaksTheSessionLanguage) {
    if (!sorvak::test::LocaleLoads("en_US.UTF-8"))
        GTEST_SKIP() << "the locale en_US.UTF-8 is not installed";
    Session session;
    // LANGUAGE is emptied so that an inherited value cannot pick a language other than LC_ALL's.
    const std::map<std::string, std::string> english{
        {"DISPLAY", ""}, {"LC_ALL", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}};
    const Outcome help = RunProgram(session, {"--help"}, english);
    EXPECT_EQ(help.status, 0);
    // 26 is the length of the expected first line, newline included.
    EXPECT_EQ(help.out.substr(0, 26), "Usage: sorvak [OPTION]...\n");
    const Outcome bogus = RunProgram(session, {"--bogus"}, english);
    EXPECT_EQ(bogus.status, 2);
    EXPECT_EQ(bogus.err, "sorvak: unknown option: --bogus (see --help)\n");
    const Outcome selection = RunProgram(session, {"--selection", "both"}, english);
    EXPECT_EQ(selection.status, 2);
    EXPECT_EQ(selection.err, "sorvak: unknown selection: both (clipboard or primary)\n");
    const Outcome noDisplay = RunProgram(session, {"-o", "x.png"}, english);
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_EQ(noDisplay.err, "sorvak: cannot open the X11 display (DISPLAY=)\n");
    // The same forced Wayland failure in English, this time with WAYLAND_DISPLAY empty, so nothing
    // follows the "=".
    const Outcome noWayland = RunProgram(session, {"-o", "x.png"},
                                         {{"DISPLAY", ""},
                                          {"LC_ALL", "en_US.UTF-8"},
                                          {"LANG", "en_US.UTF-8"},
                                          {"LANGUAGE", ""},
                                          {"WAYLAND_DISPLAY", ""},
                                          {"SORVAK_CLIPBOARD", "wayland"}});
    EXPECT_EQ(noWayland.status, 1);
    EXPECT_EQ(noWayland.err, "sorvak: cannot read the Wayland clipboard; it needs a compositor "
                             "with data-control (WAYLAND_DISPLAY=)\n");

    // A Shift_JIS terminal reads the texts in Shift_JIS; the folder name
    // typed there comes back as it was given.
    if (!sorvak::test::LocaleLoads("ja_JP.SJIS"))
        GTEST_SKIP() << "the locale ja_JP.SJIS is not installed";
    // The Shift_JIS part is skipped on its own; the English checks above still count.
    const std::map<std::string, std::string> shiftJis{
        {"DISPLAY", ""}, {"LC_ALL", "ja_JP.SJIS"}, {"LANG", "ja_JP.SJIS"}, {"LANGUAGE", ""}};
    using sorvak::codepage::FromUtf8;
    using sorvak::codepage::ShiftJis;
    // The folder part is converted from UTF-8 to Shift_JIS, so the program receives it as a
    // Shift_JIS terminal would type it.
    const std::string folder = "/nonexistent/" + FromUtf8("\xE5\x86\x99\xE7\x9C\x9F", ShiftJis);
    const Outcome notAFolder = RunProgram(session, {"--folder", folder}, shiftJis);
    EXPECT_EQ(notAFolder.status, 2);
    // The expected line is the UTF-8 message converted to Shift_JIS, followed by the folder's
    // bytes exactly as they were given, so the program must echo the argument untouched.
    EXPECT_EQ(notAFolder.err,
              FromUtf8("sorvak: \xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80\xE3\x83\xBC"
                       "\xE3\x81\xA7\xE3\x81\xAF\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B"
                       "\xE3\x82\x93: ",
                       ShiftJis) +
                  folder + "\n");
}

TEST(CommandLineRun, OutputWritesEachPictureFormat) {
    Session session;
    const std::string png = Png(session, 7, 5);
    ASSERT_FALSE(png.empty());
    session.OwnClipboard({{"image/png", png}});
    const fs::path original = session.WorkDir().parent_path() / "original.png";
    WriteFileBytes(original, png);
    const std::string source = DecodeRgb(session, original);
    // 7 * 5 * 3 = 105 bytes of raw RGB.
    ASSERT_EQ(source.size(), 7u * 5 * 3);
    // extra adds arguments, magick is ImageMagick's format name, and exact asks for a
    // pixel-for-pixel match, which JPEG and GIF are not held to. "b.BMP" shows the extension is
    // matched regardless of case, and "f.png" with "--format bmp" shows the option beats the
    // extension.
    struct Case {
        std::string name;
        std::vector<std::string> extra;
        std::string magick;
        bool exact;
    } cases[] = {
        {"a.png", {}, "PNG", true},       {"b.BMP", {}, "BMP3", true},
        {"c.jpg", {}, "JPEG", false},     {"d.jpeg", {}, "JPEG", false},
        {"e.gif", {}, "GIF", false},      {"f.png", {"--format", "bmp"}, "BMP3", true},
        {"noextension", {}, "PNG", true}, // the remembered format
    };
    // A remembered picture mode is stored before any run. "noextension" takes its format from it,
    // and the check after the loop shows that command-line runs leave it unchanged.
    WriteFileBytes(session.SettingsPath(), "[PictureDialog]\r\nSavePicMode=3\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = session.WorkDir() / c.name;
        std::vector<std::string> arguments{"-o", target.string()};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const Outcome run = RunProgram(session, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Identify(session, target), c.magick + " 7x5");
        if (c.exact) {
            EXPECT_EQ(DecodeRgb(session, target), source);
        }
    }
    // Nothing remembered.
    EXPECT_EQ(ReadFileBytes(session.SettingsPath()), "[PictureDialog]\r\nSavePicMode=3\r\n");

    // Into a folder: the proposed name, then a free one beside it.
    const fs::path folder = session.WorkDir() / "shots";
    fs::create_directories(folder);
    // Two runs into one folder: the first takes the proposed name, the second the free name with "
    // (2)" before the extension.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(RunProgram(session, {"--output", folder.string()}).status, 0);
    EXPECT_EQ(Identify(session, folder / (ProposedName + ".png")), "PNG 7x5");
    EXPECT_EQ(Identify(session, folder / (ProposedName + " (2).png")), "PNG 7x5");

    // Standard output into a pipe.
    const Outcome piped = RunProgram(session, {"-o", "-", "--format", "gif"});
    // "-" means standard output; with no file name there, the format has to come from "--format".
    ASSERT_EQ(piped.status, 0);
    const fs::path fromPipe = session.WorkDir().parent_path() / "piped.gif";
    // The piped bytes go to a file outside the work folder only so that ImageMagick can identify
    // them.
    WriteFileBytes(fromPipe, piped.out);
    EXPECT_EQ(Identify(session, fromPipe), "GIF 7x5");
}

TEST(CommandLineRun, OutputWritesTextAndFileListsAndReportsWhatIsMissing) {
    Session session;
    session.OwnClipboard({{"text", "日本語\nb"}});
    const fs::path text = session.WorkDir() / "t.txt";
    Outcome run = RunProgram(session, {"-o", text.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each "\n" becomes "\r\n" and a final one is added, in the file and on standard output alike.
    EXPECT_EQ(ReadFileBytes(text), "日本語\r\nb\r\n");
    run = RunProgram(session, {"-o", "-"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "日本語\r\nb\r\n");
    // Text on the clipboard, a picture asked for.
    run = RunProgram(session, {"-o", (session.WorkDir() / "shot.png").string()});
    // Status 3 means the clipboard lacks what was asked for, and no file is left behind.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "sorvak: クリップボードに画像がありません\n");
    EXPECT_FALSE(fs::exists(session.WorkDir() / "shot.png"));

    // A copied-files offer: "copy" on the first line, then one file URL per line, with a text
    // offer beside it. Standard output must hold both paths, each ending in "\r\n".
    session.OwnClipboard({{"x-special/gnome-copied-files", "copy\nfile:///home/u/a%20b.txt\n"
                                                           "file:///tmp/%E5%86%99.png"},
                          {"text", "/home/u/a b.txt\n/tmp/写.png"}});
    run = RunProgram(session, {"-o", "-"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "/home/u/a b.txt\r\n/tmp/写.png\r\n");

    session.DropClipboard();
    run = RunProgram(session, {"-o", (session.WorkDir() / "none.txt").string()});
    // An empty clipboard also gives status 3, with its own message.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "sorvak: クリップボードが空か未サポートのフォーマットです。\n");

    // A write that fails: the folder does not exist.
    session.OwnClipboard({{"text", "x"}});
    // The parent folder does not exist, so the write fails with status 1. The wording is left
    // open, but it must be a single line starting with "sorvak: ".
    run = RunProgram(session, {"-o", (session.WorkDir() / "no/such.txt").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("sorvak: ")) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// Text through the full program; a PNG saved as PNG through the front, which
// hands what it found to the full program to say.
TEST(CommandLineRun, OwnerThatRefusesToListItsOffersIsAClipboardFailure) {
    Session session;
    // For each kind, an owner that refuses to list its offers. Waiting for its "ready" line keeps
    // the program from starting before that owner is in place; text and picture must then fail
    // alike, with no file.
    for (const auto& [type, name] : {std::pair{"UTF8_STRING", "t.txt"}, {"image/png", "t.png"}}) {
        SCOPED_TRACE(type);
        const fs::path offer = session.WorkDir().parent_path() / "offer";
        WriteFileBytes(offer, "never listed");
        Process::Options options;
        options.Environment = session.Environment();
        options.CaptureStdout = true;
        Process owner(
            {(fs::path(SORVAK_BINARY_DIR) / "tests" / "e2e" / "sorvak-slowowner").string(),
             "--refuse-targets", type, offer.string()},
            options);
        ASSERT_TRUE(owner.WaitForLine("ready", 20s));
        const fs::path file = session.WorkDir() / name;
        const Outcome run = RunProgram(session, {"-o", file.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "sorvak: クリップボードを開くことができません\n");
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(CommandLineRun, ReaderThatGoesAwayEndsTheProgramAsItEndsCat) {
    Session session;
    // Larger than a pipe's buffer, so the write meets the closed pipe.
    session.OwnClipboard({{"image/png", Png(session, 300, 300)}});
    std::map<std::string, std::string> env = session.Environment();
    // bash, not sh, because PIPESTATUS is bash's. head exits after 100 bytes, the program's next
    // write meets the closed pipe, and PIPESTATUS[0] reports 128 + SIGPIPE, just as it would for
    // cat.
    const RunResult result = RunCommand({"bash", "-c",
                                         "\"$0\" -o - --format bmp 2>\"$1\" | head -c 100 | wc -c; "
                                         "echo ${PIPESTATUS[0]}",
                                         (session.ProgramDir() / "sorvak").string(),
                                         (session.WorkDir().parent_path() / "stderr").string()},
                                        env, 30s);
    EXPECT_EQ(result.Output, "100\n" + std::to_string(128 + SIGPIPE) + "\n");
    // Ending by SIGPIPE leaves nothing on standard error.
    EXPECT_EQ(ReadFileBytes(session.WorkDir().parent_path() / "stderr"), "");
}

// Each failure in each language: the session's language and character set,
// the system's text for errno and what failed. The program is killed after
// a few seconds, so a hang shows as status 137.
TEST(CommandLineRun, FailuresNameTheirCauseInTheSessionsLanguageAndCharacterSet) {
    using sorvak::codepage::FromUtf8;
    Session session;
    const std::string png = Png(session, 7, 5);
    // Each locale comes with whether its messages are Japanese and the code page the expected
    // texts are converted to. fr_FR expects the English messages, and only its strerror texts come
    // from its own locale.
    const struct Language {
        const char* locale;
        bool japanese;
        int codePage;
    } languages[] = {{"en_US.UTF-8", false, sorvak::codepage::Utf8},
                     {"fr_FR.UTF-8", false, sorvak::codepage::Utf8},
                     {"ja_JP.UTF-8", true, sorvak::codepage::Utf8},
                     {"ja_JP.SJIS", true, sorvak::codepage::ShiftJis}};
    for (const Language& language : languages) {
        SCOPED_TRACE(language.locale);
        std::string enoent, enospc, ebadf; // in the locale's character set
        {
            // strerror is read inside the scope, so the texts are in that locale's language and
            // character set, and they are read before any run starts.
            sorvak::test::ScopedLocale scoped(language.locale);
            if (!scoped.Usable()) {
                // A missing locale fails this language, but the loop goes on with the others.
                ADD_FAILURE() << "locale not installed (scripts/deps.sh test)";
                continue;
            }
            enoent = std::strerror(ENOENT);
            enospc = std::strerror(ENOSPC);
            ebadf = std::strerror(EBADF);
        }
        const std::map<std::string, std::string> env{
            {"LC_ALL", language.locale}, {"LANG", language.locale}, {"LANGUAGE", ""}};
        const auto local = [&](const std::string& utf8) {
            return FromUtf8(utf8, language.codePage);
        };
        // Both standard output failures share this prefix, followed by the errno text. In the
        // Japanese create message the errno text sits between two converted parts; the English one
        // ends with it.
        const std::string standardOutput = language.japanese
                                               ? local("sorvak: 標準出力 に書き込めません: ")
                                               : "sorvak: cannot write to standard output: ";
        // ">/dev/full" makes writes to standard output fail with ENOSPC, and ">&-" closes it so
        // that writes fail with EBADF.
        const struct Case {
            std::vector<std::string> arguments;
            std::string redirect, err;
        } cases[] = {
            {{"-o", "/nonexistent/x.png"},
             "",
             language.japanese ? local("sorvak: ファイル \"/nonexistent/x.png\". ") + enoent +
                                     local(" を作成できません")
                               : "sorvak: Cannot create file \"/nonexistent/x.png\". " + enoent},
            {{"-o", "-", "--format", "png"}, ">/dev/full", standardOutput + enospc},
            {{"-o", "-", "--format", "png"}, ">&-", standardOutput + ebadf},
        };
        session.OwnClipboard({{"image/png", png}});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1] + c.redirect);
            const Outcome run = RunProgram(session, c.arguments, env, c.redirect);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, c.err + "\n");
        }
        // A clipboard whose owner does not answer.
        session.StopOwner();
        const Outcome hung = RunProgram(session, {"-o", "-"}, env);
        // The owner is resumed right after the run so that the next language finds it answering.
        session.ContinueOwner();
        // A hung owner must produce status 1 and the open error within timeout's 5 s.
        EXPECT_EQ(hung.status, 1);
        EXPECT_EQ(hung.err, language.japanese
                                ? local("sorvak: クリップボードを開くことができません\n")
                                : "sorvak: Cannot open the clipboard\n");
    }
    // No run in any language left a file in the work folder.
    EXPECT_TRUE(fs::is_empty(session.WorkDir()));
}

TEST(CommandLineRun, FolderUnderShiftJisTakesTheUtf8NameAndSaysIt) {
    if (!sorvak::test::LocaleLoads("ja_JP.SJIS"))
        GTEST_SKIP() << "the locale ja_JP.SJIS is not installed";
    Session session;
    session.OwnClipboard({{"image/png", Png(session, 7, 5)}});
    const fs::path folder = session.WorkDir() / "shots";
    fs::create_directories(folder);
    // The folder is given to "-o"; standard output then names the saved file with its full path.
    const Outcome run =
        RunProgram(session, {"-o", folder.string(), "--format", "png"},
                   {{"LC_ALL", "ja_JP.SJIS"}, {"LANG", "ja_JP.SJIS"}, {"LANGUAGE", ""}});
    ASSERT_EQ(run.status, 0) << run.err;
    // Both the printed path and the folder's only entry carry ProposedName as UTF-8, even under
    // the Shift_JIS locale.
    EXPECT_EQ(run.out, (folder / (ProposedName + ".png")).string() + "\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{ProposedName + ".png"});
    EXPECT_EQ(Identify(session, folder / (ProposedName + ".png")), "PNG 7x5");
}

TEST(CommandLineRun, NoClobberKeepsTheFileAndQuietDropsTheLine) {
    Session session;
    session.OwnClipboard({{"text", "new"}});
    const fs::path kept = session.WorkDir() / "kept.txt";
    WriteFileBytes(kept, "old\n");
    // "-n" refuses the existing file with status 1 and names it; "--quiet" keeps the status but
    // drops the line.
    const Outcome refused = RunProgram(session, {"-n", "-o", kept.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(kept.string()), std::string::npos) << refused.err;
    const Outcome quiet = RunProgram(session, {"--no-clobber", "--quiet", "-o", kept.string()});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(ReadFileBytes(kept), "old\n");
    // The work folder holds only the kept file, so the refusals left nothing else.
    std::vector<fs::path> entries(fs::directory_iterator(session.WorkDir()), {});
    EXPECT_EQ(entries, std::vector<fs::path>{kept});
}

TEST(CommandLineRun, SignalDuringAFolderSaveLeavesTheFolderAsItWas) {
    Session session;
    // Large enough that the GIF's colour reduction takes a while.
    session.OwnClipboard({{"image/png", Png(session, 3000, 2000)}});
    const fs::path folder = session.WorkDir() / "shots";
    // other.txt has to survive every interrupted save.
    fs::create_directories(folder);
    WriteFileBytes(folder / "other.txt", "x");
    // Each signal gets a fresh program on the same clipboard and folder.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        Process::Options options;
        options.Environment = session.Environment();
        Process program(
            {(session.ProgramDir() / "sorvak").string(), "-o", folder.string(), "--format", "gif"},
            options);
        // The reserved name shows first; the picture is then made in memory
        // (the GIF's colour reduction takes a while) before it is written
        // beside it. The signal comes while the name is only reserved.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        bool reserved = false;
        // Polls every 1 ms until a name starting with "Image" shows up, the program ends, or 20 s
        // pass.
        while (!reserved && std::chrono::steady_clock::now() < deadline && program.Running()) {
            for (const auto& entry : fs::directory_iterator(folder))
                reserved = reserved || entry.path().filename().string().starts_with("Image");
            if (!reserved)
                std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(reserved) << "the program ended before it reserved a name";
        ::kill(program.Pid(), signal);
        // The status must be 128 plus the signal's number.
        EXPECT_EQ(program.Wait(10s), 128 + signal);
        std::vector<fs::path> entries(fs::directory_iterator(folder), {});
        // Only other.txt may remain; the reserved name must be gone after each signal.
        EXPECT_EQ(entries, std::vector<fs::path>{folder / "other.txt"});
    }
}

TEST(CommandLineRun, OwnersPictureGoesOutUnchangedInItsOwnFormat) {
    Session session;
    // A PNG with alpha and a text chunk: a conversion would lose both.
    const fs::path made = session.WorkDir().parent_path() / "alpha.png";
    // A 9x6 gradient whose red end is half transparent, with the comment "kept".
    RunCommand({"convert", "-size", "9x6", "gradient:#ff000080-#0000ffff", "-set", "comment",
                "kept", made.string()},
               session.Environment(), 20s);
    const std::string png = ReadFileBytes(made);
    ASSERT_FALSE(png.empty());
    session.OwnClipboard({{"image/png", png}});
    // --list-types prints the offered types one per line; here there is only one.
    const Outcome listed = RunProgram(session, {"--list-types"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "image/png\n");

    const fs::path same = session.WorkDir() / "same.png";
    ASSERT_EQ(RunProgram(session, {"-o", same.string()}).status, 0);
    // cmp exits 0 only for identical files, so the save is a byte copy of the offer.
    EXPECT_EQ(
        RunCommand({"cmp", made.string(), same.string()}, session.Environment(), 20s).ExitCode, 0);
    // ImageMagick 6 says "True", 7 "Blend".
    const std::string alpha =
        RunCommand({"identify", "-format", "%A", same.string()}, session.Environment(), 20s).Output;
    EXPECT_TRUE(alpha == "True" || alpha == "Blend") << alpha;
    // Standard output also receives the owner's bytes unchanged.
    EXPECT_EQ(RunProgram(session, {"-o", "-", "--format", "png"}).out, png);
    // Another format is converted by the program's writers, alpha over white.
    const fs::path converted = session.WorkDir() / "converted.jpg";
    // A .jpg name asks for another format, so this save goes through conversion.
    ASSERT_EQ(RunProgram(session, {"-o", converted.string()}).status, 0);
    EXPECT_EQ(Identify(session, converted), "JPEG 9x6");
    // A damaged offer is never written, in its own format or another.
    std::string damaged = png;
    // The byte 8 past the start of "IDAT" lies in the chunk's data, after the 4-byte type and 4
    // more bytes. Flipping bit 4 there no longer matches the chunk's CRC, which covers type and
    // data.
    damaged[damaged.find("IDAT") + 8] ^= 0x10;
    session.OwnClipboard({{"image/png", damaged}});
    for (const char* name : {"damaged.png", "damaged.jpg"}) {
        const Outcome refused = RunProgram(session, {"-o", (session.WorkDir() / name).string()});
        // Both names must fail with status 1, and neither file may appear.
        EXPECT_EQ(refused.status, 1) << name << ": " << refused.err;
        EXPECT_FALSE(fs::exists(session.WorkDir() / name));
    }
    session.DropClipboard();
    const Outcome none = RunProgram(session, {"--list-types"});
    // With no owner at all, --list-types gives status 3 and prints nothing.
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.out, "");
}

// The owner's PNG reaches the file and standard output byte for byte however
// the owner cuts it: in one value, or incrementally in pieces smaller than,
// equal to and larger than what the reader asks the server for at a time
// (128 KiB).
TEST(CommandLineRun, OwnersPngArrivesWholeInAnyPieces) {
    Session session;
    const fs::path made = session.WorkDir().parent_path() / "noise.png";
    RunCommand(
        {"convert", "-size", "400x400", "xc:", "+noise", "Random", "-depth", "8", made.string()},
        session.Environment(), 20s);
    const std::string png = ReadFileBytes(made);
    // 3 * 131072 = 393,216 bytes. Random noise barely compresses, so the 400x400 PNG exceeds that
    // and needs several 128 KiB reads.
    ASSERT_GT(png.size(), 3u * 131072) << "the picture must take several ranges";
    // Comparing with == inside EXPECT_TRUE reports a mismatch as one line, where EXPECT_EQ would
    // print both strings in full.
    const auto savesTheSame = [&](const std::string& name) {
        const fs::path file = session.WorkDir() / name;
        const Outcome saved = RunProgram(session, {"-o", file.string()});
        EXPECT_EQ(saved.status, 0) << saved.err;
        EXPECT_TRUE(ReadFileBytes(file) == png) << "the file differs";
        const Outcome out = RunProgram(session, {"-o", "-", "--format", "png"});
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_TRUE(out.out == png) << "standard output differs";
    };
    session.OwnClipboard({{"image/png", png}});
    savesTheSame("whole.png");
    // The session's own owner gives up the clipboard so that each piece-cutting owner can take it.
    session.DropClipboard();
    // Pieces below, equal to, one byte above, and well above the 131072-byte read.
    for (const std::size_t piece : {1000u, 131072u, 131073u, 300000u}) {
        SCOPED_TRACE(piece);
        Process::Options options;
        options.Environment = session.Environment();
        options.CaptureStdout = true;
        Process owner(
            {(fs::path(SORVAK_BINARY_DIR) / "tests" / "e2e" / "sorvak-slowowner").string(),
             "--piece", std::to_string(piece), "image/png", made.string()},
            options);
        ASSERT_TRUE(owner.WaitForLine("ready", 20s));
        savesTheSame("pieces of " + std::to_string(piece) + ".png");
    }
}

// The front saves a PNG as PNG without Qt (the dynamic loader's own list of
// what it loads says so) and hands every other run to the full program,
// which then speaks for it: a converted picture, a damaged offer (an owner
// that will not list its offers: above).
TEST(CommandLineRun, PngSavedAsPngLoadsNoQtAndEveryOtherRunIsTheFullPrograms) {
    Session session;
    const std::string png = Png(session, 7, 5);
    session.OwnClipboard({{"image/png", png}});
    // LD_DEBUG=files makes glibc's dynamic loader log each library it loads to standard error,
    // where RunProgram collects it.
    const std::map<std::string, std::string> loaderSays{{"LD_DEBUG", "files"}};
    // Qt counts as loaded when its core library shows up in that log.
    const auto loadedQt = [](const Outcome& run) {
        return run.err.find("libQt6Core.so") != std::string::npos;
    };

    // A folder target with "--format png" for a PNG offer: saved without Qt, the path printed, and
    // the bytes equal to the offer.
    const Outcome same =
        RunProgram(session, {"-o", session.WorkDir().string(), "--format", "png"}, loaderSays);
    EXPECT_EQ(same.status, 0);
    EXPECT_FALSE(loadedQt(same));
    EXPECT_EQ(same.out, (session.WorkDir() / (ProposedName + ".png")).string() + "\n");
    EXPECT_EQ(ReadFileBytes(session.WorkDir() / (ProposedName + ".png")), png);

    const fs::path converted = session.WorkDir() / "converted.gif";
    // A GIF target needs conversion, so Qt is loaded and the file is a GIF of the same size.
    const Outcome handed = RunProgram(session, {"-o", converted.string()}, loaderSays);
    EXPECT_EQ(handed.status, 0);
    EXPECT_TRUE(loadedQt(handed));
    EXPECT_EQ(Identify(session, converted), "GIF 7x5");

    std::string damaged = png;
    damaged[damaged.find("IDAT") + 8] ^= 0x10;
    session.OwnClipboard({{"image/png", damaged}});
    const fs::path refused = session.WorkDir() / "damaged.png";
    // This run has no LD_DEBUG, so err holds only the program's message; the damaged offer fails
    // with status 1 and no file.
    const Outcome declined = RunProgram(session, {"-o", refused.string()});
    EXPECT_EQ(declined.status, 1);
    EXPECT_NE(declined.err.find("sorvak: "), std::string::npos) << declined.err;
    EXPECT_FALSE(fs::exists(refused));
}

TEST(CommandLineRun, SelectionPrimaryReadsWhatWasSelectedNotTheClipboard) {
    Session session;
    session.OwnClipboard({{"text", "on the clipboard"}});
    // The primary selection gets its own text while the clipboard keeps "on the clipboard".
    session.OwnPrimary("selected 日本語\nwith the mouse");
    const fs::path text = session.WorkDir() / "selected.txt";
    const Outcome saved = RunProgram(session, {"--selection", "primary", "-o", text.string()});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(ReadFileBytes(text), "selected 日本語\r\nwith the mouse\r\n");
    EXPECT_EQ(RunProgram(session, {"--selection", "primary", "-o", "-"}).out,
              "selected 日本語\r\nwith the mouse\r\n");
    // The clipboard stays the default, and the explicit choice.
    for (const std::vector<std::string>& clipboard :
         {std::vector<std::string>{"-o", "-"}, {"--selection", "clipboard", "-o", "-"}})
        EXPECT_EQ(RunProgram(session, clipboard).out, "on the clipboard\r\n");
    // Without the option, --list-types reports the clipboard, which offers text only.
    const Outcome clipboardTypes = RunProgram(session, {"--list-types"});
    EXPECT_EQ(clipboardTypes.status, 0);
    EXPECT_EQ(clipboardTypes.out.find("image/png"), std::string::npos);

    // A picture selected: the owner's bytes, unchanged, and its types alone.
    const std::string png = Png(session, 7, 5);
    // The PNG bytes are offered on primary under the type image/png.
    session.OwnPrimary(png, "image/png");
    const Outcome listed = RunProgram(session, {"--selection", "primary", "--list-types"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Primary's types are listed alone, one per line.
    EXPECT_EQ(listed.out, "image/png\n");
    const fs::path picture = session.WorkDir() / "selected.png";
    ASSERT_EQ(RunProgram(session, {"--selection", "primary", "-o", picture.string()}).status, 0);
    // The file must equal the offer byte for byte, with no conversion.
    EXPECT_TRUE(ReadFileBytes(picture) == png);
    // The clipboard's text is unaffected by the picture on primary.
    EXPECT_EQ(RunProgram(session, {"-o", "-"}).out, "on the clipboard\r\n");

    // The dialog reads it too.
    session.OwnPrimary("in the dialog");
    // The option also reaches the dialog, which opens for text and saves primary's text.
    session.StartProgram({}, {"--selection", "primary"});
    ASSERT_FALSE(session.WaitForWindow(TextDialogTitle).empty());
    session.Type((session.WorkDir() / "typed.txt").string());
    session.Key("Return");
    ASSERT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(ReadFileBytes(session.WorkDir() / "typed.txt"), "in the dialog\r\n");
}

TEST(CommandLineRun, FolderOpensTheDialogsThere) {
    Session session;
    const fs::path folder = session.WorkDir() / "chosen folder";
    fs::create_directories(folder);
    session.OwnClipboard({{"text", "hello"}});
    // "--folder" sets where the dialog opens, so a bare name typed there is saved inside it.
    session.StartProgram({}, {"--folder", folder.string()});
    ASSERT_FALSE(session.WaitForWindow(TextDialogTitle).empty());
    session.Type("bare.txt");
    session.Key("Return");
    ASSERT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(ReadFileBytes(folder / "bare.txt"), "hello\r\n");
    // What a save remembers is as without the option.
    EXPECT_EQ(ReadFileBytes(session.SettingsPath()),
              "[TextSaveDialog]\r\nInitialDir=" + folder.string() + "\r\n\r\n");

    session.OwnClipboard({{"image/png", Png(session, 7, 5)}});
    const fs::path pictures = session.WorkDir() / "pictures";
    fs::create_directories(pictures);
    session.StartProgram({}, {"--folder", pictures.string()});
    ASSERT_FALSE(session.WaitForWindow(PictureDialogTitle).empty());
    // No extension is typed and no picture mode is remembered, so the picture is saved as BMP,
    // which ImageMagick reports as BMP3.
    session.Type("bare");
    session.Key("Return");
    ASSERT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(Identify(session, pictures / "bare.bmp"), "BMP3 7x5");
}
