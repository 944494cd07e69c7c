// The widget-free rules of the room audio: samples, levels and meter bands,
// the prebuffer, the source request and its answer, the stream addresses and
// the recording names.
#include <limits>
#include "rooms/pure/livestream.h"
#include "rooms/pure/pcm.h"
#include "rooms/pure/recordingname.h"

#include <QtTest>

namespace {

QByteArray samples16(const QList<int> &values)
{
    QByteArray b(values.size() * 2, Qt::Uninitialized);
    auto *s = reinterpret_cast<qint16 *>(b.data());
    for (int i = 0; i < values.size(); ++i)
        s[i] = qint16(values.at(i));
    return b;
}

QList<int> values16(const QByteArray &b)
{
    QList<int> out;
    const auto *s = reinterpret_cast<const qint16 *>(b.constData());
    for (int i = 0; i < b.size() / 2; ++i)
        out << s[i];
    return out;
}

PcmLayout layout(int size, PcmLayout::Kind kind, bool little = true, int channels = 2)
{
    PcmLayout l;
    l.sampleRate = 22050;
    l.channels = channels;
    l.sampleSize = size;
    l.kind = kind;
    l.littleEndian = little;
    return l;
}

} // namespace

Q_DECLARE_METATYPE(PcmLayout)

class TestAudioCore : public QObject
{
    Q_OBJECT
private slots:
    void gain_data()
    {
        QTest::addColumn<float>("gain");
        QTest::addColumn<QList<int>>("in");
        QTest::addColumn<QList<int>>("out");
        QTest::addRow("2.0 clamps both ways") << 2.0f << QList<int>{20000, -20000, 100, -32768}
                                           << QList<int>{32767, -32768, 200, -32768};
        QTest::addRow("0 silences") << 0.0f << QList<int>{20000, -20000, 1} << QList<int>{0, 0, 0};
        QTest::addRow("1.0 keeps") << 1.0f << QList<int>{32767, -32768, 7} << QList<int>{32767, -32768, 7};
        QTest::addRow("truncates toward zero") << 0.5f << QList<int>{3, -3, 1, -1}
                                             << QList<int>{1, -1, 0, 0};
        QTest::addRow("huge gain") << 1e30f << QList<int>{1, -1, 0} << QList<int>{32767, -32768, 0};
    }
    void gain()
    {
        QFETCH(float, gain);
        QFETCH(QList<int>, in);
        QFETCH(QList<int>, out);
        QByteArray pcm = samples16(in);
        applyGain16(gain, pcm);
        QCOMPARE(values16(pcm), out);
    }

    void gainLeavesOddByte()
    {
        QByteArray pcm = samples16({1000}) + char(0x7f);
        applyGain16(2.0f, pcm);
        QCOMPARE(pcm.size(), 3);
        QCOMPARE(values16(pcm.left(2)), QList<int>{2000});
        QCOMPARE(pcm.at(2), char(0x7f));
    }

    void conversion_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<PcmLayout>("from");
        QTest::addColumn<QList<int>>("out");
        const PcmLayout u8 = layout(8, PcmLayout::UnsignedInt, true, 1);
        QTest::addRow("8-bit unsigned") << QByteArray("\x00\x80\xff", 3) << u8
                                        << QList<int>{-32768, 0, 32512};
        QTest::addRow("8-bit signed") << QByteArray("\x80\x00\x7f", 3)
                                      << layout(8, PcmLayout::SignedInt, true, 1)
                                      << QList<int>{-32768, 0, 32512};
        QTest::addRow("16-bit big-endian") << QByteArray("\x12\x34\xff\xfe", 4)
                                           << layout(16, PcmLayout::SignedInt, false, 1)
                                           << QList<int>{0x1234, -2};
        QTest::addRow("16-bit unsigned") << QByteArray("\x00\x00\x00\x80", 4)
                                         << layout(16, PcmLayout::UnsignedInt, true, 1)
                                         << QList<int>{-32768, 0};
        QTest::addRow("32-bit signed") << QByteArray("\x00\x00\x00\x40\x00\x00\x00\x80", 8)
                                       << layout(32, PcmLayout::SignedInt, true, 1)
                                       << QList<int>{16384, -32768};
        float f[3] = {0.5f, -1.0f, 2.0f};
        QTest::addRow("32-bit float, clamped")
            << QByteArray(reinterpret_cast<const char *>(f), 12)
            << layout(32, PcmLayout::Float, true, 1) << QList<int>{16384, -32768, 32767};
        float huge[4] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         3e38f, -3e38f};
        QTest::addRow("32-bit float, infinite and huge")
            << QByteArray(reinterpret_cast<const char *>(huge), 16)
            << layout(32, PcmLayout::Float, true, 1) << QList<int>{32767, -32768, 32767, -32768};
        QTest::addRow("partial last frame left out")
            << QByteArray("\x01\x00\x02\x00\x03", 5) << layout(16, PcmLayout::SignedInt, true, 2)
            << QList<int>{1, 2};
    }
    void conversion()
    {
        QFETCH(QByteArray, raw);
        QFETCH(PcmLayout, from);
        QFETCH(QList<int>, out);
        QVERIFY(convertibleToSigned16(from));
        QCOMPARE(values16(toSigned16(raw.constData(), raw.size(), from)), out);
    }

    void unusableFormats_data()
    {
        QTest::addColumn<PcmLayout>("l");
        PcmLayout invalid; // what a null device reports: -1 Hz, -1 channels
        invalid.sampleRate = -1;
        invalid.channels = -1;
        invalid.sampleSize = -1;
        QTest::addRow("invalid") << invalid;
        QTest::addRow("24-bit") << layout(24, PcmLayout::SignedInt);
        QTest::addRow("64-bit float") << layout(64, PcmLayout::Float);
        QTest::addRow("six channels") << layout(16, PcmLayout::SignedInt, true, 6);
        PcmLayout noRate = layout(16, PcmLayout::SignedInt);
        noRate.sampleRate = 0;
        QTest::addRow("no rate") << noRate;
    }
    void unusableFormats()
    {
        QFETCH(PcmLayout, l);
        QVERIFY(!convertibleToSigned16(l));
        QVERIFY(toSigned16("\x01\x02\x03\x04\x05\x06", 6, l).isEmpty());
    }

    void level_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<PcmLayout>("l");
        QTest::addColumn<qreal>("level");
        const PcmLayout s16 = layout(16, PcmLayout::SignedInt, true, 1);
        QTest::addRow("-32768 is full scale") << samples16({5, -32768}) << s16 << 1.0;
        QTest::addRow("half") << samples16({16383, -100}) << s16 << 16383.0 / 32767.0;
        QTest::addRow("silence") << samples16({0, 0}) << s16 << 0.0;
        QTest::addRow("unsigned 16 raw value") << samples16({-1}) // 65535
                                               << layout(16, PcmLayout::UnsignedInt, true, 1) << 1.0;
        QTest::addRow("8-bit signed") << QByteArray("\xc1", 1) // -63
                                      << layout(8, PcmLayout::SignedInt, true, 1) << 63.0 / 127.0;
        QTest::addRow("big-endian read as such") << QByteArray("\x40\x00", 2)
                                                 << layout(16, PcmLayout::SignedInt, false, 1)
                                                 << 16384.0 / 32767.0;
    }
    void level()
    {
        QFETCH(QByteArray, raw);
        QFETCH(PcmLayout, l);
        QFETCH(qreal, level);
        QCOMPARE(peakLevel(raw.constData(), raw.size(), l, fullScale(l)), level);
    }

    void fullScales()
    {
        QCOMPARE(fullScale(layout(8, PcmLayout::SignedInt)), 127u);
        QCOMPARE(fullScale(layout(8, PcmLayout::UnsignedInt)), 255u);
        QCOMPARE(fullScale(layout(16, PcmLayout::SignedInt)), 32767u);
        QCOMPARE(fullScale(layout(16, PcmLayout::UnsignedInt)), 65535u);
        QCOMPARE(fullScale(layout(32, PcmLayout::SignedInt)), 0u);
        QCOMPARE(fullScale(layout(32, PcmLayout::Float)), 0u);
        // No level without a full scale.
        QCOMPARE(peakLevel("\x01\x02", 2, layout(16, PcmLayout::SignedInt), 0), 0.0);
    }

    void meterRows_data()
    {
        QTest::addColumn<qreal>("level");
        QTest::addColumn<int>("row");
        QTest::addRow("0") << 0.0 << 0;
        QTest::addRow("0.05") << 0.05 << 0;
        QTest::addRow("0.3") << 0.3 << 30;
        QTest::addRow("0.7") << 0.7 << 70;
        QTest::addRow("0.99") << 0.99 << 90;
        QTest::addRow("1.0") << 1.0 << 100;
        QTest::addRow("above 1") << 1.5 << 100;
        QTest::addRow("negative") << -0.2 << 0;
    }
    void meterRows()
    {
        QFETCH(qreal, level);
        QFETCH(int, row);
        QCOMPARE(meterRow(level), row);
    }

    void prebuffer_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bytes");
        QTest::addRow("22050 stereo") << 22050 << 2 << 44100;
        QTest::addRow("44100 stereo") << 44100 << 2 << 88200;
        QTest::addRow("11025 mono") << 11025 << 1 << 11025;
        QTest::addRow("no format") << 0 << 0 << 0;
    }
    void prebuffer()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bytes);
        QCOMPARE(prebufferBytesFor(rate, channels), bytes);
    }

    // The request exactly as the streaming server must receive it.
    void sourceRequestBytes()
    {
        const QByteArray expected =
            "SOURCE /room12 HTTP/1.0\n"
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
        QCOMPARE(roomMount(QStringLiteral("room"), 12), QStringLiteral("room12"));
        QCOMPARE(sourceRequest(roomMount(QStringLiteral("room"), 12), "c291cmNlOmhhY2ttZQ==",
                               QStringLiteral("chat.example.org")),
                 expected);
    }

    void writeAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addRow("host and port") << "stream.example.org:8000" << true << "stream.example.org" << 8000;
        QTest::addRow("extra part ignored") << "10.0.0.5:8000:x" << true << "10.0.0.5" << 8000;
        QTest::addRow("no colon") << "stream.example.org" << false << "" << 0;
        QTest::addRow("empty port") << "stream.example.org:" << false << "" << 0;
        QTest::addRow("empty host") << ":8000" << false << "" << 0;
        QTest::addRow("port 0") << "h:0" << false << "" << 0;
        QTest::addRow("port too big") << "h:65536" << false << "" << 0;
        QTest::addRow("port with a path") << "h:8000/x" << false << "" << 0;
        QTest::addRow("signed port") << "h:+80" << false << "" << 0;
    }
    void writeAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString h;
        quint16 p = 0;
        QCOMPARE(splitWriteAddress(address, &h, &p), ok);
        QCOMPARE(h, host);
        QCOMPARE(int(p), port);
    }

    void answers_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<int>>("verdicts");
        using V = QList<int>;
        const int W = SourceAnswer::Waiting, A = SourceAnswer::Accepted, R = SourceAnswer::Refused;
        QTest::addRow("whole") << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n"} << V{A};
        QTest::addRow("bare line feeds") << QList<QByteArray>{"HTTP/1.0 200 OK\n\n"} << V{A};
        QTest::addRow("more line end pairs") << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n\r\n"}
                                             << V{A};
        QTest::addRow("split in the status line")
            << QList<QByteArray>{"HTTP/1.0 2", "00 OK\r\n\r\n"} << V{W, A};
        QTest::addRow("split before the empty line")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n", "\r\n"} << V{W, A};
        QTest::addRow("one byte at a time")
            << QList<QByteArray>{"H", "TTP/1.0 200 OK", "\r", "\n", "\r", "\n"} << V{W, W, W, W, W, A};
        QTest::addRow("header lines after 200") << QList<QByteArray>{"HTTP/1.0 200 OK\r\nServer: x\r\n\r\n"}
                                                << V{A};
        QTest::addRow("401") << QList<QByteArray>{"HTTP/1.0 401 Authentication Required\r\n"} << V{R};
        QTest::addRow("403 in two reads")
            << QList<QByteArray>{"HTTP/1.0 403", " Mountpoint in use\r\n\r\n"} << V{W, R};
        QTest::addRow("HTTP/1.1 200") << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\n"} << V{R};
        QTest::addRow("text after the answer") << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\nbye"} << V{R};
        QTest::addRow("later read") << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n", "\r\n", "x"}
                                    << V{A, A, R};
        QTest::addRow("endless status line") << QList<QByteArray>{QByteArray(5000, 'H')} << V{R};
        QTest::addRow("endless head")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n", QByteArray(3000, 'x') + "\r\n",
                                 QByteArray(3000, 'y') + "\r\n"}
            << V{W, W, R};
        QTest::addRow("stays refused") << QList<QByteArray>{"nope\n", "HTTP/1.0 200 OK\r\n\r\n"}
                                       << V{R, R};
    }
    void answers()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<int>, verdicts);
        SourceAnswer answer;
        QList<int> got;
        for (const QByteArray &r : reads)
            got << answer.feed(r);
        QCOMPARE(got, verdicts);
        answer.reset();
        QCOMPARE(int(answer.verdict()), int(SourceAnswer::Waiting));
        QVERIFY(answer.head().isEmpty());
    }

    void listenAddresses()
    {
        QCOMPARE(listenAddress(QStringLiteral("stream.example.org:8000"), QStringLiteral("room"), 12),
                 QStringLiteral("http://stream.example.org:8000/room12"));
        QCOMPARE(listenAddress(QStringLiteral("10.0.0.5"), QStringLiteral("live1-room"), 3),
                 QStringLiteral("http://10.0.0.5/live1-room3"));
    }

    void recordingNames_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        QTest::addRow("plain") << "Physics" << 1 << "Physics_2024-03-05_14.07.09.mp3";
        QTest::addRow("spaces removed") << "Room of Physics" << 1 << "RoomofPhysics_2024-03-05_14.07.09.mp3";
        QTest::addRow("underscore kept") << "room_a" << 1 << "room_a_2024-03-05_14.07.09.mp3";
        QTest::addRow("Arabic") << QStringLiteral("قاعة النور") << 1
                                << QStringLiteral("قاعةالنور_2024-03-05_14.07.09.mp3");
        QTest::addRow("slashes") << "../../etc/x" << 1 << "etcx_2024-03-05_14.07.09.mp3";
        QTest::addRow("backslashes") << "..\\..\\x" << 1 << "x_2024-03-05_14.07.09.mp3";
        QTest::addRow("dot dot alone") << ".." << 1 << "_2024-03-05_14.07.09.mp3";
        QTest::addRow("inner dots kept") << "a..b" << 1 << "a..b_2024-03-05_14.07.09.mp3";
        QTest::addRow("control characters") << QStringLiteral("a\tb\nc\x1b") + QChar(0x85) << 1
                                            << "abc_2024-03-05_14.07.09.mp3";
        QTest::addRow("NUL") << QString(QChar(0)) + "a" << 1 << "a_2024-03-05_14.07.09.mp3";
        // Format characters: the override would show "Lecture" + "3pm.exe"
        // reversed, the name ending in ".exe" to the eye.
        QTest::addRow("right-to-left override") << QStringLiteral("Lecture\u202E3pm.exe") << 1
                                                << "Lecture3pm.exe_2024-03-05_14.07.09.mp3";
        QTest::addRow("embeddings, overrides and isolates")
            << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee\u2066f\u2067g\u2068h\u2069") << 1
            << "abcdefgh_2024-03-05_14.07.09.mp3";
        QTest::addRow("direction marks") << QStringLiteral("\u200Eقاعة\u200F\u061Cأ") << 1
                                         << QStringLiteral("قاعةأ_2024-03-05_14.07.09.mp3");
        QTest::addRow("other format characters")
            << QStringLiteral("a\u00ADb\u200Bc\u200Cd\u200De\u2060f\uFEFFg\u0600h") << 1
            << "abcdefgh_2024-03-05_14.07.09.mp3";
        QTest::addRow("format characters beyond the first plane")
            << QString::fromUcs4(U"a\U000E0001b\U000E0041c\U0001D173d") << 1
            << "abcd_2024-03-05_14.07.09.mp3";
        QTest::addRow("a dot behind a format character") << QStringLiteral("\u202E..x") << 1
                                                         << "x_2024-03-05_14.07.09.mp3";
        QTest::addRow("letters beyond the first plane kept")
            << QString::fromUcs4(U"a\U0001F600\U00020000b") << 1
            << QString::fromUcs4(U"a\U0001F600\U00020000b_2024-03-05_14.07.09.mp3");
        QTest::addRow("second of the second") << "Physics" << 2 << "Physics_2024-03-05_14.07.09-2.mp3";
        QTest::addRow("long name cut") << QString(300, QLatin1Char('r')) << 1
                                       << QString(kMaxRoomPart, QLatin1Char('r')) + "_2024-03-05_14.07.09.mp3";
    }
    void recordingNames()
    {
        QFETCH(QString, room);
        QFETCH(int, n);
        QFETCH(QString, name);
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        QCOMPARE(recordingFileName(room, when, n), name);
    }

    void recordingNameAfternoonIs24Hour()
    {
        const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58));
        QCOMPARE(recordingFileName(QStringLiteral("R"), when), QStringLiteral("R_2024-12-31_23.59.58.mp3"));
    }

    void recordingNameKeepsSurrogatePairs()
    {
        QString room = QString(kMaxRoomPart - 1, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600");
        const QString part = recordingRoomPart(room);
        QCOMPARE(part.size(), kMaxRoomPart - 1);
        QVERIFY(!part.at(part.size() - 1).isSurrogate());
    }
};

QTEST_GUILESS_MAIN(TestAudioCore)
#include "tst_audio_core.moc"
