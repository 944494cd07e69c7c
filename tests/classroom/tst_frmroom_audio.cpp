// The room window's live audio with a fake chat server, a fake streaming
// server and ALSA's file devices (the microphone reads a tone from a file,
// the speaker writes what it plays to a file): the source request and the
// server's answers, giving the microphone back, re-entry and closing while
// connecting, the room stream's request, playback, retries, format changes,
// damaged and flooding streams, the sound button and the lecture recording.
#include "roomwindow.h"

#include "common/hooks.h"
#include "mainwindow/frmuser.h"
#include "protocol/state.h"
#include "protocol/wsk.h"
#include "rooms/playaudio.h"
#include "rooms/recordaudio.h"
#include "rooms/roomaudio.h"
#include "support/alsafiles.h"
#include "support/fakestream.h"
#include "support/modal.h"
#include "support/peer.h"
#include "support/tone.h"
#include "support/wire.h"

#include <QAudioInput>
#include <QAudioOutput>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 4), QTime(10, 20, 30));
const QByteArray kKeepAlive = QByteArray::fromHex("2d00" "00000000") + "KW.TOVEN" + "test"
                              + QByteArray(28, ' ');
const QByteArray kMicNo = wirePacket(8, "mic-no", "12");

// The request as the streaming server must receive it (credentials of
// source:hackme).
const QByteArray kSourceRequest = "SOURCE /room12 HTTP/1.0\n"
                                  "Authorization: Basic c291cmNlOmhhY2ttZQ==\n"
                                  "User-Agent: Qt media Velmar 1.0.0\n"
                                  "Content-Type: audio/mpeg\n"
                                  "Connection: Keep-Alive\n"
                                  "ice-name: Qt media Velmar - Live stream\n"
                                  "ice-public: 1\n"
                                  "ice-url: http://chat.example.org\n"
                                  "ice-genre: Alternative\n"
                                  "ice-audio-info: bitrate=32\n"
                                  "ice-description: Live stream from Qt media Velmar\n"
                                  "\n";

QByteArray user(const QByteArray &nick, int mic)
{
    return "nick:" + nick + "|admin:0|type:1|red:0|cam:0|mic:" + QByteArray::number(mic)
           + "|hand:0|granted:0";
}

QByteArray entry(const QByteArray &users)
{
    return wirePacket(10, "Lst_room",
                      "id:12|name:Room of Fiqh|owner:o|titre:t|sabora:0|a:0|b:0|c:0|d:0|mobachir:0||"
                          + users);
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the descriptor this process holds on path refuse every write from
// now on, as a disk that has filled up does: it takes /dev/full's place.
bool fillDisk(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) != target)
            continue;
        const int full = ::open("/dev/full", O_WRONLY);
        const bool replaced = full >= 0 && ::dup2(full, fd.toInt()) == fd.toInt();
        if (full >= 0)
            ::close(full);
        return replaced;
    }
    return false;
}

// The descriptor whose next close reports a failure (as a network file
// system may at the close) once it has released it; -1: none.
std::atomic<int> failingClose{-1};

// Arms failingClose for the descriptor this process holds on path.
bool failCloseOf(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target) {
            failingClose = fd.toInt();
            return true;
        }
    }
    return false;
}

} // namespace

// Every close in the process goes through here (the program's files are
// closed by QtCore).
extern "C" int close(int fd)
{
    const int closed = int(::syscall(SYS_close, fd));
    int armed = fd;
    if (closed == 0 && failingClose.compare_exchange_strong(armed, -1)) {
        errno = EIO;
        return -1;
    }
    return closed;
}

namespace {

bool showsIcon(QPushButton *button, const QString &icon)
{
    return button->icon().pixmap(16, 16).toImage() == QIcon(icon).pixmap(16, 16).toImage();
}

RecordAudio *recorderOf(FrmRoom *w) { return w->findChild<RecordAudio *>(); }
QPushButton *button(FrmRoom *w, const char *name) { return w->findChild<QPushButton *>(name); }
// The band of the meter strip that a meter label shows.
int meterRowOf(FrmRoom *w, const char *label)
{
    const QPixmap shown = w->findChild<QLabel *>(label)->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return -1;
    const QPixmap strip(QStringLiteral(":/Resources/vol.png"));
    for (int row = 0; row <= 100; row += 10)
        if (strip.copy(0, row, 103, 10).toImage() == shown.toImage())
            return row;
    return -1;
}
bool watchRuns(FrmRoom *w)
{
    for (QTimer *t : w->findChildren<QTimer *>())
        if (t->interval() == 500 && t->isActive())
            return true;
    return false;
}
// The player that is playing now, if any.
PlayAudio *startedPlayer(FrmRoom *w)
{
    for (PlayAudio *p : w->findChildren<PlayAudio *>())
        if (p->isStarted())
            return p;
    return nullptr;
}

} // namespace

class TestFrmRoomAudio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void speakingSendsTheRequestThenSound();
    void refusals_data();
    void refusals();
    void disconnectionStopsCapture();
    void reentryDuringTheWait();
    void closedDuringTheWait();
    void refreshTakingTheMicStopsTheStream_data();
    void refreshTakingTheMicStopsTheStream();
    void refreshGivingTheMicStartsTheStream_data();
    void refreshGivingTheMicStartsTheStream();

    void listeningPlaysTheStream();
    void pagesAndMissingStreamsAreRetried_data();
    void pagesAndMissingStreamsAreRetried();
    void formatChangeKeepsTheRecording();
    void damagedStreamPlaysOn();
    void floodingServerIsHeldBack();
    void restartsLeaveNoOutputsBehind();
    void soundButton();

    void recordingChoices();
    void recordingCutShort_data();
    void recordingCutShort();
    void recordingNotContinuedAfterAFormatChange();
    void recordingCloseFails_data();
    void recordingCloseFails();

private:
    void deliver(const QByteArray &packets);
    QByteArray sent();
    FrmRoom *enter(const QByteArray &users);
    // The microphone granted to the own user in room 12.
    void grantMic() { deliver(wirePacket(13, "mic", "me|12|0|0")); }
    // The sound the speaker file got since from.
    QByteArray played(qint64 from) { return fileContent(m_playback).mid(int(from)); }

    LoopbackPeer m_peer;
    QByteArray m_out;
    QTemporaryDir m_dir;
    QString m_playback;
    // The wall clock; the level meters move only as it moves.
    QDateTime m_now = kNow;
    // This test's recording folder.
    QTemporaryDir *m_records = nullptr;
    QString records() const { return m_records->path(); }
    void useRecords()
    {
        hooks::setDirectoryHandler([this](const QString &, const QString &) { return records(); });
    }
    FakeSource *m_source = nullptr;
    FakeListenServer *m_listen = nullptr;
    ModalAnswerer *m_modal = nullptr;
};

void TestFrmRoomAudio::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString capture = m_dir.filePath(QStringLiteral("microphone.raw"));
    m_playback = m_dir.filePath(QStringLiteral("speaker.raw"));
    QVERIFY(writeRaw(capture, makeTone(440, 60)));
    QVERIFY(useAlsaFileDevice(capture, m_playback));
    hooks::setQuitHandler([] {});
    hooks::setClock([this] { return m_now; });
    indexLang = 2;
}

void TestFrmRoomAudio::init()
{
    if (!sck || sck->socket()->state() != QAbstractSocket::ConnectedState)
        QVERIFY(m_peer.connectClient());
    settings->clear();
    bat = false;
    Idroom = IdroomSound = 12;
    FrmUser::keepAlivePeriod = 3600 * 1000;
    frmusr = new FrmUser(nullptr);
    frmusr->setUSER(QStringLiteral("me"));
    QCOMPARE(m_peer.sent(), kKeepAlive);
    m_out.clear();
    m_source = new FakeSource;
    m_listen = new FakeListenServer;
    m_modal = new ModalAnswerer;
    m_records = new QTemporaryDir;
    m_now = kNow;
    w_radio = QStringLiteral("127.0.0.1:%1").arg(m_source->port());
    r_radio = QStringLiteral("127.0.0.1:%1").arg(m_listen->port());
    path_radio = QStringLiteral("room");
    pass_radio = "c291cmNlOmhhY2ttZQ==";
    IPServer2 = QStringLiteral("chat.example.org");
    sourceAnswerLimitMs = 10000;
}

void TestFrmRoomAudio::cleanup()
{
    while (!frmRooms.isEmpty())
        delete frmRooms.first();
    delete frmusr;
    deleteLaterNow();
    delete m_modal;
    delete m_listen;
    delete m_source;
    delete m_records;
    m_records = nullptr;
    m_modal = nullptr;
    m_listen = nullptr;
    m_source = nullptr;
    hooks::setDirectoryHandler(nullptr);
    failingClose = -1;
}

void TestFrmRoomAudio::deliver(const QByteArray &packets)
{
    m_peer.send(packets + wirePacket(45, "test", ""));
    QByteArray got;
    while (!got.endsWith(kKeepAlive)) {
        const QByteArray more = m_peer.takeAtLeast(1);
        QVERIFY2(!more.isEmpty(), "the keep-alive was not answered");
        got += more;
    }
    got.chop(kKeepAlive.size());
    m_out += got;
}

QByteArray TestFrmRoomAudio::sent()
{
    QByteArray out = m_out + m_peer.sent();
    m_out.clear();
    return out;
}

FrmRoom *TestFrmRoomAudio::enter(const QByteArray &users)
{
    deliver(entry(users));
    return roomWindow(12);
}

void TestFrmRoomAudio::speakingSendsTheRequestThenSound()
{
    FrmRoom *w = enter(user("me", 0));
    QVERIFY(w);
    // A recording started before speaking gets every burst that goes out.
    useRecords();
    button(w, "Brec")->click();
    QVERIFY(button(w, "Brec")->isChecked());

    grantMic();
    QVERIFY(m_source->waitForBytes(kSourceRequest.size()));
    QCOMPARE(m_source->received.left(kSourceRequest.size()), kSourceRequest);
    QVERIFY(recorderOf(w)->isOpen());

    // The answer in two reads keeps the stream.
    m_source->answer("HTTP/1.0 200");
    QVERIFY(m_source->waitForBytes(kSourceRequest.size() + 2000));
    m_source->answer(" OK\r\n\r\n");
    QVERIFY(m_source->waitForBytes(kSourceRequest.size() + 6000));
    QVERIFY(recorderOf(w)->isOpen());
    QCOMPARE(sent(), QByteArray());
    // The tone is at half scale and the input's volume starts at half (the
    // microphone slider at 50): the meter shows a quarter.
    QVERIFY(QTest::qWaitFor(
        [&] {
            m_now = m_now.addMSecs(60);
            return meterRowOf(w, "labvol1") == 20;
        },
        20000));
    // The microphone slider at its top: input at full volume, gain 2, so
    // the tone's peaks reach full scale.
    w->findChild<QSlider *>(QStringLiteral("horizontalSlider_2"))->setValue(100);
    QVERIFY(QTest::qWaitFor(
        [&] {
            m_now = m_now.addMSecs(60);
            return meterRowOf(w, "labvol1") >= 90;
        },
        20000));

    // MP3 follows the request: MPEG-2 layer III frames at 22050 Hz.
    const QByteArray mp3 = m_source->received.mid(kSourceRequest.size());
    const QList<Mp3Frame> frames = mp3Frames(mp3);
    QVERIFY(frames.size() > 10);
    QCOMPARE(frames.first().sampleRate, 22050);

    // The server takes the microphone back: capture stops, the source
    // connection ends, and the recording holds exactly what went out.
    deliver(wirePacket(13, "mic-no", "me|12|0|0|0"));
    QVERIFY(!recorderOf(w)->isOpen());
    QCOMPARE(meterRowOf(w, "labvol1"), 0);
    QVERIFY(m_source->clientClosed());
    QCOMPARE(sent(), QByteArray()); // the microphone was not held any more
    button(w, "Brec")->click();
    const QStringList files = QDir(records()).entryList({QStringLiteral("*.mp3")});
    QCOMPARE(files, QStringList{QStringLiteral("RoomofFiqh_2026-03-04_10.20.30.mp3")});
    QCOMPARE(fileContent(QDir(records()).filePath(files.first())), m_source->received.mid(kSourceRequest.size()));
}

void TestFrmRoomAudio::refusals_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("401") << "401";
    QTest::addRow("403 in two reads") << "403";
    QTest::addRow("silent server") << "silent";
    QTest::addRow("connection dropped before answering") << "drop";
    QTest::addRow("nobody listening") << "refused";
    QTest::addRow("no port") << "noport";
}

// Every way the stream can fail to start ends with capture stopped, the
// source connection closed and the microphone given back once.
void TestFrmRoomAudio::refusals()
{
    QFETCH(QString, how);
    if (how == QLatin1String("silent"))
        sourceAnswerLimitMs = 300;
    if (how == QLatin1String("refused"))
        m_source->close();
    if (how == QLatin1String("noport"))
        w_radio = QStringLiteral("127.0.0.1");
    FrmRoom *w = enter(user("me", 0));
    QVERIFY(w);
    grantMic();

    if (how == QLatin1String("refused") || how == QLatin1String("noport")) {
        QCOMPARE(sent(), kMicNo);
        QCOMPARE(m_source->connections, 0);
    } else {
        QVERIFY(m_source->waitForBytes(kSourceRequest.size()));
        if (how == QLatin1String("401")) {
            m_source->answer("HTTP/1.0 401 Authentication Required\r\n\r\n");
        } else if (how == QLatin1String("403")) {
            m_source->answer("HTTP/1.0 403");
            QTest::qWait(0);
            m_source->answer(" Mountpoint in use\r\n\r\n");
        } else if (how == QLatin1String("drop")) {
            m_source->drop();
        }
        QVERIFY(m_source->clientClosed());
        QVERIFY(QTest::qWaitFor([&] { return !recorderOf(w)->isOpen(); }, 20000));
        QCOMPARE(m_peer.takeAtLeast(kMicNo.size()), kMicNo);
    }
    QVERIFY(!recorderOf(w)->isOpen());
    QCOMPARE(w->findChild<QAudioInput *>()->state(), QAudio::StoppedState);
    QCOMPARE(sent(), QByteArray()); // once only
    QVERIFY(m_modal->shown.isEmpty()); // the server's refusal is not the user's fault
}

void TestFrmRoomAudio::disconnectionStopsCapture()
{
    FrmRoom *w = enter(user("me", 0));
    grantMic();
    QVERIFY(m_source->waitForBytes(kSourceRequest.size()));
    m_source->answer("HTTP/1.0 200 OK\r\n\r\n");
    QVERIFY(m_source->waitForBytes(kSourceRequest.size() + 2000));
    m_source->drop();
    QCOMPARE(m_peer.takeAtLeast(kMicNo.size()), kMicNo);
    QVERIFY(QTest::qWaitFor([&] { return !recorderOf(w)->isOpen(); }, 20000));
    QCOMPARE(sent(), QByteArray());
}

// The room's rules run again while StartRC waits for the connection (here
// while the host name is looked up): one connection, one request.
void TestFrmRoomAudio::reentryDuringTheWait()
{
    w_radio = QStringLiteral("localhost:%1").arg(m_source->port());
    FrmRoom *w = enter(user("me", 0));
    auto *socket = w->findChild<QTcpSocket *>();
    QVERIFY(socket);
    int again = 0;
    connect(socket, &QAbstractSocket::stateChanged, w, [w, &again](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::HostLookupState)
            QTimer::singleShot(0, w, [w, &again] {
                ++again;
                w->statActiveWindow();
            });
    });
    grantMic();
    QCOMPARE(again, 1);
    QVERIFY(m_source->waitForBytes(kSourceRequest.size() + 2000));
    QCOMPARE(m_source->connections, 1);
    QCOMPARE(m_source->received.count("SOURCE /room12"), 1);
    QVERIFY(recorderOf(w)->isOpen());
}

void TestFrmRoomAudio::closedDuringTheWait()
{
    w_radio = QStringLiteral("localhost:%1").arg(m_source->port());
    QPointer<FrmRoom> w = enter(user("me", 0));
    auto *socket = w->findChild<QTcpSocket *>();
    QVERIFY(socket);
    bool closedInside = false;
    connect(socket, &QAbstractSocket::stateChanged, w, [w, &closedInside](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::HostLookupState)
            QTimer::singleShot(0, w, [w, &closedInside] {
                closedInside = true;
                w->close();
            });
    });
    grantMic();
    QVERIFY(closedInside);
    deleteLaterNow();
    QVERIFY(!w);
    // Nothing was announced for the closed room, and the microphone went
    // with the room.
    QVERIFY(!m_source->received.contains("SOURCE"));
    QVERIFY(!sent().contains("mic-no"));
}

void TestFrmRoomAudio::refreshTakingTheMicStopsTheStream_data()
{
    QTest::addColumn<QByteArray>("refresh");
    QTest::newRow("room refreshed, own row mic:0") << entry(user("ali", 1) + "<>" + user("me", 0));
    QTest::newRow("room refreshed without the own row") << entry(user("ali", 0));
    QTest::newRow("own user joins again") << wirePacket(10, "Lst_user", "id:12|n:me|t:1|a:0|g:0|r:0");
}

// The server's view of the own row that clears the microphone stops the
// stream at once, not at the window's next activation.
void TestFrmRoomAudio::refreshTakingTheMicStopsTheStream()
{
    QFETCH(QByteArray, refresh);
    FrmRoom *w = enter(user("me", 0));
    QVERIFY(w);
    grantMic();
    QVERIFY(m_source->waitForBytes(kSourceRequest.size()));
    m_source->answer("HTTP/1.0 200 OK\r\n\r\n");
    QVERIFY(m_source->waitForBytes(kSourceRequest.size() + 2000));
    QVERIFY(recorderOf(w)->isOpen());

    deliver(refresh);
    QVERIFY(!w->micOn);
    QVERIFY2(!recorderOf(w)->isOpen(), "the encoder still runs after the refresh");
    QCOMPARE(w->findChild<QAudioInput *>()->state(), QAudio::StoppedState);
    QVERIFY(m_source->clientClosed());
    const int sentBytes = m_source->received.size();
    // Nothing more goes out, and nothing is given back: the microphone is
    // not held any more.
    deliver(QByteArray());
    QCOMPARE(m_source->received.size(), sentBytes);
    QCOMPARE(m_source->connections, 1);
    QCOMPARE(sent(), QByteArray());
}

void TestFrmRoomAudio::refreshGivingTheMicStartsTheStream_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("active room") << true;
    QTest::newRow("another room active") << false;
}

// A refresh that says the own user holds the microphone leaves no flag
// without capture: the active room speaks, another room gives it back.
void TestFrmRoomAudio::refreshGivingTheMicStartsTheStream()
{
    QFETCH(bool, active);
    FrmRoom *w = enter(user("me", 0));
    QVERIFY(w);
    QVERIFY(!recorderOf(w)->isOpen());
    // Its activation is over before another room is made the active one.
    QVERIFY(QTest::qWaitForWindowActive(w, 20000));
    QCoreApplication::processEvents();
    if (!active)
        Idroom = IdroomSound = 14;
    deliver(entry(user("me", 1)));
    QVERIFY(w->micOn);
    if (active) {
        QVERIFY(m_source->waitForBytes(kSourceRequest.size()));
        QCOMPARE(m_source->received.left(kSourceRequest.size()), kSourceRequest);
        QVERIFY(recorderOf(w)->isOpen());
        QCOMPARE(sent(), QByteArray());
    } else {
        QCOMPARE(sent(), kMicNo);
        QCOMPARE(m_source->connections, 0);
        QVERIFY(!recorderOf(w)->isOpen());
    }
}

void TestFrmRoomAudio::listeningPlaysTheStream()
{
    const QByteArray mp3 = lameMp3(makeTone(440, 6), 22050, 2);
    const qint64 before = QFileInfo(m_playback).size();
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    useRecords();
    button(w, "Brec")->click();

    // The room has a speaker: its stream is asked for at once.
    QVERIFY(m_listen->waitForRequests(1));
    const QByteArray head = m_listen->requests.first();
    QVERIFY2(head.startsWith("GET /room12 HTTP/1.1\r\n"), head.constData());
    QVERIFY(head.contains("\r\nUser-Agent: MyBrowser 1.0\r\n"));
    QVERIFY(head.contains("\r\nConnection: Keep-Alive\r\n"));

    // The first decoded sound starts a fresh player on the output; the rest
    // of the stream plays there.
    m_listen->send(mp3.left(4000));
    QVERIFY(QTest::qWaitFor([&] { return startedPlayer(w); }, 20000));
    m_listen->send(mp3.mid(4000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            m_now = m_now.addMSecs(60);
            return played(before).size() > 22050 * 4 * 3;
        },
        30000));
    QVERIFY(qAbs(measuredFrequency(played(before), 22050, 2) - 440.0) < 5.0);
    QVERIFY(meterRowOf(w, "labvol2") > 0);

    // The recording holds the stream's bytes as they came.
    button(w, "Brec")->click();
    const QStringList files = QDir(records()).entryList({QStringLiteral("*.mp3")});
    QCOMPARE(files.size(), 1);
    QCOMPARE(fileContent(QDir(records()).filePath(files.first())), mp3);
}

void TestFrmRoomAudio::pagesAndMissingStreamsAreRetried_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addRow("404 page") << QByteArray("HTTP/1.0 404 File Not Found\r\nContent-Type: text/html\r\n\r\n");
    QTest::addRow("200 page") << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n");
}

// No stream there yet: nothing is played, the request is torn down 2 s after
// its end and asked again while somebody holds the microphone.
void TestFrmRoomAudio::pagesAndMissingStreamsAreRetried()
{
    QFETCH(QByteArray, head);
    m_listen->replyHead = head + lameMp3(makeTone(440, 2), 22050, 2);
    m_listen->closeAfterHead = true;
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    QVERIFY(m_listen->waitForRequests(2, 30000));
    QVERIFY(!startedPlayer(w));
    for (PlayAudio *p : w->findChildren<PlayAudio *>())
        QCOMPARE(p->SizeBuffer(), 0);

    // Once nobody speaks, nothing is asked for any more.
    deliver(wirePacket(13, "mic-no", "ali|12|0|0|0"));
    QVERIFY(QTest::qWaitFor([&] { return w->findChildren<QNetworkReply *>().isEmpty(); }, 30000));
    const int asked = m_listen->requests.size();
    QMetaObject::invokeMethod(w, "slotTime");
    QCOMPARE(m_listen->requests.size(), asked);
    QVERIFY(w->findChildren<QNetworkReply *>().isEmpty());
}

// A stream at another rate rebuilds the output at that rate; the recording
// goes on in the same file with nothing lost.
void TestFrmRoomAudio::formatChangeKeepsTheRecording()
{
    const QByteArray mp3 = lameMp3(makeTone(440, 6, 44100), 44100, 2,
                                   {QStringLiteral("--resample"), QStringLiteral("44.1"),
                                    QStringLiteral("-b"), QStringLiteral("64")});
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    useRecords();
    button(w, "Brec")->click();
    QVERIFY(m_listen->waitForRequests(1));
    const qint64 before = QFileInfo(m_playback).size();
    m_listen->send(mp3.left(4000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<PlayAudio *> players = w->findChildren<PlayAudio *>();
            return std::any_of(players.begin(), players.end(),
                               [](PlayAudio *p) { return p->format().sampleRate() == 44100; });
        },
        20000));
    m_listen->send(mp3.mid(4000, 8000));
    QVERIFY(QTest::qWaitFor([&] { return startedPlayer(w); }, 20000));
    QCOMPARE(startedPlayer(w)->format().sampleRate(), 44100);
    m_listen->send(mp3.mid(12000));
    QVERIFY(QTest::qWaitFor([&] { return played(before).size() > 44100 * 4 * 2; }, 30000));
    QVERIFY(qAbs(measuredFrequency(played(before), 44100, 2) - 440.0) < 5.0);
    button(w, "Brec")->click();
    const QStringList files = QDir(records()).entryList({QStringLiteral("*.mp3")});
    QCOMPARE(files.size(), 1);
    QCOMPARE(fileContent(QDir(records()).filePath(files.first())), mp3);
}

// A damaged stream plays on through the player it started on: its stray
// frames rebuild nothing, and the recording keeps every byte as it came.
void TestFrmRoomAudio::damagedStreamPlaysOn()
{
    const QByteArray mp3 = damagedMp3(
        lameMp3(makeTone(440, 20), 22050, 2,
                {QStringLiteral("--resample"), QStringLiteral("22.05"), QStringLiteral("--vbr-old"),
                 QStringLiteral("-B"), QStringLiteral("32")}),
        7);
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    useRecords();
    button(w, "Brec")->click();
    QVERIFY(m_listen->waitForRequests(1));
    QPointer<QNetworkReply> stream;
    for (QNetworkReply *r : w->findChildren<QNetworkReply *>())
        if (r->url().path() == QLatin1String("/room12"))
            stream = r;
    QVERIFY(stream);
    QList<QPointer<PlayAudio>> started;
    auto note = [&] {
        PlayAudio *p = startedPlayer(w);
        if (p && !started.contains(p))
            started << p;
    };
    for (int pos = 0; pos < mp3.size(); pos += 1400) {
        m_listen->send(mp3.mid(pos, 1400));
        QVERIFY(QTest::qWaitFor([&] { return m_listen->pendingBytes() == 0; }, 20000));
        QCoreApplication::processEvents();
        note();
    }
    // Once the server ends the stream, everything it sent has been read.
    m_listen->drop();
    QVERIFY(QTest::qWaitFor([&] { return !stream || stream->isFinished(); }, 30000));
    note();
    QCOMPARE(started.size(), 1);
    button(w, "Brec")->click();
    const QStringList files = QDir(records()).entryList({QStringLiteral("*.mp3")});
    QCOMPARE(files.size(), 1);
    const QByteArray recorded = fileContent(QDir(records()).filePath(files.first()));
    QVERIFY2(recorded == mp3, qPrintable(QStringLiteral("recorded %1 of %2 bytes; prefix %3, started %4")
                                              .arg(recorded.size()).arg(mp3.size())
                                              .arg(mp3.startsWith(recorded)).arg(started.size())));
}

// A streaming server that sends as fast as the connection takes it is held
// back: what the connection took from it that the window has not (the
// window records all it takes) stays bounded, and so do the player's queues.
void TestFrmRoomAudio::floodingServerIsHeldBack()
{
    constexpr qint64 kMiB = 1024 * 1024;
    FloodServer flood(lameMp3(makeTone(440, 10), 22050, 2,
                              {QStringLiteral("--resample"), QStringLiteral("22.05"),
                               QStringLiteral("-b"), QStringLiteral("32")}),
                      160 * kMiB);
    QVERIFY(flood.port() != 0);
    r_radio = QStringLiteral("127.0.0.1:%1").arg(flood.port());
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    useRecords();
    button(w, "Brec")->click();
    const QStringList files = QDir(records()).entryList({QStringLiteral("*.mp3")});
    QCOMPARE(files.size(), 1);
    const QString recording = QDir(records()).filePath(files.first());
    qint64 taken = 0;
    qint64 most = 0;
    const bool enough = QTest::qWaitFor(
        [&] {
            taken = QFileInfo(recording).size();
            most = qMax(most, flood.sent() - taken);
            for (PlayAudio *p : w->findChildren<PlayAudio *>()) {
                if (p->heldInput() > PlayAudio::kMaxInput || p->SizeBuffer() > p->maxWaitBytes())
                    return true;
            }
            return taken >= 4 * kMiB || most > 64 * kMiB;
        },
        120000);
    const QString seen = QStringLiteral("the window took %1 bytes, the server sent %2; at most %3 "
                                        "bytes between")
                             .arg(taken).arg(flood.sent()).arg(most);
    QVERIFY2(enough, qPrintable(seen));
    QVERIFY2(most < 48 * kMiB, qPrintable(seen));
    for (PlayAudio *p : w->findChildren<PlayAudio *>()) {
        QVERIFY(p->heldInput() <= PlayAudio::kMaxInput);
        QVERIFY(p->SizeBuffer() <= p->maxWaitBytes());
    }
    qInfo("%s", qPrintable(seen));
}

// Each new stream and each restart of the output replaces the player and
// the output; the old ones are freed.
void TestFrmRoomAudio::restartsLeaveNoOutputsBehind()
{
    const QByteArray mp3 = lameMp3(makeTone(440, 2), 22050, 2);
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    QList<QPointer<QAudioOutput>> outputs;
    QList<QPointer<PlayAudio>> players;
    auto note = [&] {
        for (QAudioOutput *o : w->findChildren<QAudioOutput *>())
            if (!outputs.contains(o))
                outputs << o;
        for (PlayAudio *p : w->findChildren<PlayAudio *>())
            if (!players.contains(p))
                players << p;
    };
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(m_listen->waitForRequests(round, 30000));
        note();
        m_listen->send(mp3.left(3000));
        QVERIFY(QTest::qWaitFor([&] { return startedPlayer(w); }, 20000));
        note();
        m_listen->send(mp3.mid(3000));
        m_listen->drop();
        QVERIFY(QTest::qWaitFor([&] { return !startedPlayer(w); }, 30000));
        note();
        deleteLaterNow();
        // Only the window's current output and player are left.
        QCOMPARE(w->findChildren<QAudioOutput *>().size(), 1);
        QCOMPARE(w->findChildren<PlayAudio *>().size(), 1);
        QCOMPARE(std::count_if(outputs.begin(), outputs.end(), [](const QPointer<QAudioOutput> &o) { return !o.isNull(); }), 1L);
        QCOMPARE(std::count_if(players.begin(), players.end(), [](const QPointer<PlayAudio> &p) { return !p.isNull(); }), 1L);
    }
    QVERIFY(outputs.size() >= 6);
}

void TestFrmRoomAudio::soundButton()
{
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    QVERIFY(m_listen->waitForRequests(1));
    QVERIFY(watchRuns(w));
    QPushButton *wav = button(w, "Bwav");

    // Off: the stream and the watch stop, and the speaker meter drops.
    wav->click();
    QVERIFY(wav->isChecked());
    QCOMPARE(meterRowOf(w, "labvol2"), 0);
    QVERIFY(m_listen->clientClosed());
    QVERIFY(!watchRuns(w));
    deleteLaterNow();
    QVERIFY(w->findChildren<QNetworkReply *>().isEmpty());

    // On again while somebody speaks: the stream is asked for at once.
    wav->click();
    QVERIFY(!wav->isChecked());
    QVERIFY(m_listen->waitForRequests(2));
    QVERIFY(watchRuns(w));

    // Not while the own user holds the microphone.
    wav->click();
    deleteLaterNow();
    w->micOn = true;
    wav->click();
    QVERIFY(w->findChildren<QNetworkReply *>().isEmpty());
}

void TestFrmRoomAudio::recordingChoices()
{
    FrmRoom *w = enter(user("me", 0));
    QPushButton *rec = button(w, "Brec");
    QString offered;
    QString answer;
    hooks::setDirectoryHandler([&](const QString &, const QString &path) {
        offered = path;
        return answer;
    });

    // Cancelled: nothing changes.
    rec->click();
    QVERIFY(!rec->isChecked());
    QCOMPARE(offered, QDir::homePath());
    QVERIFY(!settings->contains(QStringLiteral("PathHome")));

    // Two recordings in the same second keep both files.
    answer = QDir(records()).filePath(QStringLiteral("lessons"));
    QVERIFY(QDir().mkpath(answer));
    rec->click();
    QVERIFY(rec->isChecked());
    QCOMPARE(settings->value(QStringLiteral("PathHome")).toString(), answer);
    rec->click();
    QVERIFY(!rec->isChecked());
    rec->click();
    QCOMPARE(offered, answer);
    rec->click();
    QCOMPARE(QDir(answer).entryList({QStringLiteral("*.mp3")}),
             (QStringList{QStringLiteral("RoomofFiqh_2026-03-04_10.20.30-2.mp3"),
                          QStringLiteral("RoomofFiqh_2026-03-04_10.20.30.mp3")}));

    // A folder that cannot take the file: told, and the button unchecked.
    answer = QDir(records()).filePath(QStringLiteral("gone"));
    rec->click();
    QVERIFY(!rec->isChecked());
    QCOMPARE(m_modal->shown.size(), 1);
    QVERIFY(m_modal->shown.first().text.startsWith(QStringLiteral("Recording not started")));
}

void TestFrmRoomAudio::recordingCutShort_data()
{
    QTest::addColumn<bool>("microphone"); // the own microphone, else the room's stream
    QTest::addColumn<bool>("removed");    // the folder removed, else the disk full
    QTest::addRow("room stream, disk full") << false << false;
    QTest::addRow("room stream, folder removed") << false << true;
    QTest::addRow("own microphone, disk full") << true << false;
    QTest::addRow("own microphone, folder removed") << true << true;
}

// A recording file that takes no more ends the recording as the stop button
// does: what was written stays, the user is told once, and the sound goes on.
void TestFrmRoomAudio::recordingCutShort()
{
    QFETCH(bool, microphone);
    QFETCH(bool, removed);
    const QString folder = QDir(records()).filePath(QStringLiteral("lessons"));
    QVERIFY(QDir().mkpath(folder));
    hooks::setDirectoryHandler([&](const QString &, const QString &) { return folder; });
    const QString file = QDir(folder).filePath(QStringLiteral("RoomofFiqh_2026-03-04_10.20.30.mp3"));
    const QByteArray mp3 = lameMp3(makeTone(440, 6), 22050, 2);

    FrmRoom *w = enter(microphone ? user("me", 0) : user("ali", 1) + "<>" + user("me", 0));
    QVERIFY(w);
    QPushButton *rec = button(w, "Brec");
    rec->click();
    QVERIFY(rec->isChecked());
    if (microphone) {
        grantMic();
        QVERIFY(m_source->waitForBytes(kSourceRequest.size()));
        m_source->answer("HTTP/1.0 200 OK\r\n\r\n");
    } else {
        QVERIFY(m_listen->waitForRequests(1));
        m_listen->send(mp3.left(4000));
    }
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(file).size() >= (microphone ? 2000 : 4000); }, 20000));

    if (removed)
        QVERIFY(QDir(folder).removeRecursively());
    else
        QVERIFY(fillDisk(file));
    if (!microphone)
        m_listen->send(mp3.mid(4000, 4000));
    QVERIFY2(QTest::qWaitFor([&] { return !m_modal->shown.isEmpty(); }, 20000),
             qPrintable(QStringLiteral("nothing told; the button is %1")
                            .arg(rec->isChecked() ? "recording" : "idle")));
    QVERIFY(!rec->isChecked());
    QVERIFY(showsIcon(rec, QStringLiteral(":/Resources/record.png")));
    QCOMPARE(m_modal->shown.first().icon, QMessageBox::Warning);
    QCOMPARE(m_modal->shown.first().text, QStringLiteral("Recording stopped\n") + file);
    if (removed) {
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        // What went through the window, up to the failure.
        const QByteArray kept = fileContent(file);
        QVERIFY(kept.size() >= (microphone ? 2000 : 4000));
        if (microphone)
            QVERIFY(m_source->waitForBytes(kSourceRequest.size() + kept.size()));
        QVERIFY((microphone ? m_source->received.mid(kSourceRequest.size()) : mp3).startsWith(kept));
    }

    // The sound goes on, and nothing more is told.
    if (microphone) {
        QVERIFY(m_source->waitForBytes(m_source->received.size() + 2000));
        QVERIFY(recorderOf(w)->isOpen());
    } else {
        QPointer<QNetworkReply> stream = w->findChild<QNetworkReply *>();
        QVERIFY(stream);
        m_listen->send(mp3.mid(8000));
        m_listen->drop();
        QVERIFY(QTest::qWaitFor([&] { return !stream || stream->isFinished(); }, 30000));
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_modal->shown.size(), 1);
    QVERIFY(!rec->isChecked());

    // A new recording starts afresh.
    QVERIFY(QDir().mkpath(folder));
    rec->click();
    QVERIFY(rec->isChecked());
    QVERIFY(showsIcon(rec, QStringLiteral(":/Resources/stop.png")));
}

// The format change reopens the file by its name: when its folder has moved
// away meanwhile, the recording ends and the user is told; the part recorded
// stays where the folder went.
void TestFrmRoomAudio::recordingNotContinuedAfterAFormatChange()
{
    const QByteArray mp3 = lameMp3(makeTone(440, 6, 44100), 44100, 2,
                                   {QStringLiteral("--resample"), QStringLiteral("44.1"),
                                    QStringLiteral("-b"), QStringLiteral("64")});
    const QString folder = QDir(records()).filePath(QStringLiteral("lessons"));
    const QString moved = QDir(records()).filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(folder));
    hooks::setDirectoryHandler([&](const QString &, const QString &) { return folder; });
    FrmRoom *w = enter(user("ali", 1) + "<>" + user("me", 0));
    QPushButton *rec = button(w, "Brec");
    rec->click();
    QVERIFY(rec->isChecked());
    QVERIFY(m_listen->waitForRequests(1));
    QVERIFY(QDir().rename(folder, moved));

    m_listen->send(mp3.left(4000));
    QVERIFY2(QTest::qWaitFor([&] { return !m_modal->shown.isEmpty(); }, 20000), "nothing told");
    QVERIFY(!rec->isChecked());
    QVERIFY(showsIcon(rec, QStringLiteral(":/Resources/record.png")));
    QVERIFY(m_modal->shown.first().text.startsWith(QStringLiteral("Recording stopped\n")));
    const QByteArray kept =
        fileContent(QDir(moved).filePath(QStringLiteral("RoomofFiqh_2026-03-04_10.20.30.mp3")));
    QVERIFY(!kept.isEmpty());
    QVERIFY(mp3.startsWith(kept));

    // Playing goes on at the new rate.
    m_listen->send(mp3.mid(4000));
    QVERIFY(QTest::qWaitFor([&] { return startedPlayer(w); }, 20000));
    QCOMPARE(startedPlayer(w)->format().sampleRate(), 44100);
    QCoreApplication::processEvents();
    QCOMPARE(m_modal->shown.size(), 1);
    QVERIFY(!QFileInfo::exists(folder));
}

void TestFrmRoomAudio::recordingCloseFails_data()
{
    QTest::addColumn<bool>("closeRoom"); // the room's window closed, else the stop button
    QTest::newRow("stop button") << false;
    QTest::newRow("room closed") << true;
}

// A recording file whose close fails is let go all the same: what was
// written stays, the button is idle, and the user is told once.
void TestFrmRoomAudio::recordingCloseFails()
{
    QFETCH(bool, closeRoom);
    const QString folder = QDir(records()).filePath(QStringLiteral("lessons"));
    QVERIFY(QDir().mkpath(folder));
    hooks::setDirectoryHandler([&](const QString &, const QString &) { return folder; });
    const QString file = QDir(folder).filePath(QStringLiteral("RoomofFiqh_2026-03-04_10.20.30.mp3"));
    const QByteArray mp3 = lameMp3(makeTone(440, 6), 22050, 2);

    QPointer<FrmRoom> w = enter(user("ali", 1) + "<>" + user("me", 0));
    QVERIFY(w);
    QPushButton *rec = button(w, "Brec");
    rec->click();
    QVERIFY(rec->isChecked());
    QVERIFY(m_listen->waitForRequests(1));
    m_listen->send(mp3.left(4000));
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(file).size() >= 4000; }, 20000),
             qPrintable(QStringLiteral("%1 bytes recorded").arg(QFileInfo(file).size())));

    QVERIFY(failCloseOf(file));
    if (closeRoom) {
        w->close();
    } else {
        rec->click();
        QVERIFY(!rec->isChecked());
        QVERIFY(showsIcon(rec, QStringLiteral(":/Resources/record.png")));
    }
    QCOMPARE(failingClose.load(), -1); // the file was closed
    QVERIFY2(QTest::qWaitFor([&] { return !m_modal->shown.isEmpty(); }, 20000), "nothing told");
    QCOMPARE(m_modal->shown.first().icon, QMessageBox::Warning);
    QCOMPARE(m_modal->shown.first().text, QStringLiteral("Recording stopped\n") + file);
    const QByteArray kept = fileContent(file);
    QVERIFY2(kept.size() >= 4000 && mp3.startsWith(kept), qPrintable(QString::number(kept.size())));
    deleteLaterNow();
    QCoreApplication::processEvents();
    QCOMPARE(m_modal->shown.size(), 1);
}

QTEST_MAIN(TestFrmRoomAudio)
#include "tst_frmroom_audio.moc"
