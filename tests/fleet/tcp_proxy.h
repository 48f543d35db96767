/*
 * Listens on a kernel-chosen loopback port and, for each accepted client, opens a connection to
 * the target port and runs a pump thread that copies bytes both ways. The blackhole flag is read
 * by every thread: a running pump that sees it stops reading for good but keeps both sockets open,
 * and a connection accepted while it is set gets a thread that only holds its sockets. All threads
 * wake at least every 50 ms to check the stopping flag, so the destructor can close the listener
 * and join them. pumps_ is guarded by mutex_ because the acceptor appends to it.
 */
#pragma once
// A loopback TCP proxy for the network tests: forwards every connection to a port, and
// on `blackhole(true)` stops forwarding without closing anything, as a cut cable or a
// firewall that drops packets does (the far end hears nothing, not even a reset).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelmar::test {

class TcpProxy {
public:
    // Binding leaves the port at zero so the kernel picks a free one; getsockname then reads it
    // back for the tests' connection strings.
    explicit TcpProxy(int targetPort) : target_(targetPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~TcpProxy() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        // Joining under the lock cannot deadlock with the acceptor, which has already been joined
        // and no longer appends to pumps_.
        std::lock_guard lock(mutex_);
        for (std::thread& t : pumps_) t.join();
    }

    std::string port() const { return std::to_string(port_); }
    void blackhole(bool on) { blackholed_ = on; }

private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(target_));
            if (blackholed_ || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                // A new connection into the black hole is accepted and then never answered.
                std::lock_guard lock(mutex_);
                pumps_.emplace_back([this, client, server] { silent(client, server); });
                continue;
            }
            std::lock_guard lock(mutex_);
            pumps_.emplace_back([this, client, server] { pump(client, server); });
        }
    }
    void silent(int client, int server) {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(client);
        ::close(server);
    }
    void pump(int a, int b) {
        char buffer[65536];
        bool cut = false;
        while (!stopping_) {
            // Checked before each poll, so a connection is frozen within one 20 ms turn; clearing
            // the flag later does not revive it, and the client has to open a fresh connection.
            if (blackholed_) cut = true;  // once cut, this connection stays dead
            pollfd p[2]{{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            if (cut) continue;  // the bytes stay unread: nothing goes through, nothing is refused
            bool closed = false;
            for (int i = 0; i < 2; ++i) {
                // POLLHUP and POLLERR also lead to a read, whose zero or negative result ends this
                // pump and closes both sockets.
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    closed = true;
                    break;
                }
                const int to = i == 0 ? b : a;
                // Loops because write may take fewer bytes than asked; a failed write also ends
                // the pump.
                for (ssize_t sent = 0; sent < n;) {
                    const ssize_t w = ::write(to, buffer + sent, static_cast<size_t>(n - sent));
                    if (w <= 0) {
                        closed = true;
                        break;
                    }
                    sent += w;
                }
            }
            if (closed) break;
        }
        if (cut) {
            while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(a);
        ::close(b);
    }

    int target_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> blackholed_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
};

}  // namespace kelmar::test
