#pragma once

#include "targetdb/USSHForwarder.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Small TCP peers for the tunnel tests, all on 127.0.0.1.
namespace SSHTest
{

// A server that hands every accepted connection to a handler running on a
// thread of its own. Destruction stops accepting, cuts every connection
// still open and waits for the handlers.
class TTestServer
{
public:
    using THandler = std::function<void(int socket)>;
    explicit TTestServer(THandler handler);
    ~TTestServer();

    int Port() const { return FPort; }
    // Cuts every open connection, as a network failure would.
    void DropConnections();

private:
    void AcceptLoop();

    THandler FHandler;
    int FListener = -1;
    int FPort = 0;
    std::mutex FLock;
    std::vector<int> FOpen;
    std::vector<std::thread> FHandlers;
    std::thread FAcceptor;
};

// Handlers: echo everything until the client ends; say nothing and wait;
// close at once; send some text and close.
void Echo(int socket);
void StaySilent(int socket);
void CloseAtOnce(int socket);
TTestServer::THandler SendAndClose(QByteArray text);
// Relays each connection to another port on 127.0.0.1.
TTestServer::THandler RelayTo(int port);

// A connected client socket with send and receive timeouts, or -1.
int ConnectLoopback(int port, int timeoutSeconds = 30);
// Listens on `port` of 127.0.0.1 (or of every interface), as another program
// holding that port would; an empty handle when the port is taken.
TFileHandle HoldPort(int port, bool allInterfaces = false);
// A port nothing listens on (it was just free).
int ClosedPort();

// Byte i of the test stream with the given seed.
char PatternByte(qint64 i, unsigned seed);

struct TEchoResult
{
    qint64 Received = 0;
    qint64 FirstMismatch = -1; // offset of the first wrong byte, -1 when none
    bool operator==(const TEchoResult &) const = default;
};
// Sends `size` pattern bytes to an echo service at `port` while reading the
// echo back, then ends the sending side and reads until the end.
TEchoResult EchoThrough(int port, qint64 size, unsigned seed);

} // namespace SSHTest
