/*
 * A window for the exams of the signed-in user: it lists them, shows each student's answer sheet
 * with its grading, and lets marks be entered and saved. Choosing an exam in table1 fetches its
 * sheets into table2. listImtihan runs in parallel with table1's rows, and listSheets and
 * listTankit with table2's. Clicking a sheet runs showSheet. showSheet builds the page from the
 * answers, fetches the exam text once to rebuild a damaged sheet, fills the header slots and shows
 * the page with txtTankit. Each edit of the grading changes txtTankit, shows the sheet again and
 * offers to post it through SaveTankit. Every operation runs under DisplayBusy and mayStart, so a
 * close that arrives while a request or dialog is waiting deletes the window only after that code
 * returns.
 */
#include "supervision/frmdisplay.h"

#include "common/hooks.h"
#include "common/look.h"
#include "common/webprint.h"
#include "core/frmconnect.h"
#include "core/frmstart.h"
#include "core/frmurl.h"
#include "core/globals.h"
#include "core/msgbox.h"
#include "core/pure/grading.h"
#include "core/pure/pages.h"
#include "core/pure/pagetext.h"
#include "core/windows.h"
#include "supervision/frmentre.h"
#include "supervision/gradedisplay.h"
#include "supervision/pageprint.h"
#include "supervision/pure/gradinglists.h"
#include "supervision/pure/marks.h"
#include "ui_frmdisplay.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QRegularExpression>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QNetworkReply>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <optional>
#include <utility>

// Texts shown by tell or MsgBox; the kWait texts go to openWaitBox while a request is posted. The
// blanks at the end are part of the texts.
const QString kMsgNoAdminList = QStringLiteral("ليس لك صلاحيات للإطلاع على القائمة    ");
const QString kMsgNoExams = QStringLiteral("لا يوجد أي إمتحان يخصك    ");
const QString kMsgChooseExam = QStringLiteral("لم تقم بتحديد الاختبار المراد جلبه      ");
const QString kMsgNoSheets = QStringLiteral("لم يتم إرسال أي اختبار  من طرف الطلبة بعد      ");
const QString kMsgDamaged = QStringLiteral("الامتحان معطوب    ");
const QString kMsgDamagedList =
    QStringLiteral("قائمة التقارير معطوبة ولم يعرض منها إلا ما كان سليما    ");
const QString kMsgNoQuestions = QStringLiteral("لا يحتوي هذا الامتحان على أي سؤال لتنقيطه    ");
const QString kMsgChooseSheet = QStringLiteral("لم تقم بتحديد الاختبار المراد تصحيحه      ");
const QString kAskSave = QStringLiteral("هل تريد حفظ التنقيط ؟      ");
const QString kAskDelete = QStringLiteral("هل تريد حذف التنقيط ؟      ");
const QString kMsgNotANumberMark = QStringLiteral("النقطة يجب أن تكون عددا    ");
const QString kMsgNoSuchMark = QStringLiteral("لا توجد نقطة لهذا السؤال    ");
const QString kMsgChooseExamOstad = QStringLiteral("لم تحدد الإمتحان المراد تغيير الأستاذ له      ");
const QString kAskOstad = QStringLiteral("هل تريد تغيير الأستاذ للمادة ؟      \n");
const QString kMsgBadOstad = QStringLiteral("أخطأت في كتابة اسم الأستاذ    ");
const QString kMsgNoRightOstad = QStringLiteral("ليس لك الصلاحيات للقيام بهذا الأمر    ");
const QString kWaitLists = QStringLiteral("جاري جلب الامتحانات الرجاء الانتظار ...");
const QString kWaitSave = QStringLiteral("جاري حفظ التنقيط الرجاء الانتظار ...");
const QString kWaitOstad = QStringLiteral("جاري حفظ المعلومات الرجاء الانتظار ...");

namespace {

// Column indices of table1 and table2. SheetColumns, which is 4, sizes the copy captions and
// bounds the search's loop over cells.
enum ExamColumn { ExamHeading, ExamDate, ExamId };
enum SheetColumn { SheetName, SheetMail, SheetTime, SheetId, SheetColumns };

const QString kPdfCaption = QStringLiteral("حفظ تقرير التنقيط");

// A text asked in an input dialog without parent; nothing when cancelled.
std::optional<QString> askText(const QString &title, const QString &label, const QString &preset)
{
    QInputDialog dialog;
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setOkButtonText(QStringLiteral("موافق"));
    dialog.setCancelButtonText(QStringLiteral("إلغاء الأمر"));
    dialog.setTextValue(preset);
    widenForTitle(&dialog);
    // The dialog is modal, but other events still run while it waits, a close of this window among
    // them. That is why every caller tests m_closing after getting an answer.
    if (hooks::execModal(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// The item is made on the heap; setItem hands it over to the table.
QTableWidgetItem *cellItem(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(int(alignment));
    return item;
}

// A text of a heading as page text, in its own direction. Blanks in a row
// would collapse into one anyway; the web engine draws Arabic and digits over
// each other after such a run.
QString headingHtml(const QString &text) { return isolatedHtml(text.simplified()); }

// The y of an element of the page, as the page's script gives it.
int elementY(QWebElement element)
{
    // A missing element gives 0, so the view scrolls to the top.
    if (element.isNull())
        return 0;
    // Runs the getPosition function of the page's own script, with this bound to the element, so
    // the result is the element's y in the document.
    return element.evaluateJavaScript(QStringLiteral("getPosition(this).y")).toInt();
}

// The page with the style sheets it links put inside it. The engine paints
// nothing while a linked style sheet is still loading (also when another page
// is loading the same one).
QString withStyleSheetsInside(QString html)
{
    // For href="qrc:/Resources/html/stylemac.css" the capture is /Resources/html/stylemac.css,
    // which is opened as the resource :/Resources/html/stylemac.css. Only double-quoted qrc: hrefs
    // match. A sheet that cannot be opened adds nothing, but its link is still removed.
    static const QRegularExpression link(QStringLiteral("<link\\b[^>]*href=\"qrc:([^\"]+)\"[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString sheets;
    QRegularExpressionMatchIterator it = link.globalMatch(html);
    while (it.hasNext()) {
        QFile file(QLatin1Char(':') + it.next().captured(1));
        if (file.open(QIODevice::ReadOnly))
            sheets += QString::fromUtf8(file.readAll());
    }
    html.remove(link);
    // Every collected sheet goes into one style element placed before the first </head>. A page
    // with no </head> loses its links and gets no style.
    const int head = html.indexOf(QStringLiteral("</head>"));
    if (head >= 0)
        html.insert(head, QStringLiteral("<style type=\"text/css\">") + sheets
                              + QStringLiteral("</style>"));
    return html;
}

} // namespace

// Keeps the window alive while one of its operations runs; a close that came
// meanwhile completes when the last one ends.
class DisplayBusy
{
public:
    // Counts the operations of the window that are running. The one that ends last with a close
    // pending calls finishClose, so a window is never deleted under code that is still using it.
    explicit DisplayBusy(FrmDisplay *window) : w(window) { ++w->m_busy; }
    ~DisplayBusy()
    {
        if (--w->m_busy == 0 && w->m_closing)
            w->finishClose();
    }

private:
    FrmDisplay *w;
};

FrmDisplay::FrmDisplay(QWidget *parent) : QWidget(parent), ui(new Ui::FrmDisplay)
{
    // The constructor is itself an operation: GetlistImtihan waits on the network, and a close
    // during that wait is put off until the constructor returns.
    DisplayBusy busy(this);
    frmdisplay = this;
    ui->setupUi(this);
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    takeExamLook(this, QStringLiteral(":/Resources/bb.png"));

    // The grading bar and the action buttons start hidden. fillExams shows Display and Ostad once
    // exams are listed, and a click on a sheet shows Edit and Delete.
    for (QWidget *w : {static_cast<QWidget *>(ui->Lnote), static_cast<QWidget *>(ui->B_display),
                       static_cast<QWidget *>(ui->B_ostad), static_cast<QWidget *>(ui->B_edit),
                       static_cast<QWidget *>(ui->B_del_note)})
        w->hide();
    ui->table1->setRowCount(0);
    ui->table2->setRowCount(0);
    ui->groupBox_2->setTitle(QString());
    if (type_user == -101)
        setPlainTitle(ui->groupBox,
                      QStringLiteral(" قائمة الامتحانات للأستاذ ") + isolatedText(nickname));
    drawCellsInTheirDirection(ui->table1);
    drawCellsInTheirDirection(ui->table2);

    // The name column takes what is left after 40+160+110 = 310 for the other three columns, and
    // 20 more.
    ui->table2->setColumnWidth(SheetId, 40);
    ui->table2->setColumnWidth(SheetName, ui->table2->width() - 330);
    ui->table2->setColumnWidth(SheetMail, 160);
    ui->table2->setColumnWidth(SheetTime, 110);

    // A caption wider than its button widens the button instead of being cut.
    ui->B_cherch->ensurePolished();
    ui->B_cherch->setMaximumWidth(qMax(40, ui->B_cherch->sizeHint().width()));

    // Each action belongs to the window and is connected once. The popup menus delete themselves
    // on close, but the actions they show stay alive and are reused.
    const auto action = [this](const char *icon, const QString &text, void (FrmDisplay::*slot)()) {
        auto *a = new QAction(QIcon(QString::fromLatin1(icon)), text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actPdf = action(":/Resources/icons/pdf.png", tr("حفظ جدول النقاط في ملف pdf"),
                    &FrmDisplay::menupdf);
    actCopy = action(":/Resources/icons/copy.png", tr("copy"), &FrmDisplay::menucopy);
    actCopy2 = action(":/Resources/icons/doc.png", tr("حفظ جدول النقاط في الذاكرة"),
                      &FrmDisplay::menucopy2);
    actDisplay = action(":/Resources/icons/msg.png", tr("عرض جدول النقاط في الشاشة"),
                        &FrmDisplay::menudisplay);
    actDisplay2 = action(":/Resources/icons/msg.png", tr("عرض أرشيف الامتحان بدون أجوبة"),
                         &FrmDisplay::menudisplay2);

    setWindowTitle(QStringLiteral("عرض وتصحيح امتحانات : ")
                   + labelLine(nameVelmar));

    // The grading bar belongs to the sheet on show: choosing another row, by
    // hand or by the search, closes it.
    connect(ui->table2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.row() != m_shownRow)
                    closeGradingBar();
            });
    // The position is moved out and cleared before it is called, so one successful load runs it
    // once. A failed load leaves it in place.
    connect(ui->web, &QWebView::loadFinished, this, [this](bool ok) {
        if (!ok || !m_scrollTo)
            return;
        const std::function<int()> position = std::move(m_scrollTo);
        m_scrollTo = nullptr;
        ui->web->page()->mainFrame()->setScrollBarValue(Qt::Vertical, position());
    });

    GetlistImtihan();
}

// disconnect keeps the loadFinished handler from reaching ui once it is deleted.
FrmDisplay::~FrmDisplay()
{
    // The web view stops its load as it goes: nothing of this window may
    // answer that.
    m_scrollTo = nullptr;
    disconnect(ui->web, nullptr, this, nullptr);
    delete ui;
}

// Refuses a new operation while closing, while another one is running, or while a network reply is
// still waiting.
bool FrmDisplay::mayStart() const { return !m_closing && m_busy == 0 && !reply_isRunning; }

// Once a close is under way no more message boxes appear.
void FrmDisplay::tell(const QString &title, const QString &text)
{
    if (!m_closing)
        MsgBox(title, text, QMessageBox::Information, QMessageBox::Ok);
}

// ---- lists ---------------------------------------------------------------------

// Posts a list command under the wait box; false, with the user told, when no
// list came or the window is closing.
bool FrmDisplay::fetchList(const FormQuery &query, QString *payload)
{
    // The wait box is closed on every path. payload is written even for an empty or refused reply.
    // A close during the post gives false, so the caller does not fill the tables of a closing
    // window.
    openWaitBox(kWaitLists);
    const ExamReply reply = postExamCommand(query);
    if (!reply.ok()) {
        tell(kMsgTitle, refusedAddressOr(reply, kMsgConnection));
        closeWaitBox();
        return false;
    }
    *payload = reply.payload();
    switch (listReplyKind(*payload)) {
    case ListReply::Empty:
        tell(kMsgTitle, kMsgEmptyReply);
        closeWaitBox();
        return false;
    case ListReply::Refused:
        tell(kMsgTitle, kMsgNoAdminList);
        closeWaitBox();
        return false;
    case ListReply::List:
        break;
    }
    closeWaitBox();
    return !m_closing;
}

void FrmDisplay::GetlistImtihan()
{
    // The table is emptied and its buttons hidden before the fetch, so a failed fetch leaves
    // nothing stale on which to act.
    ui->table1->setRowCount(0);
    for (QWidget *w : {static_cast<QWidget *>(ui->B_display), static_cast<QWidget *>(ui->B_ostad),
                       static_cast<QWidget *>(ui->B_edit), static_cast<QWidget *>(ui->B_del_note)})
        w->hide();
    const FormQuery query = examListQuery(Url_php, id_user, grpVelmar, admin, pwd_admin);
    QString payload;
    if (!fetchList(query, &payload))
        return;
    fillExams(payload);
}

void FrmDisplay::fillExams(const QString &payload)
{
    // Row r of table1 and listImtihan[r] describe the same exam. Every later lookup goes by the
    // current row. With a count of 0 the user is told, and no rows are added.
    const ExamList list = readExamList(payload);
    if (type_user == -101)
        setPlainTitle(ui->groupBox, QStringLiteral(" قائمة الامتحانات للأستاذ ")
                                        + isolatedText(nickname) + QStringLiteral("  عددها: ")
                                        + isolatedText(list.countText) + QLatin1Char(' '));
    else
        setPlainTitle(ui->groupBox, QStringLiteral(" قائمة الامتحانات عددها: ")
                                        + isolatedText(list.countText) + QLatin1Char(' '));
    if (list.count == 0) {
        tell(kMsgTitle, kMsgNoExams);
        return;
    }
    listImtihan.clear();
    ui->table1->setRowCount(list.exams.size());
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int row = 0; row < list.exams.size(); ++row) {
        const ExamListEntry &e = list.exams.at(row);
        listImtihan << e.descriptor;
        const ExamDescriptor d = readExamDescriptor(e.descriptor);
        // The item's text is the plain heading. kDrawnTextRole holds the widget form, which
        // drawCellsInTheirDirection draws.
        QTableWidgetItem *heading =
            cellItem(examRowHeading(d), Qt::AlignLeft | Qt::AlignVCenter);
        heading->setData(kDrawnTextRole, examRowHeading(d, HeadingForm::Widget));
        ui->table1->setItem(row, ExamHeading, heading);
        ui->table1->setItem(row, ExamDate, cellItem(e.date, centred));
        ui->table1->setItem(row, ExamId, cellItem(e.id, centred));
    }
    // A date too long for its column takes two lines.
    ui->table1->resizeRowsToContents();
    ui->B_display->show();
    ui->B_ostad->show();
}

void FrmDisplay::GetImtihanUser()
{
    // idImtihan is kept for ChangeError, which later fetches this exam's text to rebuild a damaged
    // sheet.
    const int r = ui->table1->currentRow();
    if (r < 0) {
        tell(kExamTitle, kMsgChooseExam);
        return;
    }
    const QTableWidgetItem *idItem = ui->table1->item(r, ExamId);
    idImtihan = idItem ? idItem->text() : QString();
    const QString descriptor = listImtihan.value(r);
    ui->groupBox_2->setTitle(QString());
    // The title of the earlier list is cleared before the fetch, so a failed fetch does not leave
    // it in place.
    m_sheetsTitleHtml.clear();
    closeGradingBar();
    ui->B_del_note->hide();
    ui->B_edit->hide();
    const FormQuery query =
        sheetListQuery(Url_php, id_user, idImtihan, grpVelmar, admin, pwd_admin);
    QString payload;
    if (!fetchList(query, &payload))
        return;
    fillSheets(payload, descriptor);
}

void FrmDisplay::fillSheets(const QString &payload, const QString &descriptor)
{
    // All state of the shown sheet is dropped and the view is blanked before any new rows appear.
    // With a count of 0 on a list that is not damaged, nothing is listed. A damaged list still
    // lists its trusted rows and then warns.
    const SheetList list = readSheetList(payload);
    ui->table2->setRowCount(0);
    listSheets.clear();
    listTankit.clear();
    m_shownRow = -1;
    m_shownQuestions = 0;
    forgetRepair();
    idSheet.clear();
    txtTankit.clear();
    htmlSheet.clear();
    ui->web->setHtml(htmlSheet, QUrl());
    ui->B_edit->hide();
    ui->B_del_note->hide();
    const ExamDescriptor exam = readExamDescriptor(descriptor);
    titreImtihan = examTitle(exam);
    m_titleHtml = examTitle(exam, HeadingForm::Page);
    m_sheetsTitleHtml = sheetListTitle(exam, list.countText, HeadingForm::Page);
    setPlainTitle(ui->groupBox_2, sheetListTitle(exam, list.countText, HeadingForm::Widget));
    if (list.count < 1 && !list.damaged) {
        tell(kExamTitle, kMsgNoSheets);
        return;
    }
    // Only rows read without doubt are listed: a row made of a student's
    // answers would take its grade to the sheet it names.
    QVector<SheetEntry> sheets;
    for (const SheetEntry &s : list.sheets) {
        if (s.trusted)
            sheets << s;
    }
    ui->table2->setRowCount(sheets.size());
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int row = 0; row < sheets.size(); ++row) {
        const SheetEntry &s = sheets.at(row);
        listSheets << s.answers;
        listTankit << s.grading;
        ui->table2->setItem(row, SheetName, cellItem(s.name, centred));
        ui->table2->setItem(row, SheetMail, cellItem(s.mail, centred));
        ui->table2->setItem(row, SheetTime, cellItem(s.time, centred));
        ui->table2->setItem(row, SheetId, cellItem(s.id, centred));
    }
    ui->table2->resizeRowsToContents();
    ui->B_display->show();
    ui->B_ostad->show();
    if (list.damaged)
        tell(kMsgTitle, kMsgDamagedList);
}

void FrmDisplay::on_B_display_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    GetImtihanUser();
}

void FrmDisplay::on_table1_doubleClicked(const QModelIndex &)
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    GetImtihanUser();
}

// ---- the sheet on show ---------------------------------------------------------

void FrmDisplay::on_table2_clicked(const QModelIndex &index)
{
    // The Edit and Delete buttons show even for a row outside listTankit. Because the rebuild is
    // forgotten here, a click always reads the sheet anew, while showings that come from grading
    // reuse the rebuild.
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    closeGradingBar();
    ui->B_del_note->show();
    ui->B_edit->show();
    if (index.row() < 0 || index.row() >= listTankit.size())
        return;
    txtTankit = listTankit.at(index.row());
    forgetRepair();
    Display();
}

void FrmDisplay::Display() { showSheet(ui->table2->currentRow()); }

// This step takes the sheet at row from its answers text all the way to the graded page in the
// view. Clearing m_scrollTo keeps a scroll meant for the page before from moving this one.
void FrmDisplay::showSheet(int row)
{
    m_scrollTo = nullptr;
    // A rebuild serves the sheet it was made for while that stays on show.
    if (row != m_repairedRow)
        forgetRepair();
    htmlSheet.clear();
    ui->web->setHtml(htmlSheet, QUrl());
    m_shownQuestions = 0;
    if (row < 0 || row >= listSheets.size()) {
        m_shownRow = -1;
        return;
    }
    m_shownRow = row;
    const auto cell = [this, row](int column) {
        const QTableWidgetItem *item = ui->table2->item(row, column);
        return item ? item->text() : QString();
    };
    htmlSheet = listSheets.at(row);
    mailStudent = cell(SheetMail);
    nameStudent = cell(SheetName);
    idSheet = cell(SheetId);
    // A sheet that does not render, or whose count is not the questions it
    // holds, is damaged.
    SheetPage sheet = readSheetPage(htmlSheet);
    // An empty answers text is shown as it is, with no repair attempt.
    if (!sheet.whole && !htmlSheet.isEmpty()) {
        // The rebuild is kept by row and by the damaged text it came from. Entering marks one by
        // one shows the sheet again after each mark without a new fetch. If the fetch fails, the
        // rebuild is empty, readSheetPage gives 0 questions, and grading is refused.
        if (m_repairedRow < 0 || htmlSheet != m_repairedFrom) {
            forgetRepair();
            tell(kMsgTitle, kMsgDamaged);
            const QString rebuilt = ChangeError(htmlSheet);
            if (m_closing)
                return;
            m_repairedRow = row;
            m_repairedFrom = htmlSheet;
            m_repaired = rebuilt;
        }
        sheet = readSheetPage(m_repaired);
    }
    // The marks asked are the questions this page shows.
    m_shownQuestions = sheet.questions;
    QString page = std::move(sheet.html);
    // Pages show the institute label with "<br />" line breaks from now on.
    nameVelmar.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    // The userinfo, velmarinfo and mada slots are filled here. #total# is not filled at this
    // point.
    page = fillSlot(std::move(page), QStringLiteral("userinfo"),
                    QStringLiteral("الاسم : ") + isolatedHtml(nameStudent)
                        + QStringLiteral("<br />البريد: ") + isolatedHtml(mailStudent));
    page = fillSlot(std::move(page), QStringLiteral("velmarinfo"), labelHtml(nameVelmar));
    htmlSheet = fillSlot(std::move(page), QStringLiteral("mada"), m_titleHtml);
    // showGradedSheet receives htmlSheet by pointer, together with the grading in txtTankit.
    ChangeTankit();
}

void FrmDisplay::forgetRepair()
{
    m_repairedRow = -1;
    m_repairedFrom.clear();
    m_repaired.clear();
}

void FrmDisplay::ChangeTankit() { showGradedSheet(ui->web, &htmlSheet, txtTankit); }

// The scroll is made now and again on loadFinished. The function is called each time, so it reads
// the positions anew.
void FrmDisplay::scrollWhenLoaded(std::function<int()> position)
{
    // The page is there already; its style sheet may still move it, so the
    // scroll is made again once the page has loaded.
    ui->web->page()->mainFrame()->setScrollBarValue(Qt::Vertical, position());
    m_scrollTo = std::move(position);
}

// ---- grading -------------------------------------------------------------------

void FrmDisplay::closeGradingBar()
{
    // Hides the grading bar and sets the question counter back to 1.
    ui->Lnote->hide();
    ui->Nsoal->setText(QStringLiteral("1"));
}

void FrmDisplay::on_B_edit_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    // Grading acts on the sheet on show. If the current row differs, that sheet's stored grading
    // is loaded and the sheet is shown first. A grading already made of marks is edited one mark
    // at a time. Any other grading opens the bar at question 1.
    const int row = ui->table2->currentRow();
    if (row < 0 || row >= listTankit.size()) {
        tell(kExamTitle, kMsgChooseSheet);
        return;
    }
    // A row found by the search is shown before it is graded.
    if (row != m_shownRow) {
        txtTankit = listTankit.at(row);
        showSheet(row);
        if (m_closing)
            return;
    }
    if (m_shownQuestions < 1) {
        tell(kExamTitle, kMsgNoQuestions);
        return;
    }
    if (gradedByMarks(txtTankit)) {
        changeNoteSoal();
        return;
    }
    ui->Lnote->show();
    ui->Nsoal->setText(QStringLiteral("1"));
    ui->T_note_soal->setFocus();
}

void FrmDisplay::on_B_edraj_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    // withNextMark adds the mark after those already in txtTankit. Nsoal only counts the
    // questions. With n = 3 questions: at k = 2 the counter moves on to 3; at k = 3, 3 < 4 holds,
    // so the user is asked to save.
    if (ui->Lnote->isHidden() || m_shownRow < 0)
        return;
    const int n = m_shownQuestions;
    if (n < 1) {
        closeGradingBar();
        tell(kExamTitle, kMsgNoQuestions);
        return;
    }
    const std::optional<QString> mark = readMark(ui->T_note_soal->text());
    if (!mark) {
        tell(kExamTitle, kMsgNotANumberMark);
        ui->T_note_soal->selectAll();
        ui->T_note_soal->setFocus();
        return;
    }
    const int k = readInt(ui->Nsoal->text());
    // Every question has its mark: another one would count in the marks
    // table and not on the sheet.
    const bool full = gradedByMarks(txtTankit) && marksOf(txtTankit).size() >= n;
    if (!full)
        txtTankit = withNextMark(txtTankit, *mark);
    showSheet(m_shownRow);
    if (m_closing)
        return;
    // Scrolls to the last #note2 element of the new page. Its position is read again once the page
    // has loaded.
    scrollWhenLoaded([this] {
        const QWebElementCollection marks =
            ui->web->page()->currentFrame()->findAllElements(QStringLiteral("#note2"));
        return marks.count() > 0 ? elementY(marks.last()) : 0;
    });
    if (full || n < k + 1) {
        askSave();
        return;
    }
    ui->Nsoal->setText(QString::number(k + 1));
    ui->T_note_soal->clear();
    ui->T_note_soal->setFocus();
}

void FrmDisplay::on_T_note_soal_returnPressed() { on_B_edraj_clicked(); }

// The question number goes through readMark and then readInt, and must lie in 1..marks.size().
// With 4 marks, entering 5 is refused. The dialog starts with the present mark of that question.
void FrmDisplay::changeNoteSoal()
{
    const QStringList marks = marksOf(txtTankit);
    const std::optional<QString> asked = askText(
        QStringLiteral("إدخال "), QStringLiteral("أدخل رقم السؤال المراد تعديله :"), QString());
    if (!asked || m_closing)
        return;
    const std::optional<QString> number = readMark(*asked);
    int q = 0;
    if (!number || !readInt(*number, &q) || q < 1 || q > marks.size()) {
        tell(kExamTitle, kMsgNoSuchMark);
        return;
    }
    const std::optional<QString> typed =
        askText(QStringLiteral("إدخال "), QStringLiteral("عدل نقظة السؤال رقم : ") + QString::number(q),
                marks.at(q - 1));
    if (!typed || m_closing)
        return;
    const std::optional<QString> mark = readMark(*typed);
    if (!mark) {
        tell(kExamTitle, kMsgNotANumberMark);
        return;
    }
    txtTankit = *withMark(txtTankit, q, *mark);
    showSheet(m_shownRow);
    if (m_closing)
        return;
    // For q = 1 the view goes to 200. Otherwise it goes to the y of the #note2 element of question
    // q-1, plus 28. For q = 3 that is the second #note2.
    scrollWhenLoaded([this, q] {
        if (q < 2)
            return 200;
        const QWebElementCollection marks =
            ui->web->page()->currentFrame()->findAllElements(QStringLiteral("#note2"));
        return (q - 2 < marks.count() ? elementY(marks.at(q - 2)) : 0) + 28;
    });
    askSave();
}

void FrmDisplay::on_B_edraj_total_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    const std::optional<QString> asked =
        askText(QStringLiteral("إدخال المجموع"), QStringLiteral("أدخل الإجمالي :"), QString());
    if (!asked || m_closing)
        return;
    // An unreadable or non-positive total changes nothing and shows no message.
    const std::optional<QString> number = readMark(*asked);
    const float total = number ? readFloat(*number) : 0.0f;
    if (total <= 0.0f)
        return;
    // txtTankit is replaced even when no sheet is on show, and then nothing is posted.
    txtTankit = totalGrading(total);
    // The total replaces the marks entered so far.
    closeGradingBar();
    if (m_shownRow < 0)
        return;
    showSheet(m_shownRow);
    if (m_closing)
        return;
    askSave();
}

void FrmDisplay::on_B_del_note_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    const int row = ui->table2->currentRow();
    if (row < 0 || row >= listTankit.size())
        return;
    // The sheet to delete from is shown first. If the answer is Yes, an empty grading is posted
    // for it. The sheet is shown again either way, so the view matches txtTankit.
    if (row != m_shownRow) {
        txtTankit = listTankit.at(row);
        showSheet(row);
        if (m_closing)
            return;
    }
    if (MsgBox(kExamTitle, kAskDelete, QMessageBox::Information, QMessageBox::Yes,
               QMessageBox::No)
        == QMessageBox::Yes) {
        txtTankit.clear();
        SaveTankit(m_shownRow, idSheet, txtTankit);
    }
    if (!m_closing)
        showSheet(m_shownRow);
}

void FrmDisplay::askSave()
{
    if (m_closing || m_shownRow < 0)
        return;
    if (MsgBox(kExamTitle, kAskSave, QMessageBox::Information, QMessageBox::Yes, QMessageBox::No)
        == QMessageBox::Yes)
        SaveTankit(m_shownRow, idSheet, txtTankit);
}

// The posted grading is stored in listTankit only if the row still holds the sheet with this id.
// The table can be filled anew while the wait box is up. The return value is false when the post
// fails or is not stored.
bool FrmDisplay::SaveTankit(int row, const QString &sheetId, const QString &grading)
{
    closeGradingBar();
    const FormQuery query =
        gradingQuery(Url_php, id_user, sheetId, grading, grpVelmar, admin, pwd_admin);
    openWaitBox(kWaitSave);
    const ExamReply reply = postExamCommand(query);
    if (!reply.ok()) {
        tell(kMsgTitle, refusedAddressOr(reply, kMsgConnection));
        closeWaitBox();
        return false;
    }
    if (!replyStored(reply.payload())) {
        tell(kMsgTitle, kMsgEmptyReply);
        closeWaitBox();
        return false;
    }
    // The saved grading goes to the sheet it was posted for.
    const QTableWidgetItem *item = ui->table2->item(row, SheetId);
    if (row >= 0 && row < listTankit.size() && item && item->text() == sheetId)
        listTankit[row] = grading;
    closeWaitBox();
    return true;
}

// ---- teacher -------------------------------------------------------------------

void FrmDisplay::on_B_ostad_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    // Without an exam row, a Yes/No box only tells the user to choose one. The dialog starts with
    // the current teacher, and a blank name ends the action.
    const int r = ui->table1->currentRow();
    if (r < 0) {
        if (!m_closing)
            MsgBox(kExamTitle, kMsgChooseExamOstad, QMessageBox::Information, QMessageBox::Yes,
                   QMessageBox::No);
        return;
    }
    const ExamDescriptor d = readExamDescriptor(listImtihan.value(r));
    const std::optional<QString> name =
        askText(QStringLiteral("تغيير الأستاذ"), QStringLiteral("أدخل إسم الأستاذ :"), d.teacher);
    if (!name || m_closing || name->trimmed().isEmpty())
        return;
    if (MsgBox(kExamTitle, kAskOstad + d.title, QMessageBox::Information, QMessageBox::Yes,
               QMessageBox::No)
        == QMessageBox::No)
        return;
    if (!m_closing)
        ChangeOstad(*name);
}

void FrmDisplay::ChangeOstad(const QString &teacher)
{
    // The current row is read again here. The exam's descriptor and its heading change only when
    // the reply is Stored.
    const int r = ui->table1->currentRow();
    if (r < 0 || r >= listImtihan.size())
        return;
    const QTableWidgetItem *idItem = ui->table1->item(r, ExamId);
    const QString examId = idItem ? idItem->text() : QString();
    const FormQuery query =
        teacherQuery(Url_php, id_user, examId, teacher, grpVelmar, admin, pwd_admin);
    openWaitBox(kWaitOstad);
    const ExamReply reply = postExamCommand(query);
    if (!reply.ok()) {
        tell(kMsgTitle, refusedAddressOr(reply, kMsgConnection));
        closeWaitBox();
        return;
    }
    switch (readTeacherReply(reply.payload())) {
    case TeacherReply::Stored:
        listImtihan[r] = withTeacher(listImtihan.at(r), teacher);
        if (QTableWidgetItem *heading = ui->table1->item(r, ExamHeading)) {
            const ExamDescriptor d = readExamDescriptor(listImtihan.at(r));
            heading->setText(examRowHeading(d));
            heading->setData(kDrawnTextRole, examRowHeading(d, HeadingForm::Widget));
        }
        break;
    case TeacherReply::NoOstad:
        tell(kMsgTitle, kMsgBadOstad);
        break;
    case TeacherReply::Refused:
        tell(kMsgTitle, kMsgNoRightOstad);
        break;
    case TeacherReply::Failed:
        tell(kMsgTitle, kMsgEmptyReply);
        break;
    }
    closeWaitBox();
}

// ---- repair --------------------------------------------------------------------

QString FrmDisplay::ChangeError(const QString &damaged)
{
    // Fetches the text of the exam chosen in GetImtihanUser and rebuilds the damaged answers from
    // it. Any failure gives the empty text.
    const FormQuery query = examTextQuery(Url_php, id_user, idImtihan);
    openWaitBox(kWaitLists);
    const ExamReply reply = postExamCommand(query);
    if (!reply.ok()) {
        tell(kMsgTitle, refusedAddressOr(reply, kMsgConnection));
        closeWaitBox();
        return QString();
    }
    const QString payload = reply.payload();
    if (payload.isEmpty()) {
        tell(kMsgTitle, kMsgEmptyReply);
        closeWaitBox();
        return QString();
    }
    closeWaitBox();
    return repairAnswers(damaged, payload);
}

// ---- marks table, menus, printing, search ---------------------------------------

QString FrmDisplay::ExTable() const
{
    // One row for each row of table2. listTankit.value gives an empty grading where no entry
    // exists.
    QVector<MarksRow> rows;
    rows.reserve(ui->table2->rowCount());
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem *item = ui->table2->item(row, column);
        return item ? item->data(Qt::DisplayRole).toString() : QString();
    };
    for (int i = 0; i < ui->table2->rowCount(); ++i)
        rows.append({cell(i, SheetName), cell(i, SheetMail), cell(i, SheetTime), cell(i, SheetId),
                     listTankit.value(i)});
    return marksTable(rows);
}

QString FrmDisplay::marksPageHtml() const
{
    return marksPage(ExTable(), m_sheetsTitleHtml);
}

void FrmDisplay::on_table2_customContextMenuRequested(const QPoint &pos)
{
    // The copy entry appears only when a row is current. Its caption follows the current column,
    // and a column of -1 is clamped to 0.
    if (ui->table2->rowCount() == 0 || !mayStart())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (ui->table2->currentRow() >= 0) {
        menu->setLayoutDirection(Qt::RightToLeft);
        static const char *const copyTexts[SheetColumns] = {"نسخ الإسم", "نسخ البريد",
                                                            "نسخ التوقيت", "نسخ الرقم"};
        const int column = qBound(0, ui->table2->currentColumn(), SheetColumns - 1);
        actCopy->setText(QString::fromUtf8(copyTexts[column]));
        menu->addAction(actCopy);
        menu->addSeparator();
    }
    menu->addAction(actDisplay);
    menu->addAction(actPdf);
    menu->addAction(actCopy2);
    menu->popup(ui->table2->viewport()->mapToGlobal(pos));
}

void FrmDisplay::on_table1_customContextMenuRequested(const QPoint &pos)
{
    if (ui->table1->rowCount() == 0 || ui->table1->currentRow() < 0 || !mayStart())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(actDisplay2);
    menu->popup(ui->table1->viewport()->mapToGlobal(pos));
}

void FrmDisplay::menucopy()
{
    const QTableWidgetItem *item =
        ui->table2->item(ui->table2->currentRow(), ui->table2->currentColumn());
    if (item)
        QApplication::clipboard()->setText(item->data(Qt::DisplayRole).toString(),
                                           QClipboard::Clipboard);
}

void FrmDisplay::menudisplay()
{
    if (!mayStart())
        return;
    // The marks page replaces the sheet in the view. A scroll still pending for the sheet is
    // dropped.
    m_scrollTo = nullptr;
    ui->web->setHtml(marksPageHtml(), QUrl());
}

void FrmDisplay::menucopy2()
{
    const QString table = ExTable();
    const QString html = marksClipboardHtml(table, m_sheetsTitleHtml);
    QClipboard *clipboard = QApplication::clipboard();
    // Formats still held after the clear are copied into the new data. setHtml and setText then
    // set the marks page and the plain table.
    clipboard->clear(QClipboard::Clipboard);
    auto *mime = new QMimeData;
    if (const QMimeData *left = clipboard->mimeData(QClipboard::Clipboard)) {
        for (const QString &format : left->formats())
            mime->setData(format, left->data(format));
    }
    mime->setHtml(html);
    mime->setText(marksClipboardText(table));
    clipboard->setMimeData(mime, QClipboard::Clipboard);
}

void FrmDisplay::menupdf()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    // A view off the screen prints the marks page. Its style sheets are put inline because a style
    // sheet still loading would leave the page unpainted. A close during the wait ends the action,
    // and the view goes at the end of its scope.
    QWebView view;
    view.setHtml(withStyleSheetsInside(marksPageHtml()), QUrl());
    webprint::waitLoaded(&view);
    if (m_closing)
        return;
    savePagePdf(this, &view, QStringLiteral("التنقيط_"), kPdfCaption);
}

void FrmDisplay::menudisplay2()
{
    if (!mayStart())
        return;
    const int r = ui->table1->currentRow();
    if (r < 0 || r >= listImtihan.size())
        return;
    const ExamDescriptor d = readExamDescriptor(listImtihan.at(r));
    // The exam page without answers. The name and mail lines are left blank to be written in, the
    // heading adds the cohort and the class, and #total# is left empty.
    QString page = ExtracImtihan(d.examText);
    page = fillSlot(page, QStringLiteral("userinfo"),
                    QStringLiteral("الاسم :<br /><br />البريد:<br />"));
    page = fillSlot(page, QStringLiteral("velmarinfo"), labelHtml(nameVelmar));
    page = fillSlot(page, QStringLiteral("mada"),
                    headingHtml(d.title) + QStringLiteral("<br />الفوح :") + headingHtml(d.cohort)
                        + QStringLiteral(" - الفصل : ") + headingHtml(d.classNo));
    page = fillSlot(page, QStringLiteral("total"), QString());
    m_scrollTo = nullptr;
    ui->web->setHtml(page, QUrl());
    ui->web->page()->mainFrame()->setScrollBarValue(Qt::Vertical, 0);
}

void FrmDisplay::on_B_PDF_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    savePagePdf(this, ui->web, QStringLiteral("تقرير_الامتحان_"), kPdfCaption);
}

void FrmDisplay::on_B_praint_clicked()
{
    if (!mayStart())
        return;
    DisplayBusy busy(this);
    // Waits for the shown page to finish loading before the preview is built.
    webprint::waitLoaded(ui->web);
    if (m_closing)
        return;
    previewPagePrint(this, ui->web, [this](QPrinter *printer) { printPreview(printer); });
}

void FrmDisplay::printPreview(QPrinter *printer) { printShownPage(ui->web, printer); }

void FrmDisplay::on_B_cherch_clicked()
{
    if (!mayStart())
        return;
    // Searches the shown texts of all four columns, starting from the current row.
    QVector<QStringList> rows;
    rows.reserve(ui->table2->rowCount());
    for (int i = 0; i < ui->table2->rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < SheetColumns; ++c) {
            const QTableWidgetItem *item = ui->table2->item(i, c);
            cells << (item ? item->data(Qt::DisplayRole).toString() : QString());
        }
        rows << cells;
    }
    const int row = findRow(rows, ui->table2->currentRow(), ui->T_chrch->text());
    if (row < 0)
        return;
    // The row becomes current as a whole, so the next search goes on after it.
    ui->table2->setCurrentCell(row, qMax(0, ui->table2->currentColumn()));
    ui->table2->scrollToItem(ui->table2->item(row, 0));
}

// ---- window --------------------------------------------------------------------

void FrmDisplay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The heading column takes the width less 40+110 = 150 for the id and date columns, and 20
    // more. It is set again on each resize.
    ui->table1->setColumnWidth(ExamId, 40);
    ui->table1->setColumnWidth(ExamHeading, ui->table1->width() - 170);
    ui->table1->setColumnWidth(ExamDate, 110);
}

void FrmDisplay::closeEvent(QCloseEvent *event)
{
    // The close is accepted at once. m_closing makes a second close do nothing.
    event->accept();
    if (m_closing)
        return;
    m_closing = true;
    if (frmdisplay == this)
        frmdisplay = nullptr;
    if (frmentre)
        frmentre->show();
    if (m_busy > 0) {
        // The waiting code still runs on this window: its post ends now, and
        // the window goes once that code has returned.
        if (reply_isRunning) {
            reply_isRunning = false;
            if (replyweb)
                replyweb->close();
        }
        return;
    }
    finishClose();
}

// deleteLater waits until the event loop is reached again, so the window is not deleted while the
// code that closed it is still on the stack.
void FrmDisplay::finishClose() { deleteLater(); }
