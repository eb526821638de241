// One running instance per user: a later start hands its arguments over; a
// socket left by a crashed instance does not keep the next one from starting;
// a folder that another user could have planted is never used; a running
// instance that does not answer is told in a box.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QDataStream>

#include "app/QtModals.h"
#include "core/windowing/HandOver.h"
#include "app/SingleInstance.h"
#include "tests/core/Unprivileged.h"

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

/// Sets an environment variable (or unsets it, for a null value) until the end of the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

/// What another user plants as the fallback folder in a shared temporary folder.
enum class Plant {
    LinkToSharedFolder,  ///< a link to a folder open to all, in which a fake instance runs
    OtherUsersFolder,    ///< a real folder of the user nobody
    OpenFolder,          ///< the user's own folder, but mode 0755
};

/// `path` and its contents, sorted, to compare before and after.
QStringList entries_of(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

/// Runs `answer` on the modal window once it is open; a window that a failed
/// check left open is closed, so that the test ends.
void when_open(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible()) dialog->reject();
        }
    });
    timer->start();
}

/// Answers every hand-over as the main window does once the paths are taken in.
void take_hand_overs(SingleInstance& running, bool taken = true) {
    QObject::connect(&running, &SingleInstance::received, &running,
                     [taken](const QList<QByteArray>&, const QByteArray&, const HandOverReply& reply) { reply(taken); });
}

}  // namespace

Q_DECLARE_METATYPE(Plant)

class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void later_start_forwards_its_arguments();
    void stale_socket_is_replaced();
    void lock_without_answer_is_unreachable();
    void paths_given_up_on_are_not_taken_in();
    void later_start_hears_its_paths_were_not_taken();
    void planted_fallback_folder_is_not_used_data();
    void planted_fallback_folder_is_not_used();
    void outcome_of_each_role_data();
    void outcome_of_each_role();
    void unanswered_start_shows_a_box();
    void message_is_what_qdatastream_writes();
    void more_than_a_hand_over_takes_is_told_and_not_sent();
    void a_message_saying_it_is_too_large_is_dropped_at_once();
};

void SingleInstanceTest::later_start_forwards_its_arguments() {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.start({}, "/"), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::received);
    take_hand_overs(first);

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
    take_hand_overs(first);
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

void SingleInstanceTest::paths_given_up_on_are_not_taken_in() {
    // The running instance is busy (its event loop does not run) until a later
    // start has given up and told its user that the paths were not added:
    // they must not turn up when it reads its socket at last.
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.start({}, "/"), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::received);
    take_hand_overs(first);
    SingleInstance::Role given_up = SingleInstance::Role::Primary;
    std::thread([&] { given_up = SingleInstance(dir.path(), 300).start({"given up"}, "/"); }).join();
    QCOMPARE(given_up, SingleInstance::Role::Unreachable);

    // Back at work, it takes the next start's paths, and only those.
    std::thread later([&] { SingleInstance(dir.path()).start({"next"}, "/"); });
    QTRY_COMPARE(received.count(), 1);
    later.join();
    QCOMPARE(received.first().at(0).value<QList<QByteArray>>(), QList<QByteArray>{QByteArrayLiteral("next")});
}

void SingleInstanceTest::later_start_hears_its_paths_were_not_taken() {
    // The running instance confirmed the hand-over but ended before its
    // session took the paths in: saying so, or just closing the connection.
    for (const bool answers : {true, false}) {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleInstance>(dir.path());
        QCOMPARE(first->start({}, "/"), SingleInstance::Role::Primary);
        bool got = false;
        connect(first.get(), &SingleInstance::received, this,
                [&](const QList<QByteArray>&, const QByteArray&, const HandOverReply& reply) {
                    got = true;
                    if (answers) reply(false);
                });
        std::atomic<bool> done = false;
        SingleInstance::Role role = SingleInstance::Role::Primary;
        QString error;
        std::thread later([&] {
            SingleInstance second(dir.path());
            role = second.start({"lost.mp3"}, "/");
            error = second.error();
            done = true;
        });
        QTRY_VERIFY(got);
        if (!answers) first.reset();  // the program ends with the reply still owed
        QTRY_VERIFY(done);
        later.join();
        QCOMPARE(role, SingleInstance::Role::NotTaken);
        QVERIFY2(error.contains(QStringLiteral("ended before it took the paths in")), qPrintable(error));
        const StartOutcome outcome = start_outcome(role, error, 1);
        QCOMPARE(outcome.exit_status, 1);
        QVERIFY(!outcome.open_window);
        QVERIFY(outcome.message.has_value());
        QVERIFY(QString::fromStdString(outcome.message->text).contains(QStringLiteral("指定された 1 件のパスは追加していません。")));
        // It answered: neither "did not answer" nor the advice to quit it.
        QVERIFY(!QString::fromStdString(outcome.message->text).contains(QStringLiteral("応答しませんでした")));
    }
}

void SingleInstanceTest::planted_fallback_folder_is_not_used_data() {
    QTest::addColumn<Plant>("plant");
    QTest::addColumn<QString>("what_is_wrong");
    QTest::newRow("link to a folder open to all") << Plant::LinkToSharedFolder << QStringLiteral("is a link");
    QTest::newRow("another user's folder") << Plant::OtherUsersFolder
                                           << QStringLiteral("belongs to another user (user id 65534)");
    QTest::newRow("folder open to others") << Plant::OpenFolder << QStringLiteral("is open to other users (mode 0755)");
}

void SingleInstanceTest::planted_fallback_folder_is_not_used() {
    QFETCH(Plant, plant);
    QFETCH(QString, what_is_wrong);
    if (plant == Plant::OtherUsersFolder && ::geteuid() != 0) QSKIP("planting as another user needs root");

    // A temporary folder shared by all users, as /tmp is, and no runtime folder.
    QTemporaryDir machine;
    QVERIFY(::chmod(QFile::encodeName(machine.path()).constData(), 0755) == 0);
    const QString shared = machine.path() + QStringLiteral("/tmp");
    const QString open_to_all = machine.path() + QStringLiteral("/open");
    for (const QString& folder : {shared, open_to_all}) {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
    }
    const ScopedEnvironment no_runtime("XDG_RUNTIME_DIR", QByteArray());
    const ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(shared));
    const QString folder = SingleInstance::default_folder();
    QCOMPARE(folder, shared + QStringLiteral("/korimba-") + QString::number(::geteuid()));

    const QByteArray planted = QFile::encodeName(folder);
    const QByteArray target = QFile::encodeName(open_to_all);
    const int planting = korimba::testing::run_unprivileged([&] {
        switch (plant) {
            case Plant::LinkToSharedFolder: return ::symlink(target.constData(), planted.constData()) == 0 ? 0 : 1;
            case Plant::OtherUsersFolder: return ::mkdir(planted.constData(), 0700) == 0 ? 0 : 1;
            case Plant::OpenFolder: return 0;
        }
        return 1;
    });
    QCOMPARE(planting, 0);
    if (plant == Plant::OpenFolder) {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(planted.constData(), 0755) == 0);
    }
    const QString inside = plant == Plant::LinkToSharedFolder ? open_to_all : folder;

    // Behind the link a fake instance waits: a lock that names a live
    // process, and a socket that takes the paths and answers as Korimba would.
    QLockFile fake_lock(open_to_all + QStringLiteral("/korimba.lock"));
    QVERIFY(fake_lock.tryLock(0));
    QLocalServer fake;
    QVERIFY(fake.listen(open_to_all + QStringLiteral("/korimba.socket")));
    int taken = 0;
    connect(&fake, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket* socket = fake.nextPendingConnection()) {
            ++taken;
            connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("k", 1);
                socket->flush();
            });
        }
    });
    const QStringList before = entries_of(inside);

    SingleInstance::Role role = SingleInstance::Role::Primary;
    QString error;
    std::atomic<bool> done = false;
    std::thread second([&] {
        SingleInstance instance(folder, 2000);
        role = instance.start({"private/list.mp3"}, "/root");
        error = instance.error();
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    second.join();

    QCOMPARE(role, SingleInstance::Role::Standalone);
    QCOMPARE(taken, 0);
    QCOMPARE(entries_of(inside), before);  // no lock, no socket made in the planted folder
    const StartOutcome outcome = start_outcome(role, error, 1);
    QVERIFY(outcome.open_window);
    QCOMPARE(outcome.warning, QStringLiteral("korimba: warning: the single-instance folder '%1' %2, so it is not used; "
                                             "later starts will open their own window.")
                                  .arg(folder, what_is_wrong));
}

void SingleInstanceTest::outcome_of_each_role_data() {
    using Role = SingleInstance::Role;
    QTest::addColumn<Role>("role");
    QTest::addColumn<int>("paths");
    QTest::addColumn<bool>("open_window");
    QTest::addColumn<int>("exit_status");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("box");
    const QString why = QStringLiteral("WHY");
    QTest::newRow("running instance") << Role::Primary << 1 << true << 0 << QString() << QString();
    QTest::newRow("handed over") << Role::Forwarded << 1 << false << 0 << QString() << QString();
    QTest::newRow("on its own") << Role::Standalone << 1 << true << 0
                                << QStringLiteral("korimba: warning: WHY; later starts will open their own window.")
                                << QString();
    QTest::newRow("not answered, with paths")
        << Role::Unreachable << 3 << false << 1
        << QStringLiteral("korimba: another Korimba is running, but WHY; the paths were not handed over.")
        << QStringLiteral("起動中の Korimba が応答しませんでした。\n指定された 3 件のパスは追加していません。\n"
                          "しばらく待ってからもう一度試すか、\n起動中の Korimba を終了してから起動し直してください。");
    QTest::newRow("answered, but ended before it took the paths")
        << Role::NotTaken << 2 << false << 1 << QStringLiteral("korimba: WHY; the paths were not added.")
        << QStringLiteral("起動中の Korimba は、パスを受け取る前に終了しました。\n指定された 2 件のパスは追加していません。\n"
                          "もう一度起動してください。");
    QTest::newRow("too many paths")
        << Role::TooLarge << 2 << false << 1
        << QStringLiteral("korimba: another Korimba is running, but WHY; the paths were not handed over.")
        << QStringLiteral("指定されたパスが多すぎるため、起動中の Korimba に渡せませんでした。\n"
                          "指定された 2 件のパスは追加していません。\nパスを分けて渡してください。");
    QTest::newRow("not answered, without paths")
        << Role::Unreachable << 0 << false << 1
        << QStringLiteral("korimba: another Korimba is running, but WHY; the paths were not handed over.")
        << QStringLiteral("起動中の Korimba が応答しませんでした。\n"
                          "しばらく待ってからもう一度試すか、\n起動中の Korimba を終了してから起動し直してください。");
}

void SingleInstanceTest::outcome_of_each_role() {
    QFETCH(SingleInstance::Role, role);
    QFETCH(int, paths);
    QFETCH(bool, open_window);
    QFETCH(int, exit_status);
    QFETCH(QString, warning);
    QFETCH(QString, box);
    const StartOutcome outcome = start_outcome(role, QStringLiteral("WHY"), static_cast<std::size_t>(paths));
    QCOMPARE(outcome.open_window, open_window);
    if (!open_window) QCOMPARE(outcome.exit_status, exit_status);
    QCOMPARE(outcome.warning, warning);
    QCOMPARE(outcome.message.has_value(), !box.isEmpty());
    if (outcome.message) {
        QCOMPARE(QString::fromStdString(outcome.message->text), box);
        QCOMPARE(QString::fromStdString(outcome.message->title), QStringLiteral("Korimba"));
    }
}

void SingleInstanceTest::unanswered_start_shows_a_box() {
    // A running instance that holds the lock and listens, but never answers
    // (busy or hung): the later start, as a launcher starts it, says so in a box.
    QTemporaryDir dir;
    QLockFile lock(dir.path() + QStringLiteral("/korimba.lock"));
    QVERIFY(lock.tryLock(0));
    QLocalServer hung;
    QVERIFY(hung.listen(dir.path() + QStringLiteral("/korimba.socket")));

    SingleInstance later(dir.path(), 300);
    const SingleInstance::Role role = later.start({"a.mp3", "album"}, "/home/user");
    QCOMPARE(role, SingleInstance::Role::Unreachable);
    const StartOutcome outcome = start_outcome(role, later.error(), 2);
    QVERIFY(!outcome.open_window);
    QCOMPARE(outcome.exit_status, 1);
    QVERIFY(outcome.warning.contains(later.socket_path()));
    QVERIFY(outcome.message.has_value());

    bool seen = false;
    when_open([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Korimba"));
        QVERIFY(box->text().startsWith(QStringLiteral("起動中の Korimba が応答しませんでした。")));
        QVERIFY(box->text().contains(QStringLiteral("指定された 2 件のパスは追加していません。")));
        QVERIFY(box->text().contains(QStringLiteral("起動中の Korimba を終了")));
        QVERIFY(box->isVisible());
        seen = true;
        box->accept();
    });
    QtModals().message(nullptr, *outcome.message);
    QVERIFY(seen);
}

void SingleInstanceTest::message_is_what_qdatastream_writes() {
    // Earlier versions wrote it with QDataStream: a start of either kind reaches the other.
    const HandOver hand_over{"/home/user/music", {"with blank/a.mp3", "曲", std::string("raw\xff", 4), ""}};
    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        QList<QByteArray> list;
        for (const auto& arg : hand_over.args) list.append(QByteArray::fromStdString(arg));
        out << QByteArray::fromStdString(hand_over.cwd) << list;
    }
    QCOMPARE(QByteArray::fromStdString(hand_over_message(hand_over)), written);
}

void SingleInstanceTest::more_than_a_hand_over_takes_is_told_and_not_sent() {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.start({}, "/"), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::received);
    const std::vector<std::string> args = {std::string(kMostHandOverBytes / 2, 'a'), std::string(kMostHandOverBytes / 2, 'b')};
    SingleInstance later(dir.path());
    QCOMPARE(later.start(args, "/"), SingleInstance::Role::TooLarge);
    QVERIFY2(later.error().contains(QStringLiteral("more than the 67108864 a hand-over takes")), qPrintable(later.error()));
    QTest::qWait(100);
    QCOMPARE(received.count(), 0);
}

void SingleInstanceTest::a_message_saying_it_is_too_large_is_dropped_at_once() {
    // A client of the same user that says it sends 200 MB: the running
    // instance neither waits for them nor reads them.
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.start({}, "/"), SingleInstance::Role::Primary);
    take_hand_overs(first);
    QSignalSpy received(&first, &SingleInstance::received);
    QLocalSocket client;
    client.connectToServer(first.socket_path());
    QVERIFY(client.waitForConnected(5000));
    const HandOver start{std::string(200u << 20, 'x'), {}};
    client.write(QByteArray::fromStdString(hand_over_message(start).substr(0, 4096)));
    QVERIFY(client.waitForBytesWritten(5000));
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 20000);
    QCOMPARE(received.count(), 0);

    // A proper start is still taken in afterwards.
    std::thread next([&] { SingleInstance(dir.path()).start({"next"}, "/"); });
    QTRY_COMPARE(received.count(), 1);
    next.join();
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
