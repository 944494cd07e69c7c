/*
 * Builds the stream request, waits on a source connection while events keep running, and manages
 * the recording file. openRecordingFile makes a new file, writeRecording appends and checks each
 * write, reopenRecordingFile closes and reopens for appending, and closeRecordingFile reports a
 * failed close. Each file failure is given as the file name, ": " and a reason, and only when
 * error is non-null.
 */
#include "rooms/roomaudio.h"

#include "common/hooks.h"
#include "rooms/pure/livestream.h"
#include "rooms/pure/recordingname.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

int sourceAnswerLimitMs = 10000;

QNetworkRequest listenRequest(const QString &readAddress, const QString &pathPrefix, int roomId)
{
    QNetworkRequest request(
        QUrl(listenAddress(readAddress, pathPrefix, roomId), QUrl::TolerantMode));
    request.setRawHeader("User-Agent", "MyBrowser 1.0");
    request.setRawHeader("Connection", "Keep-Alive");
    return request;
}

bool connectProcessingEvents(QTcpSocket *socket, const QString &host, quint16 port, int limitMs,
                             const QPointer<QObject> &owner)
{
    const QPointer<QTcpSocket> guard(socket);
    const hooks::NestedLoop nested;
    // Wakes the wait when the limit passes with no event at all.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(limitMs);
    // The timer only wakes a processEvents that would otherwise block; the elapsed clock decides
    // the limit, since any other event also ends a pass.
    QElapsedTimer elapsed;
    elapsed.start();
    socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    for (;;) {
        // Checked before anything else on each pass, because the events just processed may have
        // destroyed the owner or the socket.
        if (hooks::retired(owner) || !guard)
            return false;
        const QAbstractSocket::SocketState state = socket->state();
        // Any other state, connected or unconnected after a failure, ends the wait with true.
        if (state != QAbstractSocket::HostLookupState
            && state != QAbstractSocket::ConnectingState)
            return true;
        if (elapsed.elapsed() >= limitMs) {
            qDebug("Status: %d (no connection after %d ms)", int(state), limitMs);
            socket->abort();
            return true;
        }
        qDebug("Status: %d", int(state));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool openRecordingFile(QFile &file, const QString &folder, const QString &roomName,
                       const QDateTime &when, QString *error)
{
    if (file.isOpen())
        file.close();
    const QDir dir(folder);
    // Counter 1 gives the plain name; NewOnly makes open fail on an existing name, so the next
    // counter is tried, up to 1000 names.
    for (int n = 1; n <= 1000; ++n) {
        file.setFileName(dir.filePath(recordingFileName(roomName, when, n)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        // An open that failed with no file of that name (an unwritable folder, say) would fail
        // alike for every counter.
        if (!file.exists())
            break;
    }
    if (error)
        *error = file.fileName() + QStringLiteral(": ") + file.errorString();
    return false;
}

namespace {

bool failed(const QFile &file, const QString &why, QString *error)
{
    if (error)
        *error = file.fileName() + QStringLiteral(": ") + why;
    return false;
}

} // namespace

bool reopenRecordingFile(QFile &file, QString *error)
{
    if (!closeRecordingFile(file, error))
        return false;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return true;
    return failed(file, file.errorString(), error);
}

bool writeRecording(QFile &file, const char *data, qint64 len, QString *error)
{
    const qint64 written = file.write(data, len);
    // A short write, say 1024 of 4096 bytes, is reported with both counts.
    if (written != len) {
        const QString why = written < 0 ? file.errorString()
                                         : QStringLiteral("%1 of %2 bytes written (%3)")
                                               .arg(written)
                                               .arg(len)
                                               .arg(file.errorString());
        return failed(file, why, error);
    }
#ifdef Q_OS_UNIX
    // A removed folder takes the file's name with it while writes still
    // succeed: everything would be lost at the close.
    struct stat st;
    // No directory entry names the file any more.
    if (::fstat(file.handle(), &st) == 0 && st.st_nlink == 0)
        return failed(file, QStringLiteral("the file was removed"), error);
#endif
    return true;
}

bool closeRecordingFile(QFile &file, QString *error)
{
    if (!file.isOpen())
        return true;
    file.close();
    // The close flushes what is left, so a failure there can still lose the file's end.
    if (file.error() == QFileDevice::NoError)
        return true;
    return failed(file, file.errorString(), error);
}
