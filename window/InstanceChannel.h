#pragma once
// The local socket of the one-instance rule: the running program listens on it, a later start
// connects, writes its message as one line of text and goes. One implementation file per
// platform, picked by CMake:
// - POSIX: a Unix domain socket, a file at the name (a path in the user's runtime folder), made
//   with the system's own calls. Qt's local server does the same, but it lives in Qt Network,
//   which with the libraries it brings (Kerberos, proxy look-up) was a tenth of the shared-library
//   loading at every start of the window, for one socket.
// - Windows: a named pipe through Qt's local server, which keeps it to the user.
//
// Errors: listen() and send() answer false when the socket cannot be made or reached; there is
// nothing the caller must clean up after a failure.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace gyvar {

class InstanceChannel : public QObject {
    Q_OBJECT

public:
    explicit InstanceChannel(QObject* parent = nullptr);
    // Stops listening; the socket file goes with it.
    ~InstanceChannel() override;

    // Listens on `name`. False when that fails, also when something already lies at the name.
    bool listen(const QString& name);
    bool isListening() const;
    // Removes what lies at `name` (the socket of a run that crashed).
    static void remove(const QString& name);

    // Connects to `name`, writes `line` and disconnects, waiting at most `timeoutMs` for each
    // step. True when the whole line was handed over.
    static bool send(const QString& name, const QByteArray& line, int timeoutMs);

Q_SIGNALS:
    // A line a client wrote, with its line break; a line longer than 63 bytes comes in pieces of
    // 63 (Qt's readLine(64)). A client that goes without ending its last line sends no piece of it.
    // On POSIX a client whose line runs past 4096 bytes without ending is cut off.
    void lineReceived(const QByteArray& line);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace gyvar
