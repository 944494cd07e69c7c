// Building the exam page and the answer sheet of the largest exam there may
// be (200 questions), loading the exam page into a web view, showing answer
// sheets in a web view as the grading window does (4 KB to the 4 MiB reply
// bound, and the largest sheets shown), every page kind with long unbroken
// words and texts of changing kinds up to the bounds in the window that
// shows it, judged against Arabic words, one question of up to 256 Ki
// characters judged by its growth, and cleaning a long reply full of
// removable pieces.
#include "common/fonts.h"
#include "core/pure/answers.h"
#include "core/pure/examtext.h"
#include "core/pure/grading.h"
#include "core/pure/pages.h"
#include "core/pure/pagetext.h"
#include "core/pure/reply.h"
#include "supervision/pure/marks.h"

#include "exam/examtest.h"
#include "support/memory.h"
#include "support/modal.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>


namespace {

QString bigExam(int questions = kMaxQuestions)
{
    QString text = QString::number(questions);
    for (int i = 0; i < questions; ++i) {
        switch (i % 3) {
        case 0:
            text += QString("|Question %1 #nu#|1|500").arg(i);
            break;
        case 1:
            text += QString("|Question %1|2|4|a|b|c|d").arg(i);
            break;
        default:
            text += QString("|Question %1|3|3|<b>x</b>|y|z").arg(i);
        }
    }
    return text;
}

QVector<PageForm> bigForms()
{
    QVector<PageForm> forms;
    for (int i = 0; i < kMaxQuestions; ++i) {
        PageForm f;
        f.hasTextArea = i % 3 == 0;
        f.text = QString(800, QChar(0x0628));
        f.checked = {true, false, true, false};
        forms << f;
    }
    return forms;
}

// Words of both directions with numbers, as students write them: the page
// gives each run a text node of its own.
const QString kMixedWords = QString::fromUtf8(" كلمة 12 word");

// An answers text of about bytes UTF-8 bytes: up to 200 questions, one in
// three a choice question, the others answered at length.
QString answersOfSize(int bytes)
{
    const int questions = qBound(1, bytes / 1024, kMaxQuestions);
    const int written = (questions + 2) / 3;
    const int each = qMax(1, (bytes - questions * 60) / written / kMixedWords.toUtf8().size());
    QString text = QString::number(questions);
    for (int i = 0; i < questions; ++i) {
        if (i % 3 == 0)
            text += QString::fromUtf8("<:>السؤال %1<:>1<:>").arg(i) + kMixedWords.repeated(each);
        else
            text += QString::fromUtf8("<:>اختر %1<:>2<:>4<:>[on]نعم<:>[no]لا<:>[on]12<:>[no]word").arg(i);
    }
    return text;
}

// The sheet of an answers text shown as the grading window shows it: built,
// its header and grades filled, loaded and laid out. Returns the questions
// shown (0: refused, the view left blank).
int showSheet(QWebView *view, const QString &answers)
{
    QString page = ExtracImtDisplay(answers);
    if (page.isEmpty()) {
        view->setHtml(QString(), QUrl());
        return 0;
    }
    page = fillSlot(std::move(page), QStringLiteral("userinfo"), QStringLiteral("Amina"));
    page = fillSlot(std::move(page), QStringLiteral("mada"), QStringLiteral("Fiqh"));
    page = fillGrades(std::move(page), QStringLiteral("0::1:2:3")).html;
    QSignalSpy loaded(view, &QWebView::loadFinished);
    view->setHtml(page, QUrl());
    if (loaded.isEmpty() && !loaded.wait(120000))
        qFatal("sheet not loaded");
    view->page()->mainFrame()->contentsSize();
    return page.count(QStringLiteral("<form>"));
}

void reportSheet(QWebView *view, const char *what, const QString &answers)
{
    const memory::PeakGrowth peak;
    QElapsedTimer timer;
    timer.start();
    const int shown = showSheet(view, answers);
    const double ms = timer.nsecsElapsed() / 1e6;
    qInfo("%s, %d KB (%d characters): %s in %.0f ms, resident memory +%.1f MB", what,
          int(answers.toUtf8().size() / 1024), int(answers.size()),
          shown ? qPrintable(QStringLiteral("%1 questions shown").arg(shown)) : "refused", ms,
          peak.kb() / 1024.0);
}

// Unbroken words of letterCount letters: Arabic letters that do and do not
// join the next one, one Arabic letter held down, Latin letters.
QString longWord(const QString &alphabet, int letterCount)
{
    QString word;
    word.reserve(letterCount);
    for (int i = 0; i < letterCount; ++i)
        word += alphabet.at(i % alphabet.size());
    if (word.at(word.size() - 1).isHighSurrogate())
        word.chop(1);
    return word;
}

enum class PageKind { Exam, Sheet, Marks };

// The page of one kind holding words, each in a field of its own: the exam
// page (sheet and preview) with one question per word, the answer sheet
// (results, grading window, report viewer) with one written answer per word,
// the marks page with one row per word.
QString pageWithWords(PageKind kind, const QStringList &words)
{
    QString text;
    switch (kind) {
    case PageKind::Exam:
        text = QString::number(words.size());
        for (const QString &w : words)
            text += QLatin1Char('|') + w + QStringLiteral("|1|-1");
        return fillSlot(ExtracImtihan(text), QStringLiteral("mada"), QStringLiteral("Exam"));
    case PageKind::Sheet: {
        text = QString::number(words.size());
        QString marks = QStringLiteral("0::");
        for (int i = 0; i < words.size(); ++i) {
            text += QStringLiteral("<:>q%1<:>1<:>").arg(i + 1) + words.at(i);
            marks += QStringLiteral("1:");
        }
        marks.chop(1);
        return fillGrades(fillSlot(ExtracImtDisplay(text), QStringLiteral("mada"), QStringLiteral("Fiqh")),
                          marks)
            .html;
    }
    case PageKind::Marks: {
        QStringList rows;
        for (int i = 0; i < words.size(); ++i)
            rows << words.at(i) + QStringLiteral("<:>a@b.c<:>2015-05-25<:>%1<:>12").arg(i);
        return marksPage(rows.join(QStringLiteral("<::>")), QStringLiteral("Fiqh"));
    }
    }
    return text;
}

// Arabic words as students write them, the yardstick of every page.
const QString kArabicWords = QString::fromUtf8("كتب الطالب جوابه في الورقة ");

// A page kind shown as its window shows it: the exam page in the exam sheet,
// the answer sheet in the grading window (as the sheet of its list), the
// marks page in a view of its own.
class PageWindow
{
public:
    explicit PageWindow(PageKind kind) : m_kind(kind)
    {
        examtest::reset();
        examtest::signInAsSupervisor();
        if (kind == PageKind::Exam) {
            frmweb = new FrmWeb(nullptr);
            m_window = frmweb;
        } else if (kind == PageKind::Sheet) {
            ModalAnswerer answers; // the exam list finds no endpoint
            m_window = new FrmDisplay(nullptr);
        } else {
            m_view = new QWebView;
            m_view->resize(1000, 700);
            m_view->show();
            m_window = m_view;
        }
        if (!QTest::qWaitForWindowExposed(m_window))
            qFatal("the page's window was not shown");
        m_web = m_view ? m_view : m_window->findChild<QWebView *>(QStringLiteral("web"));
        show({QStringLiteral("x")}); // the view's first page
    }
    ~PageWindow()
    {
        delete m_view;
        examtest::closeWindows();
    }
    QWebFrame *frame() const { return m_web->page()->mainFrame(); }

    // Shows the texts, one a question, answer or row, and returns the time
    // taken until the page is painted.
    double show(const QVector<QString> &texts)
    {
        m_web->setHtml(QString(), QUrl());
        QCoreApplication::processEvents();
        QSignalSpy loaded(m_web, &QWebView::loadFinished);
        QElapsedTimer timer;
        timer.start();
        switch (m_kind) {
        case PageKind::Exam: {
            QString text = QString::number(texts.size());
            for (const QString &t : texts)
                text += QLatin1Char('|') + t + QStringLiteral("|1|-1");
            frmweb->ExtracIm(41, 60, QStringLiteral("Exam"), QDateTime(), text, 3, 2);
            break;
        }
        case PageKind::Sheet: {
            QString answers = QString::number(texts.size());
            for (int i = 0; i < texts.size(); ++i)
                answers += QStringLiteral("<:>q%1<:>1<:>").arg(i + 1) + texts.at(i);
            frmdisplay->fillSheets(QStringLiteral("1<::>") + answers
                                       + QStringLiteral("<|>2015-05-25 10:01:00<|>Amina<|>a@b.c<|>501<|>"),
                                   QStringLiteral("Fiqh<>3<>2<>karim<>1|Q|1|-1"));
            frmdisplay->findChild<QTableWidget *>(QStringLiteral("table2"))->setCurrentCell(0, 0);
            frmdisplay->Display();
            break;
        }
        case PageKind::Marks:
            m_view->setHtml(pageWithWords(PageKind::Marks, QStringList(texts.begin(), texts.end())), QUrl());
            break;
        }
        if (loaded.isEmpty() && !loaded.wait(600000))
            qFatal("page not loaded");
        frame()->contentsSize();
        m_window->repaint();
        return timer.nsecsElapsed() / 1e6;
    }

private:
    PageKind m_kind;
    QWidget *m_window = nullptr;
    QWebView *m_view = nullptr;
    QWebView *m_web = nullptr;
};

// The texts in a bare view, cut every 16 characters with <wbr>, in the
// pages' font without their script or style sheet: what the view itself
// takes to lay them out.
double showBare(QWebView *view, const QVector<QString> &texts)
{
    QString html = QStringLiteral("<html dir='rtl'><head><style>body { font-family: Tahoma, "
                                  "'Droid Arabic Kufi', sans-serif; font-size: 14px; }</style></head><body>");
    for (const QString &t : texts) {
        html += QStringLiteral("<div>");
        for (int i = 0; i < t.size(); i += 16) {
            if (i > 0)
                html += QStringLiteral("<wbr>");
            html += t.mid(i, 16).toHtmlEscaped();
        }
        html += QStringLiteral("</div>");
    }
    html += QStringLiteral("</body></html>");
    view->setHtml(QString(), QUrl());
    QCoreApplication::processEvents();
    QSignalSpy loaded(view, &QWebView::loadFinished);
    QElapsedTimer timer;
    timer.start();
    view->setHtml(html, QUrl());
    if (loaded.isEmpty() && !loaded.wait(600000))
        qFatal("bare page not loaded");
    view->page()->mainFrame()->contentsSize();
    view->repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

class BenchExamPages : public QObject
{
    Q_OBJECT
private slots:
    // The pages are drawn in the program's own fonts.
    void initTestCase() { installFonts(); }

    void examPage()
    {
        const QString text = bigExam();
        QString page;
        QBENCHMARK {
            page = ExtracImtihan(text);
        }
        QCOMPARE(page.count("<form>"), kMaxQuestions);
    }

    void answerSheet()
    {
        const QString answers = composeAnswers(bigExam(), bigForms());
        QString sheet;
        QBENCHMARK {
            sheet = fillGrades(ExtracImtDisplay(answers), "0::1:2:3").html;
        }
        QCOMPARE(sheet.count("<form>"), kMaxQuestions);
    }

    // The page as the exam sheet shows it: built, its header filled, loaded.
    void examPageInWebView_data()
    {
        QTest::addColumn<int>("questions");
        for (int n : {20, 50, 100, kMaxQuestions})
            QTest::addRow("%d questions", n) << n;
    }

    void examPageInWebView()
    {
        QFETCH(int, questions);
        const QString text = bigExam(questions);
        QWebView view;
        view.resize(1000, 700);
        view.show();
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 5; ++run) {
            QSignalSpy loaded(&view, &QWebView::loadFinished);
            QElapsedTimer timer;
            timer.start();
            QString page = ExtracImtihan(text);
            page = fillSlot(page, QStringLiteral("userinfo"), QStringLiteral("Amina"));
            page = fillSlot(page, QStringLiteral("mada"), QStringLiteral("Exam"));
            view.setHtml(page, QUrl());
            QVERIFY(loaded.count() == 1 || loaded.wait(30000));
            best = std::min(best, timer.nsecsElapsed());
            QVERIFY(loaded.first().first().toBool());
        }
        qInfo("exam page of %d questions built and loaded in a web view: %.1f ms, %.3f ms a "
              "question", questions, best / 1e6, best / 1e6 / questions);
    }

    // A sheet of 4 KB to 4 MiB in the grading window's web view: shown or
    // refused as damaged, each in well under a second.
    void sheetInWebView()
    {
        QWebView view;
        view.resize(1000, 700);
        view.show();
        showSheet(&view, answersOfSize(4 << 10)); // the view's first page
        for (int bytes : {4 << 10, 40 << 10, 400 << 10, 4 << 20})
            reportSheet(&view, "sheet in a web view", answersOfSize(bytes));
    }

    // The largest sheets shown: the bound of a sheet, in answers of the bound
    // of a field, of the words that cost the web view most; and 200 choice
    // questions of 50 choices.
    void largestSheetsShown()
    {
        QWebView view;
        view.resize(1000, 700);
        view.show();
        showSheet(&view, answersOfSize(4 << 10));
        const QString answer = kMixedWords.repeated(kMaxSheetFieldChars / kMixedWords.size());
        QString written = QStringLiteral("9");
        for (int i = 1; written.size() + answer.size() + 20 <= kMaxSheetChars; ++i)
            written += QStringLiteral("<:>q%1<:>1<:>").arg(i) + answer;
        reportSheet(&view, "largest sheet of written answers", written);
        QString choices = QString::number(kMaxQuestions);
        for (int i = 0; i < kMaxQuestions; ++i) {
            choices += QStringLiteral("<:>%1<:>2<:>%2").arg(i).arg(kMaxChoices);
            for (int c = 0; c < kMaxChoices; ++c)
                choices += c % 2 ? QStringLiteral("<:>[no]a") : QStringLiteral("<:>[on]1");
        }
        reportSheet(&view, "largest sheet of choices", choices);
    }

    // Every page kind with long unbroken words and with texts whose kind
    // changes at every letter, up to the bounds, built, loaded, laid out and
    // painted in the window that shows it: the exam page in the exam sheet
    // (eight questions of 2 Ki to 16 Ki characters, and one of 128 Ki, as
    // its questions have no field bound), the answer sheet in the grading
    // window (eight answers up to a field's bound, the bound of a sheet), the
    // marks page in a view of its own (eight rows). Each is judged against
    // the same amount of Arabic words in eight fields shown the same way in
    // the same run: at most three times its time (a page of Arabic words shows in a fraction
    // of a second on a quiet machine; the view draws a text of changing kinds
    // as many runs, which costs it more than words). The Arabic words themselves are judged against
    // the view's own cost for them (the same text cut every 16 characters
    // with <wbr>, in a bare view in the pages' font without their script or
    // style sheet): at most three times it.
    void longWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("letters");
        const struct { const char *name; PageKind kind; } kinds[] = {
            {"exam page", PageKind::Exam}, {"answer sheet", PageKind::Sheet},
            {"marks page", PageKind::Marks}};
        const struct { const char *name; QString letters; bool sizes; } alphabets[] = {
            {"arabic words", kArabicWords, false},
            {"arabic", QString::fromUtf8("سبكمنهيعلتادروز"), true},
            {"arabic held key", QString::fromUtf8("س"), true},
            {"latin", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), true},
            {"arabic, digit, latin", QString::fromUtf8("ب1a"), false},
            {"arabic, latin", QString::fromUtf8("بa"), false},
            {"arabic, digit", QString::fromUtf8("ب1"), false},
            {"arabic, non-joiner", QString::fromUtf8("ب\u200C"), false},
            {"arabic, joiner", QString::fromUtf8("ب\u200D"), false},
            {"arabic, pictograph", QString::fromUtf8("ب\U0001F600"), false},
            {"arabic, direction controls", QString::fromUtf8("ب\u202Ea\u202C"), false},
            {"arabic, combining marks", QString::fromUtf8("ب\u064Ee\u0301"), false},
            {"one-letter words", QString::fromUtf8("ب a 1 "), false},
        };
        for (const auto &k : kinds) {
            for (const auto &a : alphabets) {
                // Eight answers of a field's bound fill a sheet but for
                // the room its markup takes.
                const int largest = k.kind == PageKind::Sheet
                                        ? qMin(kMaxSheetFieldChars, (kMaxSheetChars - 256) / 8)
                                        : kMaxSheetFieldChars;
                QList<int> sizes{largest};
                if (a.sizes)
                    sizes = {2048, 4096, 8192, largest};
                for (int each : sizes)
                    QTest::addRow("%s, %s, 8 texts of %d", k.name, a.name, each)
                        << int(k.kind) << a.letters << 8 << each;
                if (k.kind == PageKind::Exam)
                    QTest::addRow("%s, %s, 1 text of %d", k.name, a.name, kMaxSheetChars)
                        << int(k.kind) << a.letters << 1 << kMaxSheetChars;
            }
        }
    }

    void longWords()
    {
        QFETCH(int, kind);
        QFETCH(QString, alphabet);
        QFETCH(int, words);
        QFETCH(int, letters);
        const QString word = longWord(alphabet, letters);
        // The same amount of Arabic words, in eight fields.
        const QString baselineWord = longWord(kArabicWords, letters * words / 8);
        PageWindow window{PageKind(kind)};
        QWebView bare;
        bare.resize(1000, 700);
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        // Taken in turns, best of three, so that a busy moment weighs on all.
        double best = 1e300, baseline = 1e300, reference = 1e300, first = 0;
        for (int run = 0; run < 3; ++run) {
            const double ms = window.show(QVector<QString>(words, word));
            if (run == 0)
                first = ms;
            best = qMin(best, ms);
            baseline = qMin(baseline, window.show(QVector<QString>(8, baselineWord)));
            reference = qMin(reference, showBare(&bare, QVector<QString>(8, baselineWord)));
        }
        // The page shows every text whole, and gives a long word places to
        // break.
        QWebFrame *frame = window.frame();
        window.show(QVector<QString>(words, word));
        // (The answer sheet reads in lower case, and blanks at the ends of a
        // text do not show.)
        const QString shown = frame->toPlainText().simplified();
        QCOMPARE(shown.count((kind == int(PageKind::Exam) ? word : word.toLower()).simplified()), words);
        const int breaks =
            frame->evaluateJavaScript(QStringLiteral("document.getElementsByTagName('wbr').length")).toInt();
        if (alphabet.size() > 1 && !alphabet.contains(QLatin1Char(' ')))
            QVERIFY2(breaks >= words * (letters / 64), qPrintable(QString::number(breaks)));
        qInfo("%s: shown (built, loaded, laid out, painted) in %.0f ms (first run %.0f ms); "
              "Arabic words in eight fields %.0f ms, in a bare view %.0f ms",
              QTest::currentDataTag(), best, first, baseline, reference);
        // A little room for the time a page takes whatever it holds.
        const double slack = 40;
        QVERIFY2(best <= 3 * baseline + slack,
                 qPrintable(QStringLiteral("%1 ms, over three times the %2 ms of Arabic words").arg(best).arg(baseline)));
        QVERIFY2(baseline <= 3 * reference + slack,
                 qPrintable(QStringLiteral("Arabic words %1 ms, over three times the %2 ms of a bare view")
                                .arg(baseline).arg(reference)));
    }

    // One question of 32 Ki to 256 Ki characters (an exam text's questions
    // have no field bound of their own), shown in the exam sheet: the time
    // grows with the text, not with its square (the view takes time for
    // every sibling of a node, so a text's many nodes must not all be
    // siblings). The time per character of the largest is judged against
    // that of the smallest: at most twice it.
    void oneLongText_data()
    {
        QTest::addColumn<QString>("alphabet");
        QTest::newRow("arabic words") << kArabicWords;
        QTest::newRow("arabic, digit, latin") << QString::fromUtf8("ب1a");
    }

    void oneLongText()
    {
        QFETCH(QString, alphabet);
        PageWindow window{PageKind::Exam};
        const QList<int> sizes{32 * 1024, 64 * 1024, 128 * 1024, 256 * 1024};
        QVector<double> best(sizes.size(), 1e300);
        // Taken in turns, best of two, so that a busy moment weighs on all.
        for (int run = 0; run < 2; ++run) {
            for (int i = 0; i < sizes.size(); ++i)
                best[i] = qMin(best[i], window.show({longWord(alphabet, sizes.at(i))}));
        }
        for (int i = 0; i < sizes.size(); ++i)
            qInfo("one text of %d characters: shown in %.0f ms, %.2f ms per Ki", sizes.at(i), best[i],
                  best[i] / (sizes.at(i) / 1024));
        // Room for the time a page takes whatever it holds.
        const double slack = 40;
        const double growth = sizes.last() / double(sizes.first());
        QVERIFY2(best.last() <= 2 * growth * best.first() + slack,
                 qPrintable(QStringLiteral("%1 ms for %2 characters, over twice %3 times the %4 ms for %5")
                                .arg(best.last()).arg(sizes.last()).arg(growth).arg(best.first())
                                .arg(sizes.first())));
    }

    void replyPieces()
    {
        QString reply;
        for (int i = 0; i < 8000; ++i)
            reply += QString("\r\n%1\r\nx").arg(i);
        QString cleaned;
        QBENCHMARK {
            cleaned = TestImtDisplay(reply);
        }
        QCOMPARE(cleaned, QString(8000, 'x'));
    }
};

QTEST_MAIN(BenchExamPages)
#include "bench_exam_pages.moc"
