// What the grading window reads and writes without its widgets: the bodies
// of its five commands, the exam and sheet lists, marks typed and changed,
// the marks table with its clipboard form, the search and the rebuild of a
// damaged answer sheet.
#include "core/pure/examtext.h"
#include "core/pure/pages.h"
#include "core/pure/templates.h"
#include "supervision/pure/gradinglists.h"
#include "supervision/pure/firstfound.h"
#include "supervision/pure/marks.h"

#include <QtTest>

#include <random>

// Checks the text formats behind the grading window: query bodies, the exam and sheet lists read
// from replies, the server's short answers, typed marks and the grading text they edit, the marks
// table and its clipboard form, the row search, and repairAnswers, which rebuilds an answer sheet
// from a damaged answer text and the exam text. The rebuild is held to fixed rows, to its bounds
// as ExtracImtDisplay sees them, and on random texts to repairedStepByStep, which does each search
// with QString::indexOf. firstFoundAsIndexOf holds FirstFound, which answers a batch of searches
// in one pass, to those indexOf results.
Q_DECLARE_METATYPE(FormQuery)

namespace {

// Reads a literal as UTF-8; every non-ASCII expected text goes through it.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The script address every query is built on; each expected body repeats it in full after the '?'.
const QString kUrl = QStringLiteral("http://127.0.0.1:8086/velmar.php");

// The rebuild as its rule reads, one search at a time with QString::indexOf,
// for exam texts within the bounds of an exam.
QString repairedStepByStep(const QString &damaged, const QString &examText)
{
    // Fields of the exam text: the count, then per question its text, its type and one more field,
    // then for types 2 and 3 that many choices; field() gives an empty text past the end.
    const QStringList L = examText.split('|');
    const auto field = [&](int i) { return i < L.size() ? L.at(i) : QString(); };
    // plain() turns '<' and '>' into blanks, so no '<:>' separator or tag reaches the rebuilt
    // sheet: 'a<:>b' comes out 'a : b'.
    const auto plain = [](QString t) { return t.replace('<', ' ').replace('>', ' '); };
    // The count is copied as written, so 'x' stays 'x', while toInt() makes it 0 questions; each
    // question also needs a text and a type field left.
    QString out = plain(L.at(0));
    int i = 1;
    for (int q = 0; q < L.at(0).toInt() && i < L.size() - 1; ++q) {
        const QString t = field(i);
        const int type = field(i + 1).toInt();
        const int k = field(i + 2).toInt();
        out += "<:>" + plain(t) + "<:>" + QString::number(type);
        // Every type takes three fields, an unknown type included, and is written with its number:
        // in '2|q9|9|0|q2|...' the 0 is used up by q9.
        i += 3;
        if (type == 2 || type == 3) {
            // Only choices the exam text holds count: k is kept between 0 and the fields left, so
            // '1|q|2|9|a' rebuilds with 1.
            const int present = qMax(0, qMin(k, L.size() - i));
            out += "<:>" + QString::number(present);
            // u is the next question's text, right after the choices; r is where ':' + u first
            // comes after this question, and an [on] found only past r belongs to a later
            // question. In '2:q1:::[no]a:q2:::[on]a', for q1 p is 1, r is 12 and ':[on]a' lies
            // after r, so q1's a is [no].
            const QString u = field(i + present);
            const int p = damaged.indexOf(":" + t);
            const int r = u.isEmpty() ? -1 : damaged.indexOf(":" + u, p + 1);
            for (int j = 0; j < present; ++j) {
                const QString h = field(i + j);
                // Searching from p + 1 also covers p == -1, a question not found: the choice is
                // then looked for from the start.
                int found = damaged.indexOf(":[on]" + h, p + 1);
                if (r >= 0 && r < found)
                    found = -1;
                out += (found >= 0 ? "<:>[on]" : "<:>[no]") + plain(h);
            }
            i += present;
        } else if (type == 1) {
            QString answer;
            // A written answer is found by the question text with no ':' before it, starts three
            // past its end, after ':::', and ends one before the next question's text, dropping
            // that ':', or runs to the end if that text is missing, not found or too near. In
            // '2:q1:::my answer:q2...', p = 2, a = 2 + 3 + 2 = 7, e = 17 and mid(7, 9) is 'my
            // answer'.
            const int p = damaged.indexOf(t);
            if (p >= 0) {
                const int a = p + 3 + t.size();
                const int e = i < L.size() ? damaged.indexOf(L.at(i), p + 1) : -1;
                if (a <= damaged.size())
                    answer = e < 0 || e < a + 1 ? damaged.mid(a) : damaged.mid(a, e - 1 - a);
            }
            out += "<:>" + plain(answer);
        }
    }
    return out;
}

} // namespace

class TestGradingFormats : public QObject
{
    Q_OBJECT

private slots:
    void postBodies_data()
    {
        QTest::addColumn<FormQuery>("query");
        QTest::addColumn<QByteArray>("body");
        // Each body is '?', the full URL, '&cmd=' and the fields in a fixed order; values are
        // percent-encoded as UTF-8, so a blank becomes %20 and '&' becomes %26, and blanks around
        // a value are kept.
        QTest::newRow("listimtihan")
            << examListQuery(kUrl, 7, "no", "admin", "admin123")
            << QByteArray("?http://127.0.0.1:8086/velmar.php&cmd=listimtihan&id_user=7&isgroup=no"
                          "&user_admin=admin&pwd=admin123");
        QTest::newRow("imtihanuser")
            << sheetListQuery(kUrl, 7, "21", "no", "admin", "admin123")
            << QByteArray("?http://127.0.0.1:8086/velmar.php&cmd=imtihanuser&id_user=7&id=21"
                          "&isgroup=no&user_admin=admin&pwd=admin123");
        QTest::newRow("tankit")
            << gradingQuery(kUrl, 7, "503", "0::2:3.5:1", "no", "admin", "admin123")
            << QByteArray("?http://127.0.0.1:8086/velmar.php&cmd=tankit&id_user=7&id=503"
                          "&txt=0::2:3.5:1&isgroup=no&user_admin=admin&pwd=admin123");
        // txt carries the grading text as it is: marks after a 0 total, a total alone ending in
        // '::', or nothing in the deleted row.
        QTest::newRow("tankit direct total")
            << gradingQuery(kUrl, 7, "503", "12.5::", "no", "admin", "admin123")
            << QByteArray("?http://127.0.0.1:8086/velmar.php&cmd=tankit&id_user=7&id=503"
                          "&txt=12.5::&isgroup=no&user_admin=admin&pwd=admin123");
        QTest::newRow("tankit deleted")
            << gradingQuery(kUrl, 7, "503", "", "Nour Group", "admin", "a&b")
            << QByteArray("?http://127.0.0.1:8086/velmar.php&cmd=tankit&id_user=7&id=503&txt="
                          "&isgroup=Nour%20Group&user_admin=admin&pwd=a%26b");
        QTest::newRow("changeostad")
            << teacherQuery(kUrl, 7, "21", u(" ليلى "), "no", "admin", "admin123")
            << QByteArray("?http://127.0.0.1:8086/velmar.php&cmd=changeostad&id_user=7&id=21"
                          "&ostad=%20%D9%84%D9%8A%D9%84%D9%89%20&isgroup=no&user_admin=admin"
                          "&pwd=admin123");
        // getimt sends the user and exam numbers only, with no group, user or password field.
        QTest::newRow("getimt") << examTextQuery(kUrl, 7, "21")
                                << QByteArray("?http://127.0.0.1:8086/velmar.php&cmd=getimt"
                                              "&id_user=7&id=21");
    }
    void postBodies()
    {
        QFETCH(FormQuery, query);
        QFETCH(QByteArray, body);
        QCOMPARE(query.toBody(), body);
    }

    void examList()
    {
        // A count of 2 with one record; every record present is read.
        const ExamList list =
            readExamList("2<::>7<:>2015-05-30<:>maths<>1<>2<>prof<>exam<::>8<::>");
        QCOMPARE(list.countText, QString("2"));
        QCOMPARE(list.count, 2);
        QCOMPARE(list.exams.size(), 3);
        QCOMPARE(list.exams.at(0).id, QString("7"));
        QCOMPARE(list.exams.at(0).date, QString("2015-05-30"));
        QCOMPARE(list.exams.at(0).descriptor, QString("maths<>1<>2<>prof<>exam"));
        const ExamDescriptor d = readExamDescriptor(list.exams.at(0).descriptor);
        // Heading and title come from the '<>' fields of the descriptor: the title, two labelled
        // fields, then the teacher; the fifth field is the exam text.
        QCOMPARE(examRowHeading(d),
                 u("maths [ الفوج:1  الفصل:2 ]   للأستاذ : prof"));
        QCOMPARE(examTitle(d), u("maths [ الفوج:1  الفصل:2 ]"));
        QCOMPARE(d.examText, QString("exam"));
        // Short records give empty fields.
        QCOMPARE(list.exams.at(1).id, QString("8"));
        QCOMPARE(list.exams.at(1).date, QString());
        QCOMPARE(list.exams.at(2).descriptor, QString());
        // A descriptor with no '<>' is all title.
        const ExamDescriptor none = readExamDescriptor("only a title");
        QCOMPARE(none.title, QString("only a title"));
        QCOMPARE(none.teacher, QString());
        QCOMPARE(none.examText, QString());

        // A count that is not a number reads as 0 yet stays as written in countText; a negative
        // count still lets the records be read, and an empty reply has none.
        QCOMPARE(readExamList("x").count, 0);
        QCOMPARE(readExamList("x").countText, QString("x"));
        QCOMPARE(readExamList("-3<::>a").exams.size(), 1);
        QCOMPARE(readExamList("").exams.size(), 0);
    }

    void sheetList()
    {
        // Each record splits on '<|>' into answers, time, name, mail, sheet number and grading
        // text; a record short of fields leaves the rest empty.
        const SheetList list =
            readSheetList("3<::>1<:>q<:>1<:>a<|>2015-05-30 10:00:00<|>ali<|>a@b.c<|>9<|>0::2"
                          "<::>1<:>q<:>1<:>b<|>t<|>omar");
        QCOMPARE(list.count, 3);
        QCOMPARE(list.sheets.size(), 2);
        const SheetEntry &s = list.sheets.at(0);
        QCOMPARE(s.answers, QString("1<:>q<:>1<:>a"));
        QCOMPARE(s.time, QString("2015-05-30 10:00:00"));
        QCOMPARE(s.name, QString("ali"));
        QCOMPARE(s.mail, QString("a@b.c"));
        QCOMPARE(s.id, QString("9"));
        QCOMPARE(s.grading, QString("0::2"));
        QCOMPARE(list.sheets.at(1).name, QString("omar"));
        QCOMPARE(list.sheets.at(1).id, QString());
        QCOMPARE(list.sheets.at(1).grading, QString());
        QCOMPARE(readSheetList("3").sheets.size(), 0);
    }

    // A student's answers, the first field, may hold both separators: a list
    // is read without doubt or its doubtful rows are not trusted.
    void sheetListTrust_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("trusted"); // sheet numbers, in order
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("records");
        const auto rec = [](const QString &answers, const QString &name, const QString &id,
                            const QString &grading = QString()) {
            // Six fields, as a well-formed record has; the grading text may be empty.
            return QStringList{answers, "2015-05-25 10:01:00", name, "m@x", id, grading}.join("<|>");
        };
        const QString a = "1<:>q<:>1<:>a";
        const QString amina = rec(a, "amina", "501");
        const QString youssef = rec(a, "youssef", "502", "0::5");
        const QString nadia = rec(a, "nadia", "503", "15::");
        const QString well = "3<::>" + amina + "<::>" + youssef + "<::>" + nadia;
        QTest::newRow("well formed") << well << QStringList{"501", "502", "503"} << false << 3;
        // Fewer records than the count raise no doubt, nor does a count alone, whether a number or
        // not.
        QTest::newRow("fewer records than the count")
            << "5<::>" + amina + "<::>" + youssef << QStringList{"501", "502"} << false << 2;
        QTest::newRow("count alone") << "0" << QStringList() << false << 0;
        QTest::newRow("count not a number alone") << "x" << QStringList() << false << 0;

        // The answers of sheet 501 from the issue: a forged row naming 502,
        // a piece without fields and 501's tail with the answers "x".
        const QString injected = "3<:>Q1<:>1<:>a<::>3<:>Q1<:>1<:>forged<|>2015-01-01<|>Forged "
                                 "Name<|>f@x<|>502<|><::>x";
        // The answers hold '<::>' and '<|>', so the list splits into 5 pieces where the count says
        // 3. With more pieces than the count, no row keeps its trusted flag, the well-formed ones
        // included, and the list is marked damaged; the next two rows and the rows with a count of
        // 0 or a word follow the same rule.
        QTest::newRow("injection")
            << "3<::>" + rec(injected, "amina", "501") + "<::>" + youssef + "<::>" + nadia
            << QStringList() << true << 5;
        // Every piece given six fields, the forged numbers repeated or unused.
        const QString sixFields = rec("a", "f1", "502", "20::") + "<::>" + rec("b", "f2", "998", "20::")
                                  + "<::>x";
        QTest::newRow("every piece six fields")
            << "3<::>" + rec(sixFields, "amina", "501") + "<::>" + youssef + "<::>" + nadia
            << QStringList() << true << 5;
        // Numbers of another exam's sheets, on pieces of six fields.
        const QString otherExam = rec("a", "f1", "601", "20::") + "<::>x";
        QTest::newRow("number of another exam")
            << "3<::>" + rec(otherExam, "amina", "501") + "<::>" + youssef + "<::>" + nadia
            << QStringList() << true << 4;
        // Fields shifted inside one record: that row alone, the real 502 stays.
        QTest::newRow("fields shifted in a record")
            << "3<::>" + rec(rec("a", "forged", "502", "20::"), "amina", "501") + "<::>" + youssef
                   + "<::>" + nadia
            << QStringList{"502", "503"} << true << 3;
        // A sheet number on two rows takes the flag from both; numbers are compared by value, so
        // 0501 repeats 501.
        QTest::newRow("a repeated number")
            << "3<::>" + amina + "<::>" + youssef + "<::>" + rec(a, "nadia", "502")
            << QStringList{"501"} << true << 3;
        QTest::newRow("a number repeated with a leading zero")
            << "2<::>" + amina + "<::>" + rec(a, "x", "0501") << QStringList() << true << 2;
        QTest::newRow("five fields")
            << "2<::>" + amina + "<::>" + QStringList{a, "t", "n", "m", "502"}.join("<|>")
            << QStringList{"501"} << true << 2;
        // A number that is empty, holds a letter, a blank, a sign or an exponent, uses other
        // digits or runs past the range costs only its own row the flag.
        for (const char *id : {"", "50a", " 501", "+501", "-1", "1e3", "٥٠١", "99999999999999999999"})
            QTest::newRow(qPrintable(QString("number '%1'").arg(id)))
                << "2<::>" + youssef + "<::>" + rec(a, "x", QString::fromUtf8(id))
                << QStringList{"502"} << true << 2;
        // Records after a count of 0 or a word, or a final '<::>' making a second, empty piece,
        // are more pieces than the count allows.
        QTest::newRow("records after a count of 0") << "0<::>" + amina << QStringList() << true << 1;
        QTest::newRow("records after a count not a number")
            << "x<::>" + amina << QStringList() << true << 1;
        QTest::newRow("separator after the last record")
            << "1<::>" + amina + "<::>" << QStringList() << true << 2;
    }
    void sheetListTrust()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, trusted);
        QFETCH(bool, damaged);
        QFETCH(int, records);
        const SheetList list = readSheetList(payload);
        QCOMPARE(list.sheets.size(), records);
        QStringList got;
        for (const SheetEntry &s : list.sheets) {
            if (s.trusted)
                got << s.id;
        }
        QCOMPARE(got, trusted);
        QCOMPARE(list.damaged, damaged);
    }

    void listBound()
    {
        QString payload = "1";
        // Past kMaxListRecords the records are not read but counted in skipped.
        for (int i = 0; i < kMaxListRecords + 5; ++i)
            payload += "<::>a<|>b";
        const SheetList list = readSheetList(payload);
        QCOMPARE(list.sheets.size(), kMaxListRecords);
        QCOMPARE(list.skipped, 5);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("list");    // ListReply
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("teacher"); // TeacherReply
        // listReplyKind gives Empty for nothing, Refused for 'no admin' in any case, and List
        // otherwise. replyStored holds only for 'edit', with a trailing CR LF allowed, not for
        // 'edited'. readTeacherReply adds NoOstad for 'no ostad' and gives Failed for anything
        // else unknown, empty included. The enums go into the columns as ints.
        QTest::newRow("empty") << "" << int(ListReply::Empty) << false << int(TeacherReply::Failed);
        QTest::newRow("no admin") << "no admin" << int(ListReply::Refused) << false
                                  << int(TeacherReply::Refused);
        QTest::newRow("NO ADMIN") << "NO Admin" << int(ListReply::Refused) << false
                                  << int(TeacherReply::Refused);
        QTest::newRow("edit") << "edit" << int(ListReply::List) << true << int(TeacherReply::Stored);
        QTest::newRow("edit, line end") << "edit\r\n" << int(ListReply::List) << true
                                        << int(TeacherReply::Stored);
        QTest::newRow("no ostad") << "no ostad" << int(ListReply::List) << false
                                  << int(TeacherReply::NoOstad);
        QTest::newRow("edited") << "edited" << int(ListReply::List) << false
                                << int(TeacherReply::Failed);
        QTest::newRow("a list") << "0" << int(ListReply::List) << false << int(TeacherReply::Failed);
    }
    void replies()
    {
        QFETCH(QString, payload);
        QFETCH(int, list);
        QFETCH(bool, stored);
        QFETCH(int, teacher);
        QCOMPARE(int(listReplyKind(payload)), list);
        QCOMPARE(replyStored(payload), stored);
        QCOMPARE(int(readTeacherReply(payload)), teacher);
    }

    void teacherInDescriptor_data()
    {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QString>("changed");
        // withTeacher writes the fourth '<>' field with its blanks and keeps the rest; a shorter
        // descriptor is padded with empty fields up to it, and nothing is added after it.
        QTest::newRow("five") << "t<>1<>2<>old<>1|Q|1|-1" << "t<>1<>2<> new <>1|Q|1|-1";
        QTest::newRow("more") << "t<>1<>2<>old<>x<>y" << "t<>1<>2<> new <>x<>y";
        QTest::newRow("short") << "t<>1" << "t<>1<><> new ";
    }
    void teacherInDescriptor()
    {
        QFETCH(QString, descriptor);
        QFETCH(QString, changed);
        QCOMPARE(withTeacher(descriptor, " new "), changed);
        QCOMPARE(readExamDescriptor(changed).teacher, QString(" new "));
    }

    void typedMarks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "<refused>" when refused
        // readMark trims blanks, turns Arabic-Indic and extended Arabic-Indic digits and the
        // Arabic decimal separator into ASCII, and refuses all but one finite number with a dot.
        // Colons are refused because ':' and '::' separate marks and total in the grading text,
        // where '2::' would read as a total.
        QTest::newRow("whole") << "5" << "5";
        QTest::newRow("fraction") << "3.5" << "3.5";
        QTest::newRow("blanks around") << " 2 " << "2";
        QTest::newRow("arabic-indic digits") << u("٣٫٥") << "3.5";
        QTest::newRow("eastern digits") << u("۱۲") << "12";
        QTest::newRow("empty") << "" << "<refused>";
        QTest::newRow("blank") << "  " << "<refused>";
        QTest::newRow("word") << "a" << "<refused>";
        QTest::newRow("two marks") << "2:3" << "<refused>";
        QTest::newRow("swallowing") << "2::" << "<refused>";
        QTest::newRow("comma") << "3,5" << "<refused>";
        QTest::newRow("not finite") << "inf" << "<refused>";
    }
    void typedMarks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const std::optional<QString> mark = readMark(typed);
        QCOMPARE(mark ? *mark : QString("<refused>"), stored);
    }

    void gradingEdits_data()
    {
        QTest::addColumn<QString>("grading");
        QTest::addColumn<bool>("byMarks");
        QTest::addColumn<QString>("next");    // after one more mark 4
        QTest::addColumn<QString>("second");  // mark 2 changed to 9, "<none>" when refused
        // A grading text is a total, '::' and marks split by ':'. Texts without '::', and a
        // non-zero total with nothing after it, are not by marks, and the next mark starts '0::4';
        // a 0 or a word before '::' counts as by marks.
        QTest::newRow("not graded") << "" << false << "0::4" << "<none>";
        QTest::newRow("marks") << "0::2:3.5:1" << true << "0::2:3.5:1:4" << "0::2:9:1";
        QTest::newRow("one mark") << "0::2" << true << "0::2:4" << "<none>";
        // Empty marks come back as 0 when the text is rebuilt: '0::' plus 4 is '0::0:4', and
        // '0:::5' plus 4 is '0::0:5:4'.
        QTest::newRow("one empty mark") << "0::" << true << "0::0:4" << "<none>";
        QTest::newRow("empty last mark") << "0::5:" << true << "0::5:0:4" << "0::5:9";
        QTest::newRow("empty first mark") << "0:::5" << true << "0::0:5:4" << "0::0:9";
        QTest::newRow("direct total") << "15::" << false << "0::4" << "<none>";
        QTest::newRow("total without pair") << "17.5" << false << "0::4" << "<none>";
        QTest::newRow("zero without pair") << "0" << false << "0::4" << "<none>";
        // Rebuilding sets the total to 0, and marks end at the next '::', so '0::1:2::7' loses
        // '::7'.
        QTest::newRow("word total") << "x::1:2" << true << "0::1:2:4" << "0::1:9";
        QTest::newRow("marks end at the next pair") << "0::1:2::7" << true << "0::1:2:4"
                                                    << "0::1:9";
    }
    void gradingEdits()
    {
        QFETCH(QString, grading);
        QFETCH(bool, byMarks);
        QFETCH(QString, next);
        QFETCH(QString, second);
        QCOMPARE(gradedByMarks(grading), byMarks);
        QCOMPARE(withNextMark(grading, "4"), next);
        // withMark counts marks from 1 and refuses position 0, negatives, positions past the last
        // mark and texts not by marks: '0::2' has no mark 2.
        const std::optional<QString> changed = withMark(grading, 2, "9");
        QCOMPARE(changed ? *changed : QString("<none>"), second);
        QVERIFY(!withMark(grading, 0, "9"));
        QVERIFY(!withMark(grading, -1, "9"));
        QVERIFY(!withMark(grading, 1000, "9"));
    }

    void totals()
    {
        // The total is written with at most six significant digits and no trailing zeros, then
        // '::' with no marks: 1/3 gives 0.333333 and 15 gives 15.
        QCOMPARE(totalGrading(12.5f), QString("12.5::"));
        QCOMPARE(totalGrading(15.0f), QString("15::"));
        QCOMPARE(totalGrading(1.0f / 3.0f), QString("0.333333::"));
    }

    void marksTableForms()
    {
        const QVector<MarksRow> rows = {
            {"ali", "a@b.c", "2015-05-30 10:00:00", "9", "0::2:3.5:1"},
            {u("مريم"), "m@b.c", "t", "10", ""},
            {"x<:>y<::>z", "tab\there", "line\nend", "11", "12.5::"},
        };
        // Each row is name, mail, time, number and total joined by '<:>', and rows are joined by
        // '<::>'. The total is the sum of the marks, 2 + 3.5 + 1 = 6.5, a direct total as written,
        // and empty when there is no grading. A blank goes in after the '<' of any '<:>' or '<::>'
        // in a field, and tabs and line ends become blanks, so no field adds a separator.
        const QString table = marksTable(rows);
        QCOMPARE(table, u("ali<:>a@b.c<:>2015-05-30 10:00:00<:>9<:>6.5"
                          "<::>مريم<:>m@b.c<:>t<:>10<:>"
                          "<::>x< :>y< ::>z<:>tab here<:>line end<:>11<:>12.5"));
        // The clipboard form puts a tab for '<:>' and a newline for '<::>', with none after the
        // last row.
        QCOMPARE(marksClipboardText(table),
                 u("ali\ta@b.c\t2015-05-30 10:00:00\t9\t6.5\n"
                   "مريم\tm@b.c\tt\t10\t\n"
                   "x< :>y< ::>z\ttab here\tline end\t11\t12.5"));
        // No rows give an empty table, and two rows give one newline.
        QCOMPARE(marksTable({}), QString());
        QCOMPARE(marksClipboardText(marksTable(rows.mid(0, 2))).count('\n'), 1);
    }

    void marksPageHeading()
    {
        // The title has blanks at both ends and inside, and markup; the third field holds a double
        // blank.
        const ExamDescriptor d = readExamDescriptor("  Fiqh <b>  & co <>3<>x  y<>t<>e");
        const QString page = marksPage("ali<:>9<:>6.5", sheetListTitle(d, "2", HeadingForm::Page));
        // Each text of the heading escaped in its own isolate, blanks in a
        // row made one.
        QVERIFY2(page.contains(u("<div align='center'><strong><span dir='auto'>Fiqh &lt;b&gt; &amp; "
                                 "co</span> [ الفوج:<span dir='auto'>3</span> الفصل:<span "
                                 "dir='auto'>x y</span> ] عدد التقارير: <span "
                                 "dir='auto'>2</span></strong></div>")),
                 qPrintable(page));
        // marksPage fills the #mada# slot that ExtracNote leaves.
        QVERIFY(!page.contains("#mada#"));
        QVERIFY(page.contains("    <td id='note'><span dir='auto'>6.5</span></td>\n"));
        QVERIFY(page.contains("    <td><span dir='auto'>ali</span></td>\n"));
        // The same title for the sheet list's group box: the texts in Unicode
        // isolates, nothing else changed.
        QCOMPARE(sheetListTitle(d, "2", HeadingForm::Widget),
                 u("  \u2068  Fiqh <b>  & co \u2069 [ الفوج:\u20683\u2069  الفصل:\u2068x  y\u2069 ]  "
                   "عدد التقارير: \u20682\u2069  "));
        // With no form given, the title is plain text: no isolates, no escaping, blanks kept.
        QCOMPARE(sheetListTitle(d, "2"), u("    Fiqh <b>  & co  [ الفوج:3  الفصل:x  y ]  عدد التقارير: 2  "));
        // The widget form of the row heading isolates the teacher as well.
        QCOMPARE(examRowHeading(d, HeadingForm::Widget),
                 u("\u2068  Fiqh <b>  & co \u2069 [ الفوج:\u20683\u2069  الفصل:\u2068x  y\u2069 ]   "
                   "للأستاذ : \u2068t\u2069"));
    }

    void search_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("found");
        // Rows: ali, omar, Ali; the key is matched case-sensitively in any cell.
        QTest::newRow("from the start") << -1 << "li" << 0;
        QTest::newRow("after the current row") << 0 << "li" << 2;
        QTest::newRow("case") << 0 << "Ali" << 2;
        QTest::newRow("wraps to the top") << 2 << "li" << 0;
        QTest::newRow("current comes last") << 1 << "omar" << 1;
        QTest::newRow("e-mail cell") << -1 << "@o.c" << 1;
        QTest::newRow("number cell") << 0 << "12" << 2;
        QTest::newRow("blank key") << 0 << "   " << -1;
        QTest::newRow("leading blank kept") << -1 << " ali" << -1;
        QTest::newRow("no match") << 1 << "zaid" << -1;
    }
    void search()
    {
        QFETCH(int, current);
        QFETCH(QString, key);
        QFETCH(int, found);
        const QVector<QStringList> rows = {{"ali", "a@b.c", "t1", "10"},
                                           {"omar", "m@o.c", "t2", "11"},
                                           {"Ali", "x@b.c", "t3", "12"}};
        QCOMPARE(findRow(rows, current, key), found);
        // No rows find nothing.
        QCOMPARE(findRow({}, -1, "a"), -1);
    }

    void repair_data()
    {
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QString>("examText");
        QTest::addColumn<QString>("rebuilt");
        // The damaged text in its ':' form: fields split by ':', with ':::' after each question;
        // rows in today's '<:>' form follow below.
        const QString damaged = "2:q1:::my answer:q2:::[on]b:[on]c";
        QTest::newRow("text and choices")
            << damaged << "2|q1|1|-1|q2|3|2|b|c"
            << "2<:>q1<:>1<:>my answer<:>q2<:>3<:>2<:>[on]b<:>[on]c";
        // A count of 0 or a word rebuilds to the count alone.
        QTest::newRow("count 0") << damaged << "0|q1|1|-1" << "0";
        QTest::newRow("count not a number") << damaged << "x|q1|1|-1" << "x";
        // An unknown type is written with its number and no answer; its third field, 0 here, is
        // used up.
        QTest::newRow("other type")
            << damaged << "2|q9|9|0|q2|2|1|b" << "2<:>q9<:>9<:>q2<:>2<:>1<:>[on]b";
        // An [on] for the same choice text after the next question belongs to that question, so
        // q1's a stays [no].
        QTest::newRow("choice marked only after the next question")
            << "2:q1:::[no]a:q2:::[on]a" << "2|q1|2|1|a|q2|2|1|a"
            << "2<:>q1<:>2<:>1<:>[no]a<:>q2<:>2<:>1<:>[on]a";
        QTest::newRow("last text runs to the end")
            << "1:q1:::the end" << "1|q1|1|-1" << "1<:>q1<:>1<:>the end";
        QTest::newRow("question not found")
            << "1:Q1:::x" << "1|q1|1|-1" << "1<:>q1<:>1<:>";
        // The rebuild ends where the exam text does; the last answer, with no next question to
        // stop it, runs to the end of the damaged text, separators and all.
        QTest::newRow("count beyond the text")
            << damaged << "5|q1|1|-1" << "5<:>q1<:>1<:>my answer:q2:::[on]b:[on]c";
        QTest::newRow("choices beyond the text")
            << ":q:::[on]a" << "1|q|2|9|a" << "1<:>q<:>2<:>1<:>[on]a";
        // Blanks replace '<' and '>' in the damaged answer and in the exam texts alike.
        QTest::newRow("separators in the damaged answer")
            << "1:q:::a<:>b" << "1|q|1|-1" << "1<:>q<:>1<:>a : b";
        QTest::newRow("markup in the exam text")
            << ":<q>:::a" << "1|<q>|1|-1" << "1<:> q <:>1<:>a";
        QTest::newRow("type field last") << "" << "1|q|1" << "1<:>q<:>1<:>";
        // Today's form, damaged by its count: every answer and mark kept.
        QTest::newRow("today's form, count not its questions")
            << "200<:>q1<:>1<:>my answer<:>q2<:>3<:>2<:>[on]b<:>[no]c" << "2|q1|1|-1|q2|3|2|b|c"
            << "2<:>q1<:>1<:>my answer<:>q2<:>3<:>2<:>[on]b<:>[no]c";
        // Cut off after q1, the rest follows the exam text: q2's choice unmarked and q3's answer
        // empty.
        QTest::newRow("today's form, cut off")
            << "3<:>q1<:>1<:>abc" << "3|q1|1|-1|q2|2|1|x|q3|1|5"
            << "3<:>q1<:>1<:>abc<:>q2<:>2<:>1<:>[no]x<:>q3<:>1<:>";
        // An empty answer stays empty and does not take in the next question.
        QTest::newRow("today's form, empty answer before the next question")
            << "2<:>q1<:>1<:><:>q2<:>1<:>b" << "2|q1|1|-1|q2|1|-1" << "2<:>q1<:>1<:><:>q2<:>1<:>b";
        QTest::newRow("today's form, choice marked only after the next question")
            << "5<:>q1<:>2<:>1<:>[no]a<:>q2<:>2<:>1<:>[on]a" << "2|q1|2|1|a|q2|2|1|a"
            << "2<:>q1<:>2<:>1<:>[no]a<:>q2<:>2<:>1<:>[on]a";
        QTest::newRow("empty") << "" << "" << "";
    }
    void repair()
    {
        QFETCH(QString, damaged);
        QFETCH(QString, examText);
        QFETCH(QString, rebuilt);
        QCOMPARE(repairAnswers(damaged, examText), rebuilt);
    }

    // A rebuild against an exam text that holds more than an exam may stops
    // one question or choice past the bound: the sheet stays damaged, and
    // the rest is never looked up.
    void repairBounds_data()
    {
        QTest::addColumn<QString>("examText");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("shown"); // questions of the rebuilt sheet, -1: damaged
        // The damaged text is the same in every row; only the exam text changes.
        QString questions;
        for (int i = 0; i < 300; ++i)
            questions += QString("|q%1|1|-1").arg(i);
        // Against 300 questions the rebuild holds 201 records, one past the bound, and the sheet
        // is refused; with a count of 200 it stops there and all 200 show.
        QTest::newRow("300 questions") << "300" + questions << 201 << -1;
        QTest::newRow("200 of them") << "200" + questions << 200 << 200;
        QString choices = "|q|3|60";
        for (int i = 0; i < 60; ++i)
            choices += QString("|c%1").arg(i);
        // A question announcing 60 choices stops the rebuild inside its choices, so z is never
        // reached: one record and no sheet.
        QTest::newRow("60 choices") << "2" + choices + "|z|1|-1" << 1 << -1;
    }
    void repairBounds()
    {
        QFETCH(QString, examText);
        QFETCH(int, records);
        QFETCH(int, shown);
        const QString rebuilt = repairAnswers(":q1:::a:[on]c3", examText);
        // Records are counted by their type field, '<:>1<:>' or '<:>3<:>', the only types these
        // exam texts use; at most kMaxChoices + 1 choices may be written.
        QCOMPARE(rebuilt.count("<:>1<:>") + rebuilt.count("<:>3<:>"), records);
        QVERIFY(rebuilt.count("<:>[") <= kMaxChoices + 1);
        const QString page = ExtracImtDisplay(rebuilt);
        QCOMPARE(page.isEmpty() ? -1 : page.count("<div id='note'></div>"), shown);
    }

    // The searches of the rebuild, all answered in one pass over the text,
    // find what QString::indexOf finds: words that overlap, end inside one
    // another or repeat, empty words, and starts past the end.
    void firstFoundAsIndexOf()
    {
        // A fixed seed makes every run search the same texts, and mt19937 gives the same sequence
        // on any platform, so a failure repeats.
        std::mt19937 rng(7);
        // Three letters make overlaps and repeats common; words run from empty to six letters.
        const QString letters = QStringLiteral("ab:");
        const auto word = [&](int most) {
            QString w;
            for (int n = int(rng() % (most + 1)); n > 0; --n)
                w += letters.at(int(rng() % letters.size()));
            return w;
        };
        int found = 0;
        for (int round = 0; round < 300; ++round) {
            const QString text = word(60);
            FirstFound searches;
            QVector<std::pair<QString, int>> asked;
            for (int n = int(rng() % 40); n > 0; --n) {
                const QString w = word(6);
                // from goes up to two past the end of the text, so starts beyond it are asked too.
                const int from = int(rng() % (text.size() + 3));
                asked.append({w, from});
                // add returns each search's index in the order added; at(i) reads its result after
                // run.
                QCOMPARE(searches.add(w, from), asked.size() - 1);
            }
            searches.run(text);
            for (int i = 0; i < asked.size(); ++i) {
                const int expected = text.indexOf(asked.at(i).first, asked.at(i).second);
                QVERIFY2(searches.at(i) == expected,
                         qPrintable(QStringLiteral("\"%1\" from %2 in \"%3\": %4, not %5")
                                        .arg(asked.at(i).first)
                                        .arg(asked.at(i).second)
                                        .arg(text)
                                        .arg(searches.at(i))
                                        .arg(expected)));
                found += expected >= 0;
            }
        }
        // More than 1000 hits over the rounds keep the comparison from resting mostly on -1.
        QVERIFY(found > 1000);
    }

    // The rebuild gives what its searches one by one give, on damaged texts
    // and exam texts of a few letters that hold one another's pieces.
    void repairAsSearchBySearch()
    {
        std::mt19937 rng(11);
        // Pieces that hold one another, 'q' in 'qa' and ':q', make question texts appear inside
        // other questions, choices and the damaged text; type 4 is unknown and gets '-1' as its
        // third field.
        const QStringList pieces = {"q", "a", ":", "[on]", "b", "qa", ":q"};
        const auto text = [&](int most) {
            QString t;
            for (int n = int(rng() % (most + 1)); n > 0; --n)
                t += pieces.at(int(rng() % pieces.size()));
            return t;
        };
        for (int round = 0; round < 2000; ++round) {
            const int questions = 1 + int(rng() % 4);
            QString exam = QString::number(questions);
            for (int q = 0; q < questions; ++q) {
                const int type = 1 + int(rng() % 4);
                exam += "|" + text(3) + "|" + QString::number(type);
                if (type == 2 || type == 3) {
                    const int k = int(rng() % 4);
                    exam += "|" + QString::number(k);
                    for (int c = 0; c < k; ++c)
                        exam += "|" + text(2);
                } else {
                    exam += "|-1";
                }
            }
            const QString damaged = text(30);
            QCOMPARE(repairAnswers(damaged, exam), repairedStepByStep(damaged, exam));
        }
    }

    // The rebuilt text renders as a sheet.
    void repairedSheetRenders()
    {
        // Alone, the damaged text renders nothing; rebuilt from the exam text, it shows both
        // questions, the answer in its isolate and b as a checked radio.
        const QString damaged = "2:q1:::my answer:q2:::[on]b:[on]c";
        QVERIFY(ExtracImtDisplay(damaged).isEmpty());
        const QString page = ExtracImtDisplay(repairAnswers(damaged, "2|q1|1|-1|q2|3|2|b|c"));
        QCOMPARE(page.count("<div id='note'></div>"), 2);
        QVERIFY(page.contains("<span dir='auto'>my answer</span>\n"));
        QVERIFY(page.contains("<input checked  type=radio name=R1><span dir='auto'>b</span><BR>\n"));
    }
};

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestGradingFormats)
#include "tst_grading_formats.moc"
