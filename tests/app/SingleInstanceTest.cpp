// One running instance per user: a later start hands its arguments over; a
// socket left by a crashed instance does not keep the next one from starting.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "app/SingleInstance.h"

using namespace korimba;

namespace {

/// Leaves a socket file at `path` that nobody listens on, as a crashed instance does.
bool leave_stale_socket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    if (static_cast<std::size_t>(bytes.size()) >= sizeof(address.sun_path)) return false;
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void later_start_forwards_its_arguments();
    void stale_socket_is_replaced();
    void lock_without_answer_is_unreachable();
};

void SingleInstanceTest::later_start_forwards_its_arguments() {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.start({}, "/"), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::received);

    // Blanks, non-ASCII and bytes that are no UTF-8 arrive as they were given.
    const std::vector<std::string> args = {"with blank/a.mp3", "曲", std::string("raw\xff", 4), ""};
    SingleInstance::Role role = SingleInstance::Role::Standalone;
    std::thread later([&] {
        SingleInstance second(dir.path());
        role = second.start(args, "/home/user/music");
    });
    QTRY_COMPARE(received.count(), 1);
    later.join();
    QCOMPARE(role, SingleInstance::Role::Forwarded);

    const auto forwarded = received.first().at(0).value<QList<QByteArray>>();
    QCOMPARE(forwarded.size(), static_cast<qsizetype>(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i)
        QCOMPARE(forwarded[static_cast<qsizetype>(i)], QByteArray::fromStdString(args[i]));
    QCOMPARE(received.first().at(1).toByteArray(), QByteArrayLiteral("/home/user/music"));
}

void SingleInstanceTest::stale_socket_is_replaced() {
    QTemporaryDir dir;
    SingleInstance probe(dir.path());
    QVERIFY(leave_stale_socket(probe.socket_path()));
    SingleInstance first(dir.path());
    QCOMPARE(first.start({}, "/"), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::received);
    std::thread later([&] { SingleInstance(dir.path()).start({"x"}, "/"); });
    QTRY_COMPARE(received.count(), 1);
    later.join();
}

void SingleInstanceTest::lock_without_answer_is_unreachable() {
    // An instance that holds the lock but never listens (hung at its start):
    // the later one gives up instead of waiting for ever or opening a second window.
    QTemporaryDir dir;
    QLockFile lock(dir.path() + QStringLiteral("/korimba.lock"));
    QVERIFY(lock.tryLock(0));
    SingleInstance later(dir.path(), 300);
    QCOMPARE(later.start({"x"}, "/"), SingleInstance::Role::Unreachable);
    QVERIFY(later.error().contains(later.socket_path()));
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
