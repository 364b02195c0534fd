#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

struct ssh_session_struct;

// Owner of a libssh session: says goodbye to the server, then frees it.
struct TSSHSessionFree
{
    void operator()(ssh_session_struct *session) const noexcept;
};
using TSSHSession = std::unique_ptr<ssh_session_struct, TSSHSessionFree>;

// A socket or pipe descriptor, closed with its owner.
class TFileHandle
{
public:
    explicit TFileHandle(int fd = -1) noexcept : FFd(fd) {}
    TFileHandle(TFileHandle &&other) noexcept : FFd(other.Release()) {}
    TFileHandle &operator=(TFileHandle &&other) noexcept;
    TFileHandle(const TFileHandle &) = delete;
    TFileHandle &operator=(const TFileHandle &) = delete;
    ~TFileHandle();

    int Get() const noexcept { return FFd; }
    int Release() noexcept;
    explicit operator bool() const noexcept { return FFd >= 0; }

private:
    int FFd;
};

// Listens on 127.0.0.1 at `port`, moving on to the next port while the one
// tried is taken; `port` ends on the port listened on. Raises "Can not use
// SSH tunneling: bing listen port error." after the twentieth taken port,
// leaving `port` on that last one.
TFileHandle ListenOnFreeLocalPort(int &port);

// Carries every connection accepted on a listening socket through its own
// direct-tcpip channel of an SSH session, on a thread of its own. The session
// must be connected and authenticated, and must outlive the forwarder; once
// the forwarder exists, only its thread touches the session.
class TSSHForwarder
{
public:
    TSSHForwarder(ssh_session_struct *session, TFileHandle listener, const QString &destHost, int destPort,
                  int localPort);
    ~TSSHForwarder();

    // Ends every forwarded connection and waits for the thread. Idempotent.
    void Stop() noexcept;
    // False once stopped or once the SSH connection was lost.
    bool IsRunning() const noexcept { return FRunning.load(); }

private:
    class TLoop;
    std::unique_ptr<TLoop> FLoop;
    std::atomic<bool> FRunning{true};
    std::thread FThread;
};
