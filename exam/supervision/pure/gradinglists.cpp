/*
 * Reads the endpoint's list and status replies and builds the form queries of the supervisor's
 * grading requests. Exam descriptors are split on "<>" into five sub-fields, and the Heading
 * builder joins their texts with fixed Arabic words in one of three forms. Both list readers split
 * a reply on "<::>", take record 0 as the count and stop at kMaxListRecords. Sheet records are
 * also judged trusted or not by their field count, their number, its uniqueness and the count.
 * Each query adds cmd and id_user first, then its own items, then the credentials; the getimt
 * query carries no credentials.
 */
#include "supervision/pure/gradinglists.h"

#include "core/pure/pagetext.h"
#include "core/pure/reply.h"

#include <QHash>
#include <optional>
#include <utility>

namespace {

const QString kDescriptorSep = QStringLiteral("<>");

// QStringList::value gives an empty string for an index past the end, so a short record or
// descriptor reads its missing fields as empty instead of failing.
QString field(const QStringList &fields, int i) { return fields.value(i); }

} // namespace

ExamDescriptor readExamDescriptor(const QString &descriptor)
{
    const QStringList d = descriptor.split(kDescriptorSep);
    return {field(d, 0), field(d, 1), field(d, 2), field(d, 3), field(d, 4)};
}

QString withTeacher(const QString &descriptor, const QString &teacher)
{
    QStringList d = descriptor.split(kDescriptorSep);
    // Pads so that index 3 exists: "T<>1" becomes ["T","1","",""], and with teacher X it is joined
    // back as "T<>1<><>X".
    while (d.size() < 4)
        d << QString();
    d[3] = teacher;
    return d.join(kDescriptorSep);
}

namespace {

// A heading of fixed words (which hold no markup) and texts given in a form.
class Heading
{
public:
    // The form is fixed when the builder is made and decides how text() treats every text added
    // later; words() never escapes, since the fixed words hold no markup.
    explicit Heading(HeadingForm form) : m_form(form) {}
    Heading &words(const char *utf8)
    {
        m_out += QString::fromUtf8(utf8);
        return *this;
    }
    Heading &text(const QString &t)
    {
        switch (m_form) {
        case HeadingForm::Plain: m_out += t; break;
        case HeadingForm::Widget: m_out += isolatedText(t); break;
        case HeadingForm::Page: m_out += isolatedHtml(t.simplified()); break;
        }
        return *this;
    }
    // The exam's title, cohort and class.
    Heading &title(const ExamDescriptor &d)
    {
        return text(d.title).words(" [ الفوج:").text(d.cohort).words("  الفصل:").text(d.classNo)
            .words(" ]");
    }
    QString result() const
    {
        // Only the Page form has its runs of blanks squeezed; Plain and Widget results keep every
        // blank of the fixed words.
        if (m_form != HeadingForm::Page)
            return m_out;
        // The web engine draws Arabic and digits over each other after a
        // run of blanks; texts are simplified already, markup has no runs.
        QString out = m_out.trimmed();
        // After a removal the search restarts at the same index, so a run of any length shrinks to
        // one blank: "a   b" becomes "a  b", then "a b". This also squeezes the double blanks of
        // the fixed words.
        for (int i = out.indexOf(QStringLiteral("  ")); i >= 0; i = out.indexOf(QStringLiteral("  "), i))
            out.remove(i, 1);
        return out;
    }

private:
    HeadingForm m_form;
    QString m_out;
};

} // namespace

QString examTitle(const ExamDescriptor &d, HeadingForm form)
{
    return Heading(form).title(d).result();
}

QString examRowHeading(const ExamDescriptor &d, HeadingForm form)
{
    return Heading(form).title(d).words("   للأستاذ : ").text(d.teacher).result();
}

QString sheetListTitle(const ExamDescriptor &d, const QString &count, HeadingForm form)
{
    return Heading(form).words("  ").title(d).words("  عدد التقارير: ").text(count).words("  ")
        .result();
}

ExamList readExamList(const QString &payload)
{
    ExamList list;
    const QStringList records = payload.split(QStringLiteral("<::>"));
    // split always gives at least one element, so first() has a record to read even when the
    // payload holds no separator.
    list.countText = records.first();
    list.count = readInt(list.countText);
    for (int i = 1; i < records.size(); ++i) {
        // With 20003 records after the count, records.size() is 20004; the loop breaks at i =
        // 20001, so 20000 exams are read and skipped is 3.
        if (list.exams.size() >= kMaxListRecords) {
            list.skipped = records.size() - i;
            break;
        }
        const QStringList f = records.at(i).split(QStringLiteral("<:>"));
        list.exams.append({field(f, 0), field(f, 1), field(f, 2)});
    }
    return list;
}

namespace {

constexpr int kSheetFields = 6;

// A sheet number: decimal digits, no more than a 64-bit number holds.
std::optional<qulonglong> sheetNumber(const QString &id)
{
    // Any 19-digit decimal fits in 64 unsigned bits, so this bound lets toULongLong's ok check
    // reject nothing on size; a 20-digit id is refused even when it would fit.
    if (id.isEmpty() || id.size() > 19)
        return std::nullopt;
    // Only ASCII digits pass, so a sign, a blank or another script's digits never reach the
    // conversion.
    for (const QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong n = id.toULongLong(&ok);
    return ok ? std::optional<qulonglong>(n) : std::nullopt;
}

} // namespace

SheetList readSheetList(const QString &payload)
{
    SheetList list;
    const QStringList records = payload.split(QStringLiteral("<::>"));
    list.countText = records.first();
    list.count = readInt(list.countText);
    // Each "<::>" in a student's answers adds a record.
    const bool overCount = records.size() - 1 > list.count;
    // Keyed by the number, not the text, so "007" and "7" count as the same sheet.
    QHash<qulonglong, int> rowOf; // sheet number -> its first row
    for (int i = 1; i < records.size(); ++i) {
        if (list.sheets.size() >= kMaxListRecords) {
            list.skipped = records.size() - i;
            break;
        }
        const QStringList f = records.at(i).split(QStringLiteral("<|>"));
        SheetEntry s{field(f, 0), field(f, 1), field(f, 2), field(f, 3), field(f, 4), field(f, 5)};
        // A record of more or fewer fields has no number to go by: its
        // fields are shifted.
        const std::optional<qulonglong> number =
            f.size() == kSheetFields ? sheetNumber(s.id) : std::nullopt;
        s.trusted = !overCount && number;
        if (number) {
            // A number twice: neither row is known to be that sheet.
            const auto first = rowOf.constFind(*number);
            // A third record with the same number finds the first row again and is untrusted too;
            // the first row simply stays untrusted.
            if (first == rowOf.constEnd()) {
                rowOf.insert(*number, list.sheets.size());
            } else {
                s.trusted = false;
                list.sheets[*first].trusted = false;
            }
        }
        // Stays true once any record, or a clash marked on an earlier row, is untrusted.
        list.damaged = list.damaged || !s.trusted;
        list.sheets.append(std::move(s));
    }
    return list;
}

ListReply listReplyKind(const QString &payload)
{
    // An empty reply is told apart before the text check, so it is never taken for a list.
    if (payload.isEmpty())
        return ListReply::Empty;
    if (replyTrimmedIs(payload, QStringLiteral("no admin")))
        return ListReply::Refused;
    return ListReply::List;
}

namespace {

// Each query opens with these two items; the callers add their own items next and the credentials
// last, keeping the form items in a fixed order.
FormQuery supervisorQuery(const QString &endpoint, const QString &cmd, int idUser)
{
    FormQuery query(endpoint);
    query.addQueryItem(QStringLiteral("cmd"), cmd);
    query.addQueryItem(QStringLiteral("id_user"), idUser);
    return query;
}

void addCredentials(FormQuery *query, const QString &group, const QString &admin,
                    const QString &password)
{
    query->addQueryItem(QStringLiteral("isgroup"), group);
    query->addQueryItem(QStringLiteral("user_admin"), admin);
    query->addQueryItem(QStringLiteral("pwd"), password);
}

} // namespace

FormQuery examListQuery(const QString &endpoint, int idUser, const QString &group,
                        const QString &admin, const QString &password)
{
    FormQuery query = supervisorQuery(endpoint, QStringLiteral("listimtihan"), idUser);
    addCredentials(&query, group, admin, password);
    return query;
}

FormQuery sheetListQuery(const QString &endpoint, int idUser, const QString &examId,
                         const QString &group, const QString &admin, const QString &password)
{
    FormQuery query = supervisorQuery(endpoint, QStringLiteral("imtihanuser"), idUser);
    query.addQueryItem(QStringLiteral("id"), examId);
    addCredentials(&query, group, admin, password);
    return query;
}

FormQuery gradingQuery(const QString &endpoint, int idUser, const QString &sheetId,
                       const QString &grading, const QString &group, const QString &admin,
                       const QString &password)
{
    FormQuery query = supervisorQuery(endpoint, QStringLiteral("tankit"), idUser);
    query.addQueryItem(QStringLiteral("id"), sheetId);
    query.addQueryItem(QStringLiteral("txt"), grading);
    addCredentials(&query, group, admin, password);
    return query;
}

FormQuery teacherQuery(const QString &endpoint, int idUser, const QString &examId,
                       const QString &teacher, const QString &group, const QString &admin,
                       const QString &password)
{
    FormQuery query = supervisorQuery(endpoint, QStringLiteral("changeostad"), idUser);
    query.addQueryItem(QStringLiteral("id"), examId);
    query.addQueryItem(QStringLiteral("ostad"), teacher);
    addCredentials(&query, group, admin, password);
    return query;
}

// The exam text is asked with the supervisor's id only; no group, admin or password is sent.
FormQuery examTextQuery(const QString &endpoint, int idUser, const QString &examId)
{
    FormQuery query = supervisorQuery(endpoint, QStringLiteral("getimt"), idUser);
    query.addQueryItem(QStringLiteral("id"), examId);
    return query;
}

bool replyStored(const QString &payload)
{
    return replyTrimmedIs(payload, QStringLiteral("edit"));
}

TeacherReply readTeacherReply(const QString &payload)
{
    // "edit" is checked first, so a stored change is reported even though the other words are also
    // checked by trimmed equality.
    if (replyStored(payload))
        return TeacherReply::Stored;
    if (replyTrimmedIs(payload, QStringLiteral("no ostad")))
        return TeacherReply::NoOstad;
    if (replyTrimmedIs(payload, QStringLiteral("no admin")))
        return TeacherReply::Refused;
    return TeacherReply::Failed;
}

int findRow(const QVector<QStringList> &rows, int current, const QString &key)
{
    if (key.trimmed().isEmpty() || rows.isEmpty())
        return -1;
    const int n = rows.size();
    // With 5 rows and current 2 the rows are searched 3, 4, 0, 1, 2; with current 4 or -1 the
    // search starts at 0.
    const int start = current >= 0 && current < n - 1 ? current + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int row = (start + k) % n;
        for (const QString &cell : rows.at(row)) {
            // A cell matches when the key is a substring of it, so "12" finds a sheet numbered
            // 3120.
            if (cell.contains(key, Qt::CaseSensitive))
                return row;
        }
    }
    return -1;
}
