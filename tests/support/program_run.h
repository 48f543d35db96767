#pragma once
// One run of a program of the project as a process, with its own settings and state
// folders; standard output and error go to files beside them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelmar::test {

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProcessRun {
public:
    ProcessRun(const std::string& program, const std::filesystem::path& folder, const std::string& name,
               const std::vector<std::string>& args)
        : out_(folder / (name + ".out")), err_(folder / (name + ".err")) {
        std::filesystem::create_directories(folder / "config");
        std::filesystem::create_directories(folder / "state");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
            if (!std::freopen(out_.c_str(), "w", stdout) || !std::freopen(err_.c_str(), "w", stderr)) ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~ProcessRun() { kill(SIGKILL); }
    ProcessRun(const ProcessRun&) = delete;
    ProcessRun& operator=(const ProcessRun&) = delete;

    /// The exit status once the process has ended, checked without waiting.
    std::optional<int> exited() {
        if (!status_ && pid_ > 0) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        return status_;
    }
    /// Waits for the end, at most `limitS` real seconds, doing `meanwhile` in between;
    /// `meanwhile` returning false stops the wait early.
    std::optional<int> wait(double limitS, const std::function<bool()>& meanwhile = {}) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitS);
        while (!exited() && std::chrono::steady_clock::now() < until) {
            if (meanwhile && !meanwhile()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return exited();
    }
    /// Sends a signal unless the process has ended; SIGKILL also collects it.
    void kill(int signal) {
        if (pid_ <= 0 || exited()) return;
        ::kill(pid_, signal);
        if (signal == SIGKILL) {
            int raw = 0;
            ::waitpid(pid_, &raw, 0);
            status_ = 128 + SIGKILL;
        }
    }
    std::string out() const { return fileText(out_); }
    std::string err() const { return fileText(err_); }

private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace kelmar::test
