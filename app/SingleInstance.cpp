#include "app/SingleInstance.h"

#include <unistd.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace korimba {

namespace {

constexpr char kAck = 'k';
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

}  // namespace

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
    return QDir::tempPath() + QStringLiteral("/korimba-") + QString::number(::getuid());
}

SingleInstance::Role SingleInstance::start(const std::vector<std::string>& args, const std::string& cwd) {
    if (!QFileInfo::exists(folder_)) {
        if (!QDir().mkpath(folder_)) {
            error_ = QStringLiteral("cannot make the folder '%1'").arg(folder_);
            return Role::Standalone;
        }
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Another user's folder could hand this instance's paths to a stranger.
    if (QFileInfo(folder_).ownerId() != ::getuid()) {
        error_ = QStringLiteral("the folder '%1' belongs to another user").arg(folder_);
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
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        QList<QByteArray> list;
        for (const auto& arg : args) list.append(QByteArray::fromStdString(arg));
        out << QByteArray::fromStdString(cwd) << list;
    }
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
            if (socket.read(&ack, 1) == 1 && ack == kAck) return Role::Forwarded;
            break;
        }
        if (deadline.hasExpired()) break;
        QThread::msleep(50);
    }
    error_ = QStringLiteral("the running Korimba did not answer on '%1'").arg(socket_path());
    return Role::Unreachable;
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.setVersion(kStreamVersion);
            in.startTransaction();
            QByteArray cwd;
            QList<QByteArray> args;
            in >> cwd >> args;
            if (!in.commitTransaction()) return;  // the rest is still on its way
            socket->write(&kAck, 1);
            socket->flush();
            socket->disconnectFromServer();
            // The paths are taken in from the event loop, not inside this
            // socket's handler: a search may run for a long time.
            QMetaObject::invokeMethod(
                this, [this, args, cwd] { emit received(args, cwd); }, Qt::QueuedConnection);
        });
    }
}

}  // namespace korimba
