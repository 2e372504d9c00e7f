// Time from a program's start to its first top-level window being mapped on the X server.
//
//   start_window PROGRAM [ARGS...]
//
// Prints two figures on stdout, in milliseconds: the wall-clock time, then the CPU time the
// program's threads had used by then (from /proc/PID/task/*/schedstat, which counts nanoseconds;
// on a loaded machine the CPU time says more than the wall clock). Then it ends the program. The clock is
// read just before fork(); the end point is the MapNotify of a window of the started process
// (_NET_WM_PID), seen through SubstructureNotify on the root window, so the figure carries no
// polling delay. Needs DISPLAY (Xvfb does) and no window manager in between. Exit 1 when no
// window of the program appears within 20 s.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The process id a window names as its owner, 0 when it names none.
pid_t windowPid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmPid)
{
    const auto cookie = xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) return 0;
    return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

// Nanoseconds on the CPU of every thread of `pid` so far.
double cpuMs(pid_t pid)
{
    double ns = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double onCpu = 0;
        if (in >> onCpu) ns += onCpu;
    }
    return ns / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: start_window PROGRAM [ARGS...]\n");
        return 2;
    }
    // A server started a moment ago may not take connections yet.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    for (int i = 0; i < 100 && xcb_connection_has_error(c); ++i) {
        xcb_disconnect(c);
        ::usleep(50000);
        c = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "start_window: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");

    const auto t0 = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) return 2;
    if (child == 0) {
        ::close(xcb_get_file_descriptor(c));
        ::execvp(argv[1], argv + 1);
        std::_Exit(127);
    }

    const auto deadline = t0 + std::chrono::seconds(20);
    double shownMs = -1;
    double shownCpuMs = -1;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (shownMs < 0 && Clock::now() < deadline) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto now = Clock::now();
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                if (!map->override_redirect && windowPid(c, map->window, netWmPid) == child) {
                    shownMs = std::chrono::duration<double, std::milli>(now - t0).count();
                    shownCpuMs = cpuMs(child);
                }
            }
            std::free(e);
            if (shownMs >= 0) break;
        }
        if (shownMs >= 0 || xcb_connection_has_error(c)) break;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "start_window: %s ended before showing a window\n", argv[1]);
            xcb_disconnect(c);
            return 1;
        }
        ::poll(&pfd, 1, 10);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    xcb_disconnect(c);
    if (shownMs < 0) {
        std::fprintf(stderr, "start_window: no window of %s within 20 s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f %.3f\n", shownMs, shownCpuMs);
    return 0;
}
