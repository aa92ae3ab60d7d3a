#include "support/loopback_http_server.h"

#include "support/hang_limit.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// Port 0 is valid here: binding to it makes the kernel choose a free port, which PortOf then reads
// back.
sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int PortOf(int socketDescriptor)
{
    sockaddr_in address;
    socklen_t length = sizeof(address);
    getsockname(socketDescriptor, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Hangups and errors also make poll return a positive count, so the caller goes on to recv and
// learns of them there. A timeout and an interrupted poll both give false, and the callers' loops
// simply ask again.
bool WaitReadable(int descriptor, int milliseconds)
{
    pollfd entry{descriptor, POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

bool SendAll(int descriptor, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error return; without it SIGPIPE could end the whole test process.
        const ssize_t count = send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
        {
            return false;
        }
        sent += static_cast<size_t>(count);
    }
    return true;
}

// Reads from the connection into the buffer until it holds at least `size` bytes; false when the connection
// ends, the server stops, or the client has been silent for the hang limit (a busy machine may keep a client
// from sending for a long while).
bool ReadAtLeast(int descriptor, std::string& buffer, size_t size, const std::atomic<bool>& stopping)
{
    char chunk[65536];
    while (buffer.size() < size)
    {
        // The limit starts afresh for each piece received, so it bounds the client's silence and
        // not the length of the whole transfer. The 50 ms wait sets how soon a stop is noticed.
        const auto giveUp = std::chrono::steady_clock::now() + VantorraTest::kHangLimit;
        while (!WaitReadable(descriptor, 50))
        {
            if (stopping || std::chrono::steady_clock::now() > giveUp)
            {
                return false;
            }
        }
        const ssize_t count = recv(descriptor, chunk, sizeof(chunk), 0);
        if (count <= 0)
        {
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(count));
    }
    return true;
}

// Searches again from the same offset after each read, so a marker split between two reads is
// still found. Asking for one byte more than the buffer holds means "wait for whatever comes
// next". Bytes past the marker stay in the buffer for the next step.
bool ReadUntil(int descriptor, std::string& buffer, const std::string& marker, size_t from, size_t& found,
               const std::atomic<bool>& stopping)
{
    while ((found = buffer.find(marker, from)) == std::string::npos)
    {
        if (!ReadAtLeast(descriptor, buffer, buffer.size() + 1, stopping))
        {
            return false;
        }
    }
    return true;
}

// Decodes a chunked body that starts at the position, part of which may already be in the buffer.
// For "5\r\nhello\r\n0\r\n\r\n" at position 0, the size line ends at 1, the data starts at 3 and
// 10 bytes are needed; "hello" is appended and the position becomes 10, where the zero chunk ends
// the body.
bool ReadChunkedBody(int descriptor, std::string& buffer, size_t position, std::string& body,
                     const std::atomic<bool>& stopping)
{
    for (;;)
    {
        size_t lineEnd = 0;
        if (!ReadUntil(descriptor, buffer, "\r\n", position, lineEnd, stopping))
        {
            return false;
        }
        // strtoul stops at the first character that is not a hex digit, so a chunk extension after
        // the size is ignored.
        const size_t chunkSize =
            std::strtoul(buffer.substr(position, lineEnd - position).c_str(), nullptr, 16);
        position = lineEnd + 2;
        if (0 == chunkSize)
        {
            size_t trailerEnd = 0;
            return ReadUntil(descriptor, buffer, "\r\n", position, trailerEnd, stopping);
        }
        if (!ReadAtLeast(descriptor, buffer, position + chunkSize + 2, stopping))
        {
            return false;
        }
        body.append(buffer, position, chunkSize);
        position += chunkSize + 2;
    }
}

} // namespace

std::string VantorraTest::ReceivedHttpRequest::GetHeaderValue(const std::string& name) const
{
    for (const std::string& line : headerLines)
    {
        const size_t colon = line.find(':');
        // The colon must stand right where the name ends, so "Content" does not match
        // "Content-Length: 5". A line without a colon gives npos and does not match either.
        if (colon == name.size() && 0 == strncasecmp(line.c_str(), name.c_str(), name.size()))
        {
            size_t start = colon + 1;
            while (start < line.size() && ' ' == line[start])
            {
                ++start;
            }
            return line.substr(start);
        }
    }
    return std::string();
}

VantorraTest::HttpReply VantorraTest::HttpReply::Make(int status, const std::string& reason,
                                                      const std::string& body,
                                                      const std::vector<std::string>& extraHeaders)
{
    HttpReply reply;
    reply.raw = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& header : extraHeaders)
    {
        reply.raw += header + "\r\n";
    }
    // A 204 reply has no body by definition, so it must not carry a Content-Length.
    if (204 != status)
    {
        reply.raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    reply.raw += "Connection: close\r\n\r\n" + body;
    return reply;
}

// The thread starts last, when the listener and the port are set. If a socket step fails, no
// thread runs and the port stays 0, which a test can check through GetPort.
VantorraTest::LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : mHandler(std::move(handler)), mListener(-1), mPort(0), mStopping(false)
{
    mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    if (mListener >= 0 && 0 == bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) &&
        0 == listen(mListener, 16))
    {
        mPort = PortOf(mListener);
        mThread = std::thread([this] { Serve(); });
    }
}

// The order matters: the flag ends the loops, the join waits until the thread no longer uses the
// listener, and only then is the descriptor closed. A handler that is still running delays the
// join.
VantorraTest::LoopbackHttpServer::~LoopbackHttpServer()
{
    mStopping = true;
    if (mThread.joinable())
    {
        mThread.join();
    }
    if (mListener >= 0)
    {
        close(mListener);
    }
}

std::string VantorraTest::LoopbackHttpServer::GetBaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + "/";
}

std::vector<VantorraTest::ReceivedHttpRequest> VantorraTest::LoopbackHttpServer::GetReceivedRequests() const
{
    // The server thread may be appending at the same time, so the caller gets a copy made under
    // the lock.
    std::lock_guard<std::mutex> lock(mMutex);
    return mReceived;
}

void VantorraTest::LoopbackHttpServer::Serve()
{
    while (!mStopping)
    {
        if (!WaitReadable(mListener, 50))
        {
            continue;
        }
        const int connection = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
        {
            // Connections are served one after another on this thread, so a silent reply keeps
            // later clients waiting until the server stops.
            ServeConnection(connection);
            close(connection);
        }
    }
}

void VantorraTest::LoopbackHttpServer::ServeConnection(int connection)
{
    std::string buffer;
    size_t headerEnd = 0;
    if (!ReadUntil(connection, buffer, "\r\n\r\n", 0, headerEnd, mStopping))
    {
        return;
    }

    ReceivedHttpRequest request;
    size_t lineStart = 0;
    // The last header line ends exactly at headerEnd, hence "<=". In "GET /a HTTP/1.1\r\nHost:
    // x\r\n\r\n" headerEnd is 24: the lines end at 15 and 24, and the next search finds 26 and
    // stops the loop.
    for (size_t lineEnd; (lineEnd = buffer.find("\r\n", lineStart)) <= headerEnd; lineStart = lineEnd + 2)
    {
        const std::string line = buffer.substr(lineStart, lineEnd - lineStart);
        if (0 == lineStart)
        {
            const size_t firstSpace = line.find(' ');
            const size_t secondSpace = line.find(' ', firstSpace + 1);
            request.method = line.substr(0, firstSpace);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters are taken from 4:
            // "/a".
            request.target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        }
        else
        {
            request.headerLines.push_back(line);
        }
    }

    if (!request.GetHeaderValue("Expect").empty())
    {
        // A client that sends Expect may hold its body back until it sees this interim reply, so
        // it must go out before the body is read.
        SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    const size_t bodyStart = headerEnd + 4;
    if (0 == strcasecmp(request.GetHeaderValue("Transfer-Encoding").c_str(), "chunked"))
    {
        ReadChunkedBody(connection, buffer, bodyStart, request.body, mStopping);
    }
    else
    {
        // Without a Content-Length the text is empty and the length 0, so the read returns at once
        // and the body stays empty.
        const size_t length = std::strtoul(request.GetHeaderValue("Content-Length").c_str(), nullptr, 10);
        ReadAtLeast(connection, buffer, bodyStart + length, mStopping);
        request.body = buffer.substr(bodyStart, length);
    }

    {
        // Recorded before the reply is sent, so a client that has its reply can already find the
        // request in the list. The lock is released before the handler runs, which lets the
        // handler call GetReceivedRequests without a deadlock.
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.push_back(request);
    }

    const HttpReply reply = mHandler(request);
    if (reply.silent)
    {
        while (!mStopping)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return;
    }
    SendAll(connection, reply.raw);
    // Closing only the sending side tells the client that the reply is complete while its
    // remaining bytes can still be read.
    shutdown(connection, SHUT_WR);
    // Drain until the client closes, so the reply is never cut off by a reset.
    std::string rest;
    // The size is only a ceiling; the call normally ends by returning false when the client
    // closes.
    ReadAtLeast(connection, rest, 1u << 30, mStopping);
}

VantorraTest::PythonServerProcess::PythonServerProcess(std::vector<std::string> arguments)
    : mPid(-1), mPort(FindFreeLoopbackPort()), mRunning(false)
{
    arguments.insert(arguments.begin(), "python3");
    for (std::string& argument : arguments)
    {
        // Only an argument that is exactly "{port}" is replaced, not one that merely contains it.
        if ("{port}" == argument)
        {
            argument = std::to_string(mPort);
        }
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        // These pointers lead into the strings themselves, so the arguments must not change
        // between here and the spawn.
        argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With its standard streams on /dev/null, the child neither reads the test's input nor mixes
    // its request log into the test's output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&mPid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (0 != spawned)
    {
        mPid = -1;
        // posix_spawnp returns the error number itself, so that value, not errno, is turned into
        // text.
        mFailure = std::string("python3 could not be started: ") + std::strerror(spawned);
        return;
    }

    // Python starts slowly on a busy machine (the TLS server imports ssl): it is waited for until it listens
    // or has ended, and only a server still silent after the hang limit is given up.
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    for (;;)
    {
        if (IsLoopbackPortOpen(mPort))
        {
            mRunning = true;
            return;
        }
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid)
        {
            // waitpid has reaped the child, so its PID may be reused; forgetting it keeps the
            // destructor from signalling another process.
            mPid = -1;
            mFailure = "python3 ended before it listened on port " + std::to_string(mPort) + " (" +
                       (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                          : "signal " + std::to_string(WTERMSIG(status))) +
                       ")";
            return;
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            // The PID is kept here, so the destructor still stops the slow child.
            mFailure = "python3 did not listen on port " + std::to_string(mPort) + " within " +
                       std::to_string(kHangLimit.count()) + " s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

VantorraTest::PythonServerProcess::~PythonServerProcess()
{
    // The guard matters because kill with -1 would signal every process the user may signal. The
    // wait afterwards reaps the child and blocks until it has ended.
    if (mPid > 0)
    {
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
}

VantorraTest::PythonHttpServer::PythonHttpServer(const std::string& folder)
    : PythonServerProcess({"-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "{port}"})
{
}

std::string VantorraTest::PythonHttpServer::GetBaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(GetPort()) + "/";
}

namespace
{

// With "-c", sys.argv[0] is "-c" itself, so the script's own arguments start at 1. Their order
// must match the list in the PythonHttpsServer constructor.
const char* const kHttpsServerScript = R"(
import functools, http.server, ssl, sys
port, folder, certificate, key = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
server = http.server.HTTPServer(("127.0.0.1", port), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
)";

} // namespace

VantorraTest::PythonHttpsServer::PythonHttpsServer(const std::string& folder,
                                                   const std::string& certificateFile,
                                                   const std::string& keyFile)
    : PythonServerProcess({"-c", kHttpsServerScript, "{port}", folder, certificateFile, keyFile})
{
}

std::string VantorraTest::PythonHttpsServer::GetBaseUrl() const
{
    return "https://127.0.0.1:" + std::to_string(GetPort()) + "/";
}

// The probe is bound but never listens, and it is closed before the return, so the port is not
// reserved for the caller.
int VantorraTest::FindFreeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int port = PortOf(probe);
    close(probe);
    return port;
}

// Makes a real connection and drops it at once, so a listening server sees a client that sends
// nothing. The kernel completes the connection from the listen queue, even before the server
// accepts it.
bool VantorraTest::IsLoopbackPortOpen(int port)
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(port);
    const bool open = 0 == connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(probe);
    return open;
}
