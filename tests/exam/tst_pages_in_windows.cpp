// The page scripts at work in the windows that show the pages: the exam
// sheet, the authoring window's preview, the grading window and the report
// viewer each show a long word in pieces with places to break, a text of
// changing kinds in few nodes, and both as written.
#include "examtest.h"

#include "core/pure/examtext.h"
#include "support/modal.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBoundaryFinder>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

using namespace examtest;

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// An unbroken word of 300 letters, and a text of 3000 whose kind changes at
// every letter.
QString longWord()
{
    QString word;
    while (word.size() < 300)
        word += u("سبكمنهيعلتادروز");
    return word;
}

QString changingKinds()
{
    QString text;
    while (text.size() < 3000)
        text += u("ب1a");
    return text;
}

QWebFrame *frameOf(QWidget *window)
{
    auto *web = window ? window->findChild<QWebView *>(QStringLiteral("web")) : nullptr;
    return web ? web->page()->mainFrame() : nullptr;
}

// How the page holds text: the longest stretch of characters without a
// blank or a place to break, the text nodes and <wbr>s under the element
// that holds it (also inside the groups of its parts), the most of them side
// by side (the view takes time for every sibling), and whether the text
// reads whole.
struct Held
{
    int longest = 0;
    int nodes = 0;
    int widest = 0; // most nodes side by side under one element
    bool whole = false;
};

Held held(QWebFrame *frame, const QString &text)
{
    // Read through the element, which works whether the page runs its
    // scripts or not.
    const QString json =
        frame->documentElement()
            .evaluateJavaScript(QStringLiteral(
                "(function (text) {"
                "  var walker = document.createTreeWalker(document.body,"
                "      NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, null, false);"
                "  var marked = '', plain = '', holder = null;"
                "  while (walker.nextNode()) {"
                "    var n = walker.currentNode;"
                "    if (n.nodeType == 3 && n.parentNode.nodeName != 'SCRIPT') {"
                "      marked += n.data;"
                "      plain += n.data;"
                "      if (!holder && plain.indexOf(text.substring(0, 40)) >= 0) holder = n.parentNode; }"
                "    else if (n.nodeName == 'WBR') marked += '|';"
                "    else if (n.nodeType == 1 && n.nodeName != 'VELMAR-PARTS') marked += ' '; }"
                // The element the text was written in, above the groups of
                // its parts.
                "  while (holder && holder.nodeName == 'VELMAR-PARTS') holder = holder.parentNode;"
                "  var nodes = 0, widest = holder ? holder.childNodes.length : 0;"
                "  if (holder) {"
                "    var under = document.createTreeWalker(holder,"
                "        NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, null, false);"
                "    while (under.nextNode()) {"
                "      var m = under.currentNode;"
                "      nodes += m.nodeType == 3 || m.nodeName == 'WBR';"
                "      widest = Math.max(widest, m.childNodes.length); } }"
                "  return JSON.stringify({marked: marked, nodes: nodes, widest: widest,"
                "      whole: holder ? holder.textContent == text : false}); })(%1)")
                              .arg(QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
                                       .mid(1)
                                       .chopped(1)))
            .toString();
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    Held h;
    for (const QString &stretch :
         o.value(QStringLiteral("marked")).toString().split(QRegularExpression(QStringLiteral("[|\\s]")))) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stretch);
        int count = 0;
        while (characters.toNextBoundary() > 0)
            ++count;
        h.longest = qMax(h.longest, count);
    }
    h.nodes = o.value(QStringLiteral("nodes")).toInt();
    h.widest = o.value(QStringLiteral("widest")).toInt();
    h.whole = o.value(QStringLiteral("whole")).toBool();
    return h;
}

} // namespace

#define VERIFY_HELD(frame, text)                                                                   \
    do {                                                                                           \
        QWebFrame *_frame = (frame);                                                               \
        QVERIFY(_frame);                                                                           \
        const Held _h = held(_frame, text);                                                        \
        QVERIFY2(_h.whole, "the text does not read as written");                                   \
        QVERIFY2(_h.longest <= 16, qPrintable(QStringLiteral("a stretch of %1").arg(_h.longest))); \
        QVERIFY2(_h.nodes <= 256 + (text).size() / 4 + 3,                                            \
                 qPrintable(QStringLiteral("%1 nodes").arg(_h.nodes)));                            \
        QVERIFY2(_h.widest <= 256 + 3,                                                             \
                 qPrintable(QStringLiteral("%1 nodes side by side").arg(_h.widest)));              \
    } while (0)

class TestPagesInWindows : public QObject
{
    Q_OBJECT
private slots:
    void init() { reset(); }
    void cleanup() { closeWindows(); }

    void examSheet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("long word") << longWord();
        QTest::newRow("changing kinds") << changingKinds();
    }
    void examSheet()
    {
        QFETCH(QString, text);
        frmweb = new FrmWeb(nullptr);
        frmweb->ExtracIm(41, 60, QStringLiteral("Fiqh"), QDateTime(), "1|" + text + "|1|-1", 3, 2);
        QWebFrame *frame = frameOf(frmweb);
        QTRY_VERIFY(frame && frame->findAllElements(QStringLiteral("form")).count() == 1);
        VERIFY_HELD(frame, text);
    }

    void preview_data() { examSheet_data(); }
    void preview()
    {
        QFETCH(QString, text);
        frmentre = new FrmEntre(nullptr);
        frmentre->findChild<QPlainTextEdit *>(QStringLiteral("txt1"))->setPlainText("1|" + text + "|1|-1");
        QTest::mouseClick(frmentre->findChild<QPushButton *>(QStringLiteral("pushButton_3")), Qt::LeftButton);
        QWebFrame *frame = frameOf(frmentre);
        QTRY_VERIFY(frame && frame->findAllElements(QStringLiteral("form")).count() == 1);
        VERIFY_HELD(frame, text);
    }

    void reportViewer_data() { examSheet_data(); }
    void reportViewer()
    {
        QFETCH(QString, text);
        frmview = new FrmView(nullptr);
        QStringList record;
        for (int i = 0; i < 11; ++i)
            record << QStringLiteral("x");
        record[1] = QStringLiteral("Amina");
        record[2] = QStringLiteral("amina@x.org");
        record[9] = QStringLiteral("Fiqh");
        record[10] = "1<:>Q<:>1<:>" + text;
        ModalAnswerer answers;
        frmview->ShowViewIm(record.join(QStringLiteral("<::>")));
        QCOMPARE(answers.texts(), QStringList());
        QWebFrame *frame = frameOf(frmview);
        QTRY_VERIFY(frame && frame->findAllElements(QStringLiteral("form")).count() == 1);
        VERIFY_HELD(frame, text);
    }

    void gradingWindow_data() { examSheet_data(); }
    void gradingWindow()
    {
        QFETCH(QString, text);
        signInAsSupervisor();
        ModalAnswerer answers; // the exam list finds no endpoint
        new FrmDisplay(nullptr);
        QVERIFY(frmdisplay);
        frmdisplay->fillSheets("1<::>1<:>Q<:>1<:>" + text + "<|>2015-05-25 10:01:00<|>Amina"
                                   "<|>amina@x.org<|>501<|>",
                               QStringLiteral("Fiqh<>3<>2<>karim<>1|Q|1|-1"));
        auto *sheets = frmdisplay->findChild<QTableWidget *>(QStringLiteral("table2"));
        QCOMPARE(sheets->rowCount(), 1);
        sheets->setCurrentCell(0, 0);
        frmdisplay->Display();
        QWebFrame *frame = frameOf(frmdisplay);
        QTRY_VERIFY(frame && frame->findAllElements(QStringLiteral("form")).count() == 1);
        VERIFY_HELD(frame, text);
    }
};

QTEST_MAIN(TestPagesInWindows)
#include "tst_pages_in_windows.moc"
