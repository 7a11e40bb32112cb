// The bound of the thread-per-connection model for the load figures: a thread per accepted
// connection that answers every receive with the same fixed answer, without parsing anything.
// Usage: bare_server PORT BODY_BYTES CONTENT_TYPE   (listens on 127.0.0.1:PORT)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

void serve(int fd, std::shared_ptr<const std::string> answer) {
    char buffer[16 * 1024];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        std::size_t sent = 0;
        while (sent < answer->size()) {
            const ssize_t n =
                ::send(fd, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        if (sent < answer->size()) break;
    }
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_server PORT BODY_BYTES CONTENT_TYPE\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::size_t bodyBytes = std::strtoul(argv[2], nullptr, 10);
    // the header that KorvelHTTP sends: status line, Content-Type and Content-Length
    auto answer = std::make_shared<const std::string>(
        std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + argv[3] + "\r\nContent-Length: " +
        std::to_string(bodyBytes) + "\r\n\r\n" + std::string(bodyBytes, 'x'));

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        std::perror("bare_server: listen");
        return 1;
    }
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::thread(serve, fd, answer).detach();
    }
}
