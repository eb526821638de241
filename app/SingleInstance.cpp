#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "core/windowing/HandOver.h"
#include "core/session/UserTexts.h"
#include "platform/PrivateFolder.h"

namespace korimba {

namespace {

// The hand-over: the later start sends its message, the running instance
// answers kAck, and the later start answers kConfirm. Only a confirmed
// message is taken in: a later start that gave up waiting has told its user
// that the paths were not added, so they must not turn up when a busy
// instance reads its socket at last. Once the paths are taken in, the running
// instance says kTaken; it says kNotTaken (or the connection just closes)
// when it ends first, so that the later start does not report them added.
constexpr char kAck = 'k';
constexpr char kConfirm = 'c';
constexpr char kTaken = 't';
constexpr char kNotTaken = 'n';

}  // namespace

void HandOverReply::operator()(bool taken) const {
    if (!socket_) return;  // the later start has gone
    socket_->write(taken ? &kTaken : &kNotTaken, 1);
    socket_->flush();
    socket_->disconnectFromServer();
}

SingleInstance::SingleInstance(QString folder, int forward_timeout_ms, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), forward_timeout_ms_(forward_timeout_ms) {}

SingleInstance::~SingleInstance() {
    if (server_.isListening()) server_.close();
}

QString SingleInstance::socket_path() const { return folder_ + QStringLiteral("/korimba.socket"); }

QString SingleInstance::default_folder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime);
    return QDir::tempPath() + QStringLiteral("/korimba-") + QString::fromStdString(platform::current_user_id());
}

SingleInstance::Role SingleInstance::start(const std::vector<std::string>& args, const std::string& cwd) {
    // In a shared temporary folder another user may have planted the name
    // first: a link to a folder of theirs, with a lock and a socket that would
    // take this start's paths. The lock and the socket are made only in a
    // folder that nobody else can enter or rename (the shared folder's sticky
    // bit keeps others from replacing it afterwards).
    const platform::PrivateFolderCheck check = platform::make_private_folder(QFile::encodeName(folder_).toStdString());
    if (!check.usable()) {
        error_ = QStringLiteral("the single-instance folder '%1' %2, so it is not used")
                     .arg(folder_, QString::fromStdString(check.description()));
        return Role::Standalone;
    }

    lock_ = std::make_unique<QLockFile>(folder_ + QStringLiteral("/korimba.lock"));
    // Only a lock whose process is gone is stale; age alone never is.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) return forward(args, cwd);
        error_ = QStringLiteral("cannot lock '%1'").arg(lock_->fileName());
        return Role::Standalone;
    }

    QLocalServer::removeServer(socket_path());  // left behind by a crashed instance
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socket_path())) {
        error_ = QStringLiteral("cannot listen on '%1': %2").arg(socket_path(), server_.errorString());
        return Role::Standalone;
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept_connections);
    return Role::Primary;
}

SingleInstance::Role SingleInstance::forward(const std::vector<std::string>& args, const std::string& cwd) {
    const HandOver hand_over{cwd, args};
    if (const std::size_t size = hand_over_cost(hand_over); size > kMostHandOverBytes) {
        error_ = QStringLiteral("the paths count for %1 bytes, more than the %2 a hand-over takes")
                     .arg(static_cast<qulonglong>(size))
                     .arg(static_cast<qulonglong>(kMostHandOverBytes));
        return Role::TooLarge;
    }
    const QByteArray message = QByteArray::fromStdString(hand_over_message(hand_over));
    // The running instance may hold the lock a moment before it listens.
    const QDeadlineTimer deadline(forward_timeout_ms_);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socket_path());
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(message);
            if (!socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            while (socket.bytesAvailable() < 1 &&
                   socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            }
            char ack = 0;
            if (socket.read(&ack, 1) != 1 || ack != kAck) break;
            // A byte into a local socket's buffer is written at once; the
            // deadline may have run out just now, though.
            socket.write(&kConfirm, 1);
            if (!socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(1000, deadline.remainingTime())))) break;
            // The paths wait behind the running instance's work (a long
            // search, a question): no deadline, but a closed connection ends it.
            while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(-1)) {
            }
            char taken = 0;
            if (socket.read(&taken, 1) == 1 && taken == kTaken) return Role::Forwarded;
            error_ = QStringLiteral("the running Korimba ended before it took the paths in");
            return Role::NotTaken;
        }
        if (deadline.hasExpired()) break;
        QThread::msleep(50);
    }
    error_ = QStringLiteral("the running Korimba did not answer on '%1'").arg(socket_path());
    return Role::Unreachable;
}

void SingleInstance::accept_connections() {
    struct Message {
        HandOverReader reader;
        bool acknowledged = false;
        bool confirmed = false;
    };
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto message = std::make_shared<Message>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, message] {
            const QByteArray bytes = socket->readAll();
            std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            if (!message->acknowledged) {
                std::size_t used = 0;
                const HandOverReader::State state = message->reader.feed(rest, used);
                rest.remove_prefix(used);
                if (state == HandOverReader::State::Reading) return;  // the rest is still on its way
                if (state != HandOverReader::State::Complete) {
                    // More than a hand-over takes, or no message at all: not a word more is read.
                    socket->abort();
                    return;
                }
                message->acknowledged = true;
                socket->write(&kAck, 1);
                socket->flush();
                if (rest.empty()) return;
            }
            if (rest.empty() || message->confirmed) return;  // past the confirmation nothing counts
            if (rest.front() != kConfirm) {
                socket->disconnectFromServer();
                return;
            }
            message->confirmed = true;
            HandOver taken = message->reader.take();
            QList<QByteArray> args;
            args.reserve(static_cast<qsizetype>(taken.args.size()));
            for (auto& arg : taken.args) args.append(QByteArray::fromStdString(arg));
            // The paths are taken in from the event loop, not inside this
            // socket's handler: a search may run for a long time. The socket
            // stays open for the reply.
            QMetaObject::invokeMethod(
                this,
                [this, args = std::move(args), cwd = QByteArray::fromStdString(taken.cwd), reply = HandOverReply(socket)] {
                    emit received(args, cwd, reply);
                },
                Qt::QueuedConnection);
        });
    }
}

StartOutcome start_outcome(SingleInstance::Role role, const QString& error, std::size_t path_count) {
    StartOutcome outcome;
    switch (role) {
        case SingleInstance::Role::Primary: break;
        case SingleInstance::Role::Standalone:
            outcome.warning = QStringLiteral("korimba: warning: %1; later starts will open their own window.").arg(error);
            break;
        case SingleInstance::Role::Forwarded:
            outcome.open_window = false;
            break;
        case SingleInstance::Role::TooLarge: {
            outcome.open_window = false;
            outcome.exit_status = 1;
            outcome.warning =
                QStringLiteral("korimba: another Korimba is running, but %1; the paths were not handed over.").arg(error);
            outcome.message = MessageRequest{too_large_hand_over_text(path_count), kNotAnsweringTitle, false, {}};
            break;
        }
        case SingleInstance::Role::Unreachable:
        case SingleInstance::Role::NotTaken: {
            outcome.open_window = false;
            outcome.exit_status = 1;
            outcome.warning =
                role == SingleInstance::Role::Unreachable
                    ? QStringLiteral("korimba: another Korimba is running, but %1; the paths were not handed over.").arg(error)
                    : QStringLiteral("korimba: %1; the paths were not added.").arg(error);
            outcome.message = MessageRequest{role == SingleInstance::Role::Unreachable ? not_handed_over_text(path_count)
                                                                                       : ended_before_taken_text(path_count),
                                             kNotAnsweringTitle, false, {}};
            break;
        }
    }
    return outcome;
}

}  // namespace korimba
