// The grading window against the local institute: its lists, grading
// question by question and by a total, changing and deleting a grading, the
// search while grading, the teacher change with each reply, the rebuild of a
// damaged sheet, the marks table and its outlets, PDF files read back, and a
// window that is asked again or closed while it waits.
#include "common/hooks.h"
#include "core/program.h"
#include "examtest.h"
#include "drawncells.h"
#include "grading_window.h"
#include "support/institute.h"
#include "support/pdftext.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>

using namespace examtest;

// Registers QMessageBox::StandardButton with Qt's meta-type system. QTest::addColumn and QFETCH
// need this to carry the button answer in the data tables of deleteGrading and teacherChange.
// Without it, those two data functions do not compile.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Converts a UTF-8 literal to QString. Every Arabic message, title, label and name compared below
// goes through it, so the expected texts match what the window builds character for character,
// trailing spaces included.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// Exam text in the "|"-separated form the institute serves. It holds a question count, then for
// each question its text and its kind. Kind 1 is followed by -1 here. Kinds 2 and 3 are followed
// by an option count and that many options. The result is three questions: one answer box, and two
// questions of two options each.
const QString kFiqhText = QStringLiteral("3|Q1|1|-1|Q2|2|2|A|B|Q3|3|2|C|D");
// Amina's answers in the "<:>"-separated sheet form: the same count and questions, the box's text,
// and each option prefixed "[on]" or "[no]" for ticked or not. The Youssef and Nadia sheets differ
// only in the typed text and the ticks, so all three match the three questions of kFiqhText.
const QString kAmina = QStringLiteral("3<:>Q1<:>1<:>first answer<:>Q2<:>2<:>2<:>[on]A<:>[no]B"
                                      "<:>Q3<:>3<:>2<:>[no]C<:>[on]D");
const QString kYoussef = QStringLiteral("3<:>Q1<:>1<:>second<:>Q2<:>2<:>2<:>[on]A<:>[on]B"
                                        "<:>Q3<:>3<:>2<:>[on]C<:>[no]D");
const QString kNadia = QStringLiteral("3<:>Q1<:>1<:>third<:>Q2<:>2<:>2<:>[no]A<:>[no]B"
                                      "<:>Q3<:>3<:>2<:>[on]C<:>[no]D");
// kFailedLine is expected when a request fails at the transport or status level, or when its wait
// is cancelled. kSomethingWrong is expected when a reply arrives but its payload is empty,
// unframed or unexpected. The trailing spaces are part of both messages and must match exactly.
const QString kFailedLine = QStringLiteral("فشل الاتصال لانقطاع الخط حاول من جديد    ");
const QString kSomethingWrong = QStringLiteral("حدث خلل ما الرجاء المحاولة من جديد    ");
// Opening markup of one per-question mark on a sheet page. shownMarks scans for this exact text,
// so any change to how the page writes a mark must be mirrored here, or every marks comparison
// reads an empty list.
const QString kMarkOpen = u("<div id='note2'>النقطة : <span id='nokta' dir='ltr'>");

// Every kind of question, in Arabic and in Latin letters: answer boxes without
// and with a limit, several of many, one of many.
const QString kRichExam = u("4|ما هو الوضوء|1|-1|Describe the prayer|1|40|اختر أركان الصلاة|2|3|"
                            "القيام|الركوع|Sujud|Pick one answer|3|2|نعم|Never");
// Its sheet: both boxes written, two of three ticked, the second of two chosen.
const QString kRichSheet = u("4<:>ما هو الوضوء<:>1<:>طهارة بالماء<:>Describe the prayer<:>1<:>"
                             "standing and bowing<:>اختر أركان الصلاة<:>2<:>3<:>[on]القيام<:>"
                             "[no]الركوع<:>[on]Sujud<:>Pick one answer<:>3<:>2<:>[no]نعم<:>[on]Never");

// Builds one stored sheet of exam 21 for the institute's exam-sheets command. The grading follows
// the window's format: "" for ungraded, "0::a:b:c" for one mark per question, and "t::" for a
// direct total. The minute's last digit is id % 10, so sheet 501 gets "2015-05-25 10:01:00", as
// windowAndLists reads back from column 2.
QJsonObject sheet(int id, int user, const QString &answers, const QString &grading,
                  const QString &name = QString())
{
    QJsonObject s{{"id", id},           {"exam", 21},          {"id_user", user},
                  {"answers", answers}, {"grading", grading}, {"time", "2015-05-25 10:0" + QString::number(id % 10) + ":00"}};
    if (!name.isEmpty()) {
        s.insert("name", name);
        s.insert("mail", "nadia@example.org");
    }
    return s;
}

// The marks shown on a page, in order.
QStringList shownMarks(const QString &html)
{
    QStringList out;
    // Each pass restarts the search one character after the previous opener. The mark is the text
    // up to the next "</span>". For sheet 502's "0::5:4:3" this yields {"5","4","3"}. A direct
    // total such as "15::" writes no opener, so the list is empty.
    for (int at = html.indexOf(kMarkOpen); at >= 0; at = html.indexOf(kMarkOpen, at + 1)) {
        const int from = at + kMarkOpen.size();
        out << html.mid(from, html.indexOf("</span>", from) - from);
    }
    return out;
}

QString shownTotal(const QString &html)
{
    const QString open = u("المجموع : <span id='nokta' dir='rtl'> 20 / <span dir='ltr'>");
    const int at = html.indexOf(open);
    if (at < 0)
        return html.contains(u("لم يتم تصحيح هذا الامتحان بعد")) ? "<not graded>" : "<none>";
    const int from = at + open.size();
    return html.mid(from, html.indexOf("</span>", from) - from);
}

} // namespace

// Drives FrmDisplay through its child widgets, its public slots and members, and the globals it
// reads (Url_php, nickname, admin, pwd_admin, type_user, nameVelmar). The results are checked
// against what the local Institute logged as posted and holds as stored.
class TestGradingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // init and cleanup run around every test function and every data row. So each row starts from
    // the same two exams and three sheets, and must leave no window or pending request behind.
    void init();
    void cleanup();

    void windowAndLists();
    void teacherAccount();
    void titleOnceAPageShowedTheLabel();
    void listFailures_data();
    void listFailures();
    void listsFromARefusedEndpoint();
    void gradeThreeQuestionsAndSave();
    void marksAreNumbers();
    void noMarkBeyondTheQuestions();
    void gradingOverTwenty();
    void directTotal_data();
    void directTotal();
    void gradeByMarksAfterATotal();
    void changeOneMark_data();
    void changeOneMark();
    void deleteGrading_data();
    void deleteGrading();
    void saveFailures_data();
    void saveFailures();
    void saveGoesToItsSheet();
    void searchWhileGrading();
    void search();
    void teacherChange_data();
    void teacherChange();
    void teacherChangeWithoutExam();
    void repair();
    void repairedSheetGradedWhole();
    void repairFetchFails();
    void repairForgottenWithTheList();
    void damagedList_data();
    void damagedList();
    void handMadeSendAddsNoRow();
    void recordsBeyondANoneCount_data();
    void recordsBeyondANoneCount();
    void marksAskedAreTheQuestionsShown_data();
    void marksAskedAreTheQuestionsShown();
    void marksTableAndClipboard();
    void escapedEverywhere();
    void textsAsTyped();
    void menus();
    void archiveCopy();
    void archiveCopyHeadingIsText();
    void pdfExports();
    void everyPagePrinted_data();
    void everyPagePrinted();
    void pdfCancelledOrFailed();
    void printPreview();
    void secondRequestWhileOneWaits();
    void closedDuringItsRequest();
    void closedWhileItOpens();

private:
    // Creates the window. Messages shown while it opens are answered and only warned about. A
    // window that does not set frmdisplay ends the run.
    FrmDisplay *open();
    // Lists the sheets of the exam in row examRow.
    void listSheets(int examRow = 0);
    // The institute's exam endpoint; init stores it in Url_php before any window is created.
    QString url() const;
    // All posted bodies for one command, in posting order, since the last clear-log.
    QStringList bodies(const QString &cmd);
    // The exact body the window posts for cmd; items must start with "&".
    QString body(const QString &cmd, const QString &items) const;
    // The grading the institute holds for a sheet id, or "<no sheet>" when no sheet has that id.
    QString storedGrading(const QString &sheetId);
    // Makes the institute misbehave for one command until an exam-fault without cmd lifts it.
    void fault(const QString &cmd, const QJsonObject &fault);
    // Opens the window and lists the first exam's sheets, whose list is
    // damaged: it is told so, lists no row, and grading stores nothing.
    // The texts of the boxes shown.
    QStringList damagedListNotGraded();
    // table1 lists the exams; table2 lists the sheets of the exam last listed, with the sheet id
    // in column 3.
    QTableWidget *table1() { return displayChild<QTableWidget>("table1"); }
    QTableWidget *table2() { return displayChild<QTableWidget>("table2"); }
    // True while the grading bar, which asks marks question by question, is on show.
    bool barOpen() { return displayChild<QWidget>("Lnote")->isVisible(); }
    // Number of the question whose mark is asked next, counted from "1".
    QString nsoal() { return displayChild<QLabel>("Nsoal")->text(); }
    // Types a mark into the bar and presses Return.
    void typeMark(const QString &mark);
    // The day's exams of init, exam 21 with the given exam text.
    void setDay(const QString &fiqhText);
    // Grades the sheet on show with the mark 1 per question asked, answering
    // the save question with Yes; the marks asked (at most a bound).
    int gradeWithOnes(ScriptedDialogs *dialogs);
    // The ids in column 3 of the sheet list.
    QStringList listedIds();

    // Started once in initTestCase. Its exam day, sheets, faults and log are set again for each
    // test.
    Institute m_institute;
    // Holds the PDF files of the export tests for the whole run. everyPagePrinted removes its file
    // before each row so a stale file cannot pass.
    QTemporaryDir m_dir;
};

void TestGradingWindow::initTestCase()
{
    dressApplication(*qApp);
    QVERIFY2(m_institute.start(), qPrintable(m_institute.startError()));
    // A fixed clock for the window. Default PDF file names take this time, which is why pdfExports
    // expects "_2015-05-25_09.30.12.pdf".
    hooks::setClock([] { return QDateTime(QDate(2015, 5, 25), QTime(9, 30, 12)); });
}

void TestGradingWindow::cleanupTestCase()
{
    // Clears the clock and save-file hooks so nothing later in the process sees them.
    hooks::setClock({});
    hooks::setSaveFileHandler({});
}

void TestGradingWindow::setDay(const QString &fiqhText)
{
    // Serves two exams. Exam 21 has no teacher of its own and lists as karim. Exam 22 has one
    // single-question text, no sheets, and Leila Haddad as its teacher. Tests that need other
    // titles or texts send exam-day themselves.
    m_institute.control(
        {{"command", "exam-day"},
         {"relative", "start"},
         {"exams", QJsonArray{QJsonObject{{"id", 21}, {"offset", -600}, {"minutes", 60},
                                          {"title", "Fiqh"}, {"fawj", 3}, {"fasl", 2},
                                          {"texts", QJsonArray{fiqhText}}},
                              QJsonObject{{"id", 22}, {"offset", 600}, {"minutes", 30},
                                          {"title", "Sira"}, {"fawj", 1}, {"fasl", 1},
                                          {"ostad", "Leila Haddad"},
                                          {"texts", QJsonArray{"1|Q|1|5"}}}}}});
}

void TestGradingWindow::init()
{
    // Globals are reset before Url_php and the supervisor account are set, so settings left by
    // teacherAccount or textsAsTyped (type_user, admin, nickname) never reach the next test.
    reset();
    Url_php = url();
    signInAsSupervisor();
    nickname = QStringLiteral("admin");
    // The exam state is reset before the day and sheets are set. Each test then starts from
    // exactly these two exams and three sheets.
    m_institute.control({{"command", "exam-reset"}});
    setDay(kFiqhText);
    // The three sheets cover each grading state: 501 ungraded, 502 marked 5, 4 and 3 (total 12),
    // and 503 with a direct total of 15 and a name of its own.
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, kAmina, ""),
                                               sheet(502, 1002, kYoussef, "0::5:4:3"),
                                               sheet(503, 1003, kNadia, "15::", "Nadia Ferhat")}}});
    // Empties the log so that bodies() and the post counts compared in each test only see requests
    // made by that test.
    m_institute.control({{"command", "clear-log"}});
}

void TestGradingWindow::cleanup()
{
    VERIFY_INSTITUTE_CLEAN(m_institute);
    // Closing every window must clear both frmdisplay and frmconn. A test that leaves a window
    // open, or a request still waiting, fails here rather than disturbing the next one.
    closeWindows();
    QCOMPARE(frmdisplay, nullptr);
    QCOMPARE(frmconn, nullptr);
    hooks::setSaveFileHandler({});
}

QString TestGradingWindow::url() const
{
    // The port is read from the institute's "exam" service, which is bound when it starts.
    return QStringLiteral("http://127.0.0.1:%1/velmar.php").arg(m_institute.port("exam"));
}

QStringList TestGradingWindow::bodies(const QString &cmd)
{
    QStringList out;
    // Matching "&cmd=X&" with both ampersands keeps a command apart from any other command that
    // starts with the same letters.
    for (const QString &b : postBodies(m_institute.log())) {
        if (b.contains("&cmd=" + cmd + "&"))
            out << b;
    }
    return out;
}

QString TestGradingWindow::body(const QString &cmd, const QString &items) const
{
    // Reproduces the posted form: "?" and the endpoint, the command, the fixed id_user=7, then the
    // command's own items. For example, body("getimt", "&id=21") is the repair fetch of exam 21.
    return "?" + url() + "&cmd=" + cmd + "&id_user=7" + items;
}

QString TestGradingWindow::storedGrading(const QString &sheetId)
{
    // Reads the institute's sheets afresh on each call, so the result shows what a save or delete
    // really stored, not what the window believes. "<no sheet>" keeps a missing id apart from "",
    // which is an ungraded sheet.
    const QJsonArray sheets = m_institute.control({{"command", "exam-sheets"}})["sheets"].toArray();
    for (const QJsonValue &s : sheets) {
        if (s["id"].toString() == sheetId)
            return s["grading"].toString();
    }
    return "<no sheet>";
}

void TestGradingWindow::fault(const QString &cmd, const QJsonObject &fault)
{
    // Copies the given fault keys (status, raw, unframed, silent) unchanged and names the command
    // they apply to. The tests lift faults with an exam-fault that has no cmd.
    QJsonObject command = fault;
    command.insert("command", "exam-fault");
    command.insert("cmd", cmd);
    m_institute.control(command);
}

FrmDisplay *TestGradingWindow::open()
{
    // The constructor posts listimtihan and may show messages. Answering them here keeps open()
    // from blocking; tests that expect a message construct the window themselves with
    // ScriptedDialogs.
    ModalAnswerer answers;
    auto *window = new FrmDisplay(nullptr);
    if (!answers.shown.isEmpty())
        qWarning("messages while opening: %s", qPrintable(answers.texts().join('|')));
    // cleanup and many slots rely on the window having registered itself in frmdisplay, so a
    // missing registration stops the whole run instead of failing later by surprise.
    if (frmdisplay != window)
        qFatal("the window did not register itself");
    return window;
}

void TestGradingWindow::listSheets(int examRow)
{
    // An exam row must be current before B_display, or the window reports that no exam was chosen.
    // Any message shown while listing fails the calling test.
    clickRow("table1", examRow);
    ModalAnswerer answers;
    QTest::mouseClick(displayChild<QPushButton>("B_display"), Qt::LeftButton);
    QVERIFY2(answers.shown.isEmpty(), qPrintable(answers.texts().join('|')));
}

void TestGradingWindow::typeMark(const QString &mark)
{
    // Return fires the field's returnPressed handler, the same path as a typed mark. After an
    // accepted mark the window clears the field itself.
    auto *edit = displayChild<QLineEdit>("T_note_soal");
    edit->setText(mark);
    QTest::keyClick(edit, Qt::Key_Return);
}

int TestGradingWindow::gradeWithOnes(ScriptedDialogs *dialogs)
{
    // B_edit opens the bar only for a sheet with questions to grade. On a graded sheet it asks
    // which mark to change instead, and on an empty page it reports that there are no questions.
    // In those cases no mark is typed and 0 is returned.
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    if (!barOpen())
        return 0;
    // The Yes is queued before the loop so the save question after the last mark is answered and
    // the grading is posted.
    dialogs->press(QMessageBox::Yes);
    const int before = bodies("tankit").size();
    int asked = 0;
    // Stops when the bar closes, when a tankit post appears, or after 12 marks. Twelve is more
    // than any sheet here has questions, so a bar that never closes cannot hang the test. A
    // kFiqhText sheet gets three marks and a post, and returns 3.
    while (barOpen() && asked < 12) {
        typeMark("1");
        ++asked;
        if (bodies("tankit").size() > before)
            break;
    }
    return asked;
}

QStringList TestGradingWindow::listedIds()
{
    QStringList ids;
    // Column 3 of table2 holds the sheet id, such as "503" for row 2 in init's list.
    for (int row = 0; row < table2()->rowCount(); ++row)
        ids << table2()->item(row, 3)->text();
    return ids;
}

void TestGradingWindow::windowAndLists()
{
    // The label holds a line break; the title must show it on one line, with a space in its place.
    nameVelmar = QStringLiteral("Velmar\nInstitute");
    FrmDisplay *w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), u("عرض وتصحيح امتحانات : Velmar Institute"));
    QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    // The constructor alone posts exactly one listimtihan, carrying the supervisor's credentials.
    QCOMPARE(bodies("listimtihan"),
             QStringList{body("listimtihan", "&isgroup=no&user_admin=admin&pwd=admin123")});
    QCOMPARE(shownTitle("groupBox"), u(" قائمة الامتحانات عددها: 2 "));
    QCOMPARE(shownTitle("groupBox_2"), QString());
    QTableWidget *t1 = table1();
    QCOMPARE(t1->rowCount(), 2);
    // Exam 21 has no teacher in setDay and lists as karim; exam 22 lists its own teacher.
    QCOMPARE(t1->item(0, 0)->text(), u("Fiqh [ الفوج:3  الفصل:2 ]   للأستاذ : karim"));
    QCOMPARE(t1->item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(t1->item(0, 2)->text(), QString("21"));
    QCOMPARE(t1->item(0, 2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(t1->item(1, 0)->text(), u("Sira [ الفوج:1  الفصل:1 ]   للأستاذ : Leila Haddad"));
    // listImtihan keeps each exam's title, fawj, fasl, teacher and exam text joined by "<>".
    // teacherChange checks the teacher part after a change.
    QCOMPARE(w->listImtihan.at(0), "Fiqh<>3<>2<>karim<>" + kFiqhText);
    // Column 0 takes the table width less 170, and column 1 takes 110 of those 170.
    QCOMPARE(t1->columnWidth(0), t1->width() - 170);
    QCOMPARE(t1->columnWidth(1), 110);
    QVERIFY(displayChild<QPushButton>("B_display")->isVisible());
    QVERIFY(displayChild<QPushButton>("B_ostad")->isVisible());
    QVERIFY(!displayChild<QPushButton>("B_edit")->isVisible());
    QVERIFY(!barOpen());

    // Sheets asked with no exam chosen.
    ScriptedDialogs none;
    // The slot is called directly with no exam row current. It shows the message under the
    // program's title and posts nothing.
    w->on_B_display_clicked();
    QCOMPARE(none.texts(), QStringList{u("لم تقم بتحديد الاختبار المراد جلبه      ")});
    QCOMPARE(none.answers.shown.first().title, u("برنامج الاختبار"));
    QVERIFY(bodies("imtihanuser").isEmpty());

    listSheets(0);
    // Listing posts the chosen exam's id, 21, with the same credentials as the exam list.
    QCOMPARE(bodies("imtihanuser"),
             QStringList{body("imtihanuser", "&id=21&isgroup=no&user_admin=admin&pwd=admin123")});
    QCOMPARE(w->idImtihan, QString("21"));
    QCOMPARE(shownTitle("groupBox_2"),
             u("  Fiqh [ الفوج:3  الفصل:2 ]  عدد التقارير: 3  "));
    QTableWidget *t2 = table2();
    QCOMPARE(t2->rowCount(), 3);
    QCOMPARE(t2->item(0, 0)->text(), QString("Amina Belkacem"));
    QCOMPARE(t2->item(0, 1)->text(), QString("Amina.Belkacem@Example.org"));
    QCOMPARE(t2->item(0, 2)->text(), QString("2015-05-25 10:01:00"));
    QCOMPARE(t2->item(2, 3)->text(), QString("503"));
    // listSheets and listTankit are parallel to table2's rows. Row 1 is sheet 502, with answers
    // kYoussef and grading "0::5:4:3".
    QCOMPARE(w->listSheets, (QStringList{kAmina, kYoussef, kNadia}));
    QCOMPARE(w->listTankit, (QStringList{"", "0::5:4:3", "15::"}));

    // An ungraded sheet: its page, no message.
    ScriptedDialogs shown;
    // Clicking a sheet row shows its page without any message and reveals the edit and delete
    // buttons.
    clickRow("table2", 0);
    QVERIFY(shown.answers.shown.isEmpty());
    QVERIFY(displayChild<QPushButton>("B_edit")->isVisible());
    QVERIFY(displayChild<QPushButton>("B_del_note")->isVisible());
    QCOMPARE(w->idSheet, QString("501"));
    QCOMPARE(w->nameStudent, QString("Amina Belkacem"));
    QCOMPARE(shownTotal(w->htmlSheet), QString("<not graded>"));
    // Each text in an isolate of its own direction.
    QVERIFY(w->htmlSheet.contains(u("<div id='userinfo'>الاسم : <span dir='auto'>Amina Belkacem</span>"
                                    "<br />البريد: <span dir='auto'>Amina.Belkacem@Example.org</span>"
                                    "</div>")));
    QVERIFY(w->htmlSheet.contains(u("<div id='mada'><span dir='auto'>Fiqh</span> [ الفوج:<span "
                                    "dir='auto'>3</span> الفصل:<span dir='auto'>2</span> ]</div>")));
    QVERIFY(w->htmlSheet.contains("<div id='velmarinfo'><span dir='auto'>Velmar</span><br /><span "
                                  "dir='auto'>Institute</span></div>"));
    // Showing a sheet rewrites the global label with "<br />" for the page.
    // titleOnceAPageShowedTheLabel and archiveCopy depend on this.
    QCOMPARE(nameVelmar, QString("Velmar<br />Institute"));
    // The page loads asynchronously, so the typed answer is awaited rather than read at once.
    QTRY_VERIFY(w->findChild<QWebView *>("web")->page()->mainFrame()->toPlainText().contains(
        "first answer"));

    // A graded one: its marks and total.
    clickRow("table2", 1);
    // Sheet 502 shows each of its marks 5, 4 and 3, and their sum 12 as the total.
    QCOMPARE(shownMarks(w->htmlSheet), (QStringList{"5", "4", "3"}));
    QCOMPARE(shownTotal(w->htmlSheet), QString("12"));
    // Sheet 503's direct total shows no per-question marks, only 15.
    clickRow("table2", 2);
    QCOMPARE(shownMarks(w->htmlSheet), QStringList());
    QCOMPARE(shownTotal(w->htmlSheet), QString("15"));
    QVERIFY(shown.answers.shown.isEmpty());

    // Another exam without sheets.
    ScriptedDialogs noSheets;
    // Exam 22 has no sheets. Listing it reports this, empties the table and the page, hides the
    // edit button, and leaves no row shown.
    clickRow("table1", 1);
    QTest::mouseClick(displayChild<QPushButton>("B_display"), Qt::LeftButton);
    QCOMPARE(noSheets.texts(), QStringList{u("لم يتم إرسال أي اختبار  من طرف الطلبة بعد      ")});
    QCOMPARE(t2->rowCount(), 0);
    QVERIFY(w->htmlSheet.isEmpty());
    QVERIFY(!displayChild<QPushButton>("B_edit")->isVisible());
    QCOMPARE(w->shownRow(), -1);
}

void TestGradingWindow::titleOnceAPageShowedTheLabel()
{
    // Pages leave "<br />" in the label for its line breaks; the title reads
    // the label on one line all the same.
    nameVelmar = QStringLiteral("Velmar<br />Institute");
    // The global already holds "<br />", as a shown page leaves it; the title still reads one
    // line.
    FrmDisplay *w = open();
    QCOMPARE(w->windowTitle(), u("عرض وتصحيح امتحانات : Velmar Institute"));
}

void TestGradingWindow::teacherAccount()
{
    // With the teacher account type, the list title names the nickname and only karim's exam, 21,
    // is listed.
    type_user = -101;
    nickname = QStringLiteral("karim");
    admin = QStringLiteral("karim");
    pwd_admin = QStringLiteral("karim123");
    FrmDisplay *w = open();
    QCOMPARE(shownTitle("groupBox"),
             u(" قائمة الامتحانات للأستاذ karim  عددها: 1 "));
    QCOMPARE(w->listImtihan.size(), 1);
    QCOMPARE(table1()->item(0, 2)->text(), QString("21"));
}

void TestGradingWindow::listFailures_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("message");
    // Each row names the failing command, the fault to arm and the one message expected. A raw
    // reply replaces the body between "debut|" and "|fin": empty gives a generic error, a refusal
    // in either letter case gives the permission message, and "0" means no exam.
    QTest::newRow("exams: status") << "listimtihan" << QJsonObject{{"status", 503}} << kFailedLine;
    QTest::newRow("exams: empty") << "listimtihan" << QJsonObject{{"raw", "debut||fin"}} << kSomethingWrong;
    QTest::newRow("exams: unframed") << "listimtihan" << QJsonObject{{"unframed", true}} << kSomethingWrong;
    QTest::newRow("exams: no admin") << "listimtihan" << QJsonObject{{"raw", "debut|No Admin|fin"}}
                                     << u("ليس لك صلاحيات للإطلاع على القائمة    ");
    QTest::newRow("exams: none") << "listimtihan" << QJsonObject{{"raw", "debut|0|fin"}}
                                 << u("لا يوجد أي إمتحان يخصك    ");
    QTest::newRow("sheets: status") << "imtihanuser" << QJsonObject{{"status", 500}} << kFailedLine;
    QTest::newRow("sheets: empty") << "imtihanuser" << QJsonObject{{"raw", "debut||fin"}} << kSomethingWrong;
    QTest::newRow("sheets: no admin") << "imtihanuser" << QJsonObject{{"raw", "debut|no admin|fin"}}
                                      << u("ليس لك صلاحيات للإطلاع على القائمة    ");
}

void TestGradingWindow::listFailures()
{
    QFETCH(QString, cmd);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, message);
    // Faults on the exam list must be armed before the window is constructed, because the
    // constructor posts listimtihan itself.
    if (cmd == "listimtihan")
        this->fault(cmd, fault);
    ScriptedDialogs dialogs;
    // Built with new rather than open(), since open() would only warn about the expected message.
    // The window registers itself, and cleanup closes it.
    FrmDisplay *w = new FrmDisplay(nullptr);
    if (cmd == "listimtihan") {
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(table1()->rowCount(), 0);
        QVERIFY(!displayChild<QPushButton>("B_display")->isVisible());
        return;
    }
    QVERIFY(dialogs.answers.shown.isEmpty());
    // The sheets listed before stay.
    m_institute.control({{"command", "exam-fault"}});
    listSheets(0);
    QCOMPARE(table2()->rowCount(), 3);
    this->fault(cmd, fault);
    ScriptedDialogs failing;
    QTest::mouseClick(displayChild<QPushButton>("B_display"), Qt::LeftButton);
    QCOMPARE(failing.texts(), QStringList{message});
    QCOMPARE(table2()->rowCount(), 3);
    QCOMPARE(w->listSheets.size(), 3);
    QCOMPARE(shownTitle("groupBox_2"), QString());
}

// An endpoint with an empty user name before its host is refused: the lists
// are not asked for, and the supervisor is told why.
void TestGradingWindow::listsFromARefusedEndpoint()
{
    // The "@" puts an empty user name before the host.
    Url_php = QStringLiteral("http://@127.0.0.1:%1/velmar.php").arg(m_institute.port("exam"));
    ScriptedDialogs dialogs;
    new FrmDisplay(nullptr);
    QCOMPARE(dialogs.texts(), QStringList{kMsgBadAddress});
    QCOMPARE(table1()->rowCount(), 0);
    // An empty log shows that no request reached the institute.
    QCOMPARE(m_institute.log().size(), 0);
}

void TestGradingWindow::gradeThreeQuestionsAndSave()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    ScriptedDialogs dialogs;
    // On an ungraded sheet, B_edit opens the bar at question 1 with the cursor in the mark field.
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QVERIFY(barOpen());
    QCOMPARE(nsoal(), QString("1"));
    QCOMPARE(w->focusWidget(), displayChild<QWidget>("T_note_soal"));

    // The first mark gives "0::2": a grading begins with "0::" and each accepted mark is appended
    // after ":". The question number then advances, the field is emptied, and the page is rebuilt
    // with the mark.
    typeMark("2");
    QCOMPARE(w->txtTankit, QString("0::2"));
    QCOMPARE(nsoal(), QString("2"));
    QCOMPARE(displayChild<QLineEdit>("T_note_soal")->text(), QString());
    QCOMPARE(shownMarks(w->htmlSheet), QStringList{"2"});
    // B_edraj is the button path for the same entry as Return.
    displayChild<QLineEdit>("T_note_soal")->setText("3.5");
    QTest::mouseClick(displayChild<QPushButton>("B_edraj"), Qt::LeftButton);
    QCOMPARE(w->txtTankit, QString("0::2:3.5"));
    QVERIFY(dialogs.answers.shown.isEmpty());
    QVERIFY(bodies("tankit").isEmpty());

    // Yes is queued before the third mark. The save question follows the mark that reaches the
    // exam's three questions, and nothing is posted before it.
    dialogs.press(QMessageBox::Yes);
    typeMark("1");
    // The save question right after the third mark.
    QCOMPARE(dialogs.texts(), QStringList{u("هل تريد حفظ التنقيط ؟      ")});
    QCOMPARE(dialogs.answers.shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
    // The posted txt is the whole grading. The institute, listTankit and the page then agree, with
    // total 2+3.5+1 = 6.5.
    QCOMPARE(bodies("tankit"),
             QStringList{body("tankit", "&id=501&txt=0::2:3.5:1&isgroup=no&user_admin=admin"
                                        "&pwd=admin123")});
    QCOMPARE(storedGrading("501"), QString("0::2:3.5:1"));
    QCOMPARE(w->listTankit.at(0), QString("0::2:3.5:1"));
    QVERIFY(!barOpen());
    QCOMPARE(nsoal(), QString("1"));
    QCOMPARE(shownMarks(w->htmlSheet), (QStringList{"2", "3.5", "1"}));
    QCOMPARE(shownTotal(w->htmlSheet), QString("6.5"));
    // The page scrolls to the last mark.
    QWebFrame *frame = w->findChild<QWebView *>("web")->page()->mainFrame();
    // The marks are awaited because the page renders asynchronously. Only then can the scroll to
    // the last mark be seen.
    QTRY_COMPARE(frame->findAllElements("#note2").count(), 3);
    QTRY_VERIFY(frame->scrollBarValue(Qt::Vertical) > 0);

    // The marks show again when the row is clicked again.
    clickRow("table2", 1);
    clickRow("table2", 0);
    QCOMPARE(w->txtTankit, QString("0::2:3.5:1"));
}

void TestGradingWindow::marksAreNumbers()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    // Empty, blank and non-numeric input is refused. So is anything holding ":", the mark
    // separator, which would corrupt the grading. Each refusal keeps the question number and the
    // bar open.
    for (const QString &typed : {QString(), QString(" "), QString("a"), QString("2:3"),
                                 QString("2::")}) {
        ScriptedDialogs dialogs;
        typeMark(typed);
        QCOMPARE(dialogs.texts(), QStringList{u("النقطة يجب أن تكون عددا    ")});
        QCOMPARE(w->txtTankit, QString());
        QCOMPARE(nsoal(), QString("1"));
        QVERIFY(barOpen());
    }
    // An Arabic-Indic digit is accepted and stored as the Latin "4".
    typeMark(u("٤"));
    QCOMPARE(w->txtTankit, QString("0::4"));
}

void TestGradingWindow::noMarkBeyondTheQuestions()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    typeMark("1");
    typeMark("2");
    ScriptedDialogs dialogs;
    // Answering No posts nothing and keeps the bar open. A further mark, 9 here, is not appended;
    // the save question is asked again instead, and Yes posts only the three marks.
    dialogs.press(QMessageBox::No);
    typeMark("3");
    QCOMPARE(dialogs.texts().size(), 1);
    // Declined: the bar stays; a fourth mark is not added, the question comes again.
    QVERIFY(barOpen());
    dialogs.press(QMessageBox::Yes);
    typeMark("9");
    QCOMPARE(dialogs.texts().size(), 2);
    QCOMPARE(bodies("tankit").size(), 1);
    QVERIFY(bodies("tankit").first().contains("&txt=0::1:2:3&"));
    QCOMPARE(w->listTankit.at(0), QString("0::1:2:3"));
}

void TestGradingWindow::gradingOverTwenty()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    // 10 + 11 = 21 exceeds 20. The window warns, but still keeps the mark and shows the total 21.
    typeMark("10");
    ScriptedDialogs dialogs;
    typeMark("11");
    QCOMPARE(dialogs.texts(), QStringList{u("انتبه .. تجاوزت النقطة عشرون    ")});
    QCOMPARE(shownTotal(w->htmlSheet), QString("21"));
}

void TestGradingWindow::directTotal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // "" when nothing changes
    // A direct total is stored as the total followed by "::" with no marks after it.
    QTest::newRow("fraction") << "12.5" << "12.5::";
    QTest::newRow("whole") << "15" << "15::";
    QTest::newRow("arabic digits") << u("١٤") << "14::";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("negative") << "-3" << "";
    QTest::newRow("word") << "abc" << "";
}

void TestGradingWindow::directTotal()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    // The total replaces marks already typed: a valid total turns "0::3" into, for example,
    // "12.5::".
    typeMark("3"); // dropped by a total
    ScriptedDialogs dialogs;
    // Queued in order: the text for the total's input dialog, then Yes for the save question.
    dialogs.type(typed);
    dialogs.press(QMessageBox::Yes);
    QTest::mouseClick(displayChild<QPushButton>("B_edraj_total"), Qt::LeftButton);
    QCOMPARE(dialogs.inputTitles, QStringList{u("إدخال المجموع")});
    QCOMPARE(dialogs.labels, QStringList{u("أدخل الإجمالي :")});
    // A zero, negative or non-numeric total shows only the input dialog. The marks, the bar and
    // the institute stay as they were.
    if (stored.isEmpty()) {
        QVERIFY(dialogs.answers.shown.size() == 1); // the input dialog only
        QCOMPARE(w->txtTankit, QString("0::3"));
        QVERIFY(bodies("tankit").isEmpty());
        QVERIFY(barOpen());
        return;
    }
    QCOMPARE(dialogs.texts().last(), u("هل تريد حفظ التنقيط ؟      "));
    QCOMPARE(bodies("tankit"),
             QStringList{body("tankit", "&id=501&txt=" + stored
                                            + "&isgroup=no&user_admin=admin&pwd=admin123")});
    QCOMPARE(w->listTankit.at(0), stored);
    QCOMPARE(storedGrading("501"), stored);
    QCOMPARE(shownMarks(w->htmlSheet), QStringList());
    // chopped(2) drops the trailing "::", so "12.5::" shows as "12.5".
    QCOMPARE(shownTotal(w->htmlSheet), stored.chopped(2));
    QVERIFY(!barOpen());
}

void TestGradingWindow::gradeByMarksAfterATotal()
{
    // Sheet 503 carries the total 15: marks entered for it make a grading of
    // their own, which the sheet and the marks table read alike.
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 2);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QVERIFY(barOpen());
    // The first mark replaces sheet 503's direct total, so the page shows 4 rather than 15.
    typeMark("4");
    QCOMPARE(w->txtTankit, QString("0::4"));
    QCOMPARE(shownTotal(w->htmlSheet), QString("4"));
    typeMark("5");
    ScriptedDialogs dialogs;
    dialogs.press(QMessageBox::Yes);
    typeMark("6");
    QCOMPARE(storedGrading("503"), QString("0::4:5:6"));
    // 4+5+6 = 15, so the marks table's total computed from the new marks equals the old direct
    // total.
    QVERIFY(w->ExTable().endsWith("<:>503<:>15"));
}

void TestGradingWindow::changeOneMark_data()
{
    // Each row lists the answers to the input dialogs in order: the question number, then the new
    // mark. posted is the grading expected in the single tankit post.
    QTest::addColumn<QStringList>("typed"); // "<cancel>" cancels a dialog
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("posted"); // "" for no post
    // Sheet 502 holds "0::5:4:3". Question 2 set to 7 gives "0::5:7:3", and " 1 " is trimmed to
    // question 1.
    QTest::newRow("second mark") << QStringList{"2", "7"} << "" << "0::5:7:3";
    QTest::newRow("first mark") << QStringList{" 1 ", "0.5"} << "" << "0::0.5:4:3";
    QTest::newRow("cancel the number") << QStringList{"<cancel>"} << "" << "";
    QTest::newRow("cancel the mark") << QStringList{"3", "<cancel>"} << "" << "";
    // 0 and 4 are outside questions 1 to 3, and "two" is no number. All three get the same message
    // and post nothing.
    QTest::newRow("question 0") << QStringList{"0"} << u("لا توجد نقطة لهذا السؤال    ") << "";
    QTest::newRow("question 4") << QStringList{"4"} << u("لا توجد نقطة لهذا السؤال    ") << "";
    QTest::newRow("not a number") << QStringList{"two"} << u("لا توجد نقطة لهذا السؤال    ") << "";
    QTest::newRow("mark not a number") << QStringList{"2", ""} << u("النقطة يجب أن تكون عددا    ")
                                       << "";
}

void TestGradingWindow::changeOneMark()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, posted);
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 1);
    ScriptedDialogs dialogs;
    for (const QString &t : typed) {
        if (t == "<cancel>")
            dialogs.cancel();
        else
            dialogs.type(t);
    }
    // Yes answers the save question when a row gets that far; rows that stop earlier leave it
    // unused.
    dialogs.press(QMessageBox::Yes);
    // On a graded sheet, B_edit asks which question's mark to change and does not open the bar.
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QVERIFY(!barOpen());
    QCOMPARE(dialogs.labels.first(), u("أدخل رقم السؤال المراد تعديله :"));
    QCOMPARE(dialogs.inputTitles.first(), u("إدخال "));
    if (!message.isEmpty())
        QVERIFY(dialogs.texts().contains(message));
    if (posted.isEmpty()) {
        QVERIFY(bodies("tankit").isEmpty());
        QCOMPARE(w->txtTankit, QString("0::5:4:3"));
        return;
    }
    // The second dialog is preset with that question's current mark, so question 2 shows "4".
    const int q = typed.first().trimmed().toInt();
    QCOMPARE(dialogs.labels.at(1), u("عدل نقظة السؤال رقم : ") + QString::number(q));
    QCOMPARE(dialogs.presets.at(1), QString("5:4:3").split(':').at(q - 1));
    QCOMPARE(dialogs.texts().last(), u("هل تريد حفظ التنقيط ؟      "));
    QCOMPARE(bodies("tankit"), QStringList{body("tankit", "&id=502&txt=" + posted
                                                              + "&isgroup=no&user_admin=admin"
                                                                "&pwd=admin123")});
    QCOMPARE(w->listTankit.at(1), posted);
}

void TestGradingWindow::deleteGrading_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void TestGradingWindow::deleteGrading()
{
    QFETCH(QMessageBox::StandardButton, answer);
    FrmDisplay *w = open();
    listSheets(0);
    // No row: nothing at all.
    ScriptedDialogs nothing;
    w->on_B_del_note_clicked();
    QVERIFY(nothing.answers.shown.isEmpty());
    clickRow("table2", 1);
    ScriptedDialogs dialogs;
    dialogs.press(answer);
    // Yes posts an empty txt and the page returns to ungraded. No posts nothing and keeps the
    // total 12.
    QTest::mouseClick(displayChild<QPushButton>("B_del_note"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList{u("هل تريد حذف التنقيط ؟      ")});
    if (answer == QMessageBox::No) {
        QVERIFY(bodies("tankit").isEmpty());
        QCOMPARE(shownTotal(w->htmlSheet), QString("12"));
        QCOMPARE(storedGrading("502"), QString("0::5:4:3"));
        return;
    }
    QCOMPARE(bodies("tankit"),
             QStringList{body("tankit", "&id=502&txt=&isgroup=no&user_admin=admin&pwd=admin123")});
    QCOMPARE(w->listTankit.at(1), QString());
    QCOMPARE(storedGrading("502"), QString());
    QCOMPARE(shownTotal(w->htmlSheet), QString("<not graded>"));
}

void TestGradingWindow::saveFailures_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("message");
    // A refusal while saving gives the generic error, unlike the permission message when listing.
    QTest::newRow("status") << QJsonObject{{"status", 503}} << kFailedLine;
    QTest::newRow("refused") << QJsonObject{{"raw", "debut|no admin|fin"}} << kSomethingWrong;
    QTest::newRow("empty") << QJsonObject{{"raw", "debut||fin"}} << kSomethingWrong;
}

void TestGradingWindow::saveFailures()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, message);
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 1);
    this->fault("tankit", fault);
    ScriptedDialogs dialogs;
    // Question 1 of sheet 502 changes to 9, giving "0::9:4:3" with total 9+4+3 = 16.
    dialogs.type("1");
    dialogs.type("9");
    dialogs.press(QMessageBox::Yes);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QCOMPARE(dialogs.texts().last(), message);
    // The change stays on the page, not in the list.
    QCOMPARE(w->txtTankit, QString("0::9:4:3"));
    QCOMPARE(w->listTankit.at(1), QString("0::5:4:3"));
    QCOMPARE(shownTotal(w->htmlSheet), QString("16"));
    // With the fault lifted, clicking the row again rebuilds it from listTankit, which still holds
    // 12.
    m_institute.control({{"command", "exam-fault"}});
    clickRow("table2", 1);
    QCOMPARE(shownTotal(w->htmlSheet), QString("12"));
}

// Another row clicked while the save waits: the stored grading is the one
// of the sheet it was posted for, in that sheet's row.
void TestGradingWindow::saveGoesToItsSheet()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 1);
    // The silent fault holds the reply back, so the save is still waiting when another row is
    // clicked.
    fault("tankit", {{"silent", 2}});
    ScriptedDialogs dialogs;
    dialogs.type("1");
    dialogs.type("9");
    dialogs.press(QMessageBox::Yes);
    int rowDuring = -1;
    // The timer fires inside the wait loop started by the B_edit click below. It first waits for
    // the post to reach the log, then clicks row 0.
    QTimer::singleShot(0, w, [&] {
        QTRY_COMPARE(bodies("tankit").size(), 1);
        clickRow("table2", 0);
        rowDuring = table2()->currentRow();
    });
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QCOMPARE(rowDuring, 0);
    QCOMPARE(dialogs.texts(), QStringList{u("هل تريد حفظ التنقيط ؟      ")});
    QVERIFY(bodies("tankit").first().contains("&id=502&txt=0::9:4:3&"));
    QCOMPARE(storedGrading("502"), QString("0::9:4:3"));
    // The saved grading lands in row 1, the row it was posted from; rows 0 and 2 are unchanged.
    QCOMPARE(w->listTankit, (QStringList{"", "0::9:4:3", "15::"}));
    m_institute.control({{"command", "exam-fault"}});
    // Sheet 501 is still ungraded, and sheet 502 shows the saved 16.
    clickRow("table2", 0);
    QCOMPARE(shownTotal(w->htmlSheet), QString("<not graded>"));
    clickRow("table2", 1);
    QCOMPARE(shownTotal(w->htmlSheet), QString("16"));
}

void TestGradingWindow::searchWhileGrading()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    typeMark("2");
    QCOMPARE(w->txtTankit, QString("0::2"));

    // The search selects another sheet: the grading bar closes and its marks
    // cannot reach that sheet.
    displayChild<QLineEdit>("T_chrch")->setText("Nadia");
    QTest::mouseClick(displayChild<QPushButton>("B_cherch"), Qt::LeftButton);
    // "Nadia" matches row 2. The search selects that row, closes the bar, and leaves the page on
    // row 0.
    QCOMPARE(table2()->currentRow(), 2);
    QVERIFY(!barOpen());
    QCOMPARE(w->shownRow(), 0);
    ScriptedDialogs dialogs;
    // After the bar has closed, calling the entry slots directly shows nothing and changes no
    // mark.
    w->on_B_edraj_clicked();
    w->on_T_note_soal_returnPressed();
    QVERIFY(dialogs.answers.shown.isEmpty());
    QCOMPARE(w->txtTankit, QString("0::2"));

    // Grading now starts on the sheet found, which shows first.
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QCOMPARE(w->shownRow(), 2);
    QCOMPARE(w->idSheet, QString("503"));
    QCOMPARE(w->nameStudent, QString("Nadia Ferhat"));
    QVERIFY(barOpen());
    QCOMPARE(nsoal(), QString("1"));
    typeMark("1");
    typeMark("1");
    dialogs.press(QMessageBox::Yes);
    typeMark("1");
    QCOMPARE(bodies("tankit").size(), 1);
    QVERIFY(bodies("tankit").first().contains("&id=503&txt=0::1:1:1&"));
    QCOMPARE(storedGrading("503"), QString("0::1:1:1"));
    QCOMPARE(storedGrading("501"), QString());
    QCOMPARE(w->listTankit, (QStringList{"", "0::5:4:3", "0::1:1:1"}));

    // Deleting after a search deletes the sheet found, which shows first.
    displayChild<QLineEdit>("T_chrch")->setText("Youssef");
    w->on_B_cherch_clicked();
    QCOMPARE(table2()->currentRow(), 2); // not found: unchanged
    displayChild<QLineEdit>("T_chrch")->setText(u("يوسف"));
    w->on_B_cherch_clicked();
    QCOMPARE(table2()->currentRow(), 1);
    dialogs.press(QMessageBox::Yes);
    QTest::mouseClick(displayChild<QPushButton>("B_del_note"), Qt::LeftButton);
    // Only sheet 502 loses its grading; the grading just saved for 503 stays.
    QVERIFY(bodies("tankit").last().contains("&id=502&txt=&"));
    QCOMPARE(storedGrading("502"), QString());
    QCOMPARE(storedGrading("503"), QString("0::1:1:1"));
}

void TestGradingWindow::search()
{
    FrmDisplay *w = open();
    listSheets(0);
    QLineEdit *key = displayChild<QLineEdit>("T_chrch");
    // Sets the search text, calls the slot and returns the resulting current row.
    const auto find = [&](const QString &text) {
        key->setText(text);
        w->on_B_cherch_clicked();
        return table2()->currentRow();
    };
    // A blank search finds nothing and leaves no current row.
    QCOMPARE(find("   "), -1);
    // Row 0's mail is "Example.org", so the case-sensitive search first matches row 1, then row 2,
    // then wraps past the end back to row 1.
    QCOMPARE(find("example.org"), 1);
    QCOMPARE(find("example.org"), 2);
    QCOMPARE(find("example.org"), 1); // after the last row, from the top
    // Only row 2 holds "503", so searching again finds the same row.
    QCOMPARE(find("503"), 2);
    QCOMPARE(find("503"), 2);
    QCOMPARE(find(" Ferhat"), 2);
    QCOMPARE(find("amina"), 2); // case-sensitive: no match
    QVERIFY(table2()->selectionModel()->isRowSelected(2, QModelIndex()));
    // Selecting shows no sheet.
    QVERIFY(w->htmlSheet.isEmpty());
}

void TestGradingWindow::teacherChange_data()
{
    // Columns: typed is the name given to the input dialog, confirm answers the change question,
    // account sets admin and pwd_admin, fault is armed on changeostad, message is expected after
    // the question, teacher is shown afterwards, and posted says whether a changeostad request is
    // sent.
    QTest::addColumn<QString>("typed"); // "<cancel>" cancels
    QTest::addColumn<QMessageBox::StandardButton>("confirm");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("message"); // after the question
    QTest::addColumn<QString>("teacher"); // shown afterwards
    QTest::addColumn<bool>("posted");
    const QJsonObject none;
    // A name with surrounding spaces is posted and shown as typed, spaces included.
    QTest::newRow("stored") << " Leila Haddad " << QMessageBox::Yes << "admin" << none << ""
                            << " Leila Haddad " << true;
    QTest::newRow("no ostad") << "nobody" << QMessageBox::Yes << "admin" << none
                              << u("أخطأت في كتابة اسم الأستاذ    ") << "karim" << true;
    // The karim account is refused; the list keeps karim.
    QTest::newRow("no admin") << "Leila Haddad" << QMessageBox::Yes << "karim" << none
                              << u("ليس لك الصلاحيات للقيام بهذا الأمر    ") << "karim" << true;
    QTest::newRow("other reply") << "Leila Haddad" << QMessageBox::Yes << "admin"
                                 << QJsonObject{{"raw", "debut|oops|fin"}} << kSomethingWrong << "karim"
                                 << true;
    QTest::newRow("status") << "Leila Haddad" << QMessageBox::Yes << "admin"
                            << QJsonObject{{"status", 503}} << kFailedLine << "karim" << true;
    // Answering No, giving a blank name or cancelling the input posts nothing.
    QTest::newRow("answered no") << "Leila Haddad" << QMessageBox::No << "admin" << none << ""
                                 << "karim" << false;
    QTest::newRow("blank name") << "   " << QMessageBox::Yes << "admin" << none << "" << "karim"
                                << false;
    QTest::newRow("cancelled") << "<cancel>" << QMessageBox::Yes << "admin" << none << ""
                               << "karim" << false;
}

void TestGradingWindow::teacherChange()
{
    QFETCH(QString, typed);
    QFETCH(QMessageBox::StandardButton, confirm);
    QFETCH(QString, account);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, message);
    QFETCH(QString, teacher);
    QFETCH(bool, posted);
    // The credentials are set before open(), since every posted body carries them.
    admin = account;
    pwd_admin = account + "123";
    FrmDisplay *w = open();
    // Only an exam row is needed; no sheet list is loaded.
    clickRow("table1", 0);
    // Armed after open() so that the exam list itself is not affected.
    if (!fault.isEmpty())
        this->fault("changeostad", fault);
    ScriptedDialogs dialogs;
    if (typed == "<cancel>")
        dialogs.cancel();
    else
        dialogs.type(typed);
    dialogs.press(confirm);
    QTest::mouseClick(displayChild<QPushButton>("B_ostad"), Qt::LeftButton);
    QCOMPARE(dialogs.inputTitles, QStringList{u("تغيير الأستاذ")});
    QCOMPARE(dialogs.labels, QStringList{u("أدخل إسم الأستاذ :")});
    // The input dialog is preset with the exam's current teacher.
    QCOMPARE(dialogs.presets, QStringList{"karim"});
    QStringList expected;
    // The confirmation is asked only for a non-blank name that was not cancelled. It names the
    // exam's title after a newline.
    if (typed != "<cancel>" && !typed.trimmed().isEmpty())
        expected << u("هل تريد تغيير الأستاذ للمادة ؟      \nFiqh");
    if (!message.isEmpty())
        expected << message;
    QCOMPARE(dialogs.texts(), expected);
    QCOMPARE(bodies("changeostad").size(), posted ? 1 : 0);
    if (posted)
        QCOMPARE(bodies("changeostad").first(),
                 body("changeostad", "&id=21&ostad=" + QUrl::toPercentEncoding(typed)
                                         + "&isgroup=no&user_admin=" + account + "&pwd=" + account
                                         + "123"));
    // The list row and listImtihan change only when the reply stores the name.
    QCOMPARE(table1()->item(0, 0)->text(),
             u("Fiqh [ الفوج:3  الفصل:2 ]   للأستاذ : ") + teacher);
    QCOMPARE(w->listImtihan.at(0), "Fiqh<>3<>2<>" + teacher + "<>" + kFiqhText);
    // A reply word in place of the payload does not stop the endpoint.
    if (fault.isEmpty())
        QCOMPARE(m_institute.control({{"command", "exam-teachers"}})["teachers"].toObject().size(),
                 message.isEmpty() && posted ? 1 : 0);
}

void TestGradingWindow::teacherChangeWithoutExam()
{
    FrmDisplay *w = open();
    // Both Yes and No end with nothing posted. The message always offers both buttons.
    for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No}) {
        ScriptedDialogs dialogs;
        dialogs.press(button);
        w->on_B_ostad_clicked();
        QCOMPARE(dialogs.texts(), QStringList{u("لم تحدد الإمتحان المراد تغيير الأستاذ له      ")});
        QCOMPARE(dialogs.answers.shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QVERIFY(bodies("changeostad").isEmpty());
}

void TestGradingWindow::repair()
{
    // A sheet stored in a form the display cannot read.
    const QString damaged = "3:Q1:::my own words:Q2:::[on]B:Q3:::[on]C";
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, damaged, "0::1:2:3")}}});
    FrmDisplay *w = open();
    listSheets(0);
    ScriptedDialogs dialogs;
    clickRow("table2", 0);
    // The warning is followed by a getimt fetch of exam 21's text, with no credentials. The page
    // is rebuilt from the exam's three questions, with the sheet's own answers placed in them.
    QCOMPARE(dialogs.texts(), QStringList{u("الامتحان معطوب    ")});
    QCOMPARE(bodies("getimt"), QStringList{body("getimt", "&id=21")});
    QCOMPARE(shownMarks(w->htmlSheet), (QStringList{"1", "2", "3"}));
    QVERIFY(w->htmlSheet.contains("<span dir='auto'>my own words</span>\n"));
    QVERIFY(w->htmlSheet.contains("<input disabled checked type=checkbox><span dir='auto'>B</span><BR>\n"));
    QVERIFY(w->htmlSheet.contains("<input checked  type=radio name=R1><span dir='auto'>C</span><BR>\n"));
    // The stored sheet is not changed.
    QCOMPARE(w->listSheets.first(), damaged);
    // A changed mark shows the sheet again with the same rebuild.
    dialogs.type("2");
    dialogs.type("5");
    dialogs.press(QMessageBox::No);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), (QStringList{u("الامتحان معطوب    "), u("هل تريد حفظ التنقيط ؟      ")}));
    QCOMPARE(bodies("getimt").size(), 1);
    QCOMPARE(shownMarks(w->htmlSheet), (QStringList{"1", "5", "3"}));
    // Chosen again, it is warned about and rebuilt again.
    clickRow("table2", 0);
    QCOMPARE(dialogs.texts().size(), 3);
    QCOMPARE(dialogs.texts().last(), u("الامتحان معطوب    "));
    QCOMPARE(bodies("getimt").size(), 2);
    // Choosing the row again gives another warning and fetch, and the marks come back from
    // listTankit as 1, 2 and 3.
    QCOMPARE(shownMarks(w->htmlSheet), (QStringList{"1", "2", "3"}));
}

void TestGradingWindow::repairedSheetGradedWhole()
{
    // Its own first field is no question count; the rebuilt sheet has three.
    const QString damaged = "3:Q1:::my own words:Q2:::[on]B:Q3:::[on]C";
    const QString warning = u("الامتحان معطوب    ");
    const QString askSave = u("هل تريد حفظ التنقيط ؟      ");
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, damaged, ""),
                                               sheet(502, 1002, kYoussef, "0::1:1:1")}}});
    FrmDisplay *w = open();
    listSheets(0);
    ScriptedDialogs dialogs;
    clickRow("table2", 0);
    QCOMPARE(dialogs.texts(), QStringList{warning});
    QCOMPARE(bodies("getimt").size(), 1);
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QVERIFY(barOpen());

    // Every question's mark is asked for, the sheet shown after each.
    const QStringList marks{"3", "4", "5"};
    // Yes is queued for the save question after the third mark of the rebuilt sheet.
    dialogs.press(QMessageBox::Yes);
    for (int q = 0; q < marks.size(); ++q) {
        QCOMPARE(nsoal(), QString::number(q + 1));
        QVERIFY2(bodies("tankit").isEmpty(), qPrintable(dialogs.texts().join('|')));
        typeMark(marks.at(q));
        QCOMPARE(shownMarks(w->htmlSheet), marks.mid(0, q + 1));
    }
    // The only messages are the single warning and one save question; the rebuild is not fetched
    // again.
    QCOMPARE(dialogs.texts(), (QStringList{warning, askSave}));
    QCOMPARE(bodies("getimt").size(), 1);
    QCOMPARE(bodies("tankit"),
             QStringList{body("tankit", "&id=501&txt=0::3:4:5&isgroup=no&user_admin=admin"
                                        "&pwd=admin123")});
    QCOMPARE(storedGrading("501"), QString("0::3:4:5"));
    QCOMPARE(w->listTankit.at(0), QString("0::3:4:5"));
    QCOMPARE(shownTotal(w->htmlSheet), QString("12"));
    QVERIFY(!barOpen());

    // The marks table and its page give the whole total.
    QVERIFY2(w->ExTable().contains("<:>501<:>12<::>"), qPrintable(w->ExTable()));
    w->menudisplay();
    QWebFrame *frame = w->findChild<QWebView *>("web")->page()->mainFrame();
    // The marks page has one #note cell per sheet, two here, and 501's reads 12.
    QTRY_COMPARE(frame->findAllElements("#note").count(), 2);
    QCOMPARE(frame->findAllElements("#note").at(0).toPlainText(), QString("12"));

    // Declining a deletion shows it again, from the same rebuild.
    dialogs.press(QMessageBox::No);
    QTest::mouseClick(displayChild<QPushButton>("B_del_note"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), (QStringList{warning, askSave, u("هل تريد حذف التنقيط ؟      ")}));
    QCOMPARE(bodies("getimt").size(), 1);
    QCOMPARE(shownMarks(w->htmlSheet), marks);

    // Another sheet, then this one again: shown anew, warned and fetched once.
    clickRow("table2", 1);
    clickRow("table2", 0);
    // The messages so far are warning, save, delete question and warning, which makes four, with a
    // second fetch.
    QCOMPARE(dialogs.texts().size(), 4);
    QCOMPARE(dialogs.texts().last(), warning);
    QCOMPARE(bodies("getimt").size(), 2);
    QCOMPARE(shownMarks(w->htmlSheet), marks);

    // The same when the search brings the other sheet and then this one on show.
    QLineEdit *key = displayChild<QLineEdit>("T_chrch");
    // Searching 502 and declining its deletion shows 502. Searching 501 and pressing B_edit shows
    // 501 again, warned and fetched anew. The six messages are warning, save, delete, warning,
    // delete and warning.
    key->setText("502");
    w->on_B_cherch_clicked();
    dialogs.press(QMessageBox::No);
    QTest::mouseClick(displayChild<QPushButton>("B_del_note"), Qt::LeftButton);
    QCOMPARE(w->idSheet, QString("502"));
    key->setText("501");
    w->on_B_cherch_clicked();
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton); // cancelled
    QCOMPARE(w->idSheet, QString("501"));
    QCOMPARE(dialogs.texts().size(), 6);
    QCOMPARE(dialogs.texts().last(), warning);
    QCOMPARE(bodies("getimt").size(), 3);
    QCOMPARE(shownMarks(w->htmlSheet), marks);
}

void TestGradingWindow::repairFetchFails()
{
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, "garbage", "")}}});
    FrmDisplay *w = open();
    listSheets(0);
    // Armed after listing, so only the repair fetch fails.
    fault("getimt", {{"status", 503}});
    ScriptedDialogs dialogs;
    clickRow("table2", 0);
    // The warning is followed by the failure, and no page is shown.
    QCOMPARE(dialogs.texts(), (QStringList{u("الامتحان معطوب    "), kFailedLine}));
    QVERIFY(w->htmlSheet.isEmpty());
    QCOMPARE(bodies("getimt").size(), 1);
    // The blank page asks no mark and says why; it is not fetched again
    // until it is chosen again.
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    QVERIFY(!barOpen());
    QCOMPARE(dialogs.texts(), (QStringList{u("الامتحان معطوب    "), kFailedLine,
                                           u("لا يحتوي هذا الامتحان على أي سؤال لتنقيطه    ")}));
    QCOMPARE(bodies("getimt").size(), 1);
    QVERIFY(bodies("tankit").isEmpty());
    // The next choice fetches again. This time the payload is empty, so kSomethingWrong follows
    // the warning.
    fault("getimt", {{"raw", "debut||fin"}});
    ScriptedDialogs again;
    clickRow("table2", 0);
    QCOMPARE(again.texts(), (QStringList{u("الامتحان معطوب    "), kSomethingWrong}));
    // No connection dialog is left behind after either failure.
    QCOMPARE(frmconn, nullptr);
}

void TestGradingWindow::repairForgottenWithTheList()
{
    // The same damaged text on the first row of two exams of other questions.
    const QJsonObject other{{"id", 601}, {"exam", 22}, {"id_user", 1002}, {"answers", "garbage"},
                            {"grading", ""}};
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, "garbage", ""), other}}});
    FrmDisplay *w = open();
    listSheets(0);
    {
        ScriptedDialogs dialogs;
        clickRow("table2", 0);
        QCOMPARE(dialogs.texts(), QStringList{u("الامتحان معطوب    ")});
        // The rebuild from exam 21 gives three empty mark cells, one per question.
        QCOMPARE(w->htmlSheet.count("<div id='note'></div>"), 3);
    }

    // The other exam's list; its sheet brought on show by the search is
    // rebuilt from its own exam, not served by the rebuild of the last list.
    listSheets(1);
    QCOMPARE(listedIds(), QStringList{"601"});
    displayChild<QLineEdit>("T_chrch")->setText("601");
    w->on_B_cherch_clicked();
    QCOMPARE(table2()->currentRow(), 0);
    ScriptedDialogs dialogs;
    // Only one mark is asked, because 601 is rebuilt from exam 22 through a fetch with id=22.
    QCOMPARE(gradeWithOnes(&dialogs), 1);
    QCOMPARE(dialogs.texts(), (QStringList{u("الامتحان معطوب    "), u("هل تريد حفظ التنقيط ؟      ")}));
    QCOMPARE(bodies("getimt"), (QStringList{body("getimt", "&id=21"), body("getimt", "&id=22")}));
    QCOMPARE(w->idSheet, QString("601"));
    QCOMPARE(storedGrading("601"), QString("0::1"));
    QCOMPARE(shownMarks(w->htmlSheet), QStringList{"1"});
}

void TestGradingWindow::damagedList_data()
{
    QTest::addColumn<QJsonArray>("sheets");
    QTest::addColumn<QStringList>("listed");
    // Sheet list records are separated by "<::>" and hold six "<|>" fields: answers, time, name,
    // mail, id and grading, as built in recordsBeyondANoneCount. These answers hold both
    // separators, posing as further records that name sheet 502.
    const QString forged = "3<:>Q1<:>1<:>a<::>3<:>Q1<:>1<:>forged<|>2015-01-01<|>Forged Name<|>f@x"
                           "<|>502<|><::>x";
    // Every piece has six fields, so counting fields alone cannot reject the pieces; 998 is no
    // sheet of this list.
    const QString sixFields = "a<|>t<|>Forged<|>f@x<|>502<|>20::<::>b<|>t<|>Forged<|>f@x<|>998<|>"
                              "20::<::>x";
    // 601 is a sheet of exam 22, not of the exam listed.
    const QString otherExam = "a<|>t<|>Forged<|>f@x<|>601<|>20::<::>x";
    // Only Amina's record is malformed, so it alone is dropped and 502 and 503 are listed.
    const QString shifted = "a<|>t<|>Forged<|>f@x<|>502<|>20::";
    const auto withAmina = [](const QString &answers) {
        return QJsonArray{sheet(501, 1001, answers, ""), sheet(502, 1002, kYoussef, "0::5:4:3"),
                          sheet(503, 1003, kNadia, "15::", "Nadia Ferhat")};
    };
    QTest::newRow("injection") << withAmina(forged) << QStringList();
    QTest::newRow("every piece six fields") << withAmina(sixFields) << QStringList();
    QTest::newRow("number of another exam") << withAmina(otherExam) << QStringList();
    QTest::newRow("fields shifted in a record") << withAmina(shifted) << QStringList{"502", "503"};
    // Two records share id 502. Neither is listed; only 501 remains.
    QTest::newRow("a repeated number")
        << QJsonArray{sheet(501, 1001, kAmina, ""), sheet(502, 1002, kYoussef, "0::5:4:3"),
                      sheet(502, 1003, kNadia, "15::", "Nadia Ferhat")}
        << QStringList{"501"};
}

void TestGradingWindow::damagedList()
{
    QFETCH(QJsonArray, sheets);
    QFETCH(QStringList, listed);
    m_institute.control({{"command", "exam-sheets"}, {"sheets", sheets}});
    FrmDisplay *w = open();
    clickRow("table1", 0);
    ScriptedDialogs dialogs;
    QTest::mouseClick(displayChild<QPushButton>("B_display"), Qt::LeftButton);
    // The message reports that only the intact records are shown. listSheets and listTankit stay
    // parallel to the rows listed.
    QCOMPARE(dialogs.texts(), QStringList{u("قائمة التقارير معطوبة ولم يعرض منها إلا ما كان سليما    ")});
    QCOMPARE(dialogs.answers.shown.first().title, u("رسالة"));
    QCOMPARE(listedIds(), listed);
    QCOMPARE(w->listSheets.size(), listed.size());
    QCOMPARE(w->listTankit.size(), listed.size());
    QVERIFY(!w->ExTable().contains("forged"));

    // A grading saved from each row listed goes to that row's sheet.
    for (int row = 0; row < listed.size(); ++row) {
        clickRow("table2", row);
        dialogs.press(QMessageBox::Yes);
        QTest::mouseClick(displayChild<QPushButton>("B_del_note"), Qt::LeftButton);
        QVERIFY2(bodies("tankit").last().contains("&id=" + listed.at(row) + "&txt=&"),
                 qPrintable(bodies("tankit").last()));
    }
    QCOMPARE(bodies("tankit").size(), listed.size());
    // When no row is listed, B_edit reports that no exam was chosen and posts nothing.
    if (listed.isEmpty()) {
        QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
        QCOMPARE(dialogs.texts().last(), u("لم تقم بتحديد الاختبار المراد تصحيحه      "));
        QVERIFY(bodies("tankit").isEmpty());
    }
    // Sheet 502, named by the forged rows, keeps its grading unless it is listed.
    if (!listed.contains("502"))
        QCOMPARE(storedGrading("502"), QString("0::5:4:3"));
}

void TestGradingWindow::handMadeSendAddsNoRow()
{
    // A "send" made by hand, its answers holding both separators of the
    // sheet list, is stored as posted.
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(502, 1002, kYoussef, "0::5:4:3"),
                                               sheet(503, 1003, kNadia, "15::", "Nadia Ferhat")}}});
    const QString injected = "3<:>Q1<:>1<:>a<::>3<:>Q1<:>1<:>forged<|>2015-01-01<|>Forged Name"
                             "<|>f@x<|>502<|><::>x";
    // Posts a send for user 1001 and exam 21 straight to the endpoint, as a student's sheet would
    // be.
    FormQuery send = examQuery();
    send.addQueryItem("cmd", "send");
    send.addQueryItem("id_user", "1001");
    send.addQueryItem("isgroup", "no");
    send.addQueryItem("txt", injected);
    send.addQueryItem("id", "21");
    send.addQueryItem("titre", "Fiqh");
    const ExamReply sent = postExamCommand(send);
    QCOMPARE(sent.status, 200);
    QCOMPARE(sent.payload(), QString("ok"));
    const QJsonArray stored = m_institute.control({{"command", "exam-sheets"}})["sheets"].toArray();
    // The institute keeps the answers unchanged, as a third sheet.
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(2)["answers"].toString(), injected);

    // The list that holds it is damaged: no row of it is listed or graded.
    damagedListNotGraded();
    QCOMPARE(storedGrading("502"), QString("0::5:4:3"));
}

QStringList TestGradingWindow::damagedListNotGraded()
{
    FrmDisplay *w = open();
    clickRow("table1", 0);
    ScriptedDialogs dialogs;
    QTest::mouseClick(displayChild<QPushButton>("B_display"), Qt::LeftButton);
    // QCOMPARE and QVERIFY leave the enclosing function with a plain return on failure, which this
    // QStringList function cannot do. Wrapping them in immediately called void lambdas lets them
    // compile. Qt Test still records a failure, and that failure only ends the lambda.
    [&] {
        QCOMPARE(dialogs.texts(),
                 QStringList{u("قائمة التقارير معطوبة ولم يعرض منها إلا ما كان سليما    ")});
        QCOMPARE(table2()->rowCount(), 0);
        QVERIFY(w->listSheets.isEmpty());
    }();
    // With nothing listed, B_edit posts nothing.
    QTest::mouseClick(displayChild<QPushButton>("B_edit"), Qt::LeftButton);
    [&] { QVERIFY(bodies("tankit").isEmpty()); }();
    // Returns every message shown, the last one coming from B_edit.
    return dialogs.texts();
}

// Records after a count of none (0, not a number, empty) are not a list
// without sheets: the list is damaged, and none of its rows is listed or graded.
void TestGradingWindow::recordsBeyondANoneCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("0") << "0";
    QTest::newRow("not a number") << "x";
    QTest::newRow("empty") << "";
}

void TestGradingWindow::recordsBeyondANoneCount()
{
    QFETCH(QString, count);
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(502, 1002, kYoussef, "0::5:4:3")}}});
    // One well-formed record of sheet 502, in the list's six-field form.
    const QString record =
        QStringList{kYoussef, "2015-05-25 10:02:00", "Youssef", "y@x", "502", "0::5:4:3"}.join("<|>");
    // The raw reply puts the count, then "<::>" and the record, between "debut|" and "|fin".
    fault("imtihanuser", {{"raw", "debut|" + count + "<::>" + record + "|fin"}});
    const QStringList told = damagedListNotGraded();
    QVERIFY(!told.isEmpty());
    // The last message comes from B_edit on the empty list.
    QCOMPARE(told.last(), u("لم تقم بتحديد الاختبار المراد تصحيحه      "));
    QCOMPARE(storedGrading("502"), QString("0::5:4:3"));
}

void TestGradingWindow::marksAskedAreTheQuestionsShown_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("examText");
    QTest::addColumn<bool>("fetchFails");
    QTest::addColumn<QStringList>("messages"); // on choosing and grading the sheet
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("pageTotal");
    QTest::addColumn<QString>("tableTotal");
    const QString damaged = u("الامتحان معطوب    ");
    const QString askSave = u("هل تريد حفظ التنقيط ؟      ");
    const QString noQuestion = u("لا يحتوي هذا الامتحان على أي سؤال لتنقيطه    ");
    // The three questions of kFiqhText that follow a count, in sheet form.
    const QString questions = "<:>Q1<:>1<:>first answer<:>Q2<:>2<:>2<:>[on]A<:>[no]B<:>Q3<:>3<:>2"
                              "<:>[no]C<:>[on]D";
    // A well-formed sheet has no warning; three marks are asked and stored as "0::1:1:1", with
    // page and table totals of 3.
    QTest::newRow("well formed") << "3" + questions << kFiqhText << false << QStringList{askSave}
                                 << 3 << "0::1:1:1" << "3" << "3";
    // A count that does not match the content marks the sheet as damaged. It is rebuilt from
    // kFiqhText, so three marks are still asked.
    QTest::newRow("count 200, three questions")
        << "200" + questions << kFiqhText << false << QStringList{damaged, askSave} << 3
        << "0::1:1:1" << "3" << "3";
    QTest::newRow("count 200 and a word")
        << "200<:>x" << kFiqhText << false << QStringList{damaged, askSave} << 3 << "0::1:1:1"
        << "3" << "3";
    QTest::newRow("cut after question 1")
        << "3<:>Q1<:>1<:>first answer" << kFiqhText << false << QStringList{damaged, askSave} << 3
        << "0::1:1:1" << "3" << "3";
    QTest::newRow("broken separator")
        << "3<:Q1<:>1<:>first answer<:>Q2<:>2<:>2<:>[on]A<:>[no]B<:>Q3<:>3<:>2<:>[no]C<:>[on]D"
        << kFiqhText << false << QStringList{damaged, askSave} << 3 << "0::1:1:1" << "3" << "3";
    QTest::newRow("empty sheet") << "" << kFiqhText << false << QStringList{noQuestion} << 0 << ""
                                 << "<none>" << "";
    QTest::newRow("failed repair")
        << "garbage" << kFiqhText << true << QStringList{damaged, kFailedLine, noQuestion} << 0
        << "" << "<none>" << "";
    // The exam text itself claims 5 questions but holds 2. The marks asked are the two questions
    // shown.
    QTest::newRow("rebuilt from a count of 5 with two questions")
        << "garbage" << "5|Q1|1|-1|Q2|1|-1" << false << QStringList{damaged, askSave} << 2
        << "0::1:1" << "2" << "2";
}

void TestGradingWindow::marksAskedAreTheQuestionsShown()
{
    QFETCH(QString, answers);
    QFETCH(QString, examText);
    QFETCH(bool, fetchFails);
    QFETCH(QStringList, messages);
    QFETCH(int, asked);
    QFETCH(QString, stored);
    QFETCH(QString, pageTotal);
    QFETCH(QString, tableTotal);
    setDay(examText);
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, answers, "")}}});
    if (fetchFails)
        fault("getimt", {{"status", 503}});
    FrmDisplay *w = open();
    listSheets(0);
    ScriptedDialogs dialogs;
    clickRow("table2", 0);
    QCOMPARE(gradeWithOnes(&dialogs), asked);
    QCOMPARE(dialogs.texts(), messages);
    QCOMPARE(storedGrading("501"), stored);
    QCOMPARE(shownTotal(w->htmlSheet), pageTotal);
    // With one sheet, field 4 of ExTable, counting from 0, is its total.
    QCOMPARE(w->ExTable().section("<:>", 4), tableTotal);
    // One mark element is written per mark asked.
    QCOMPARE(w->htmlSheet.count("<div id='note2'>"), asked);
    QVERIFY(!barOpen());
}

void TestGradingWindow::marksTableAndClipboard()
{
    FrmDisplay *w = open();
    listSheets(0);
    // ExTable lists name, mail, time, id and total per sheet, with fields joined by "<:>" and
    // sheets by "<::>". 501's total is empty, 502's is the sum 12, and 503's is its direct 15.
    QCOMPARE(w->ExTable(),
             QString("Amina Belkacem<:>Amina.Belkacem@Example.org<:>2015-05-25 10:01:00<:>501<:>"
                     "<::>") + u("يوسف العلوي")
                 + "<:>youssef.alaoui@example.org<:>2015-05-25 10:02:00<:>502<:>12"
                   "<::>Nadia Ferhat<:>nadia@example.org<:>2015-05-25 10:03:00<:>503<:>15");
    clickRow("table2", 0);
    // menucopy2 copies the whole table: tab-separated fields and one line per sheet as text, plus
    // the table as HTML.
    w->menucopy2();
    const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(mime);
    QCOMPARE(mime->text(),
             QString("Amina Belkacem\tAmina.Belkacem@Example.org\t2015-05-25 10:01:00\t501\t\n")
                 + u("يوسف العلوي")
                 + "\tyoussef.alaoui@example.org\t2015-05-25 10:02:00\t502\t12\n"
                   "Nadia Ferhat\tnadia@example.org\t2015-05-25 10:03:00\t503\t15");
    const QString html = mime->html();
    QVERIFY(html.contains(u("<div align='center'><strong><span dir='auto'>Fiqh</span> [ الفوج:<span "
                            "dir='auto'>3</span> الفصل:<span dir='auto'>2</span> ] عدد التقارير: "
                            "<span dir='auto'>3</span></strong></div>")));
    QVERIFY(html.contains("    <td><span dir='auto'>Nadia Ferhat</span></td>\n"));
    QVERIFY(html.contains("  <tr align='center' bgcolor='#99CCFF'>\n"));
    QVERIFY(html.contains("    <td id='note'><span dir='auto'>15</span></td>\n"));
    // The table alone in a plain document: nothing of the page that only the
    // program can read or run.
    QCOMPARE(mime->formats(), (QStringList{"text/html", "text/plain"}));
    for (const char *part : {"<script", "qrc:", "<link", "<style", "stylemac.css"})
        QVERIFY2(!html.contains(QLatin1String(part)), part);
    QVERIFY(html.contains("charset=utf-8"));
    // The copied HTML is parsed in a separate page, as a paste elsewhere would read it.
    QWebPage pasted;
    pasted.mainFrame()->setHtml(html);
    const QWebElementCollection tables = pasted.mainFrame()->findAllElements("table");
    QCOMPARE(tables.count(), 1);
    QCOMPARE(tables.at(0).attribute("border"), QString("1"));
    QStringList rows;
    for (const QWebElement &tr : tables.at(0).findAll("tr")) {
        QStringList cells;
        for (const QWebElement &td : tr.findAll("td"))
            cells << td.toPlainText();
        rows << cells.join('|');
    }
    QCOMPARE(rows, (QStringList{u("الاسم|البريد|التاريخ|رقمه|النقطة"),
                                "Amina Belkacem|Amina.Belkacem@Example.org|2015-05-25 10:01:00|501|",
                                u("يوسف العلوي") + "|youssef.alaoui@example.org|2015-05-25 10:02:00|502|12",
                                "Nadia Ferhat|nadia@example.org|2015-05-25 10:03:00|503|15"}));

    // On screen; the sheet's state is kept.
    const QString sheetHtml = w->htmlSheet;
    // Showing the marks page does not touch the shown sheet's state.
    w->menudisplay();
    QTRY_VERIFY(w->findChild<QWebView *>("web")->page()->mainFrame()->toPlainText().contains(
        "Nadia Ferhat"));
    QCOMPARE(w->htmlSheet, sheetHtml);

    // One cell.
    table2()->setCurrentCell(2, 1);
    w->menucopy();
    QCOMPARE(QApplication::clipboard()->text(), QString("nadia@example.org"));
}

void TestGradingWindow::escapedEverywhere()
{
    // Markup in a name, a question and an answer must reach every page as escaped text.
    const QString name = "<b>Zaid</b> & <script>x()</script>";
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, "1<:><i>Q</i><:>1<:><u>a</u>",
                                                     "0::2", name)}}});
    FrmDisplay *w = open();
    listSheets(0);
    // The table cell shows the name as plain text, unchanged.
    QCOMPARE(table2()->item(0, 0)->text(), name);
    clickRow("table2", 0);
    const QString escaped = "&lt;b&gt;Zaid&lt;/b&gt; &amp; &lt;script&gt;x()&lt;/script&gt;";
    QVERIFY(w->htmlSheet.contains(u("الاسم : <span dir='auto'>") + escaped + "</span><br />"));
    QVERIFY(!w->htmlSheet.contains("<b>Zaid"));
    QVERIFY(!w->htmlSheet.contains("<i>Q</i>"));
    QVERIFY(!w->htmlSheet.contains("<u>a</u>"));
    w->menucopy2();
    const QString html = QApplication::clipboard()->mimeData()->html();
    QVERIFY(html.contains("<td><span dir='auto'>" + escaped + "</span></td>"));
    QVERIFY(!html.contains("<script>"));
    // The PDF shows the text as it came, markup and all, also while the
    // sheet's own page is still loading.
    clickRow("table2", 0);
    QTemporaryDir dir;
    // The handler returns the path directly, taking the place of the file dialog.
    hooks::setSaveFileHandler([&](const QString &, const QString &, const QString &) {
        return dir.filePath("marks.pdf");
    });
    w->menupdf();
    const QString printed = pdfText(dir.filePath("marks.pdf"));
    // (In the right-to-left cell the closing ">" is drawn first.)
    QVERIFY2(printed.contains("<b>Zaid</b> & <script>x()</script"), qPrintable(printed));
    clickRow("table2", 0);
    w->on_B_PDF_clicked();
    const QString sheet = pdfText(dir.filePath("marks.pdf"));
    QVERIFY2(sheet.contains("<b>Zaid</b> & <script>x()</script"), qPrintable(sheet));
}

void TestGradingWindow::textsAsTyped()
{
    // An "&" in an exam's title or a teacher's name is no shortcut mark in
    // the group boxes' titles, and texts with signs at their ends keep their
    // order in the right-to-left tables.
    type_user = -101;
    nickname = u("ققه & iUsul");
    admin = QStringLiteral("karim");
    pwd_admin = QStringLiteral("karim123");
    m_institute.control(
        {{"command", "exam-day"},
         {"relative", "start"},
         {"exams", QJsonArray{QJsonObject{{"id", 21}, {"offset", -600}, {"minutes", 60},
                                          {"title", "<b>Evil</b> & Co"}, {"fawj", 3}, {"fasl", 2},
                                          {"texts", QJsonArray{kFiqhText}}}}}});
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{sheet(501, 1001, kAmina, "-1::", "<b>Zaid</b> & Co")}}});
    FrmDisplay *w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(shownTitle("groupBox"), u(" قائمة الامتحانات للأستاذ ققه & iUsul  عددها: 1 "));
    listSheets(0);
    QCOMPARE(shownTitle("groupBox_2"), u("  <b>Evil</b> & Co [ الفوج:3  الفصل:2 ]  عدد التقارير: 1  "));
    QCOMPARE(table1()->item(0, 0)->text(), u("<b>Evil</b> & Co [ الفوج:3  الفصل:2 ]   للأستاذ : karim"));

    // Each CellRecorder, set as the table's style, records the text pieces of each cell as drawn.
    // The default style is restored afterwards.
    CellRecorder exams, sheets;
    const QPair<QTableWidget *, CellRecorder *> tables[] = {{table1(), &exams}, {table2(), &sheets}};
    for (const auto &t : tables) {
        t.first->setStyle(t.second);
        t.second->record(t.first);
        t.first->setStyle(nullptr);
    }
    // The exam's line reads from the right, its title from the left.
    QCOMPARE(drawnOrder(exams.cells.value({0, 0}), {"<", "Evil", "&", "Co", u("للأستاذ"), "karim"}),
             (QStringList{"karim", u("للأستاذ"), "<", "Evil", "&", "Co"}));
    QCOMPARE(drawnOrder(sheets.cells.value({0, 0}), {"<", "Zaid", "&", "Co"}),
             (QStringList{"<", "Zaid", "&", "Co"}));
    QCOMPARE(drawnOrder(sheets.cells.value({0, 2}), {"2015-05-25", "10:01:00"}),
             (QStringList{"2015-05-25", "10:01:00"}));

    // The marks page's heading shows the title once, as typed.
    w->menudisplay();
    QWebFrame *frame = w->findChild<QWebView *>("web")->page()->mainFrame();
    QTRY_COMPARE(frame->findFirstElement("strong").toPlainText(),
                 u("<b>Evil</b> & Co [ الفوج:3 الفصل:2 ] عدد التقارير: 1"));
}

void TestGradingWindow::menus()
{
    FrmDisplay *w = open();
    const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    const auto entries = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QString("|") : a->text());
        return out;
    };
    // No rows: no menu.
    w->on_table2_customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!popup());
    w->on_table1_customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!popup()); // rows, but none current
    clickRow("table1", 0);
    w->on_table1_customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(popup());
    QCOMPARE(entries(popup()), QStringList{u("عرض أرشيف الامتحان بدون أجوبة")});
    popup()->close();
    QTRY_VERIFY(!popup());

    // Listing leaves no current sheet row, so the menu offers only the three marks table entries.
    QTest::mouseClick(displayChild<QPushButton>("B_display"), Qt::LeftButton);
    QCOMPARE(table2()->currentRow(), -1);
    w->on_table2_customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(popup());
    QCOMPARE(entries(popup()), (QStringList{u("عرض جدول النقاط في الشاشة"),
                                            u("حفظ جدول النقاط في ملف pdf"),
                                            u("حفظ جدول النقاط في الذاكرة")}));
    popup()->close();
    QTRY_VERIFY(!popup());
    const QStringList copyTexts = {u("نسخ الإسم"), u("نسخ البريد"), u("نسخ التوقيت"), u("نسخ الرقم")};
    // With a current cell, the copy entry named for that cell's column comes first, then a
    // separator and the table entries.
    for (int column = 0; column < 4; ++column) {
        table2()->setCurrentCell(1, column);
        w->on_table2_customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY(popup());
        QCOMPARE(entries(popup()), (QStringList{copyTexts.at(column), "|",
                                                u("عرض جدول النقاط في الشاشة"),
                                                u("حفظ جدول النقاط في ملف pdf"),
                                                u("حفظ جدول النقاط في الذاكرة")}));
        QCOMPARE(popup()->layoutDirection(), Qt::RightToLeft);
        popup()->close();
        QTRY_VERIFY(!popup());
    }
    QCOMPARE(w->actPdf->icon().isNull(), false);
}

void TestGradingWindow::archiveCopy()
{
    nameVelmar = QStringLiteral("Velmar\nInstitute");
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 1);
    const QString sheetHtml = w->htmlSheet;
    // Set again because showing row 1 rewrote the global with "<br />".
    nameVelmar = QStringLiteral("Velmar\nInstitute");
    w->menudisplay2();
    QWebFrame *frame = w->findChild<QWebView *>("web")->page()->mainFrame();
    // The archive copy has one form per question, three here, and shows no name, mail, total or
    // mark.
    QTRY_COMPARE(frame->findAllElements("form").count(), 3);
    const QString page = frame->toHtml();
    QCOMPARE(frame->findFirstElement("#mada").toPlainText(), u("Fiqh\nالفوح :3 - الفصل : 2"));
    QCOMPARE(frame->findAllElements("#mada span[dir=auto]").count(), 3);
    QVERIFY(page.contains(u("الاسم :<br><br>البريد:<br>")));
    QCOMPARE(frame->findFirstElement("#velmarinfo").toPlainText(), QString("Velmar\nInstitute"));
    QCOMPARE(frame->findFirstElement("#total").toPlainText(), QString());
    QCOMPARE(frame->findAllElements("#note2").count(), 0);
    // The global keeps its line break; the sheet state is kept.
    QCOMPARE(nameVelmar, QString("Velmar\nInstitute"));
    QCOMPARE(w->htmlSheet, sheetHtml);
    QCOMPARE(frame->scrollBarValue(Qt::Vertical), 0);
}

void TestGradingWindow::archiveCopyHeadingIsText()
{
    // Markup in the title, fawj and fasl must show as typed text in the archive heading.
    m_institute.control(
        {{"command", "exam-day"},
         {"exams", QJsonArray{QJsonObject{{"id", 21}, {"offset", -600}, {"minutes", 60},
                                          {"title", "<b>Fiqh</b> & <i>co"}, {"fawj", "<u>3"},
                                          {"fasl", "2</div>x"}, {"texts", QJsonArray{kFiqhText}}}}}});
    FrmDisplay *w = open();
    clickRow("table1", 0);
    w->menudisplay2();
    QWebFrame *frame = displayChild<QWebView>("web")->page()->mainFrame();
    QTRY_COMPARE(frame->findAllElements("form").count(), 3);
    QCOMPARE(frame->findFirstElement("#mada").toPlainText().toLower(),
             u("<b>fiqh</b> & <i>co\nالفوح :<u>3 - الفصل : 2</div>x"));
    // Only the line break and the direction isolates are elements.
    QCOMPARE(frame->findAllElements("#mada b, #mada i, #mada u, #mada div").count(), 0);
    QCOMPARE(frame->findAllElements("#mada *").count(),
             frame->findAllElements("#mada br, #mada span[dir=auto]").count());
}

void TestGradingWindow::pdfExports()
{
    FrmDisplay *w = open();
    listSheets(0);
    QStringList captions, defaults;
    QString target;
    // Records each caption and default path, and returns the target only for the PDF filter; any
    // other filter gets an empty path.
    hooks::setSaveFileHandler([&](const QString &caption, const QString &path, const QString &filter) {
        captions << caption;
        defaults << path;
        if (filter != "PDF (*.pdf)")
            return QString();
        return target;
    });
    ScriptedDialogs dialogs;
    // The marks table.
    target = m_dir.filePath("marks.pdf");
    w->menupdf();
    QCOMPARE(captions, QStringList{u("حفظ تقرير التنقيط")});
    // The default name is the home folder, the table's prefix and the fixed clock time from
    // initTestCase.
    QCOMPARE(defaults, QStringList{QDir::homePath() + u("/التنقيط_2015-05-25_09.30.12.pdf")});
    QString text = pdfText(target);
    QVERIFY2(text.contains("Amina Belkacem") && text.contains("Nadia Ferhat"), qPrintable(text));
    QVERIFY(text.contains("nadia@example.org"));

    // The sheet on show.
    clickRow("table2", 2);
    target = m_dir.filePath("sheet.pdf");
    w->on_B_PDF_clicked();
    QCOMPARE(captions.last(), u("حفظ تقرير التنقيط"));
    QCOMPARE(defaults.last(), QDir::homePath() + u("/تقرير_الامتحان_2015-05-25_09.30.12.pdf"));
    text = pdfText(target);
    QVERIFY2(text.contains("Nadia Ferhat") && text.contains("third"), qPrintable(text));
    QVERIFY(!text.contains("Amina"));
    QVERIFY(dialogs.answers.shown.isEmpty());
}

// Every page the window shows, printed and saved as PDF under the program's
// style sheet, asked while the page still loads: the sheet with its answers
// and its ticked and unticked disabled boxes, the blank archive copy with its
// answer boxes, and the marks page.
void TestGradingWindow::everyPagePrinted_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("outlet");
    QTest::addColumn<QStringList>("texts");
    const QStringList questions = {u("ما هو الوضوء"), "describe the prayer", u("اختر أركان الصلاة"),
                                   u("القيام"), u("الركوع"), "sujud", "pick one answer", u("نعم"),
                                   "never"};
    const QStringList answers = questions + QStringList{u("طهارة بالماء"), "standing and bowing"};
    const QStringList marks = {u("رضا العباسي"), "Nadia Ferhat", "nadia@example.org"};
    for (const char *outlet : {"pdf", "print"}) {
        QTest::addRow("sheet %s", outlet) << "sheet" << outlet << answers;
        QTest::addRow("archive copy %s", outlet) << "archive" << outlet << questions;
        QTest::addRow("marks page %s", outlet) << "marks" << outlet << marks;
    }
    QTest::addRow("marks table pdf") << "marks table" << "pdf" << marks;
}

void TestGradingWindow::everyPagePrinted()
{
    QFETCH(QString, page);
    QFETCH(QString, outlet);
    QFETCH(QStringList, texts);
    m_institute.control(
        {{"command", "exam-day"},
         {"exams", QJsonArray{QJsonObject{{"id", 21}, {"offset", -600}, {"minutes", 60},
                                          {"title", "Fiqh"}, {"fawj", 3}, {"fasl", 2},
                                          {"texts", QJsonArray{kRichExam}}}}}});
    // Sheet 502, in row 0, carries an Arabic name and its own mail. 503 is Nadia's. Both hold
    // kRichSheet.
    QJsonObject named = sheet(502, 1002, kRichSheet, "0::5:4:3:2", u("رضا العباسي"));
    named.insert("mail", "rida@example.org");
    m_institute.control({{"command", "exam-sheets"},
                         {"sheets", QJsonArray{named, sheet(503, 1003, kRichSheet, "",
                                                            "Nadia Ferhat")}}});
    FrmDisplay *w = open();
    listSheets(0);
    QWebView *web = displayChild<QWebView>("web");
    // The page's style sheet and pictures are read again.
    QWebSettings::clearMemoryCaches();
    if (page == "sheet")
        clickRow("table2", 0);
    else if (page == "archive")
        w->menudisplay2();
    else if (page == "marks")
        w->menudisplay();
    // An enabled Stop action shows that the page is still loading; the marks table PDF uses no
    // page.
    if (page != "marks table")
        QVERIFY(web->page()->action(QWebPage::Stop)->isEnabled());

    const QString file = m_dir.filePath("printed.pdf");
    QFile::remove(file);
    ScriptedDialogs dialogs;
    if (outlet == "pdf") {
        hooks::setSaveFileHandler([&](const QString &, const QString &, const QString &) { return file; });
        if (page == "marks table")
            w->menupdf();
        else
            QTest::mouseClick(displayChild<QPushButton>("B_PDF"), Qt::LeftButton);
    } else {
        // While the preview dialog is open, it is printed to the PDF file at high resolution.
        dialogs.answers.whileOpen([&](QDialog *d) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
            QVERIFY(preview);
            printPreviewToPdf(preview, file, QPrinter::HighResolution);
        });
        QTest::mouseClick(displayChild<QPushButton>("B_praint"), Qt::LeftButton);
    }
    QCOMPARE(dialogs.texts(), QStringList());
    const QString text = pdfText(file);
    for (const QString &shown : texts)
        QVERIFY2(text.contains(shown, Qt::CaseInsensitive), qPrintable(shown + "\n---\n" + text));
    // The archive copy has two textareas for its two answer boxes, and the sheet has four disabled
    // inputs.
    QCOMPARE(web->page()->mainFrame()->findAllElements("textarea").count(),
             page == "archive" ? 2 : 0);
    QCOMPARE(web->page()->mainFrame()->findAllElements("input[disabled]").count(),
             page == "sheet" ? 4 : 0);
    QVERIFY(w);
}

void TestGradingWindow::pdfCancelledOrFailed()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    QTemporaryDir dir;
    QString target;
    // An empty target acts like a cancelled file dialog: no message and no file.
    hooks::setSaveFileHandler([&](const QString &, const QString &, const QString &) { return target; });
    ScriptedDialogs dialogs;
    const QString shown = w->htmlSheet;
    w->on_B_PDF_clicked();
    w->menupdf();
    QVERIFY(dialogs.answers.shown.isEmpty());
    QCOMPARE(w->htmlSheet, shown);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // A path inside a missing folder gives one save failure message per export, and no file.
    target = dir.filePath("no such folder/marks.pdf");
    w->menupdf();
    w->on_B_PDF_clicked();
    QCOMPARE(dialogs.texts(), (QStringList{u("تعذر حفظ الملف    "), u("تعذر حفظ الملف    ")}));
    QVERIFY(!QFile::exists(target));
}

void TestGradingWindow::printPreview()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 0);
    ScriptedDialogs dialogs;
    const QString file = m_dir.filePath("printed.pdf");
    // The preview opens as a window of its own, left to right even though the main window is right
    // to left.
    dialogs.answers.whileOpen([&](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        QVERIFY(preview);
        QCOMPARE(preview->layoutDirection(), Qt::LeftToRight);
        QVERIFY(preview->windowFlags() & Qt::Window);
        printPreviewToPdf(preview, file);
    });
    QTest::mouseClick(displayChild<QPushButton>("B_praint"), Qt::LeftButton);
    QCOMPARE(dialogs.answers.shown.size(), 1);
    QCOMPARE(dialogs.answers.shown.first().title, u("طباعة الامتحان"));
    QVERIFY(pdfText(file).contains("Amina Belkacem"));
    QVERIFY(w);
}

void TestGradingWindow::secondRequestWhileOneWaits()
{
    FrmDisplay *w = open();
    listSheets(0);
    clickRow("table2", 1);
    // Exam row 0 is chosen again while sheet 502 is shown.
    clickRow("table1", 0);
    // Holds the listing reply back so that the window is still waiting when the actions below run.
    fault("imtihanuser", {{"silent", 30}});
    const int postsBefore = postBodies(m_institute.log()).size();
    ScriptedDialogs dialogs;
    bool waited = false;
    // Runs inside the wait loop of the on_B_display_clicked call below. Once the post is logged,
    // it tries every action, then cancels the wait.
    QTimer::singleShot(0, w, [&] {
        // Each look asks the institute for its log: the wait counts time.
        (void)QTest::qWaitFor(
            [&] { return postBodies(m_institute.log()).size() > postsBefore; }, 20000);
        QCOMPARE(postBodies(m_institute.log()).size(), postsBefore + 1);
        // The running flag and the connection dialog both show the first request is still waiting.
        waited = reply_isRunning && frmconn;
        // Each of these would post or change the sheet on show.
        w->on_B_display_clicked();
        w->on_table1_doubleClicked(QModelIndex());
        w->on_B_ostad_clicked();
        w->on_B_edit_clicked();
        w->on_B_del_note_clicked();
        w->on_B_edraj_total_clicked();
        w->menupdf();
        frmconn->on_pushButton_clicked(); // Cancel
    });
    w->on_B_display_clicked();
    QVERIFY(waited);
    // The cancelled wait reports kFailedLine and nothing else; no other action posted or showed
    // anything.
    QCOMPARE(dialogs.texts(), QStringList{kFailedLine});
    QCOMPARE(postBodies(m_institute.log()).size(), postsBefore + 1);
    QCOMPARE(w->txtTankit, QString("0::5:4:3"));
    QCOMPARE(table2()->rowCount(), 3);
    m_institute.control({{"command", "exam-fault"}});
}

void TestGradingWindow::closedDuringItsRequest()
{
    QPointer<FrmDisplay> w = open();
    listSheets(0);
    clickRow("table2", 1);
    fault("tankit", {{"silent", 10}});
    ScriptedDialogs dialogs;
    dialogs.type("1");
    dialogs.type("9");
    dialogs.press(QMessageBox::Yes);
    bool closedWhileWaiting = false;
    // Closes the window while the save waits; frmdisplay is cleared at once.
    QTimer::singleShot(0, w, [&] {
        (void)QTest::qWaitFor([&] { return !bodies("tankit").isEmpty(); }, 8000);
        QCOMPARE(bodies("tankit").size(), 1);
        closedWhileWaiting = reply_isRunning;
        w->close();
        QCOMPARE(frmdisplay, nullptr);
    });
    w->on_B_edit_clicked();
    QVERIFY(closedWhileWaiting);
    // The waiting code returned on a window still alive; it told nothing.
    QVERIFY(w);
    QCOMPARE(dialogs.texts(), QStringList{u("هل تريد حفظ التنقيط ؟      ")});
    QVERIFY(!w->isVisible());
    // settle() lets the deferred deletion run; only afterwards is the window gone and the request
    // finished.
    settle();
    QVERIFY(!w);
    QCOMPARE(frmconn, nullptr);
    QVERIFY(!reply_isRunning);
    m_institute.control({{"command", "exam-fault"}});
}

void TestGradingWindow::closedWhileItOpens()
{
    // Armed before the constructor, whose exam list request is held back.
    fault("listimtihan", {{"silent", 10}});
    ScriptedDialogs dialogs;
    FrmDisplay *created = nullptr;
    // Runs inside the constructor's wait and closes the half-built window.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return !bodies("listimtihan").isEmpty(); }, 8000);
        QCOMPARE(bodies("listimtihan").size(), 1);
        QVERIFY(frmdisplay);
        frmdisplay->close();
    });
    created = new FrmDisplay(nullptr);
    QPointer<FrmDisplay> w = created;
    // Once the constructor returns, the global is cleared without any message; deletion happens in
    // settle().
    QCOMPARE(frmdisplay, nullptr);
    QVERIFY(dialogs.answers.shown.isEmpty());
    settle();
    QVERIFY(!w);
    m_institute.control({{"command", "exam-fault"}});
}

// QTEST_MAIN supplies the application object that dressApplication and the widgets need, then runs
// every private slot in order.
QTEST_MAIN(TestGradingWindow)
#include "tst_grading_window.moc"
