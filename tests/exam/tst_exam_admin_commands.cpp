// The supervisor's commands and the sending of a stored report against the
// local institute: the bodies they post, item by item, and the message each
// reply gives.
#include "core/admincommands.h"
#include "examtest.h"
#include "support/institute.h"
#include "support/modal.h"

#include <QTimer>
#include <QtTest>
#include <functional>

using namespace examtest;

namespace {

const QString kConnection = QStringLiteral("فشل الاتصال لانقطاع الخط حاول من جديد    ");
const QString kEmpty = QStringLiteral("حدث خلل ما الرجاء المحاولة من جديد    ");
const QString kFault = QStringLiteral("حدث خطأ ما الرجاء إعادة المحاولة    ");

// A stored report: saved at, nickname, e-mail, member, label, group, exam id,
// cohort, class, title, answers.
const QString kRecord = QStringLiteral(
    "2015-05-25_14.12.18<::>Amina<::>a@b.org<::>1001<::>Velmar<::>no<::>41<::>1<::>2"
    "<::>Fiqh & Usul<::>1<:>Q<:>1<:>x+y");

enum Command { Login, Upload, UploadEdit, SwitchOn, SwitchOff, Report, ReportEdit };

} // namespace

using Call = std::function<void()>;
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Call)

class TestExamAdminCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void replies_data();
    void replies();
    void waitBoxes_data();
    void waitBoxes();
    void notAReportRecord();
    void nothingWhileAPostWaits();
    void endpointRefused_data();
    void endpointRefused();

private:
    QString url() const;
    // Runs one command as the windows call it; returns its result.
    bool run(Command command);
    void fault(const QJsonObject &fields);

    Institute m_institute;
};

void TestExamAdminCommands::initTestCase()
{
    QVERIFY2(m_institute.start(), qPrintable(m_institute.startError()));
}

void TestExamAdminCommands::init()
{
    reset();
    Url_php = url();
    id_user = 7;
    admin = QStringLiteral("admin");
    pwd_admin = QStringLiteral("admin123");
    m_institute.control({{"command", "exam-reset"}});
    m_institute.control({{"command", "clear-log"}});
}

void TestExamAdminCommands::cleanup()
{
    VERIFY_INSTITUTE_CLEAN(m_institute);
    closeWindows();
    QCOMPARE(frmconn, nullptr);
}

QString TestExamAdminCommands::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/velmar.php").arg(m_institute.port("exam"));
}

void TestExamAdminCommands::fault(const QJsonObject &fields)
{
    QJsonObject command = fields;
    command.insert("command", "exam-fault");
    m_institute.control(command);
}

bool TestExamAdminCommands::run(Command command)
{
    switch (command) {
    case Login:
        return EntrePWD(QStringLiteral("admin"), QStringLiteral("admin123"));
    case Upload:
        return SendImtihan(QStringLiteral("1|Q|1|-1"), 7, QString(), QStringLiteral("2015-05-25 09:30"),
                           1, 2, 45, QStringLiteral("Fiqh"), 0);
    case UploadEdit:
        return SendImtihan(QStringLiteral("1|Q|1|-1"), 7, QString(), QStringLiteral("2015-05-25 09:30"),
                           1, 2, 45, QStringLiteral("Fiqh"), 101);
    case SwitchOn:
        return ChangeServer(true);
    case SwitchOff:
        return ChangeServer(false);
    case Report:
        Sendtxt(kRecord);
        return true;
    case ReportEdit:
        Sendtxt(kRecord, true);
        return true;
    }
    return false;
}

void TestExamAdminCommands::bodies_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("items"); // the body after "?" and the endpoint URL

    const QString nour = QStringLiteral("Nour Group");
    QTest::newRow("infoadmin") << "no" << Call([] {
        EntrePWD(QStringLiteral("ali&b=c"), QStringLiteral("p+q #%"));
    }) << "&id_user=7&user_admin=ali%26b%3Dc&cmd=infoadmin&isgroup=no&pwd=p%2Bq%20%23%25";
    QTest::newRow("infoadmin, group, empty texts") << nour << Call([] {
        EntrePWD(QString(), QString());
    }) << "&id_user=7&user_admin=&cmd=infoadmin&isgroup=Nour%20Group&pwd=";
    QTest::newRow("sendim") << "no" << Call([] {
        SendImtihan(QStringLiteral("2|Q1|1|-1|Q2|3|2|A|B"), 7, QStringLiteral("karim"),
                    QStringLiteral("2015-05-25 09:30"), 1, 2, 45, QStringLiteral("Fiqh"), 0);
    }) << "&cmd=sendim&isgroup=no&id_user=7&ostad=karim&fawj=1&fasl=2&user_admin=admin"
          "&pwd=admin123&titre=Fiqh&txt=2%7CQ1%7C1%7C-1%7CQ2%7C3%7C2%7CA%7CB&moda=45"
          "&dateim=2015-05-25%2009:30";
    QTest::newRow("sendim, negative id, Arabic") << "no" << Call([] {
        SendImtihan(QStringLiteral("1|س|1|-1"), 3, QString(), QStringLiteral("2016-01-02 23:05"), 4,
                    5, 90, QStringLiteral("فقه"), -3);
    }) << "&cmd=sendim&isgroup=no&id_user=3&ostad=&fawj=4&fasl=5&user_admin=admin&pwd=admin123"
          "&titre=%D9%81%D9%82%D9%87&txt=1%7C%D8%B3%7C1%7C-1&moda=90&dateim=2016-01-02%2023:05";
    QTest::newRow("sendedit") << nour << Call([] {
        SendImtihan(QStringLiteral("1|Q|1|-1"), 7, QString(), QStringLiteral("2015-05-25 09:30"), 1,
                    2, 45, QStringLiteral("Fiqh"), 7);
    }) << "&id=7&cmd=sendedit&isgroup=Nour%20Group&id_user=7&ostad=&fawj=1&fasl=2"
          "&user_admin=admin&pwd=admin123&titre=Fiqh&txt=1%7CQ%7C1%7C-1&moda=45"
          "&dateim=2015-05-25%2009:30";
    QTest::newRow("changetat on") << "no" << Call([] { ChangeServer(true); })
                                  << "&isgroup=no&stat=1&user_admin=admin&pwd=admin123&id_user=7"
                                     "&cmd=changetat";
    QTest::newRow("changetat off") << nour << Call([] { ChangeServer(false); })
                                   << "&isgroup=Nour%20Group&stat=0&user_admin=admin"
                                      "&pwd=admin123&id_user=7&cmd=changetat";
    // The record's own member, group, exam and texts, not the login's.
    QTest::newRow("send") << nour << Call([] { Sendtxt(kRecord); })
                          << "&cmd=send&id_user=1001&isgroup=no&txt=1%3C:%3EQ%3C:%3E1%3C:%3Ex%2By"
                             "&id=41&titre=Fiqh%20%26%20Usul";
    QTest::newRow("send, edit") << "no" << Call([] { Sendtxt(kRecord, true); })
                                << "&cmd=send&cmd2=edit&id_user=1001&isgroup=no"
                                   "&txt=1%3C:%3EQ%3C:%3E1%3C:%3Ex%2By&id=41&titre=Fiqh%20%26%20Usul";
    QTest::newRow("send, twelve fields") << "no" << Call([] {
        Sendtxt(QStringLiteral("s<::>n<::>m<::>abc<::>l<::>g<::>x1<::>1<::>2<::>T<::>A<::>extra"));
    }) << "&cmd=send&id_user=abc&isgroup=g&txt=A&id=x1&titre=T";
}

void TestExamAdminCommands::bodies()
{
    QFETCH(QString, group);
    QFETCH(Call, call);
    QFETCH(QString, items);
    grpVelmar = group;
    ModalAnswerer answers;
    call();
    const QStringList posted = postBodies(m_institute.log());
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.first(), "?" + url() + items);
}

void TestExamAdminCommands::replies_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("stateBefore");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("stateAfter");

    const auto raw = [](const char *body) { return QJsonObject{{"raw", QString::fromUtf8(body)}}; };
    const QJsonObject down{{"status", 503}};
    const QString refused = QStringLiteral("نأسف كلمة المرور أو اسم المستخدم فيه خطأ    ");
    QTest::newRow("login ok|1") << Login << raw("debut|ok|1|fin") << false << "" << true << true;
    QTest::newRow("login ok|0") << Login << raw("debut|ok|0|fin") << true << "" << true << false;
    QTest::newRow("login OKAY|7") << Login << raw("debut|OKAY|7|fin") << false << "" << true << true;
    QTest::newRow("login ok|x") << Login << raw("debut|ok|x|fin") << true << "" << true << false;
    QTest::newRow("login ok, no field") << Login << raw("debut|ok|fin") << true << "" << true << true;
    QTest::newRow("login ok, line end") << Login << raw("debut|\r\nok|1\r\n|fin") << false << ""
                                        << true << true;
    QTest::newRow("login no admin") << Login << raw("debut| NO ADMIN\r\n|fin") << true << refused
                                    << false << true;
    QTest::newRow("login empty") << Login << raw("debut||fin") << false << kEmpty << false << false;
    QTest::newRow("login unframed") << Login << raw("ok|1") << false << kEmpty << false << false;
    QTest::newRow("login unknown") << Login << raw("debut|maintenance|fin") << false << kFault
                                   << false << false;
    QTest::newRow("login down") << Login << down << true << kConnection << false << true;

    const QString sent = QStringLiteral("لقد تم إرسال الامتحان بنجاح    ");
    QTest::newRow("upload ok") << Upload << raw("debut|ok|fin") << false << sent << true << false;
    QTest::newRow("upload ok|101") << Upload << raw("debut|ok|101|fin") << false << sent << true
                                   << false;
    QTest::newRow("upload no ostad") << Upload << raw("debut|no ostad|fin") << false
                                     << "لا يوجد أي أستاذ بهذا الإسم الذي عينته    " << false
                                     << false;
    QTest::newRow("upload no admin") << Upload << raw("debut|No Admin\n|fin") << false
                                     << "ليس لك الصلاحيات لإرسال الامتحان    " << false << false;
    QTest::newRow("edit deja") << UploadEdit << raw("debut|deja\r\n|fin") << false
                               << "لقد تم إرسال الامتحان سابقا فلا داعي لإرساله مرة أخرى    "
                               << false << false;
    QTest::newRow("upload empty") << Upload << raw("debut| |fin") << false << kEmpty << false
                                  << false;
    QTest::newRow("upload unknown") << Upload << raw("debut|error 42|fin") << false << kFault
                                    << false << false;
    QTest::newRow("upload down") << Upload << down << false << kConnection << false << false;

    const QString changed = QStringLiteral("لقد تم تغيير الحالة للسيرفور    ");
    QTest::newRow("switch on, ok|1") << SwitchOn << raw("debut|ok|1|fin") << false << changed
                                     << true << true;
    // The state is the one answered, not the one asked for.
    QTest::newRow("switch on, ok|0") << SwitchOn << raw("debut|ok|0|fin") << false << changed
                                     << true << false;
    QTest::newRow("switch off, okay|0") << SwitchOff << raw("debut|okay|0|fin") << true << changed
                                        << true << false;
    QTest::newRow("switch off, ok alone") << SwitchOff << raw("debut|ok|fin") << true << changed
                                          << true << true;
    QTest::newRow("switch no admin") << SwitchOn << raw("debut|no admin|fin") << false
                                     << "نأسف كلمة المرور أو اسم المستخدم خطأ    " << false
                                     << false;
    QTest::newRow("switch empty") << SwitchOn << raw("debut||fin") << true << kEmpty << false
                                  << true;
    QTest::newRow("switch unknown") << SwitchOn << raw("debut|no|fin") << false << kFault << false
                                    << false;
    QTest::newRow("switch down") << SwitchOff << down << true << kConnection << false << true;

    const QString received = QStringLiteral("تم بحمد الله إرسال الامتحان بنجاح    ");
    const QString deja = QStringLiteral("لقد تم استقبال امتحانك من قبل لا يمكنك إرساله مجددا    ");
    QTest::newRow("send ok") << Report << raw("debut|ok|fin") << false << received << true << false;
    QTest::newRow("send OK") << ReportEdit << raw("debut|OK|fin") << false << received << true
                             << false;
    QTest::newRow("send ok, line end") << Report << raw("debut|ok \r\n|fin") << false << received
                                       << true << false;
    QTest::newRow("send deja") << Report << raw("debut|deja|fin") << false << deja << true << false;
    QTest::newRow("send okay") << Report << raw("debut|okay|fin") << false << kFault << true
                               << false;
    QTest::newRow("send empty") << ReportEdit << raw("no frame") << false << kEmpty << true
                                << false;
    QTest::newRow("send down") << Report << down << false << kConnection << true << false;
}

void TestExamAdminCommands::replies()
{
    QFETCH(Command, command);
    QFETCH(QJsonObject, fault);
    QFETCH(bool, stateBefore);
    QFETCH(QString, message);
    QFETCH(bool, result);
    QFETCH(bool, stateAfter);
    this->fault(fault);
    ServerStat = stateBefore;
    ModalAnswerer answers;
    QCOMPARE(run(command), result);
    QCOMPARE(answers.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    for (const ShownDialog &shown : answers.shown) {
        QCOMPARE(shown.title, QStringLiteral("رسالة"));
        QCOMPARE(shown.icon, QMessageBox::Information);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(ServerStat, stateAfter);
    settle();
    QCOMPARE(frmconn, nullptr);
}

void TestExamAdminCommands::waitBoxes_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("boxDuringMessage");
    QTest::newRow("infoadmin") << Login << "جاري التحقق من المعلومات الرجاء الانتظار" << false;
    QTest::newRow("sendim") << Upload << "جاري إرسال الامتحان الرجاء الانتظار" << false;
    QTest::newRow("changetat") << SwitchOn << "جاري تغيير الحالة للسيرفور" << false;
    QTest::newRow("send") << Report << "جاري إرسال الامتحان للإدارة الرجاء الانتظار ..." << true;
}

void TestExamAdminCommands::waitBoxes()
{
    QFETCH(Command, command);
    QFETCH(QString, text);
    QFETCH(bool, boxDuringMessage);
    fault({{"raw", "debut|no admin|fin"}});
    // The login window hides while its check waits.
    frmpwd = new FrmPwd(nullptr);
    frmpwd->show();
    QString during;
    bool loginShown = true;
    QTimer::singleShot(0, [&] {
        during = frmconn ? frmconn->titre() : QString();
        loginShown = frmpwd->isVisible();
    });
    ModalAnswerer answers;
    bool boxOpen = false;
    answers.whileOpen([&](QDialog *) { boxOpen = frmconn && frmconn->isVisible(); });
    run(command);
    QCOMPARE(during, text);
    QCOMPARE(loginShown, command != Login);
    QVERIFY(frmpwd->isVisible());
    QCOMPARE(answers.shown.size(), 1);
    QCOMPARE(boxOpen, boxDuringMessage);
}

void TestExamAdminCommands::notAReportRecord()
{
    ModalAnswerer answers;
    Sendtxt(QStringLiteral("a<::>b<::>c<::>d<::>e<::>f<::>g<::>h<::>i<::>j"));
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("التقرير المحدد معطوب لا يمكن قراءته    ")});
    QCOMPARE(postBodies(m_institute.log()), QStringList());
}

void TestExamAdminCommands::nothingWhileAPostWaits()
{
    fault({{"silent", 30}});
    ModalAnswerer answers;
    QStringList texts{"unset"};
    int boxes = -1;
    QTimer::singleShot(0, [&] {
        frmConnect *box = frmconn;
        // The waiting post has reached the endpoint (each look asks the
        // institute for its log: the wait counts time).
        (void)QTest::qWaitFor([&] { return !postBodies(m_institute.log()).isEmpty(); }, 20000);
        QCOMPARE(postBodies(m_institute.log()).size(), 1);
        for (Command c : {Login, Upload, SwitchOn, Report, ReportEdit})
            run(c);
        texts = answers.texts();
        boxes = frmconn == box ? 1 : 0;
        box->on_pushButton_clicked(); // cancel the waiting post
    });
    QCOMPARE(run(Upload), false);
    QCOMPARE(texts, QStringList());
    QCOMPARE(boxes, 1);
    QCOMPARE(answers.texts(), QStringList{kConnection});
    QCOMPARE(postBodies(m_institute.log()).size(), 1);
    fault({});
}

void TestExamAdminCommands::endpointRefused_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("result");
    QTest::newRow("infoadmin") << Login << false;
    QTest::newRow("sendim") << Upload << false;
    QTest::newRow("changetat") << SwitchOn << false;
    QTest::newRow("send") << Report << true;
}

// An endpoint with a user name and password: it would reach the institute,
// but it is refused with its own message, and nothing is posted.
void TestExamAdminCommands::endpointRefused()
{
    QFETCH(Command, command);
    QFETCH(bool, result);
    Url_php = QStringLiteral("http://admin:admin123@127.0.0.1:%1/velmar.php")
                  .arg(m_institute.port("exam"));
    ModalAnswerer answers;
    QCOMPARE(run(command), result);
    QCOMPARE(answers.texts(), QStringList{kMsgBadAddress});
    QCOMPARE(m_institute.log().size(), 0);
    settle();
    QCOMPARE(frmconn, nullptr);
}

QTEST_MAIN(TestExamAdminCommands)
#include "tst_exam_admin_commands.moc"
