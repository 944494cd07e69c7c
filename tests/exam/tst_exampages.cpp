// The exam page, the answer sheet and the marks page, built from their texts.
#include "core/pure/examtext.h"
#include "core/pure/pages.h"
#include "core/pure/pagetext.h"
#include "core/pure/templates.h"
#include "exampage_blocks.h"

#include <QtTest>

namespace {

// Checks the pages built from server texts: ExtracImtihan makes the exam page from a '|'-separated
// exam text, ExtracImtDisplay and readSheetPage make the answer sheet from a '<:>'-separated
// answer text, and ExtracNote makes the marks page from a '<::>' and '<:>' table. Most tests cut a
// page down to its question area with questionArea and compare it exactly with blocks from
// limitedBlock, checkBlock, radioBlock and answerBlock. The later tests hold the parts those pages
// rest on: labelHtml, fillSlot and fillTemplate for placeholders, labelLine and sameLabel for
// titles, and the templates' slot counts.
const QString check = "<input type=checkbox> ";
// Choice lines of the exam page open with these, a blank after each: checkboxes for type 2, radios
// for type 3. Every radio is named R1; since templates() finds one <form> per question block, each
// question's radios form their own group.
const QString radio = "<input type=radio name=R1> ";
// Answer-sheet boxes are disabled and either checked or not; the runs of blanks inside offBox, and
// in onRadio below, are part of the expected markup, and every comparison is exact.
const QString onBox = "<input disabled checked type=checkbox>";
const QString offBox = "<input disabled         type=checkbox>";
// The checked radio carries no 'disabled' and the unchecked one does; both are compared as
// written.
const QString onRadio = "<input checked  type=radio name=R1>";
const QString offRadio = "<input disabled type=radio name=R1>";

} // namespace

class TestExamPages : public QObject
{
    Q_OBJECT
private slots:
    void noExam_data()
    {
        QTest::addColumn<QString>("text");
        // A leading count that is zero, empty or a word, or an empty text, gives an empty QString,
        // not a page without questions.
        QTest::newRow("zero count") << "0|Q|1|5";
        QTest::newRow("empty count") << "|Q|1|5";
        QTest::newRow("word count") << "x";
        QTest::newRow("empty text") << "";
    }
    void noExam()
    {
        QFETCH(QString, text);
        QCOMPARE(ExtracImtihan(text), QString());
    }

    void examPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        // A positive count with no question after it, or with only an empty field after the bar,
        // gives an empty question area.
        QTest::newRow("count alone") << "1" << "";
        QTest::newRow("count and bar") << "3|" << "";
        // Type 1 asks for written text, and its fourth field is a limit. The block gets the limit
        // and, only for 0 or more, the note from limitNote; a limit that is negative, a word,
        // empty, missing or past the int range, like 99999999999, becomes -1 with no note.
        QTest::newRow("no limit") << "1|Q|1|-1" << limitedBlock("1", "Q", "", "-1");
        QTest::newRow("limit 200") << "1|Q|1|200" << limitedBlock("1", "Q", limitNote(200), "200");
        QTest::newRow("limit 0") << "1|Q|1|0" << limitedBlock("1", "Q", limitNote(0), "0");
        QTest::newRow("other negative limit") << "1|Q|1|-7" << limitedBlock("1", "Q", "", "-1");
        QTest::newRow("word limit means none") << "1|Q|1|abc" << limitedBlock("1", "Q", "", "-1");
        QTest::newRow("empty limit means none") << "1|Q|1|" << limitedBlock("1", "Q", "", "-1");
        QTest::newRow("missing limit means none") << "1|Q|1" << limitedBlock("1", "Q", "", "-1");
        QTest::newRow("overflowing limit means none")
            << "1|Q|1|99999999999" << limitedBlock("1", "Q", "", "-1");
        // The field after type 2 or 3 says how many choices follow; each becomes the input, the
        // choice in its isolate and '<BR>\n'. Questions are numbered from 1 in the order read, so
        // B is question 2.
        QTest::newRow("check then radio")
            << "2|A|2|2|x|y|B|3|1|z"
            << checkBlock("1", "A", check + iso("x") + "<BR>\n" + check + iso("y") + "<BR>\n")
                   + radioBlock("2", "B", radio + iso("z") + "<BR>\n");
        // Any other type, a word included, shows nothing but uses up its question and type fields
        // and a question number: the type 9 record is question 1, so B comes out as 2.
        QTest::newRow("other type takes a number")
            << "3|A|9|B|1|-1" << limitedBlock("2", "B", "", "-1");
        QTest::newRow("word type takes a number")
            << "3|A|x|B|1|-1" << limitedBlock("2", "B", "", "-1");
        // The choice count is only an upper bound on reading: 5 or 2147483647 announced read just
        // the choices present.
        QTest::newRow("count beyond the text")
            << "1|A|2|5|x|y" << checkBlock("1", "A", check + iso("x") + "<BR>\n" + check + iso("y") + "<BR>\n");
        QTest::newRow("huge count") << "1|A|3|2147483647|x" << radioBlock("1", "A", radio + iso("x") + "<BR>\n");
        // A choice count of 0, a negative number or a word reads no choices, and the next field is
        // taken as the next question's text.
        QTest::newRow("zero count then question")
            << "1|A|2|0|B|1|-1" << checkBlock("1", "A", "") + limitedBlock("2", "B", "", "-1");
        QTest::newRow("negative count") << "1|A|3|-4|B|1|-1"
                                        << radioBlock("1", "A", "") + limitedBlock("2", "B", "", "-1");
        QTest::newRow("word count") << "1|A|2|x|B|1|-1"
                                    << checkBlock("1", "A", "") + limitedBlock("2", "B", "", "-1");
        QTest::newRow("missing count") << "1|A|2" << checkBlock("1", "A", "");
        // The header count does not bound the exam page: a count of 1 over three records shows all
        // three, and a final bar adds no empty record.
        QTest::newRow("count is not a bound")
            << "1|Q1|1|-1|Q2|1|-1|Q3|1|-1"
            << limitedBlock("1", "Q1", "", "-1") + limitedBlock("2", "Q2", "", "-1")
                   + limitedBlock("3", "Q3", "", "-1");
        QTest::newRow("final bar") << "1|Q|1|-1|" << limitedBlock("1", "Q", "", "-1");
        QTest::newRow("arabic") << u("1|ما هو؟|3|2|نعم|لا")
                                << radioBlock("1", u("ما هو؟"),
                                              radio + iso(u("نعم")) + "<BR>\n" + radio + iso(u("لا")) + "<BR>\n");
    }
    void examPage()
    {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        QCOMPARE(questionArea(ExtracImtihan(text)), blocks);
    }

    // Texts from the server are shown as text, never as markup, and placeholder
    // words inside them stay as written.
    void examPageEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        // Question and choice texts are escaped: <, >, & and the double quote become entities,
        // while a single quote stays, as the txtab row shows.
        QTest::newRow("script question")
            << "1|<script>alert(1)</script>|1|-1"
            << limitedBlock("1", "&lt;script&gt;alert(1)&lt;/script&gt;", "", "-1");
        QTest::newRow("markup choices")
            << "1|Q \"x\" & y|2|2|<b>a</b>|<input type=checkbox>"
            << checkBlock("1", "Q &quot;x&quot; &amp; y",
                          check + iso("&lt;b&gt;a&lt;/b&gt;") + "<BR>\n" + check
                              + iso("&lt;input type=checkbox&gt;") + "<BR>\n");
        // Placeholder words in a question or choice come out as written, so whatever fills the
        // page's own placeholders does not reach server text.
        QTest::newRow("placeholders in question")
            << "1|#soal# #nu# #notetxt# #mx#|1|5"
            << limitedBlock("1", "#soal# #nu# #notetxt# #mx#", limitNote(5), "5");
        QTest::newRow("placeholder in choice")
            << "1|#choi#|3|1|#nu#" << radioBlock("1", "#choi#", radio + iso("#nu#") + "<BR>\n");
        QTest::newRow("slot markup in question")
            << "1|<div id='txtab'></div>|1|-1"
            << limitedBlock("1", "&lt;div id='txtab'&gt;&lt;/div&gt;", "", "-1");
    }
    void examPageEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        QCOMPARE(questionArea(ExtracImtihan(text)), blocks);
    }

    void examPageKeepsHeaderSlots()
    {
        // Each header slot must appear exactly once with its #id# inside; fillSlot fills every div
        // of a given id, as headerSlots shows, so a second copy would be filled too.
        const QString page = ExtracImtihan("1|Q|1|-1");
        for (const char *id : {"mada", "userinfo", "velmarinfo", "total"}) {
            const QString slot = QString("<div id='%1'>#%1#</div>").arg(id);
            QCOMPARE(page.count(slot), 1);
        }
        QVERIFY(page.contains("qrc:/Resources/html/stylemac.css"));
    }

    void noSheet_data()
    {
        QTest::addColumn<QString>("text");
        // An answer text with no '<:>', or one left empty once every piece framed by '\r\n' on
        // both sides is removed, gives no sheet: an empty page, zero questions and not whole.
        QTest::newRow("empty") << "";
        QTest::newRow("no separator") << "abc";
        QTest::newRow("cleaned to nothing") << "\r\nab\r\n";
    }
    void noSheet()
    {
        QFETCH(QString, text);
        QCOMPARE(ExtracImtDisplay(text), QString());
        QCOMPARE(readSheetPage(text).questions, 0);
        QVERIFY(!readSheetPage(text).whole);
    }

    void answerSheet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        // whole is set when the records match the count exactly, each complete, with nothing after
        // them, as the rows below show case by case.
        QTest::addColumn<int>("questions"); // shown, each with its grade slot
        QTest::addColumn<bool>("whole");
        QTest::newRow("count alone") << "1<:>" << "" << 0 << false;
        QTest::newRow("written") << "1<:>Q<:>1<:>yes" << answerBlock("1", "Q", iso("yes") + "\n") << 1 << true;
        QTest::newRow("lost letters")
            << "1<:>Q<:>1<:>a???b" << answerBlock("1", "Q", lostAnswerNotice() + "\n") << 1 << true;
        // A choice field opens with a four-character mark: [on] or [ON] draws a checked box,
        // anything else an unchecked one. The choice text is what follows those four characters,
        // so '[on]' alone and the short 'ab' both give an empty text.
        QTest::newRow("check boxes")
            << "1<:>Q<:>2<:>2<:>[on]x<:>[no]y"
            << checkBlock("1", "Q", onBox + iso("x") + "<BR>\n" + offBox + iso("y") + "<BR>\n") << 1 << true;
        QTest::newRow("radio buttons")
            << "1<:>Q<:>3<:>2<:>[no]x<:>[on]y"
            << radioBlock("1", "Q", offRadio + iso("x") + "<BR>\n" + onRadio + iso("y") + "<BR>\n") << 1 << true;
        QTest::newRow("mark in capitals")
            << "1<:>Q<:>2<:>1<:>[ON]X" << checkBlock("1", "Q", onBox + iso("X") + "<BR>\n") << 1 << true;
        QTest::newRow("other mark") << "1<:>Q<:>2<:>1<:>[ok]x" << checkBlock("1", "Q", offBox + iso("x") + "<BR>\n") << 1 << true;
        QTest::newRow("short choice fields")
            << "1<:>Q<:>2<:>2<:>[on]<:>ab" << checkBlock("1", "Q", onBox + iso("") + "<BR>\n" + offBox + iso("") + "<BR>\n") << 1 << true;
        // Unlike the exam page, the sheet stops at its count, so Q3 is not shown; the first record
        // is read whatever the count, so a count of 0 still shows A.
        QTest::newRow("count limits the sheet")
            << "2<:>Q1<:>1<:>a<:>Q2<:>1<:>b<:>Q3<:>1<:>c"
            << answerBlock("1", "Q1", iso("a") + "\n") + answerBlock("2", "Q2", iso("b") + "\n") << 2 << false;
        QTest::newRow("first record always read")
            << "0<:>A<:>1<:>a<:>B<:>1<:>b" << answerBlock("1", "A", iso("a") + "\n") << 1 << false;
        // A count above what is there shows what is present and leaves the sheet not whole; the
        // same holds for choices.
        QTest::newRow("count beyond the records")
            << "5<:>A<:>1<:>a" << answerBlock("1", "A", iso("a") + "\n") << 1 << false;
        QTest::newRow("choices beyond the fields")
            << "3<:>Q<:>2<:>5<:>[on]x" << checkBlock("1", "Q", onBox + iso("x") + "<BR>\n") << 1 << false;
        // The count holds, but the last question has fewer choices than it says.
        QTest::newRow("last question short of its choices")
            << "1<:>Q<:>2<:>3<:>[on]x<:>[no]y"
            << checkBlock("1", "Q", onBox + iso("x") + "<BR>\n" + offBox + iso("y") + "<BR>\n") << 1
            << false;
        QTest::newRow("huge choice count")
            << "3<:>Q<:>3<:>2147483647<:>[on]x<:>[no]y"
            << radioBlock("1", "Q", onRadio + iso("x") + "<BR>\n" + offRadio + iso("y") + "<BR>\n") << 1 << false;
        QTest::newRow("zero choices then question")
            << "2<:>A<:>2<:>0<:>B<:>1<:>b" << checkBlock("1", "A", "") + answerBlock("2", "B", iso("b") + "\n") << 2 << true;
        // The type 9 record counts toward the header count of 2, so the sheet is whole, but it is
        // not among the shown questions.
        QTest::newRow("other type takes a number")
            << "2<:>A<:>9<:>B<:>1<:>b" << answerBlock("2", "B", iso("b") + "\n") << 1 << true;
        // A type 1 record is complete only with its answer field; an empty field after a final
        // '<:>' counts, as the last row shows.
        QTest::newRow("missing answer") << "1<:>Q<:>1" << answerBlock("1", "Q", iso("") + "\n") << 1 << false;
        QTest::newRow("missing count") << "1<:>Q<:>3" << radioBlock("1", "Q", "") << 1 << false;
        QTest::newRow("case kept") << "1<:>Quiz<:>1<:>Yes" << answerBlock("1", "Quiz", iso("Yes") + "\n") << 1 << true;
        // The framed piece inside the answer is removed before the fields are read, leaving 'ab'.
        QTest::newRow("reply pieces removed")
            << "1<:>Q<:>1<:>a\r\n1f4\r\nb" << answerBlock("1", "Q", iso("ab") + "\n") << 1 << true;
        // Counts that disagree with the questions.
        QTest::newRow("count above three questions")
            << "200<:>A<:>1<:>a<:>B<:>1<:>b<:>C<:>1<:>c"
            << answerBlock("1", "A", iso("a") + "\n") + answerBlock("2", "B", iso("b") + "\n")
                   + answerBlock("3", "C", iso("c") + "\n")
            << 3 << false;
        QTest::newRow("count and a word") << "200<:>x" << "" << 0 << false;
        // With '3<:Q1' as its first field the text shows no question.
        QTest::newRow("broken separator")
            << "3<:Q1<:>1<:>a<:>Q2<:>1<:>b" << "" << 0 << false;
        QTest::newRow("field after the last question")
            << "1<:>Q<:>1<:>a<:>b" << answerBlock("1", "Q", iso("a") + "\n") << 1 << false;
        QTest::newRow("empty answer last") << "1<:>Q<:>1<:>" << answerBlock("1", "Q", iso("") + "\n")
                                           << 1 << true;
    }
    void answerSheet()
    {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        QFETCH(int, questions);
        QFETCH(bool, whole);
        QCOMPARE(questionArea(ExtracImtDisplay(text)), blocks);
        // One reading gives the page and what it shows.
        const SheetPage sheet = readSheetPage(text);
        QCOMPARE(sheet.html, ExtracImtDisplay(text));
        QCOMPARE(sheet.questions, questions);
        // Each shown question brings one grade slot, so the count of slots equals the questions
        // shown, which the escaping rows below rely on.
        QCOMPARE(sheet.html.count("<div id='note'></div>"), questions);
        QCOMPARE(sheet.whole, whole);
    }

    void answerSheetEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        QTest::newRow("script answer")
            << "1<:>Q<:>1<:><img src=x onerror=alert(1)>"
            << answerBlock("1", "Q", iso("&lt;img src=x onerror=alert(1)&gt;") + "\n");
        QTest::newRow("script question")
            << "1<:><script>x()</script><:>1<:>a"
            << answerBlock("1", "&lt;script&gt;x()&lt;/script&gt;", iso("a") + "\n");
        QTest::newRow("markup choice")
            << "1<:>Q<:>3<:>1<:>[on]<b>&</b>"
            << radioBlock("1", "Q", onRadio + iso("&lt;b&gt;&amp;&lt;/b&gt;") + "<BR>\n");
        // Grade-slot markup inside an answer is escaped, so it adds no slot to the count
        // answerSheet checks.
        QTest::newRow("grade slot in answer")
            << "1<:>Q<:>1<:><div id='note'></div>"
            << answerBlock("1", "Q", iso("&lt;div id='note'&gt;&lt;/div&gt;") + "\n");
        QTest::newRow("placeholders")
            << "1<:>#soal# #nu#<:>1<:>#nu#" << answerBlock("1", "#soal# #nu#", iso("#nu#") + "\n");
        QTest::newRow("quotes and ampersands")
            << "1<:>Q<:>2<:>1<:>[on]say \"hi\" & go"
            << checkBlock("1", "Q", onBox + iso("say &quot;hi&quot; &amp; go") + "<BR>\n");
    }
    void answerSheetEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        QCOMPARE(questionArea(ExtracImtDisplay(text)), blocks);
    }

    // An exam holds at most 200 questions of at most 50 choices; a sheet or
    // an exam text that holds more is damaged: no page. Counts that announce
    // more than the text holds do not make it damaged.
    void pageBounds_data()
    {
        QTest::addColumn<QString>("examText");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("questions"); // -1: no page
        QTest::addColumn<int>("choices");   // choice lines in all
        // Builds n type 1 records numbered from 'from', the same in both forms: no limit on the
        // exam side, answers a1, a2 and so on on the sheet side; row puts the count in front.
        const auto written = [](int from, int n) {
            QString exam, sheet;
            for (int i = from; i < from + n; ++i) {
                exam += QString("|q%1|1|-1").arg(i);
                sheet += QString("<:>q%1<:>1<:>a%1").arg(i);
            }
            return std::make_pair(exam, sheet);
        };
        // One type 2 question announcing k choices with only 'present' of them written, each [on]
        // on the sheet, so every one shows as a checked box that can be counted.
        const auto choice = [](int k, int present) {
            QString exam = QString("|q|2|%1").arg(k), sheet = QString("<:>q<:>2<:>%1").arg(k);
            for (int i = 0; i < present; ++i) {
                exam += QString("|c%1").arg(i);
                sheet += QString("<:>[on]c%1").arg(i);
            }
            return std::make_pair(exam, sheet);
        };
        const auto row = [](const char *name, const QString &count,
                            const std::pair<QString, QString> &records, int questions, int choices) {
            QTest::newRow(name) << count + records.first << count + records.second << questions
                                << choices;
        };
        // 200 questions is the bound; 201 records give no page, while a count of 201 over 200
        // records stays within it, as only records present are counted.
        row("200 questions", "200", written(1, 200), 200, 0);
        row("201 questions", "201", written(1, 201), -1, 0);
        row("count 201, 200 present", "201", written(1, 200), 200, 0);
        // Unknown-type records count toward the bound though they show nothing: 200 of type 9 and
        // one written question make 201.
        const auto others = std::make_pair(QString("|x|9").repeated(200) + "|q|1|-1",
                                           QString("<:>x<:>9").repeated(200) + "<:>q<:>1<:>a");
        row("200 of another type, then one", "201", others, -1, 0);
        // 50 choices present in one question is the bound; 51 present gives no page, while 51 or
        // 2147483647 announced over fewer present does not.
        row("50 choices", "1", choice(50, 50), 1, 50);
        row("51 choices", "1", choice(51, 51), -1, 0);
        row("51 announced, 50 present", "1", choice(51, 50), 1, 50);
        row("huge choice count, 3 present", "1", choice(2147483647, 3), 1, 3);
    }
    void pageBounds()
    {
        QFETCH(QString, examText);
        QFETCH(QString, answers);
        QFETCH(int, questions);
        QFETCH(int, choices);
        const QString sheet = ExtracImtDisplay(answers);
        // The exam page shows every record present, whatever the count says.
        const QString exam = ExtracImtihan(examText);
        if (questions < 0) {
            QCOMPARE(sheet, QString());
            QCOMPARE(exam, QString());
            QVERIFY(!examHasPage(readExamText(examText)));
            QVERIFY(readExamText(examText).overLimit);
            return;
        }
        // Only [on] choices are written, so checked boxes on the sheet and checkboxes on the exam
        // page both equal the choices present; the count also matches the check constant, whose
        // blank follows the '>'.
        QCOMPARE(sheet.count("<div id='note'></div>"), questions);
        QCOMPARE(sheet.count("<input disabled checked type=checkbox>"), choices);
        QCOMPARE(exam.count("<form>"), questions);
        QCOMPARE(exam.count("<input type=checkbox>"), choices);
        QVERIFY(!readExamText(examText).overLimit);
    }

    // A sheet shows only while the web view can lay it out in a moment: at
    // most kMaxSheetChars characters once cleaned, and kMaxSheetFieldChars in
    // any one question, answer or choice. Past either it is damaged.
    void sheetSizeBounds_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("forms"); // -1: no page
        // field is exactly the per-field bound of one repeated BMP letter, so the bound is counted
        // in QChars, not UTF-8 bytes; over is one past it.
        const QString field(kMaxSheetFieldChars, QChar(0x0628));
        const QString over = field + QChar(0x0628);
        // Whole answers of the field bound and one of what is left, up to
        // exactly size characters in all.
        const auto sheetOf = [&](int size) {
            // Starts from the count 9 and adds records q1, q2 and so on, each with as much of
            // field as still fits, until the text is exactly size characters; only the last answer
            // may be short.
            QString text = QStringLiteral("9");
            int n = 0;
            while (text.size() < size) {
                const QString head = QStringLiteral("<:>q%1<:>1<:>").arg(++n);
                text += head + field.left(size - text.size() - head.size());
            }
            return text;
        };
        const QString atBound = sheetOf(kMaxSheetChars);
        QCOMPARE(atBound.size(), kMaxSheetChars);
        // Each record adds one '<:>1<:>' and one form, so counting that text gives the forms
        // expected.
        QTest::newRow("sheet at the bound") << atBound << int(atBound.count("<:>1<:>"));
        QTest::newRow("one character more") << atBound + "x" << -1;
        // The bound counts what is left after the cleaning.
        QTest::newRow("longer before the cleaning")
            << QStringLiteral("\r\nab\r\n").repeated(64) + atBound << int(atBound.count("<:>1<:>"));
        // A field may be exactly kMaxSheetFieldChars long; one more in any answer, in a later
        // record, in a question or in an unknown type's question makes the sheet damaged, so every
        // field is checked, shown or not.
        QTest::newRow("answer at the bound") << "1<:>q<:>1<:>" + field << 1;
        QTest::newRow("answer over it") << "1<:>q<:>1<:>" + over << -1;
        QTest::newRow("answer over it, not the first")
            << "2<:>q<:>1<:>a<:>q<:>1<:>" + over << -1;
        QTest::newRow("question over it") << "1<:>" + over + "<:>1<:>a" << -1;
        QTest::newRow("question of another type over it") << "2<:>" + over + "<:>9<:>q<:>1<:>a" << -1;
        // For a choice the bound covers the whole field, mark included: '[on]' plus
        // kMaxSheetFieldChars - 4 characters is at it, and '[on]' plus a full field is four past
        // it.
        QTest::newRow("choice at the bound") << "1<:>q<:>2<:>1<:>[on]" + field.left(kMaxSheetFieldChars - 4)
                                             << 1;
        QTest::newRow("choice over it") << "1<:>q<:>3<:>2<:>[no]a<:>[on]" + field << -1;
    }
    void sheetSizeBounds()
    {
        QFETCH(QString, answers);
        QFETCH(int, forms);
        const QString sheet = ExtracImtDisplay(answers);
        if (forms < 0)
            QCOMPARE(sheet, QString());
        else
            QCOMPARE(sheet.count("<form>"), forms);
    }

    void marksPage_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("rows");
        // Rows alternate from a plain one: first plain, second with the blue background, third
        // plain.
        const QString plain = "  <tr align='center'>\n";
        const QString blue = "  <tr align='center' bgcolor='#99CCFF'>\n";
        const QString end = "  </tr>\n";
        const auto cell = [](const QString &html) { return "    <td>" + iso(html) + "</td>\n"; };
        const auto grade = [](const QString &html) {
            return "    <td id='note'>" + iso(html) + "</td>\n";
        };
        // Even an empty table gives one row with an empty grade cell; the last cell of each row is
        // the grade cell with id 'note', so a single field is only a grade.
        QTest::newRow("empty") << "" << plain + grade("") + end;
        QTest::newRow("single cell") << "12" << plain + grade("12") + end;
        // '<::>' splits rows and '<:>' splits cells; rows need not have the same number of cells.
        QTest::newRow("three rows")
            << "a<:>x@y.z<:>1<::>b<:>2<::>c<:>3"
            << plain + cell("a") + cell("x@y.z") + grade("1") + end + blue + cell("b") + grade("2")
                   + end + plain + cell("c") + grade("3") + end;
        QTest::newRow("markup in a name")
            << "<b>ali</b> & co<:>"
            << plain + cell("&lt;b&gt;ali&lt;/b&gt; &amp; co") + grade("") + end;
    }
    void marksPage()
    {
        QFETCH(QString, table);
        QFETCH(QString, rows);
        const QString slot = "<div id='tr'></div>\n";
        // The expected page is the template with its row slot, newline included, replaced by the
        // rows; at > 0 also makes sure the slot is found.
        const int at = htm_table_note.indexOf(slot);
        QVERIFY(at > 0);
        QCOMPARE(ExtracNote(table), htm_table_note.left(at) + rows + htm_table_note.mid(at + slot.size()));
        QVERIFY(ExtracNote(table).contains("#mada#"));
    }

    void headerSlots_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("html");
        // Each line in an isolate of its own direction.
        QTest::newRow("one line") << "velmar" << iso("velmar");
        // labelHtml breaks a label on '\n' and on '<br />', escapes each line, wraps it in its own
        // isolate and joins the lines with '<br />'; an empty line gets no isolate.
        QTest::newRow("line breaks") << "a\nb" << iso("a") + "<br />" + iso("b");
        QTest::newRow("already broken")
            << "a<br />b\nc" << iso("a") + "<br />" + iso("b") + "<br />" + iso("c");
        QTest::newRow("markup") << "<i>x</i>\n&"
                                << iso("&lt;i&gt;x&lt;/i&gt;") + "<br />" + iso("&amp;");
        QTest::newRow("empty line") << "a\n\nb" << iso("a") + "<br /><br />" + iso("b");
    }
    void headerSlots()
    {
        QFETCH(QString, label);
        QFETCH(QString, html);
        QCOMPARE(labelHtml(label), html);
        // Two velmarinfo slots and one mada: fillSlot fills every div of the given id and leaves
        // the others.
        const QString page = "<div id='velmarinfo'>#velmarinfo#</div>|<div id='mada'>#mada#</div>"
                             "|<div id='velmarinfo'>#velmarinfo#</div>";
        const QString filled = fillSlot(page, "velmarinfo", labelHtml(label));
        QCOMPARE(filled, "<div id='velmarinfo'>" + html + "</div>|<div id='mada'>#mada#</div>"
                             + "|<div id='velmarinfo'>" + html + "</div>");
        // A value holding another slot's placeholder is not filled again.
        QCOMPARE(fillSlot(fillSlot(page, "mada", "#velmarinfo#"), "velmarinfo", "v"),
                 QString("<div id='velmarinfo'>v</div>|<div id='mada'>#velmarinfo#</div>"
                         "|<div id='velmarinfo'>v</div>"));
    }

    // One pass: the nearest key wins, at one place the first key in order;
    // inserted values are never searched again.
    void filling_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QStringList>("pairs"); // key, value, key, value, ...
        QTest::addColumn<QString>("filled");
        QTest::newRow("no key") << "abc" << QStringList{"x", "y"} << "abc";
        QTest::newRow("every place") << "#a#-#a#-#b#" << QStringList{"#a#", "1", "#b#", "2"}
                                     << "1-1-2";
        // Where two keys match at one place the earlier in the list wins, even the shorter: '#a'
        // takes '#ab#' and leaves 'b#'.
        QTest::newRow("first key in order at one place")
            << "#ab#" << QStringList{"#a", "A", "#ab#", "AB"} << "Ab#";
        QTest::newRow("longer key first in order") << "#ab#" << QStringList{"#ab#", "AB", "#a", "A"}
                                                   << "AB";
        // The text is read from the left, so the key matching first is replaced first whatever its
        // place in the list; in 'aab', 'aa' at 0 is taken, and the 'ab' at 1 it overlapped no
        // longer exists.
        QTest::newRow("the nearest place wins") << "xyBA" << QStringList{"A", "1", "B", "2"}
                                                << "xy21";
        QTest::newRow("overlap: the first place takes its text")
            << "aab" << QStringList{"ab", "X", "aa", "Y"} << "Yb";
        QTest::newRow("values not searched") << "#a##b#" << QStringList{"#a#", "#b#", "#b#", "B"}
                                             << "#b#B";
        // An empty key would match at every place; it is skipped and the other keys still apply.
        QTest::newRow("empty key ignored") << "ab" << QStringList{"", "X", "b", "B"} << "aB";
        QTest::newRow("key at both ends") << "#x#mid#x#" << QStringList{"#x#", ""} << "mid";
        QTest::newRow("empty template") << "" << QStringList{"a", "b"} << "";
    }
    void filling()
    {
        QFETCH(QString, tpl);
        QFETCH(QStringList, pairs);
        QFETCH(QString, filled);
        Substitutions values;
        // Pairs are read two by two; an odd last entry would be dropped.
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            values.append({pairs.at(i), pairs.at(i + 1)});
        QCOMPARE(fillTemplate(tpl, values), filled);
    }

    // A window's title shows the label on one line, also once a page has
    // turned its line breaks into "<br />".
    void labelLines_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("line");
        QTest::newRow("one line") << "Velmar" << "Velmar";
        // labelLine turns each '\n' and each '<br />' into one blank and leaves other markup
        // alone.
        QTest::newRow("line breaks") << "Velmar\nInstitute" << "Velmar Institute";
        QTest::newRow("as pages leave it") << "Velmar<br />Institute<br />Rabat" << "Velmar Institute Rabat";
        QTest::newRow("both") << "a<br />b\nc" << "a b c";
        QTest::newRow("other markup stays") << "a <b>b</b>" << "a <b>b</b>";
    }
    void labelLines()
    {
        QFETCH(QString, label);
        QFETCH(QString, line);
        QCOMPARE(labelLine(label), line);
    }

    void sameLabels_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // sameLabel takes the two line-break forms as equal and compares the rest exactly: case
        // matters, and a blank is not a line break.
        QTest::newRow("equal") << "x\ny" << "x\ny" << true;
        QTest::newRow("break forms") << "x<br />y" << "x\ny" << true;
        QTest::newRow("case matters") << "X" << "x" << false;
        QTest::newRow("other") << "x y" << "x\ny" << false;
    }
    void sameLabels()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(sameLabel(a, b), same);
    }

    void templates()
    {
        // The other tests count '<form>' and the grade slot to learn how many questions a page
        // shows; one of each per block and no form in the page shell keep those counts true.
        QCOMPARE(htm_table.count("<div id='txtab'></div>"), 1);
        QVERIFY(!htm_table.contains("<form"));
        QCOMPARE(htm_table_note.count("<div id='tr'></div>\n"), 1);
        for (const QString *block : {&htm_Typ1, &htm_Typ11, &htm_Typ2, &htm_Typ3}) {
            QCOMPARE(block->count("<form>"), 1);
            QCOMPARE(block->count("<div id='note'></div>"), 1);
        }
    }
};

// Runs the tests under a QCoreApplication; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestExamPages)
#include "tst_exampages.moc"
