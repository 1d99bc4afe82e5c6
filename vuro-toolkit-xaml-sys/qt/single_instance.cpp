// One running instance per application id. The first start holds a lock
// on a file and listens on a local socket, both in the user's private runtime
// folder; a later start sends its arguments over the socket, waits for the
// answer and exits when they were taken. The running instance brings its
// main window forward and hands the arguments to the instance callback. A
// connection whose frame is not complete within a few seconds is closed, so
// stalled senders cannot pile up open sockets.

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include "app_runtime.hpp"
#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "common/instance_handoff.hpp"
#include "common/list_text.hpp"
#include "desktop_move.hpp"
#include "host_window.hpp"
#include "launcher_entry.hpp"
#include "single_instance.hpp"
#include "top_level.hpp"
#include "vuro/xaml/shell_services.h"

namespace vuro::xaml::qt {

namespace {

constexpr int find_attempts = 50;
constexpr int attempt_wait_ms = 100;
constexpr int answer_wait_ms = 5000;
constexpr char accepted = 1;

// A later start writes its frame at once; a sender that leaves it unfinished
// this long is not one.
int g_frame_wait_ms = 5000;

void report(const char* line) {
    std::fprintf(stderr, "vuro-toolkit-winui: %s\n", line);
    std::fflush(stderr);
}

void bring_main_window_forward() {
    HostWindow* host = main_window();
    QWidget* window = host != nullptr ? host->window.data() : nullptr;
    if (window == nullptr) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // The person clicked the link where they are: the window comes there.
    move_to_shown_desktop(window);
    show_in_front(window);
}

bool carries_script_url(const std::string& payload) {
    for (const std::string& argument : split_arguments(payload)) {
        if (is_script_url(argument)) return true;
    }
    return false;
}

// The instance lock: held while its descriptor is open, and let go by the
// system when the process ends however it ends, so no lock outlives its
// holder. Nothing is written into the file: it only names the lock.
class InstanceLock {
public:
    enum class Outcome { Held, Taken, Failed };

    static std::pair<Outcome, std::unique_ptr<InstanceLock>> acquire(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return {Outcome::Failed, nullptr};
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const Outcome outcome = errno == EWOULDBLOCK ? Outcome::Taken : Outcome::Failed;
            ::close(fd);
            return {outcome, nullptr};
        }
        return {Outcome::Held, std::unique_ptr<InstanceLock>(new InstanceLock(fd))};
    }

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { ::close(fd_); }

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

// The listening side of the first start: each connection sends one frame.
// It listens on the socket itself: Qt's local server drew in code that only
// the start ran, a temporary folder to create the socket in among it, where
// the private runtime folder already keeps the socket to its user. A
// connection, which comes later, is read through Qt's local socket.
class InstanceServer final : public QObject {
public:
    InstanceServer(std::unique_ptr<InstanceLock> lock, std::string socket_path)
        : lock_(std::move(lock)), socket_path_(std::move(socket_path)) {}

    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    ~InstanceServer() override {
        if (listening_ < 0) return;
        delete notifier_;
        ::close(listening_);
        ::unlink(socket_path_.c_str());
    }

    bool listen() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socket_path_.size() >= sizeof(address.sun_path)) return false;
        socket_path_.copy(address.sun_path, socket_path_.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        // The lock is ours, so a socket left at the path belongs to a start
        // that is gone. The socket's mode, set before it is bound, is the
        // file's: its user's alone.
        ::unlink(socket_path_.c_str());
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return false;
        }
        if (::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            ::unlink(socket_path_.c_str());
            return false;
        }
        listening_ = fd;
        notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { take_connections(); });
        return true;
    }

private:
    void take_connections() {
        for (;;) {
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            auto* socket = new QLocalSocket(this);
            if (!socket->setSocketDescriptor(fd)) {
                ::close(fd);
                delete socket;
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(g_frame_wait_ms, socket, [socket] {
                if (socket->state() == QLocalSocket::UnconnectedState) return;
                report("closing an instance connection whose frame stayed incomplete");
                socket->abort();
            });
            auto received = std::make_shared<std::string>();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, received] { read(socket, *received); });
            if (socket->bytesAvailable() > 0) read(socket, *received);
        }
    }

    static void read(QLocalSocket* socket, std::string& received) {
        const QByteArray bytes = socket->readAll();
        received.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const DecodedFrame frame = decode_handoff(received);
        if (frame.status == FrameStatus::Incomplete) return;
        if (frame.status == FrameStatus::Complete) {
            socket->write(&accepted, 1);
            socket->flush();
            deliver_handoff(frame.payload);
        }
        received.clear();
        socket->disconnectFromServer();
    }

    std::unique_ptr<InstanceLock> lock_;
    std::string socket_path_;
    int listening_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

InstanceServer*& instance_server() {
    static InstanceServer* server = nullptr;
    return server;
}

// A later start: hands the arguments over; answers whether they were taken.
bool hand_over(const QString& socket_path) {
    QLocalSocket socket;
    QElapsedTimer clock;
    for (int attempt = 0; attempt < find_attempts; ++attempt) {
        socket.connectToServer(socket_path);
        if (socket.waitForConnected(attempt_wait_ms)) break;
        socket.abort();
    }
    if (socket.state() != QLocalSocket::ConnectedState) return false;
    const std::string frame = encode_handoff(join_arguments(own_arguments()));
    socket.write(frame.data(), static_cast<qint64>(frame.size()));
    if (!socket.waitForBytesWritten(answer_wait_ms)) return false;
    clock.start();
    while (socket.bytesAvailable() < 1 && clock.elapsed() < answer_wait_ms) {
        if (!socket.waitForReadyRead(static_cast<int>(answer_wait_ms - clock.elapsed()))) break;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == accepted;
}

std::int32_t claim(const char* app_id) {
    const std::string_view id = list_text(app_id);
    if (id.empty()) return 1;
    if (!bootstrap_app_runtime()) return 1;
    set_launcher_app_id(id);
    const auto folder = instance_folder(std::getenv("XDG_RUNTIME_DIR"));
    if (!folder) {
        report("no private runtime folder; running without a single instance");
        return 1;
    }
    if (auto ready = ensure_private_folder(*folder); !ready) {
        report(ready.error().c_str());
        return 1;
    }
    const std::string stem = instance_stem(id);
    const std::string lock_path = (*folder / (stem + ".lock")).string();
    const std::string socket_path = (*folder / (stem + ".socket")).string();
    auto [outcome, lock] = InstanceLock::acquire(lock_path);
    if (outcome == InstanceLock::Outcome::Failed) {
        report("the instance lock could not be opened; running without a single instance");
        return 1;
    }
    if (outcome == InstanceLock::Outcome::Taken) {
        if (hand_over(QString::fromStdString(socket_path))) return 0;
        report("another instance holds the app id but did not answer");
        return 1;
    }
    // The first start keeps the lock and the socket for the life of the process.
    auto* server = new InstanceServer(std::move(lock), socket_path);
    if (!server->listen()) report("the instance socket could not be opened");
    delete instance_server();
    instance_server() = server;
    return 1;
}

}  // namespace

void deliver_handoff(const std::string& payload) {
    if (carries_script_url(payload)) {
        // Taken, so the other start ends, but never opened.
        report("a handed-off start carried a script URL; it was dropped");
        return;
    }
    bring_main_window_forward();
    auto callback = window_callbacks().instance;
    if (callback == nullptr) return;
    run_callback("instance callback", [&] {
        callback(reinterpret_cast<const std::uint8_t*>(payload.data()), static_cast<std::uint32_t>(payload.size()));
    });
}

void set_instance_frame_wait_for_tests(int ms) { g_frame_wait_ms = ms; }

void release_instance_for_tests() {
    delete instance_server();
    instance_server() = nullptr;
}

}  // namespace vuro::xaml::qt

extern "C" {

int32_t vuro_xaml_claim_instance(const char* app_id) {
    return vuro::xaml::entry("vuro_xaml_claim_instance", 1, [&] { return vuro::xaml::qt::claim(app_id); });
}

}  // extern "C"
