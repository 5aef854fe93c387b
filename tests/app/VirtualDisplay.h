#pragma once
// The window tests' world: a virtual X server of the test's own on a free
// display, the runner started on it as its own process, and the window
// system's tools (xdotool) sending it keys and clicks. Waits are bounded
// polls in real time: the runner plays in real time in its window.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace window_test {

using namespace std::chrono_literals;

// The environment with DISPLAY set to `display` (or taken out when empty).
// Under the sanitizers a windowed runner is not checked for leaks: the
// window system's libraries (D-Bus, the GL driver, unloaded at exit) keep
// allocations to the end of the process. Every other check stays, and the
// runner's own code is leak-checked in-process by the other tests.
inline std::vector<std::string> EnvironmentWith(const std::string& display) {
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=";
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0)
            continue;
        if (v.rfind(asan, 0) == 0) {
            asan = v + ":";
            continue;
        }
        env.push_back(v);
    }
    env.push_back(asan + "detect_leaks=0");
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// A program started with its output in a file; -1 when it could not start.
inline pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& outputFile = "/dev/null") {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    // Nothing else of the test's: a program left running after a failed test
    // would hold the test runner's output pipe open, and the whole run would
    // wait on it.
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    // A process group of its own, whose parent is the test: a test that
    // stops the runner (SIGSTOP) leaves a stopped member in its group, and a
    // group orphaned while it has one is hung up by the kernel (SIGHUP; seen
    // when the whole run was started in the background from a shell that
    // then ended, the runner "ended by signal 1").
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The exit status, or -1 when the program has not ended within `limit`
// (it is killed then).
inline int Wait(pid_t pid, std::chrono::milliseconds limit) {
    if (pid <= 0) return -1;
    auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

inline std::string ReadFile(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Polls a file until it holds this text; false when it has not within `limit`.
inline bool WaitForText(const std::string& path, const std::string& text, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class VirtualDisplay {
public:
    // An X server at 1920x1080 on the first free display; Ok() false when
    // it could not start (Xvfb missing).
    explicit VirtualDisplay(const std::string& scratch) : scratch_(scratch) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // The display number comes back on descriptor 3; the server keeps
        // nothing else of the test's open (see Start).
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24",
                                         "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, fds[1], 3);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, (scratch + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclosefrom_np(&files, 4);
        std::vector<std::string> env = EnvironmentWith("");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&server_, "Xvfb", &files, nullptr, argv.data(), envp.data()) != 0) server_ = -1;
        posix_spawn_file_actions_destroy(&files);
        close(fds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c;
        while (server_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            Wait(server_, 5000ms);
        }
    }
    bool Ok() const { return !display_.empty(); }
    const std::string& Name() const { return display_; }
    pid_t Server() const { return server_; }
    std::vector<std::string> Environment() const { return EnvironmentWith(display_); }

    // xdotool on this display; its output.
    std::string Tool(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        std::string out = scratch_ + "/xdotool.out";
        pid_t pid = Start(args, Environment(), out);
        Wait(pid, 10000ms);
        return ReadFile(out);
    }
    // The runner's window once it is mapped; empty when none came.
    std::string FindWindow() const {
        std::string id = Tool({"search", "--sync", "--onlyvisible", "--name", "Bear World"});
        return id.substr(0, id.find('\n'));
    }
    // What the close button of a window manager does: asks the window to
    // close (WM_DELETE_WINDOW), through Xlib found at run time.
    bool AskToClose(const std::string& window) const;

private:
    std::string scratch_;
    std::string display_;
    pid_t server_ = -1;
};

inline bool VirtualDisplay::AskToClose(const std::string& windowText) const {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using SendEvent = int (*)(void*, unsigned long, int, long, void*);
    using CloseDisplay = int (*)(void*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<SendEvent>(dlsym(x11, "XSendEvent"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    using ErrorHandler = int (*)(void*, void*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
    using Sync = int (*)(void*, int);
    auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    void* d = open && intern && send && closeDisplay && setErrorHandler && sync ? open(display_.c_str()) : nullptr;
    if (!d) {
        dlclose(x11);
        return false;
    }
    // Xlib's XClientMessageEvent, inside the 24 longs of an XEvent.
    struct ClientMessage {
        int type;
        unsigned long serial;
        int sendEvent;
        void* display;
        unsigned long window;
        unsigned long messageType;
        int format;
        long data[5];
    };
    union {
        ClientMessage message;
        long pad[24];
    } event{};
    constexpr int kClientMessage = 33;
    const unsigned long window = std::strtoul(windowText.c_str(), nullptr, 10);
    event.message.type = kClientMessage;
    event.message.display = d;
    event.message.window = window;
    event.message.messageType = intern(d, "WM_PROTOCOLS", 0);
    event.message.format = 32;
    event.message.data[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", 0));
    // Xlib's own handler ends the process on an error (a window already
    // gone), which would leave the test's server and runner behind: here the
    // error makes the request fail.
    static bool failed;
    failed = false;
    const ErrorHandler before = setErrorHandler([](void*, void*) {
        failed = true;
        return 0;
    });
    bool sent = send(d, window, 0, 0, &event) != 0;
    sync(d, 0);
    sent = sent && !failed;
    closeDisplay(d);
    setErrorHandler(before);
    dlclose(x11);
    return sent;
}

}  // namespace window_test
