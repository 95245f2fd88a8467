// Clipboard managers from the distribution beside the program: one watching
// the clipboard while the program reads it, and one taking the clipboard over
// when the copying program quits. Either way the save holds the content the
// user copied.
#include "tests/e2e/Session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace sorvak::e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

bool Installed(const std::string& program) {
    return RunCommand({"sh", "-c", "command -v \"$0\"", program}, {}, 5s).ExitCode == 0;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds most) {
    for (const auto end = Clock::now() + most; Clock::now() < end;) {
        if (done())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

std::string CopyQ(Session& session, const std::string& script) {
    return RunCommand({"copyq", "eval", script}, session.Environment(), 10s).Output;
}

// Whether a process of the group still runs (a zombie does not).
bool GroupRuns(pid_t group) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0, processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z')
            return true;
    }
    return false;
}

// Ends a manager with every process it started: one of its helpers left
// behind could still put its item back into the clipboard while the next
// manager runs.
struct StopGroup {
    void operator()(Process* process) const {
        const pid_t group = process->Pid();
        delete process;
        kill(-group, SIGKILL);
        EXPECT_TRUE(WaitUntil([&] { return !GroupRuns(group); }, 10s))
            << "a process of the manager did not end";
    }
};
using Running = std::unique_ptr<Process, StopGroup>;

// A manager running in a session bus of its own, with its configuration in
// the session's private folders.
struct Manager {
    const char* Name;
    bool KeepsPictures;
    // Nothing, with `why` said, when it cannot run here. It may not watch
    // the clipboard yet when this returns.
    std::function<Running(Session&, std::string& why)> Start;
    // Whether it has taken these bytes (a picture: any) into its history as
    // this mime type: CopyQ's newest item, anywhere in Parcellite's.
    std::function<bool(Session&, const std::string& mimeType, const std::string& bytes)> HasTaken;
};

Running InBus(Session& session, const std::vector<std::string>& argv) {
    // What the managers print is no part of the test's output.
    std::vector<std::string> command{"sh", "-c", "exec dbus-run-session -- \"$@\" >/dev/null 2>&1",
                                     "sh"};
    command.insert(command.end(), argv.begin(), argv.end());
    Process::Options options;
    options.Environment = session.Environment();
    return Running(new Process(command, options));
}

std::vector<Manager> Managers() {
    return {
        {"CopyQ", true,
         [](Session& session, std::string& why) -> Running {
             auto copyq = InBus(session, {"copyq", "--start-server"});
             if (!WaitUntil([&] { return CopyQ(session, "print(monitoring())") == "true"; }, 20s)) {
                 why = "the CopyQ server did not start";
                 return nullptr;
             }
             // CopyQ 6.4 has no option to take an orphaned clipboard over;
             // a command of its own does, with the formats of the last item
             // it stored (without its own marks, which would make it take
             // the next owner's content for its own).
             CopyQ(session, "setCommands([{name: 'Keep the clipboard', isScript: true, cmd: '"
                            "var changed = global.onClipboardChanged;"
                            "global.onClipboardChanged = function() {"
                            "  if (isClipboard() && !hasData()) {"
                            "    var item = getItem(0), data = {};"
                            "    for (var f in item)"
                            "      if (f.indexOf(\"application/x-copyq\") != 0) data[f] = item[f];"
                            "    copy(data); return;"
                            "  }"
                            "  changed();"
                            "}'}])");
             // The command restarts its monitor.
             return copyq;
         },
         [](Session& session, const std::string& mimeType, const std::string& bytes) {
             // Text as it came; a picture may be stored in another encoding.
             const std::string item = "getItem(0)['" + mimeType + "']";
             if (mimeType.starts_with("image/"))
                 return CopyQ(session, "print(" + item + " !== undefined)") == "true";
             return CopyQ(session, "print(" + item + ")") == bytes;
         }},
        {"Parcellite", false,
         [](Session& session, std::string&) -> Running {
             const fs::path config = session.Environment().at("XDG_CONFIG_HOME");
             fs::create_directories(config / "parcellite");
             WriteFileBytes(config / "parcellite" / "parcelliterc",
                            "[rc]\nrestore_empty=true\nuse_copy=true\n");
             return InBus(session, {"parcellite", "-n"});
         },
         [](Session& session, const std::string&, const std::string& bytes) {
             // It writes its history file whenever it takes a copy.
             const fs::path history = fs::path(session.Environment().at("HOME")) / ".local" /
                                      "share" / "parcellite" / "history";
             std::error_code error;
             return fs::exists(history, error) &&
                    ReadFileBytes(history).find(bytes) != std::string::npos;
         }},
    };
}

// Starts the manager and waits until it watches the clipboard: until then it
// misses what is copied (and what is there as it starts). It is ready once it
// has taken a copy into its history; the copies replace each other without
// leaving the clipboard empty, so nothing is put back meanwhile.
Running StartWatching(const Manager& manager, Session& session, std::string& why) {
    Running running = manager.Start(session, why);
    for (int attempt = 0; running && attempt < 5; ++attempt) {
        const std::string probe = "ready " + std::to_string(attempt);
        session.OwnClipboard({{"text", probe}});
        if (WaitUntil([&] { return manager.HasTaken(session, "text/plain", probe); }, 5s))
            return running;
    }
    if (running)
        why = std::string(manager.Name) + " did not take a copy into its history";
    return nullptr;
}

std::string DecodeRgb(Session& session, const fs::path& file) {
    return RunCommand({"convert", file.string(), "-depth", "8", "rgb:-"}, session.Environment(),
                      20s)
        .Output;
}

// What a save of the clipboard holds, read back as pixels for a picture.
struct Content {
    const char* Name;
    std::string OwnerType; // as the test owner offers it
    std::string ManagerType;
    std::string Bytes;
    std::string SavedName;
    std::function<std::string(Session&, const fs::path&)> Read;
    std::string Expected;
};

} // namespace

TEST(ClipboardManagers, TheSaveHoldsWhatWasCopiedWhetherTheOwnerStaysOrQuits) {
    Session session;
    const fs::path source = session.WorkDir().parent_path() / "source.png";
    RunCommand({"convert", "-size", "31x17", "gradient:red-blue", "-depth", "8", source.string()},
               session.Environment(), 20s);
    const std::string png = ReadFileBytes(source);
    const std::string sourceRgb = DecodeRgb(session, source);
    ASSERT_EQ(sourceRgb.size(), 31u * 17 * 3);
    const auto bytesOf = [](Session&, const fs::path& file) { return ReadFileBytes(file); };
    const Content contents[] = {
        {"text", "text", "text/plain", "日本語\tand ASCII\nsecond line", "saved.txt", bytesOf,
         "日本語\tand ASCII\r\nsecond line\r\n"},
        {"picture", "image/png", "image/png", png, "saved.png", DecodeRgb, sourceRgb},
    };
    int run = 0;
    for (const Manager& manager : Managers()) {
        SCOPED_TRACE(manager.Name);
        if (!Installed(Lower(manager.Name))) {
            std::printf("%s is not installed: skipped\n", manager.Name);
            continue;
        }
        std::string why;
        const Running running = StartWatching(manager, session, why);
        if (!running) {
            std::printf("%s cannot run here (%s): skipped\n", manager.Name, why.c_str());
            continue;
        }
        for (const Content& content : contents) {
            if (content.OwnerType == "image/png" && !manager.KeepsPictures)
                continue;
            for (const bool ownerQuits : {false, true}) {
                SCOPED_TRACE(std::string(content.Name) +
                             (ownerQuits ? ", the owner quits" : ", the owner stays"));
                // The copy replaces the earlier owner (the manager's own, or
                // the last copy) at once: an empty clipboard in between would
                // have the manager put an item back, racing this owner.
                // A manager can miss a copy made while it restarts its
                // monitor (CopyQ does so, late, after its commands change):
                // copied again, as a user would, until it is in the history.
                bool taken = false;
                for (int copy = 0; copy < 3 && !taken; ++copy) {
                    session.OwnClipboard({{content.OwnerType, content.Bytes}});
                    taken = WaitUntil(
                        [&] {
                            return manager.HasTaken(session, content.ManagerType, content.Bytes);
                        },
                        10s);
                }
                ASSERT_TRUE(taken) << "the manager did not take the content into its history";
                if (ownerQuits) {
                    session.DropClipboard();
                    ASSERT_TRUE(WaitUntil(
                        [&] {
                            return !RunCommand(
                                        {"sh", "-c",
                                         "xclip -selection clipboard -o -t TARGETS 2>/dev/null"},
                                        session.Environment(), 5s)
                                        .Output.empty();
                        },
                        20s))
                        << "the manager did not take the clipboard over";
                }
                const fs::path saved =
                    session.WorkDir() / (std::to_string(++run) + content.SavedName);
                const RunResult result =
                    RunCommand({(session.ProgramDir() / "sorvak").string(), "-o", saved.string()},
                               session.Environment(), 60s);
                ASSERT_EQ(result.ExitCode, 0);
                EXPECT_TRUE(content.Read(session, saved) == content.Expected)
                    << "the saved content differs";
                std::printf("%s, %s, the owner %s: saved\n", manager.Name, content.Name,
                            ownerQuits ? "quits" : "stays");
            }
        }
    }
}

TEST(ClipboardManagers, TheFileListWindowsCopyOutlivesTheProgramBesideAManager) {
    Session session;
    const std::string paths = "/tmp/a b.txt\n/tmp/写.png";
    for (const Manager& manager : Managers()) {
        SCOPED_TRACE(manager.Name);
        std::string why;
        const Running running =
            Installed(Lower(manager.Name)) ? StartWatching(manager, session, why) : nullptr;
        if (!running) {
            std::printf("%s cannot run here (%s): skipped\n", manager.Name,
                        why.empty() ? "not installed" : why.c_str());
            continue;
        }
        session.OwnClipboard(
            {{"text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/%E5%86%99.png\r\n"},
             {"text", paths}});
        session.StartProgram();
        const std::string window = session.WaitForWindow(FileListTitle);
        ASSERT_FALSE(window.empty());
        session.Click(window, FileListCopyX, FileListButtonY);
        session.Click(window, FileListCloseX, FileListButtonY);
        ASSERT_EQ(session.WaitForExit(), 0);
        // The manager has seen the copy and had its chance to put another
        // item back; the next program still pastes the list.
        EXPECT_TRUE(
            WaitUntil([&] { return manager.HasTaken(session, "text/plain", paths + "\n"); }, 10s));
        std::this_thread::sleep_for(1s);
        // CopyQ, once it serves its own copy of the item, may drop the last
        // line break; the paths themselves must be there whole.
        const std::string pasted = session.ReadClipboardText();
        EXPECT_TRUE(pasted == paths + "\n" || pasted == paths) << pasted;
        session.DropClipboard();
    }
}
