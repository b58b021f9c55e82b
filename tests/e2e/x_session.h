#pragma once

// Drives the demo programs as a person would, on a virtual display of its
// own: an Xvfb server per test (so tests run in parallel), a scratch copy of
// the demo's data as working directory, xdotool for keys, ImageMagick's
// import for screenshots. Everything waits by polling with a deadline.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_file.h"

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline void sleepMs(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// Starts a program with extra environment variables ("NAME=value" sets,
// a bare "NAME" removes), in a working directory, standard output and error
// to files (or /dev/null).
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& cwd = "", const std::string& out = "/dev/null",
                   const std::string& err = "/dev/null", int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    setpgid(0, 0);
    for (const std::string& e : env) {
        if (e.find('=') == std::string::npos) {
            unsetenv(e.c_str());
        } else {
            putenv(strdup(e.c_str()));
        }
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
        _exit(127);
    }
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd) {
            close(fd);
        }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// The exit status of a child, or nothing when it is still running at the
// deadline. A child killed by a signal gives 128 + the signal.
inline std::optional<int> waitExit(pid_t pid, milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (r < 0 || Clock::now() >= until) {
            return std::nullopt;
        }
        sleepMs(10);
    }
}

inline void stop(pid_t& pid)
{
    if (pid > 0) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

inline std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A connection to a test's display. Windows come and go while the tests look
// at them (SDL makes its window anew when it binds a renderer to it): a
// request about one that has just gone fails, and the caller sees the
// failure, instead of Xlib's default of ending the test program.
inline Display* openDisplay(const std::string& name)
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return XOpenDisplay(name.c_str());
}

// One virtual screen, with or without a window manager, taken down with the
// test.
class XServer {
public:
    explicit XServer(int width = 1280, int height = 1024, bool windowManager = false)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                         "-noreset"},
                        {}, "", "/dev/null", "/dev/null", fds[1]);
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto until = Clock::now() + milliseconds(10000);
        while (Clock::now() < until && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) > 0) {
                char c[16];
                const ssize_t n = read(fds[0], c, sizeof c);
                if (n <= 0) {
                    break;
                }
                number.append(c, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            return;
        }
        number.resize(number.find('\n'));
        display_ = ":";
        display_ += number;
        if (windowManager) {
            manager_ = spawn({"matchbox-window-manager", "-use_titlebar", "no"}, {"DISPLAY=" + display_});
            // Ready once it owns the root window's substructure redirection.
            const auto wmUntil = Clock::now() + milliseconds(5000);
            while (Clock::now() < wmUntil && !hasWindowManager()) {
                sleepMs(20);
            }
        }
    }
    ~XServer()
    {
        stop(manager_);
        stop(server_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

    // Runs an X client to its end and returns its standard output.
    std::string run(const std::vector<std::string>& argv) const
    {
        char path[] = "/tmp/velmorra-e2e-out-XXXXXX";
        const int fd = mkstemp(path);
        close(fd);
        const pid_t pid = spawn(argv, {"DISPLAY=" + display_}, "", path);
        if (!waitExit(pid, milliseconds(10000))) {
            pid_t stuck = pid;
            stop(stuck);
        }
        std::string out = readFile(path);
        unlink(path);
        return out;
    }

    // A shown window whose title is exactly `title`, 0 when none appears before
    // the deadline. Titles are read as UTF-8 or as plain text, which is how
    // SDL's message boxes and windows set them.
    unsigned long findWindow(const std::string& title, milliseconds timeout) const
    {
        const auto until = Clock::now() + timeout;
        do {
            if (Display* x = openDisplay(display_)) {
                const unsigned long found = search(x, DefaultRootWindow(x), title);
                XCloseDisplay(x);
                if (found != 0) {
                    return found;
                }
            }
            sleepMs(50);
        } while (Clock::now() < until);
        return 0;
    }

    void focus(unsigned long window) const { run({"xdotool", "windowfocus", "--sync", std::to_string(window)}); }

    void key(unsigned long window, const std::string& name) const
    {
        focus(window);
        run({"xdotool", "key", name});
    }

    // A screenshot of a window's client area ("root" for the whole screen).
    DecodedImage screenshot(const std::string& window) const
    {
        char path[] = "/tmp/velmorra-e2e-shot-XXXXXX";
        const int fd = mkstemp(path);
        close(fd);
        const std::string png = std::string(path) + ".png";
        run({"import", "-window", window, "-depth", "8", "PNG24:" + png});
        DecodedImage image;
        decodeImageFile(png.c_str(), image);
        unlink(path);
        unlink(png.c_str());
        return image;
    }

    // What a click on the window's close box sends.
    void requestClose(unsigned long window) const
    {
        Display* x = openDisplay(display_);
        if (x == nullptr) {
            return;
        }
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &e);
        XCloseDisplay(x);
    }

    // Whether the pointer currently shows no visible pixel.
    std::optional<bool> cursorHidden() const
    {
        Display* x = openDisplay(display_);
        if (x == nullptr) {
            return std::nullopt;
        }
        std::optional<bool> hidden;
        if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
            bool visible = false;
            for (int i = 0; i < image->width * image->height; ++i) {
                visible = visible || (image->pixels[i] & 0xFF000000ul) != 0;
            }
            hidden = !visible;
            XFree(image);
        }
        XCloseDisplay(x);
        return hidden;
    }

private:
    static std::string titleOf(Display* x, Window w)
    {
        const Atom utf8Name = XInternAtom(x, "_NET_WM_NAME", False);
        for (const Atom property : {utf8Name, static_cast<Atom>(XA_WM_NAME)}) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                                   &data) == Success &&
                data != nullptr) {
                std::string title(reinterpret_cast<char*>(data), count);
                XFree(data);
                if (format == 8) {
                    return title;
                }
            }
        }
        return "";
    }

    // Only windows on screen count: SDL names its windows before it shows
    // them, and a hidden window cannot take the keyboard.
    static unsigned long search(Display* x, Window w, const std::string& title)
    {
        XWindowAttributes attributes{};
        if (titleOf(x, w) == title && XGetWindowAttributes(x, w, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            return w;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        unsigned long found = 0;
        if (XQueryTree(x, w, &root, &parent, &children, &count) != 0) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                found = search(x, children[i], title);
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
        return found;
    }

    bool hasWindowManager() const
    {
        Display* x = openDisplay(display_);
        if (x == nullptr) {
            return false;
        }
        const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
        bool found = false;
        if (check != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                   &after, &data) == Success &&
                data != nullptr) {
                found = count == 1;
                XFree(data);
            }
        }
        XCloseDisplay(x);
        return found;
    }

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
};

// One run of a demo program in a scratch copy of the demo's data.
class DemoRun {
public:
    DemoRun(const XServer& x, const std::string& program, const fs::path& data)
    {
        char pattern[] = "/tmp/velmorra-e2e-XXXXXX";
        dir_ = mkdtemp(pattern);
        // Not the scene dumps: every load of a scene rewrites its dump, and
        // tests that load the demo's scenes in place may be doing so while
        // this copy runs. The program writes its own.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
            const fs::path target = dir_ / fs::relative(entry.path(), data);
            if (entry.is_directory()) {
                fs::create_directories(target);
            } else if (entry.path().filename() != "scene.txt") {
                fs::copy_file(entry.path(), target);
            }
        }
        program_ = program;
        display_ = x.display();
    }
    ~DemoRun()
    {
        stop(pid_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    const fs::path& dir() const { return dir_; }

    void start(const std::vector<std::string>& extraEnv = {})
    {
        std::vector<std::string> env = {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        pid_ = spawn({program_}, env, dir_.string(), (dir_ / "stdout.txt").string(), (dir_ / "stderr.txt").string());
    }

    std::optional<int> waitExit(milliseconds timeout)
    {
        const std::optional<int> status = e2e::waitExit(pid_, timeout);
        if (status) {
            pid_ = -1;
        }
        return status;
    }

    // Still running: not exited (an exited child is left for waitExit).
    bool running() const
    {
        if (pid_ <= 0) {
            return false;
        }
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    std::string errors() const { return readFile(dir_ / "stderr.txt"); }

    std::vector<double> marks() const
    {
        std::vector<double> values;
        std::istringstream in(readFile(dir_ / "synch.txt"));
        std::string line;
        while (std::getline(in, line)) {
            values.push_back(std::stod(line));
        }
        return values;
    }
    std::string marksText() const { return readFile(dir_ / "synch.txt"); }

private:
    fs::path dir_;
    std::string program_;
    std::string display_;
    pid_t pid_ = -1;
};

} // namespace e2e
