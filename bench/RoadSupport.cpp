/*
 * Helpers shared by the road benchmarks, which start a copied program in a temporary folder and
 * time it on the X display. Display selects structure events on the root window and reads window
 * names over its own connection, so maps and unmaps of top-level windows can be awaited. Start
 * forks and execs a child, and Reap waits for it and reads its peak memory. RunThroughDialog
 * chains these: start, wait for the dialog to map, optionally wait for the process to go idle,
 * send Return, wait for the unmap, reap. RoadFolders builds its folders through MakeRoadFolder and
 * CopyProgram and removes them when it ends.
 */
#include "bench/RoadSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sorvak::bench {

// Keeps fractions of a millisecond, so short steps still show.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

Display::Display() {
    const xcb_screen_t* screen = c_.Screen();
    if (screen == nullptr)
        return;
    // SubstructureNotify on the root delivers MapNotify and UnmapNotify for its children, which
    // are the top-level windows. Without it the Wait methods only run out their limit. When there
    // is no screen, the atoms stay NONE and Opened is false.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    netWmName_ = platform::InternAtom(c_, "_NET_WM_NAME");
    utf8_ = platform::InternAtom(c_, "UTF8_STRING");
}

xcb_window_t Display::WaitForMap(const std::string& title, Clock::time_point limit, pid_t child) {
    while (Clock::now() < limit) {
        const platform::XcbEvent event = Next(limit, child);
        if (!event)
            break;
        // The mask drops the bit that marks events sent with SendEvent, so those match too. Events
        // that do not match are consumed here and are not seen by later waits.
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (Name(map->window) == title)
                return map->window;
        }
    }
    return 0;
}

bool Display::WaitForUnmap(xcb_window_t window, Clock::time_point limit) {
    while (Clock::now() < limit) {
        const platform::XcbEvent event = Next(limit);
        if (!event)
            break;
        if ((event->response_type & 0x7F) == XCB_UNMAP_NOTIFY &&
            reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window == window)
            return true;
    }
    return false;
}

namespace {

// Whether the child has ended; it stays unreaped, for Reap.
bool Ended(pid_t child) {
    siginfo_t info{};
    // WNOWAIT leaves the child waitable so that Reap can still collect it and its rusage. With
    // WNOHANG, waitid returns 0 with si_pid 0 while the child runs, hence the pid check.
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

} // namespace

platform::XcbEvent Display::Next(Clock::time_point limit, pid_t child) {
    for (;;) {
        if (platform::XcbEvent event{xcb_poll_for_event(c_)})
            return event;
        // A child of 0 means no process is watched. Between polls the loop sleeps 200 µs, so the
        // wait spins rather than blocking on the connection.
        if (c_.HasError() || Clock::now() >= limit || (child != 0 && Ended(child)))
            return nullptr;
        usleep(200);
    }
}

std::string Display::Name(xcb_window_t window) {
    const platform::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, netWmName_, utf8_, 0, 1024), nullptr));
    std::string name;
    if (reply)
        name.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
    return name;
}

pid_t Start(const std::vector<std::string>& args, const std::string& folder,
            const std::string& output) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Exit status 126 marks a failed setup and 127 a failed exec, so Reap's ok is false in
        // both cases.
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        if (!output.empty()) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The file becomes standard output through dup2; the original descriptor is then
            // closed as no longer needed.
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(126);
            close(fd);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execvp searches PATH for args[0], so bare names like xclip or dd work.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

double Reap(pid_t pid, bool* ok) {
    int status = 0;
    rusage usage{};
    // Blocks until the child ends. On Linux ru_maxrss is in KiB: 204800 KiB becomes 200.0 MiB.
    wait4(pid, &status, 0, &usage);
    if (ok != nullptr)
        *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // {3,1,2} sorts to {1,2,3} and gives 2; {4,1,3,2} gives (2+3)/2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double FsyncMs(const std::string& file) {
    // The file must already exist, since there is no O_CREAT. Only the fsync is timed, not the
    // open or the close.
    const int fd = ::open(file.c_str(), O_WRONLY);
    if (fd < 0)
        return -1;
    const auto start = Clock::now();
    ::fsync(fd);
    const double ms = Ms(Clock::now() - start);
    ::close(fd);
    return ms;
}

namespace {

// The processor time the process has used so far, in clock ticks; -1 when
// it cannot be read.
long long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which may hold spaces: utime and stime
    // are the 12th and 13th of them.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping ") " puts the process state first, so counting starts there.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = -1, stime = -1;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            utime = std::stoll(field);
        if (i == 13)
            stime = std::stoll(field);
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// Waits until the process has used no processor time for 200 ms.
void WaitUntilIdle(pid_t pid, Clock::time_point limit) {
    long long last = CpuTicks(pid);
    int quiet = 0;
    // quiet counts consecutive 50 ms samples with unchanged ticks; four of them make 200 ms. An
    // unreadable stat gives -1 every time, which also counts as unchanged.
    while (quiet < 4 && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long long now = CpuTicks(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

} // namespace

DialogRun RunThroughDialog(Display& display, const std::string& program, const std::string& folder,
                           const std::string& title, Clock::duration limit, bool settled) {
    DialogRun run;
    const auto start = Clock::now();
    const pid_t pid = Start({program}, folder);
    // Passing pid ends the wait early when the program exits without showing the dialog.
    const xcb_window_t dialog = display.WaitForMap(title, start + limit, pid);
    if (dialog != 0) {
        run.startMs = Ms(Clock::now() - start);
        if (settled)
            WaitUntilIdle(pid, Clock::now() + limit);
        const std::string keys =
            "xdotool windowfocus --sync " + std::to_string(dialog) + " key Return";
        if (std::system(keys.c_str()) == 0 && display.WaitForUnmap(dialog, Clock::now() + limit)) {
            const auto closed = Clock::now();
            run.peakMib = Reap(pid, &run.ok);
            const auto end = Clock::now();
            // saveMs runs from the unmap to the reaped end; endMs runs from the fork.
            run.saveMs = Ms(end - closed);
            run.endMs = Ms(end - start);
            return run;
        }
    }
    // Any missing step leaves the times at -1; the kill and reap keep the child from outliving the
    // run.
    kill(pid, SIGKILL);
    Reap(pid);
    return run;
}

RoadFolders::RoadFolders(const std::string& prefix, const std::string& program,
                         const std::string& before, const std::string& section)
    : Ours(MakeRoadFolder(prefix, program, section)) {
    if (!before.empty()) {
        Before.folder = MakeRoadFolder(prefix + "-before", before, section);
        Before.program = ProgramIn(Before.folder);
    }
}

RoadFolders::~RoadFolders() {
    // The error_code overloads keep the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(Ours, ignored);
    if (Before.Asked())
        std::filesystem::remove_all(Before.folder, ignored);
}

std::optional<DialogRun> RunBoth(Display& display, const std::string& program,
                                 const std::string& folder, BeforeProgram& before,
                                 const std::string& title, const std::string& name, int run,
                                 const std::function<bool(const std::string& file)>& wrote) {
    const auto limit = std::chrono::seconds(120);
    const std::string ourFile = folder + "/" + name;
    const std::string theirFile = before.folder + "/" + name;
    DialogRun ours, theirs;
    // Even runs put ours first and odd runs the earlier build: run 3 gives {false, true}.
    for (const bool oursNow : {run % 2 == 0, run % 2 != 0}) {
        if (oursNow) {
            std::remove(ourFile.c_str());
            ours = RunThroughDialog(display, program, folder, title, limit);
        } else if (before.Asked()) {
            std::remove(theirFile.c_str());
            theirs = RunThroughDialog(display, before.program, before.folder, title, limit);
        }
    }
    if (before.Asked()) {
        // Only the earlier build is checked here; ours is returned as it is for the caller to
        // judge.
        if (theirs.endMs < 0 || !theirs.ok || !wrote(theirFile)) {
            std::fprintf(stderr,
                         "run %d: the earlier build showed no dialog or wrote a wrong file\n", run);
            return std::nullopt;
        }
        before.endMs.push_back(theirs.endMs);
    }
    return ours;
}

void PrintStartToEnd(int runs, const std::vector<double>& ours, const BeforeProgram& before) {
    if (!before.Asked()) {
        std::printf("start_to_end_ms %d %.1f - - -\n", runs, Median(ours));
        return;
    }
    // The last figure is ours over theirs, so below 1.00 means ours was faster.
    std::printf("start_to_end_ms %d %.1f before %.1f %.2f\n", runs, Median(ours),
                Median(before.endMs), Median(ours) / Median(before.endMs));
}

std::string CopyProgram(const std::string& program, const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path front = ProgramIn(folder);
    const fs::path full = fs::path(folder) / "lib" / "sorvak" / "sorvak";
    fs::create_directories(front.parent_path());
    fs::create_directories(full.parent_path());
    fs::copy_file(program, front);
    // By default copy_file fails with an exception when the target exists, so each folder is
    // expected to be fresh.
    fs::copy_file(fs::path(program).parent_path() / ".." / "lib" / "sorvak" / "sorvak", full);
    return front.string();
}

std::string ProgramIn(const std::string& folder) {
    return (std::filesystem::path(folder) / "bin" / "sorvak").string();
}

std::string MakeRoadFolder(const std::string& prefix, const std::string& program,
                           const std::string& section) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a mutable string.
    const std::filesystem::path folder = mkdtemp(pattern.data());
    // The settings file goes beside the copied front in bin/; `section` carries its own CR LF, and
    // InitialDir ends with one as well.
    std::ofstream(std::filesystem::path(CopyProgram(program, folder)).parent_path() / "sorvak.ini",
                  std::ios::binary)
        << section << "InitialDir=" << folder.string() << "\r\n";
    return folder.string();
}

bool OfferOnClipboard(const std::string& type, const std::string& file) {
    // The path is quoted with single quotes for the shell, and xclip's output is discarded.
    const std::string offer =
        "xclip -selection clipboard -t " + type + " -i '" + file + "' >/dev/null 2>&1";
    if (std::system(offer.c_str()) == 0)
        return true;
    std::fprintf(stderr, "xclip failed\n");
    return false;
}

} // namespace sorvak::bench
