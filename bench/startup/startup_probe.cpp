// Measures, from outside the process, how long a Qt program takes from launch until its first
// top-level window is mapped and painted, and its peak memory by then. Two programs are launched
// alternately, so drifts in the machine's load hit both alike, and the medians are compared.
//
// The X server must be started with a black root (-br): a freshly mapped window without a
// background shows the black behind it until the program paints it.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto LaunchTimeout = std::chrono::seconds(30);
constexpr double Goal = 1.15;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

struct Launch
{
    double milliseconds = 0;
    double mebibytes = 0;
    // Time on a processor, all threads: the share of the start-up that a busy machine does not
    // stretch.
    double cpuMilliseconds = 0;
};

class Probe
{
public:
    Probe()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "startup probe: cannot connect to the X server at DISPLAY\n");
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~Probe() { xcb_disconnect(m_connection); }

    // Launches the program, waits for its painted window, reads its peak memory and ends it.
    std::optional<Launch> Measure(const char *program)
    {
        char *argv[] = { const_cast<char *>(program), nullptr };
        const auto start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            std::fprintf(stderr, "startup probe: cannot start %s\n", program);
            return std::nullopt;
        }
        std::optional<Launch> result;
        const std::optional<xcb_window_t> window = WaitForMap(pid, start + LaunchTimeout);
        if (window && WaitForPaint(*window, start + LaunchTimeout)) {
            const auto painted = Clock::now();
            result = Launch{ std::chrono::duration<double, std::milli>(painted - start).count(),
                PeakMemoryKiB(pid) / 1024.0, CpuMilliseconds(pid) };
        } else {
            std::fprintf(stderr, "startup probe: %s showed no painted window within %lld s\n",
                program, static_cast<long long>(LaunchTimeout.count()));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (window)
            WaitForDestroy(*window, Clock::now() + std::chrono::seconds(5));
        return result;
    }

private:
    // The next top-level window that is mapped (menus and tooltips bypass the window manager
    // and are not counted), or nothing when the program ends or the time runs out.
    std::optional<xcb_window_t> WaitForMap(pid_t pid, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                Reply<xcb_generic_event_t> owned(event, &std::free);
                if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                    continue;
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == m_root && !map->override_redirect)
                    return map->window;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return std::nullopt;
            pollfd fd{ xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            poll(&fd, 1, 5);
        }
        return std::nullopt;
    }

    // Polls the window's pixels until most of them are no longer the black behind it.
    bool WaitForPaint(xcb_window_t window, Clock::time_point deadline)
    {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr),
            &std::free);
        if (!geometry)
            return false;
        const std::size_t pixels = std::size_t(geometry->width) * geometry->height;
        while (Clock::now() < deadline) {
            Reply<xcb_get_image_reply_t> image(
                xcb_get_image_reply(m_connection,
                    xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                        geometry->width, geometry->height, ~0u),
                    nullptr),
                &std::free);
            if (image && PaintedShare(*image, pixels) > 0.5)
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    static double PaintedShare(xcb_get_image_reply_t &image, std::size_t pixels)
    {
        const std::uint8_t *data = xcb_get_image_data(&image);
        const std::size_t length = std::size_t(xcb_get_image_data_length(&image));
        if (pixels == 0 || length < pixels)
            return 0;
        const std::size_t bytesPerPixel = length / pixels;
        std::size_t painted = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t *p = data + i * bytesPerPixel;
            // Only the colour bytes count; a padding byte may hold anything.
            if (p[0] | p[1] | p[2])
                ++painted;
        }
        return double(painted) / double(pixels);
    }

    // Lets the server forget the killed program's window before the next launch.
    void WaitForDestroy(xcb_window_t window, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                Reply<xcb_generic_event_t> owned(event, &std::free);
                if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
                    && reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window == window)
                    return;
            }
            pollfd fd{ xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            poll(&fd, 1, 5);
        }
    }

    static double PeakMemoryKiB(pid_t pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::strtod(line.c_str() + 6, nullptr);
        }
        return 0;
    }

    static double CpuMilliseconds(pid_t pid)
    {
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
        double nanoseconds = 0;
        std::error_code ec;
        for (const auto &task : std::filesystem::directory_iterator(tasks, ec)) {
            std::ifstream schedstat(task.path() / "schedstat");
            double onCpu = 0;
            if (schedstat >> onCpu)
                nanoseconds += onCpu;
        }
        return nanoseconds / 1e6;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char *Verdict(double ratio) { return ratio <= Goal ? "met" : "MISSED"; }

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RUNS REFERENCE_PROGRAM PROGRAM\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char *programs[2] = { argv[2], argv[3] };
    if (runs < 1) {
        std::fprintf(stderr, "startup probe: RUNS must be at least 1\n");
        return 2;
    }

    Probe probe;
    // One launch each first, so both start from warm disk caches.
    for (const char *program : programs) {
        if (!probe.Measure(program))
            return 1;
    }
    std::vector<double> times[2];
    std::vector<double> memory[2];
    std::vector<double> cpu[2];
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            const std::optional<Launch> launch = probe.Measure(programs[i]);
            if (!launch)
                return 1;
            times[i].push_back(launch->milliseconds);
            memory[i].push_back(launch->mebibytes);
            cpu[i].push_back(launch->cpuMilliseconds);
        }
    }

    const double time[2] = { Median(times[0]), Median(times[1]) };
    const double peak[2] = { Median(memory[0]), Median(memory[1]) };
    const double onCpu[2] = { Median(cpu[0]), Median(cpu[1]) };
    std::printf("Start-up to the first painted window, medians of %d launches each:\n", runs);
    std::printf("  %-26s %10s %12s %10s\n", "", "wall", "peak memory", "CPU");
    std::printf("  %-26s %7.1f ms %8.1f MiB %7.1f ms\n", "reference Qt main window", time[0],
        peak[0], onCpu[0]);
    std::printf(
        "  %-26s %7.1f ms %8.1f MiB %7.1f ms\n", "VESK Font Editor", time[1], peak[1], onCpu[1]);
    std::printf("  time ratio   %.3f (goal <= %.2f: %s)\n", time[1] / time[0], Goal,
        Verdict(time[1] / time[0]));
    std::printf("  memory ratio %.3f (goal <= %.2f: %s)\n", peak[1] / peak[0], Goal,
        Verdict(peak[1] / peak[0]));
    return 0;
}
