/*
 * Builds a throwaway X desktop for end-to-end tests. The constructor makes a temporary root with
 * program, work and runtime folders, copies the built program into it, and starts Xvfb, reading
 * back the display number it picks. Environment() then points every child at that display and at
 * folders under the root: clipboard owners, xclip, xdotool, xprop and the program itself. The
 * clipboard owner, primary owner, program and server are held as Process handles, and the
 * destructor ends the server last.
 */
#include "tests/e2e/Session.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sorvak::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Gives the variable's value, or the fallback when it is unset; a variable set to an empty string
// stays empty.
std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

} // namespace

// Example: with program = /r/program/sorvak, the full program goes to /r/lib/sorvak/sorvak,
// overwriting any earlier copy. The front goes to /r/program/sorvak without an overwrite option,
// so the call fails if that file already exists.
void CopyBuiltProgram(const fs::path& program) {
    const fs::path built(SORVAK_BINARY_DIR);
    const fs::path full = program.parent_path().parent_path() / "lib" / "sorvak" / "sorvak";
    // lib/sorvak lies outside the program folder, so it must be created here before the copy.
    fs::create_directories(full.parent_path());
    fs::copy_file(built / "lib" / "sorvak" / "sorvak", full, fs::copy_options::overwrite_existing);
    fs::copy_file(built / "app" / "sorvak", program);
}

Session::Session() {
    // mkdtemp rewrites the XXXXXX in place, so after the call `pattern` holds the created folder's
    // path.
    char pattern[] = "/tmp/sorvak-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    programDir_ = root_ / "program";
    workDir_ = root_ / "work";
    fs::create_directories(programDir_);
    fs::create_directories(workDir_);
    fs::create_directories(root_ / "runtime");
    // The runtime folder is given owner-only access, as a per-user runtime folder is meant to
    // have.
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    CopyBuiltProgram(programDir_ / "sorvak");

    // The server picks a free display itself and names it once it accepts
    // clients: tests running side by side cannot race for one display.
    Process::Options options;
    options.CaptureStdout = true;
    // With -displayfd 1, Xvfb writes its display number to stdout, which CaptureStdout lets
    // ReadLine see. -noreset keeps the server from resetting when its last client disconnects.
    server_ = std::make_unique<Process>(std::vector<std::string>{"Xvfb", "-displayfd", "1",
                                                                 "-screen", "0", "1600x1200x24",
                                                                 "-nolisten", "tcp", "-noreset"},
                                        options);
    // If Xvfb writes "5", display_ becomes ":5". No line within 10s, or an empty line, aborts the
    // constructor.
    const std::optional<std::string> number = server_->ReadLine(10s);
    if (!number || number->empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + *number;
}

// The program and both owners end before the server they talk to. The error_code overload keeps
// remove_all from throwing out of the destructor.
Session::~Session() {
    program_.reset();
    owner_.reset();
    primaryOwner_.reset();
    server_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// This is rebuilt on each call, so a display set through UseDisplay reaches every later child.
// HOME and XDG_CONFIG_HOME under the root keep any settings inside the temporary folder.
// QT_QPA_PLATFORM=xcb keeps Qt on X11.
std::map<std::string, std::string> Session::Environment() const {
    return {{"DISPLAY", display_},
            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"HOME", root_.string()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"LANG", Env("SORVAK_E2E_LANG", "C.UTF-8")},
            {"LC_ALL", Env("SORVAK_E2E_LANG", "C.UTF-8")}};
}

// Each format is written to root/offerN, with N counting from 0 in this call. For example,
// {{"text", "hi"}} runs the helper as `sorvak-clipowner text root/offer0`.
void Session::OwnClipboard(const std::vector<std::pair<std::string, std::string>>& formats) {
    std::vector<std::string> argv{
        (fs::path(SORVAK_BINARY_DIR) / "tests" / "e2e" / "sorvak-clipowner").string()};
    int index = 0;
    for (const auto& [mime, bytes] : formats) {
        const fs::path file = root_ / ("offer" + std::to_string(index++));
        WriteFileBytes(file, bytes);
        argv.push_back(mime);
        argv.push_back(file.string());
    }
    Process::Options options;
    options.Environment = Environment();
    options.CaptureStdout = true;
    // The earlier owner goes once the new one owns the clipboard, as when a
    // user copies in another program: ending it first would leave the
    // clipboard empty for a moment, and a clipboard manager puts an item
    // back into an empty clipboard, racing the new owner.
    auto next = std::make_unique<Process>(argv, options);
    // If "ready" does not come within 20s, the new process is destroyed and owner_ keeps the
    // earlier owner.
    if (!next->WaitForLine("ready", 20s))
        throw std::runtime_error("the clipboard owner did not get ready");
    // The assignment destroys the earlier owner only now, after the new one owns the clipboard.
    owner_ = std::move(next);
}

void Session::DropClipboard() {
    owner_.reset();
}

// Unlike OwnClipboard, this ends the earlier primary owner before starting the new one.
void Session::OwnPrimary(const std::string& bytes, const std::string& mimeType) {
    primaryOwner_.reset();
    const fs::path file = root_ / "primary-offer";
    WriteFileBytes(file, bytes);
    const std::string target = mimeType.empty() ? "UTF8_STRING" : mimeType;
    // -quiet keeps xclip in the foreground, as a child the session ends;
    // what it tells of each request is not wanted.
    Process::Options options;
    options.Environment = Environment();
    // The type and the path arrive as $0 and $1, so the shell script never has to quote them.
    primaryOwner_ = std::make_unique<Process>(
        std::vector<std::string>{
            "sh", "-c", "exec xclip -quiet -selection primary -t \"$0\" -i \"$1\" >/dev/null 2>&1",
            target, file.string()},
        options);
    // An earlier owner may still answer for a moment.
    for (int i = 0; i < 100 && primaryOwner_->Running(); ++i) {
        // The loop polls up to 100 times, 100ms apart, and stops early if xclip exits. It returns
        // only when the read-back bytes equal `bytes` exactly.
        if (RunCommand(
                {"sh", "-c", "exec xclip -selection primary -o -t \"$0\" 2>/dev/null", target},
                Environment(), 5s)
                .Output == bytes)
            return;
        std::this_thread::sleep_for(100ms);
    }
    throw std::runtime_error("xclip did not take the primary selection");
}

// Only the clipboard owner is paused or resumed. Without an owner, both calls do nothing.
void Session::StopOwner() {
    if (owner_)
        kill(owner_->Pid(), SIGSTOP);
}

void Session::ContinueOwner() {
    if (owner_)
        kill(owner_->Pid(), SIGCONT);
}

std::string Session::ReadClipboardText() {
    return RunCommand({"xclip", "-selection", "clipboard", "-o"}, Environment(), 10s).Output;
}

// Keys in `environment` override the base ones. A new call replaces program_, which drops the
// handle to any earlier run.
void Session::StartProgram(const std::map<std::string, std::string>& environment,
                           const std::vector<std::string>& arguments) {
    Process::Options options;
    options.Environment = Environment();
    for (const auto& [key, value] : environment)
        options.Environment[key] = value;
    options.WorkingDirectory = workDir_.string();
    std::vector<std::string> argv{(programDir_ / "sorvak").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_ = std::make_unique<Process>(argv, options);
}

// The first attempt takes the first id in xdotool's output. If xdotool finds none, the fallback
// lists every visible window and reads each _NET_WM_NAME through xprop. For a line such as
// _NET_WM_NAME(UTF8_STRING) = "Save", the text between the first and last quote, Save, is searched
// with the regular expression. Returns empty when nothing matches.
std::string Session::FindWindow(const std::string& titleRegex) const {
    RunResult found =
        RunCommand({"xdotool", "search", "--onlyvisible", "--name", titleRegex}, Environment(), 5s);
    if (found.ExitCode == 0 && !found.Output.empty())
        return found.Output.substr(0, found.Output.find('\n'));
    // xdotool matches WM_NAME, which Qt writes as Latin-1 in a non-UTF-8
    // locale; window managers show _NET_WM_NAME, so match that.
    const std::regex title(titleRegex);
    RunResult all =
        RunCommand({"xdotool", "search", "--onlyvisible", "--class", "."}, Environment(), 5s);
    std::istringstream windows(all.Output);
    for (std::string window; std::getline(windows, window);) {
        RunResult name = RunCommand({"xprop", "-id", window, "_NET_WM_NAME"}, Environment(), 5s);
        // Taking the first and the last quote keeps any quotes inside the title in the searched
        // text.
        const std::size_t open = name.Output.find('"');
        const std::size_t close = name.Output.rfind('"');
        if (open != std::string::npos && close > open &&
            std::regex_search(name.Output.substr(open + 1, close - open - 1), title))
            return window;
    }
    return std::string();
}

// Polls every 50ms until the deadline. On a match, it moves the pointer to the corner and waits
// (--sync) for the focus, then pauses 150ms before returning.
std::string Session::WaitForWindow(const std::string& titleRegex, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        const std::string window = FindWindow(titleRegex);
        if (!window.empty()) {
            // Keys sent before the window has the focus are lost.
            RunCommand({"xdotool", "mousemove", "0", "0", "windowfocus", "--sync", window},
                       Environment(), 10s);
            std::this_thread::sleep_for(150ms);
            return window;
        }
        std::this_thread::sleep_for(50ms);
    }
    return std::string();
}

// The "--" keeps text that begins with '-' from being read as an option; keys go 5ms apart.
void Session::Type(const std::string& text) {
    RunCommand({"xdotool", "type", "--delay", "5", "--", text}, Environment(), 30s);
}

bool Session::WaitForWindowGone(const std::string& titleRegex, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (FindWindow(titleRegex).empty())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The coordinates are relative to the window, and --sync waits for the pointer to arrive before
// the click.
void Session::Click(const std::string& window, int x, int y) {
    RunCommand({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x),
                std::to_string(y), "click", "1", "mousemove", "0", "0"},
               Environment(), 10s);
}

// A separate keyup for the same keys follows, so none is left pressed in the server.
void Session::Key(const std::string& keys) {
    RunCommand({"xdotool", "key", "--delay", "30", keys}, Environment(), 10s);
    RunCommand({"xdotool", "keyup", keys}, Environment(), 10s);
}

// Gives -1 both when no program was started (or TakeProgram took it) and when it does not end in
// time.
int Session::WaitForExit(int timeoutMs) {
    if (!program_)
        return -1;
    return program_->Wait(std::chrono::milliseconds(timeoutMs)).value_or(-1);
}

// When no dialog appears, this returns -1 without typing, and the started program is left running
// in program_.
int Session::SaveThroughDialog(const std::string& title, const std::string& typed,
                               const std::map<std::string, std::string>& environment,
                               int exitTimeoutMs) {
    StartProgram(environment);
    if (WaitForWindow(title).empty())
        return -1;
    Type(typed);
    Key("Return");
    return WaitForExit(exitTimeoutMs);
}

} // namespace sorvak::e2e
