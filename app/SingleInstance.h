#pragma once
// One running Korimba per user. The first start holds a lock file and listens
// on a local socket beside it; a later start finds the lock held, hands its
// arguments and working folder to the running one over the socket, waits
// until the running one has taken the paths in (or ended first), and ends.
//
// The lock, not the socket, decides who runs: a crashed instance leaves a
// socket file behind, but its lock names a process that no longer exists, so
// the next start takes the lock over and replaces the stale socket.
//
// The message is the one of core/windowing/HandOver.h, at most
// kMostHandOverBytes (64 MiB, 100,000 paths of 600 bytes): a later start with
// more is told so and hands nothing over; the running instance reads each
// byte of a message once and drops a connection that says it holds more.

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Modals.h"

namespace korimba {

/// The running instance's last word to a later start: whether its paths were
/// taken in. Said once; a reply never given counts as not taken.
class HandOverReply {
public:
    HandOverReply() = default;
    explicit HandOverReply(QLocalSocket* socket) : socket_(socket) {}
    void operator()(bool taken) const;

private:
    QPointer<QLocalSocket> socket_;
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,     ///< this is the running instance; later starts reach it
        Standalone,  ///< the folder is unfit, or the lock or the socket could not be made; runs on its own
        Forwarded,    ///< the arguments went to the running instance, which took them in; end now
        Unreachable,  ///< another instance holds the lock but did not answer
        NotTaken,     ///< the running instance had the arguments but ended before it took them in
        TooLarge,     ///< another instance runs, but the arguments are more than a hand-over takes (kMostHandOverBytes)
    };

    /// `folder`: where the lock and the socket live (per user; made when
    /// missing, and used only when it is a real folder of this user that
    /// nobody else may enter: mode 0700); a later start
    /// waits at most `forward_timeout_ms` for the running one to answer.
    explicit SingleInstance(QString folder, int forward_timeout_ms = 5000, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the running instance, or forwards `args` (relative to `cwd`).
    Role start(const std::vector<std::string>& args, const std::string& cwd);
    /// What went wrong, for Standalone, Unreachable, NotTaken and TooLarge.
    QString error() const { return error_; }
    /// The socket's path.
    QString socket_path() const;

    /// The user's runtime folder (XDG_RUNTIME_DIR), else a per-user folder in the temp folder.
    static QString default_folder();

signals:
    /// Arguments handed over by a later start, with its working folder; the
    /// later start waits until `reply` is called, or the program ends.
    void received(const QList<QByteArray>& args, const QByteArray& cwd, const korimba::HandOverReply& reply);

private:
    Role forward(const std::vector<std::string>& args, const std::string& cwd);
    void accept_connections();

    QString folder_;
    int forward_timeout_ms_;
    QString error_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

/// What the program does after the single-instance step.
struct StartOutcome {
    bool open_window = true;                ///< go on to the main window
    int exit_status = 0;                    ///< the status to end with when not
    QString warning;                        ///< a line for stderr; empty for none
    std::optional<MessageRequest> message;  ///< a box to show before ending
};

/// The outcome of a start that took `role` (with `error`) and was given
/// `path_count` paths: a running instance that does not answer, or ends
/// before it takes the paths in, is told in a box too, since a start from a
/// desktop launcher has nobody reading stderr.
StartOutcome start_outcome(SingleInstance::Role role, const QString& error, std::size_t path_count);

}  // namespace korimba

Q_DECLARE_METATYPE(korimba::HandOverReply)
