#pragma once

// Real HTTP servers on 127.0.0.1 for network tests: one of our own on a thread of the test process (it
// understands uploads in chunks and can stay silent), and Python's http.server in a child process whose
// own PID is the only one ever stopped.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace VantorraTest
{

struct ReceivedHttpRequest
{
    std::string method;
    std::string target;
    std::vector<std::string> headerLines;
    std::string body;

    // The value of the first header with that name (compared without case), or empty.
    std::string GetHeaderValue(const std::string& name) const;
};

// What the server does with a request: send the raw reply bytes, or keep the connection open without a word
// until the server stops.
struct HttpReply
{
    std::string raw;
    bool silent = false;

    // A complete HTTP/1.1 reply with Content-Length and "Connection: close".
    static HttpReply Make(int status, const std::string& reason, const std::string& body,
                          const std::vector<std::string>& extraHeaders = {});
};

class LoopbackHttpServer
{
public:
    using Handler = std::function<HttpReply(const ReceivedHttpRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();

    int GetPort() const { return mPort; }
    std::string GetBaseUrl() const;

    std::vector<ReceivedHttpRequest> GetReceivedRequests() const;

private:
    void Serve();
    void ServeConnection(int connection);

    Handler mHandler;
    int mListener;
    int mPort;
    std::atomic<bool> mStopping;
    mutable std::mutex mMutex;
    std::vector<ReceivedHttpRequest> mReceived;
    std::thread mThread;
};

// A Python server in a child process on a free loopback port; only that child's own PID is ever stopped.
class PythonServerProcess
{
public:
    // The arguments after "python3"; each "{port}" in them becomes the chosen port.
    explicit PythonServerProcess(std::vector<std::string> arguments);
    ~PythonServerProcess();

    PythonServerProcess(const PythonServerProcess&) = delete;
    PythonServerProcess& operator=(const PythonServerProcess&) = delete;

    // False when the server ended, or was still not listening after the hang limit; Failure() says which.
    bool IsRunning() const { return mRunning; }
    const std::string& Failure() const { return mFailure; }
    int GetPort() const { return mPort; }

private:
    pid_t mPid;
    int mPort;
    bool mRunning;
    std::string mFailure;
};

// "python3 -m http.server" serving a folder.
class PythonHttpServer : public PythonServerProcess
{
public:
    explicit PythonHttpServer(const std::string& folder);
    std::string GetBaseUrl() const;
};

// Python's http.server behind TLS with the given certificate and key files.
class PythonHttpsServer : public PythonServerProcess
{
public:
    PythonHttpsServer(const std::string& folder, const std::string& certificateFile,
                      const std::string& keyFile);
    std::string GetBaseUrl() const;
};

// A loopback port that nothing listens on at the moment of the call.
int FindFreeLoopbackPort();

// Whether something accepts connections on the loopback port.
bool IsLoopbackPortOpen(int port);

} // namespace VantorraTest
