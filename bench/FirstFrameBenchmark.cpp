// Start-up timed from outside, as a user meets it: the real velk program is started as a fresh
// process on a virtual X display of this program's own (Xvfb), and its first painted frame is the
// first damage the X server reports on its window (the DAMAGE extension). Nothing of velk is linked
// in here, so the figures hold whatever velk does before, inside or around its own code. Also the
// memory the program holds at rest, read from the kernel's account of it. Every figure is printed
// beside its goal, and the first frame beside that of an empty Qt window, the floor under it.
// --program=PATH measures another build of velk instead of this build's.

#include "support/RunBenchmarks.h"
#include <benchmark/benchmark.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double firstFrameGoalMilliseconds = 45;
constexpr double restGoalMebibytes = 60;
// Long enough for a start on a loaded machine; a program that paints nothing by then has failed.
constexpr auto frameTimeout = std::chrono::seconds(20);
// Start-up has settled by then: the sound of the first game is prepared a second after launch.
constexpr auto settling = std::chrono::seconds(3);

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "FirstFrameBenchmark: %s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A virtual X display for the measured programs, and this program's connection to it, on which the
// server reports every window that is created, mapped or drawn on.
class VirtualDisplay final {
public:
    VirtualDisplay()
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            fail("no pipe for Xvfb");
        // Xvfb picks a free display number itself and writes it to the descriptor it is given.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[]
            = { "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr };
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (spawned != 0)
            fail("cannot start Xvfb (scripts/setup installs it)");
        std::string number;
        pollfd ready { pipe[0], POLLIN, 0 };
        char c = 0;
        while (::poll(&ready, 1, 20000) > 0 && ::read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipe[0]);
        if (number.empty())
            fail("Xvfb did not start");
        name_ = ":" + number;

        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            fail("cannot connect to Xvfb");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        std::free(xcb_damage_query_version_reply(connection_,
            xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
        // Drawing into any window is damage to the root window too, so one watch on the root sees
        // a window painted however soon after its creation.
        const xcb_damage_damage_t watch = xcb_generate_id(connection_);
        xcb_damage_create(connection_, watch, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    ~VirtualDisplay()
    {
        xcb_disconnect(connection_);
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }

    // What the server has reported since the last call, dropped: a new launch starts afresh.
    void forget()
    {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
        windows_.clear();
    }

    struct FirstFrame {
        double mappedMilliseconds;
        double paintedMilliseconds;
    };

    // Waits for a top-level window to be mapped and then drawn on; the times since `launched`.
    std::optional<FirstFrame> waitForFirstFrame(Clock::time_point launched)
    {
        std::optional<double> mapped;
        const int descriptor = xcb_get_file_descriptor(connection_);
        while (Clock::now() - launched < frameTimeout) {
            pollfd ready { descriptor, POLLIN, 0 };
            if (::poll(&ready, 1, 100) < 0 && errno != EINTR)
                return std::nullopt;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
                const int type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    windows_.push_back({ created->window, created->x, created->y, created->width, created->height });
                } else if (type == XCB_CONFIGURE_NOTIFY) {
                    const auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                    if (Window* window = find(configured->window))
                        *window = { configured->window, configured->x, configured->y, configured->width,
                            configured->height, window->mapped };
                } else if (type == XCB_MAP_NOTIFY) {
                    if (Window* window = find(reinterpret_cast<xcb_map_notify_event_t*>(event)->window)) {
                        window->mapped = true;
                        if (!mapped)
                            mapped = millisecondsSince(launched);
                    }
                } else if (type == damageNotify_) {
                    // The server also damages the whole screen for reasons of its own (a client
                    // connecting); only drawing inside a mapped window is a frame.
                    const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    if (mapped && insideMappedWindow(damage->area))
                        return FirstFrame { *mapped, millisecondsSince(launched) };
                }
            }
            if (xcb_connection_has_error(connection_))
                fail("the connection to Xvfb broke");
        }
        return std::nullopt;
    }

private:
    struct Window {
        xcb_window_t id;
        int x;
        int y;
        int width;
        int height;
        bool mapped = false;
    };

    Window* find(xcb_window_t id)
    {
        const auto found = std::find_if(windows_.begin(), windows_.end(), [id](const Window& w) { return w.id == id; });
        return found == windows_.end() ? nullptr : &*found;
    }

    [[nodiscard]] bool insideMappedWindow(const xcb_rectangle_t& area) const
    {
        return std::any_of(windows_.begin(), windows_.end(), [&](const Window& w) {
            return w.mapped && area.x < w.x + w.width && w.x < area.x + area.width && area.y < w.y + w.height
                && w.y < area.y + area.height;
        });
    }

    pid_t server_ = 0;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    int damageNotify_ = 0;
    std::vector<Window> windows_;
};

VirtualDisplay& display()
{
    static VirtualDisplay virtualDisplay;
    return virtualDisplay;
}

// Settings and data folders of a user who has been through the onboarding, so that the main screen
// opens; written as velk stores its settings (a typed value per key).
class ReturningUser final {
public:
    ReturningUser()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-first-frame-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("cannot make a temporary folder");
        root_ = pattern;
        std::filesystem::create_directories(root_ / "config");
        std::ofstream(root_ / "config" / "settings.json") << "{\"hasSeenTutorial\": [\"bool\", true]}\n";
    }

    ~ReturningUser() { std::filesystem::remove_all(root_); }

    ReturningUser(const ReturningUser&) = delete;
    ReturningUser& operator=(const ReturningUser&) = delete;

    // This program's environment with the user's folders and the virtual display.
    [[nodiscard]] std::vector<std::string> environment() const
    {
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            const std::string text = *variable;
            if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("VELK_", 0) != 0)
                variables.push_back(text);
        }
        variables.push_back("DISPLAY=" + display().name());
        variables.push_back("QT_QPA_PLATFORM=xcb");
        variables.push_back("VELK_CONFIG_DIR=" + (root_ / "config").string());
        variables.push_back("VELK_DATA_DIR=" + (root_ / "data").string());
        variables.push_back("VELK_CLOUD_DIR=" + (root_ / "cloud").string());
        return variables;
    }

private:
    std::filesystem::path root_;
};

// The program measured: the one this build made, or the one named by --program=PATH (an earlier
// build, to compare).
std::string& velkProgram()
{
    static std::string program = VELK_EXECUTABLE;
    return program;
}

// One start of the real program, its output dropped (its console lines would mix with the table).
class Launch final {
public:
    explicit Launch(
        const ReturningUser& user, const std::vector<std::string>& arguments = {}, std::string program = velkProgram())
    {
        std::vector<std::string> environment = user.environment();
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = arguments;
        std::vector<char*> argv { program.data() };
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        started_ = Clock::now();
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            fail("cannot start " + program + ": " + std::strerror(spawned));
    }

    ~Launch()
    {
        if (pid_ > 0)
            end(SIGKILL);
    }

    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    [[nodiscard]] Clock::time_point started() const { return started_; }
    [[nodiscard]] pid_t pid() const { return pid_; }

    // Ends the program with the signal; the processor time it used in all its threads, in ms.
    double end(int signal)
    {
        ::kill(pid_, signal);
        rusage used {};
        while (::wait4(pid_, nullptr, 0, &used) < 0 && errno == EINTR) { }
        pid_ = 0;
        const auto milliseconds = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return milliseconds(used.ru_utime) + milliseconds(used.ru_stime);
    }

    // The program's own exit, its status; nothing while it still runs after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        const Clock::time_point until = Clock::now() + timeout;
        while (Clock::now() < until) {
            int status = 0;
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(1000);
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = 0;
    Clock::time_point started_;
};

// A figure of the running program from the kernel's account of it ("VmRSS": resident now), in KiB.
long long statusKibibytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    }
    return 0;
}

// The processor time the program's main thread has used so far, in ms, from the scheduler's
// account of it: the work that stands between a launch and its first frame, whatever the machine's
// load adds to the wait around it.
double mainThreadMilliseconds(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    unsigned long long nanoseconds = 0;
    schedstat >> nanoseconds;
    return double(nanoseconds) / 1e6;
}

// Whether a sound server answers where velk would look for one: start-up differs with one.
bool soundServerRunning()
{
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native");
}

// The first launch reads the program and its libraries from disk; the measured ones find them in
// the page cache, as a user's second start of the day does.
bool warmUp(const ReturningUser& user, benchmark::State& state, const std::string& program)
{
    Launch first(user, {}, program);
    if (!display().waitForFirstFrame(first.started())) {
        state.SkipWithError("the program painted no frame");
        return false;
    }
    first.end(SIGKILL);
    return true;
}

// velk's warm-up also proves the user is a returning one: the main screen, not the onboarding, is
// the first screen.
bool warmUpVelk(const ReturningUser& user, benchmark::State& state)
{
    Launch check(user, { "--print-root-screen" });
    if (check.waitForExit(std::chrono::milliseconds(20000)) != 0) {
        state.SkipWithError("velk --print-root-screen failed");
        return false;
    }
    return warmUp(user, state, velkProgram());
}

// Starts `program` again and again, each time a fresh process, and records when its first frame
// came and what it had used by then.
void measureFirstFrames(benchmark::State& state, const ReturningUser& user, const std::string& program)
{
    std::vector<double> frames;
    std::vector<double> windows;
    std::vector<double> processor;
    std::vector<double> mainThread;
    for (auto _ : state) {
        display().forget();
        Launch launch(user, {}, program);
        const auto frame = display().waitForFirstFrame(launch.started());
        if (!frame) {
            state.SkipWithError("the program painted no frame");
            return;
        }
        // Held where it is, then ended: its processor time is then the time to its first frame.
        ::kill(launch.pid(), SIGSTOP);
        mainThread.push_back(mainThreadMilliseconds(launch.pid()));
        processor.push_back(launch.end(SIGKILL));
        frames.push_back(frame->paintedMilliseconds);
        windows.push_back(frame->mappedMilliseconds);
        state.SetIterationTime(frame->paintedMilliseconds / 1e3);
    }
    state.counters["median_ms"] = median(frames);
    state.counters["fastest_ms"] = *std::min_element(frames.begin(), frames.end());
    state.counters["window_ms"] = median(windows);
    state.counters["cpu_ms"] = median(processor);
    state.counters["main_cpu_ms"] = median(mainThread);
}

void BM_LaunchToFirstFrame(benchmark::State& state)
{
    ReturningUser user;
    if (!warmUpVelk(user, state))
        return;
    measureFirstFrames(state, user, velkProgram());
    state.counters["goal_ms"] = firstFrameGoalMilliseconds;
    state.SetLabel(std::string("launch to the first painted frame, seen by the X server; goal under 45 ms; ")
        + (soundServerRunning() ? "a sound server running" : "no sound server"));
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// The floor under that figure: a plain Qt Widgets window of velk's size with a line of text, nothing
// of velk in it, started and watched the same way, in the same series of runs.
void BM_EmptyWindowToFirstFrame(benchmark::State& state)
{
    ReturningUser user;
    if (!warmUp(user, state, VELK_EMPTY_WINDOW_EXECUTABLE))
        return;
    measureFirstFrames(state, user, VELK_EMPTY_WINDOW_EXECUTABLE);
    state.SetLabel("floor: an empty Qt Widgets window with a line of text, launch to its first painted frame");
}
BENCHMARK(BM_EmptyWindowToFirstFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// Memory at rest as the kernel counts it resident: the main screen once start-up has settled. The
// time is that of the whole wait and means nothing; the counters are the figures.
void BM_MemoryAtRest(benchmark::State& state)
{
    ReturningUser user;
    if (!warmUpVelk(user, state))
        return;
    std::vector<double> resident;
    for (auto _ : state) {
        display().forget();
        Launch velk(user);
        if (!display().waitForFirstFrame(velk.started())) {
            state.SkipWithError("velk painted no frame");
            return;
        }
        std::this_thread::sleep_for(settling);
        resident.push_back(double(statusKibibytes(velk.pid(), "VmRSS")) / 1024);
        velk.end(SIGTERM);
    }
    state.counters["rest_mib"] = median(resident);
    state.counters["rest_goal_mib"] = restGoalMebibytes;
    state.SetLabel("resident on the main screen 3 s after launch, goal under 60 MiB");
}
BENCHMARK(BM_MemoryAtRest)->Iterations(3)->Unit(benchmark::kSecond);

}

int main(int argc, char** argv)
{
    const std::string option = "--program=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind(option, 0) == 0)
            velkProgram() = argv[i] + option.size();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return runBenchmarks(argc, argv);
}
