#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zorps::test {

// A program of ours run as a real process, its standard output read line by line with bounded
// waits. Whatever is still running when the object goes is killed, so no test leaves one behind.
class ChildProcess {
public:
    ChildProcess(const std::string& exe, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env = {},
                 const std::vector<std::string>& unset_env = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            for (const auto& name : unset_env) unsetenv(name.c_str());
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        _fd = out[0];
        fcntl(_fd, F_SETFL, fcntl(_fd, F_GETFL) | O_NONBLOCK);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
        if (_fd >= 0) close(_fd);
    }

    bool started() const { return _pid > 0; }

    // The next whole line of output, waiting at most `limit`; nothing when none came.
    std::optional<std::string> next_line(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto nl = _buffer.find('\n'); nl != std::string::npos) {
                std::string line = _buffer.substr(0, nl);
                _buffer.erase(0, nl + 1);
                _lines.push_back(line);
                return line;
            }
            if (_eof) return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (!_read_some(static_cast<int>(std::max<long long>(left.count(), 0))) && left.count() <= 0) return std::nullopt;
        }
    }

    // Reads lines until one contains `text`; that line, or nothing after `limit`.
    std::optional<std::string> wait_for(const std::string& text,
                                        std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            const auto line = next_line(left);
            if (!line) return std::nullopt;
            if (line->find(text) != std::string::npos) return line;
        }
        return std::nullopt;
    }

    // Every line read so far.
    const std::vector<std::string>& lines() const { return _lines; }

    // The exit status once the process has ended within `limit`; the process is not stopped.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!_status && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _status = status;
                break;
            }
            _read_some(10);
        }
        while (_read_some(0)) {}
        if (!_status) return std::nullopt;
        // What is left unread counts as read, so lines() holds the whole output.
        while (next_line(std::chrono::milliseconds(0))) {}
        if (!_buffer.empty()) _lines.push_back(std::exchange(_buffer, std::string()));
        return WIFEXITED(*_status) ? WEXITSTATUS(*_status) : 128 + WTERMSIG(*_status);
    }

    // Sends `signal` and waits for the exit code.
    std::optional<int> stop(int signal = SIGTERM, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        if (_pid <= 0) return std::nullopt;
        if (!_status) kill(_pid, signal);
        return wait_exit(limit);
    }

private:
    bool _read_some(int timeout_ms) {
        if (_fd < 0) return false;
        pollfd p{_fd, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(_fd, buf, sizeof buf);
        if (n == 0) _eof = true;
        if (n <= 0) return false;
        _buffer.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t _pid = -1;
    int _fd = -1;
    std::string _buffer;
    std::vector<std::string> _lines;
    std::optional<int> _status;
    bool _eof = false;
};

}  // namespace zorps::test
