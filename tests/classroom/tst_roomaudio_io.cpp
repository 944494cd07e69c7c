// The room audio's own connections and files: the source connection's wait,
// the request as a streaming server receives it, the GET of a room's stream
// and the recording files.
#include "rooms/pure/livestream.h"
#include "rooms/roomaudio.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9));

// Reads from the accepted connection until terminator has arrived.
QByteArray readUntil(QTcpServer &server, QTcpSocket *&peer, const QByteArray &terminator)
{
    if (!peer) {
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 10000))
            return {};
        peer = server.nextPendingConnection();
    }
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            got += peer->readAll();
            return got.contains(terminator);
        },
        10000);
    return got;
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestRoomAudioIo : public QObject
{
    Q_OBJECT
private slots:
    void sourceRequestReachesTheServerAsIs()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QObject owner;
        QTcpSocket socket;
        QVERIFY(connectProcessingEvents(&socket, QStringLiteral("127.0.0.1"), server.serverPort(),
                                        10000, &owner));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        socket.write(sourceRequest(QStringLiteral("live1-room12"), "c291cmNlOnNlY3JldA==",
                                   QStringLiteral("127.0.0.1")));
        QTcpSocket *peer = nullptr;
        const QByteArray got = readUntil(server, peer, "\n\n");
        QCOMPARE(got,
                 QByteArray("SOURCE /live1-room12 HTTP/1.0\n"
                            "Authorization: Basic c291cmNlOnNlY3JldA==\n"
                            "User-Agent: Qt media Velmar 1.0.0\n"
                            "Content-Type: audio/mpeg\n"
                            "Connection: Keep-Alive\n"
                            "ice-name: Qt media Velmar - Live stream\n"
                            "ice-public: 1\n"
                            "ice-url: http://127.0.0.1\n"
                            "ice-genre: Alternative\n"
                            "ice-audio-info: bitrate=32\n"
                            "ice-description: Live stream from Qt media Velmar\n"
                            "\n"));

        // The answer split over two reads is judged once it is whole.
        SourceAnswer answer;
        peer->write("HTTP/1.0 200");
        peer->flush();
        QVERIFY(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 10000));
        QCOMPARE(int(answer.feed(socket.readAll())), int(SourceAnswer::Waiting));
        peer->write(" OK\r\n\r\n");
        peer->flush();
        QVERIFY(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 10000));
        QCOMPARE(int(answer.feed(socket.readAll())), int(SourceAnswer::Accepted));
    }

    void connectionRefused()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();
        QObject owner;
        QTcpSocket socket;
        QVERIFY(connectProcessingEvents(&socket, QStringLiteral("127.0.0.1"), port, 10000, &owner));
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }

    // Events run during the wait; an owner destroyed there is reported so
    // that the caller touches nothing of it afterwards.
    void ownerDestroyedDuringTheWait()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto *owner = new QObject;
        auto *socket = new QTcpSocket(owner);
        QTimer::singleShot(0, owner, [owner] { delete owner; });
        // A host name is looked up first, so the wait runs events.
        QVERIFY(!connectProcessingEvents(socket, QStringLiteral("localhost"), server.serverPort(),
                                         10000, owner));
    }

    void listenRequestHeaders()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QNetworkAccessManager manager;
        const QString address = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
        QNetworkReply *reply = manager.get(listenRequest(address, QStringLiteral("live1-room"), 12));
        QTcpSocket *peer = nullptr;
        const QByteArray head = readUntil(server, peer, "\r\n\r\n");
        QVERIFY2(head.startsWith("GET /live1-room12 HTTP/1.1\r\n"), head.constData());
        QVERIFY2(head.contains("\r\nUser-Agent: MyBrowser 1.0\r\n"), head.constData());
        QVERIFY2(head.contains("\r\nConnection: Keep-Alive\r\n"), head.constData());
        reply->abort();
        delete reply;
    }

    void recordingFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        QString error;

        QFile first;
        QVERIFY(openRecordingFile(first, dir.path(), QStringLiteral("Room A"), when, &error));
        QCOMPARE(QFileInfo(first.fileName()).fileName(), QStringLiteral("RoomA_2024-03-05_14.07.09.mp3"));
        QCOMPARE(QFileInfo(first.fileName()).absolutePath(), QDir(dir.path()).absolutePath());
        first.write("first");
        first.close();

        // A second recording in the same second does not replace the first.
        QFile second;
        QVERIFY(openRecordingFile(second, dir.path(), QStringLiteral("Room A"), when, &error));
        QCOMPARE(QFileInfo(second.fileName()).fileName(), QStringLiteral("RoomA_2024-03-05_14.07.09-2.mp3"));
        second.write("second");
        second.flush();
        QCOMPARE(fileContent(first.fileName()), QByteArray("first"));

        // Reopening (a format change) continues the file.
        QVERIFY(reopenRecordingFile(second, &error));
        second.write("+more");
        second.close();
        QCOMPARE(fileContent(second.fileName()), QByteArray("second+more"));

        // A room name cannot lead out of the folder.
        QFile escaping;
        QVERIFY(openRecordingFile(escaping, dir.path(), QStringLiteral("../../x"), when, &error));
        QCOMPARE(QFileInfo(escaping.fileName()).absolutePath(), QDir(dir.path()).absolutePath());
        escaping.close();
    }

    // A device that takes nothing (a full disk) or only part of a write (a
    // disk that fills up during it) and a file whose folder was removed all
    // refuse the recording; the bytes reach the file unbuffered, after a
    // reopening too.
    void recordingWrites()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString error;
        QFile file;
        QVERIFY(openRecordingFile(file, dir.path(), QStringLiteral("R"), kWhen, &error));
        QVERIFY(writeRecording(file, "abc", 3, &error));
        QCOMPARE(fileContent(file.fileName()), QByteArray("abc"));
        QVERIFY(reopenRecordingFile(file, &error));
        QVERIFY(writeRecording(file, "def", 3, &error));
        QCOMPARE(fileContent(file.fileName()), QByteArray("abcdef"));
        QVERIFY(closeRecordingFile(file, &error));

        // A pipe with room for one page takes one page of a write of two.
        int ends[2];
        QVERIFY(::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0);
        const int page = int(::sysconf(_SC_PAGESIZE));
        const QByteArray filler(::fcntl(ends[1], F_GETPIPE_SZ) - page, 'x');
        QCOMPARE(::write(ends[1], filler.constData(), size_t(filler.size())), ssize_t(filler.size()));
        QFile pipe;
        QVERIFY(pipe.open(ends[1], QIODevice::WriteOnly | QIODevice::Unbuffered,
                          QFileDevice::AutoCloseHandle));
        const QByteArray chunk(2 * page, 'y');
        error.clear();
        const bool taken = writeRecording(pipe, chunk.constData(), chunk.size(), &error);
        pipe.close();
        ::close(ends[0]);
        QVERIFY2(!taken, "a write cut short was taken as whole");
        QVERIFY2(error.contains(QStringLiteral("%1 of %2 bytes written").arg(page).arg(2 * page)),
                 qPrintable(error));

        QFile full(QStringLiteral("/dev/full"));
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        error.clear();
        QVERIFY(!writeRecording(full, "abc", 3, &error));
        QVERIFY2(error.startsWith(QStringLiteral("/dev/full: ")), qPrintable(error));

        QTemporaryDir gone;
        QFile orphan;
        QVERIFY(openRecordingFile(orphan, gone.path(), QStringLiteral("R"), kWhen, &error));
        QVERIFY(gone.remove());
        error.clear();
        QVERIFY(!writeRecording(orphan, "abc", 3, &error));
        QVERIFY2(error.endsWith(QStringLiteral("the file was removed")), qPrintable(error));
    }

    // The end of a buffered file that the disk does not take makes the close
    // fail, and so the reopening of a format change.
    void recordingCloseThatFails()
    {
        QFile full(QStringLiteral("/dev/full"));
        QVERIFY(full.open(QIODevice::WriteOnly));
        QCOMPARE(full.write("abc", 3), 3); // held in the buffer
        QString error;
        QVERIFY(!closeRecordingFile(full, &error));
        QVERIFY2(error.startsWith(QStringLiteral("/dev/full: ")), qPrintable(error));
        QVERIFY(!full.isOpen());

        QVERIFY(full.open(QIODevice::WriteOnly));
        QCOMPARE(full.write("abc", 3), 3);
        error.clear();
        QVERIFY(!reopenRecordingFile(full, &error));
        QVERIFY(!error.isEmpty());

        QFile closed;
        QVERIFY(closeRecordingFile(closed, &error));
    }

    void recordingFileThatCannotBeMade()
    {
        QTemporaryDir dir;
        QString error;
        QFile file;
        QVERIFY(!openRecordingFile(file, dir.filePath(QStringLiteral("no/such/folder")),
                                   QStringLiteral("R"), QDateTime::currentDateTime(), &error));
        QVERIFY(!file.isOpen());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRoomAudioIo)
#include "tst_roomaudio_io.moc"
