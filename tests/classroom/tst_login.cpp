// The login road offscreen against loopback servers: the member form, its
// settings and keys, the connecting and waiting forms, the directory request
// and the redirect with the credentials that follow, the refusals, the
// acceptance, Cancel at each stage, and the failures of the connection.
#include "contacttree.h"
#include "loginworld.h"

#include "protocol/helpers.h"
#include "support/peer.h"
#include "support/unanswered.h"
#include "support/wire.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Requests and logins, as the protocol lays them out.
const QByteArray kMemberDirectory = literalPacket("fdff" "00000000", "3odaw");
// The visitor's directory request, which the directory peer must receive byte for byte after the
// launcher's visit button; unlike the member request it carries no credentials from the member
// form.
const QByteArray kVisitorDirectory = literalPacket("fdff" "05000000", "zaire", "MacOS");
// The login the client must send for user "ali" with password "ali123" once a redirect names a
// member login; several redirect rows expect exactly these bytes whatever their body holds beyond
// the target.
const QByteArray kAliLogin =
    literalPacket("0100" "2c000000", "", "nickname:ali|Password:ali123|stat:1|Os:MacOS");
// The login sent after a visitor redirect. The same hex-given bytes fill both the nickname and the
// password, and the redirect rows expect it even while the member form holds other credentials.
const QByteArray kGuestLogin =
    literalPacket("feff" "2b000000", "",
                  "nickname:" + QByteArray::fromHex("d3e3d1e1") + "|Password:"
                      + QByteArray::fromHex("d3e3d1e1") + "|stat:1|Os:MacOS");
// The client's reply to a packet of type 45 named "test". Tests send such a packet after another
// one and wait for this reply, which shows the client read past the earlier packet instead of
// stalling on it.
const QByteArray kKeepAlive = literalPacket("2d00" "00000000", "test");

// Looks up a descendant of the given type by object name. A null form gives null instead of a
// lookup, so a form that has already been deleted yields a null pointer to check.
template <class T = QWidget>
T *child(QWidget *form, const char *name)
{
    return form ? form->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// Counts the visible top-level widgets of class Form. Where a form is replaced, a count of exactly
// one shows that no older copy was left on screen beside the new one.
template <class Form>
int visibleForms()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<Form *>(w) && w->isVisible())
            ++count;
    return count;
}

// The state of the shared login socket; cases compare it after each step to see whether a
// connection is open, in progress or gone.
QAbstractSocket::SocketState socketState() { return sck->socket()->state(); }

// Calls the form's time_out slot by name, one step of its timer without waiting the real interval.
// QVERIFY fails the running test if no such invokable slot exists.
void tick(QObject *form) { QVERIFY(QMetaObject::invokeMethod(form, "time_out")); }

} // namespace

// Each private slot is one test case. QtTest runs init before each case and cleanup after it, so
// every case gets fresh loopback peers, cleared settings and reset login globals.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The forms.
    void memberFormLayout();
    void translations_data();
    void translations();
    void escapeIsSwallowed();
    void returnKeys();
    void blankFieldsNeverConnect_data();
    void blankFieldsNeverConnect();
    void connectingBarCountsToThirty();
    void waitingDotsCycle();
    void launcherOpensTheMemberForm();

    // Directory request and settings.
    void memberDirectoryRequest();
    void visitorDirectoryRequest();
    void savedSettings_data();
    void savedSettings();
    void savedSettingsReadBack();

    // Redirect.
    void redirect_data();
    void redirect();
    void invalidRedirectIgnored_data();
    void invalidRedirectIgnored();

    // Refusal and acceptance.
    void refusals_data();
    void refusals();
    void refusalInArabic();
    void visitorRefusalShowsLauncher();
    void loggedInElsewhereEndsProgram();
    void keepAliveAnsweredDuringMessageBox();
    void acceptance();
    void acceptanceFields();
    void invalidAcceptanceIgnored_data();
    void invalidAcceptanceIgnored();

    // Cancel, closing and failures.
    void cancelWhileConnecting_data();
    void cancelWhileConnecting();
    void cancelWhileWaiting_data();
    void cancelWhileWaiting();
    void connectingFormClosedWhenConnected_data();
    void connectingFormClosedWhenConnected();
    void silentCloseLeavesEverything();
    void unreachableServer_data();
    void unreachableServer();
    void connectTimeLimit();

    // The server's end before the main window.
    void serverEndsWhileWaiting_data();
    void serverEndsWhileWaiting();
    void serverEndsUnderRefusal();

private:
    // Builds a fresh member form holding the given credentials and shows it; the global frmembre
    // points at it afterwards.
    FrmMember *memberForm(const QString &user, const QString &pass);
    // Shows the launcher through the world with the language setting at 2 and no server entry
    // list.
    Dialog *launcher();
    // Clicks the member form's login button (the connection runs inside).
    void clickLogin();
    // Logs the member form in on the directory peer up to the waiting form.
    bool atDirectory(const QString &user = QStringLiteral("ali"),
                     const QString &pass = QStringLiteral("ali123"));
    // The client connected to the chat peer, waiting for its answer.
    bool atChatServer(int typeLogin);
    // Loads the named translation from the resources and installs it in place of the one installed
    // before.
    void useTranslation(const char *language);

    // The peer the client dials first, since init points Port_Srv at its port.
    std::unique_ptr<LoopbackPeer> m_directory;
    // The peer that redirect bodies name with its port; atChatServer also connects the client
    // straight to it.
    std::unique_ptr<LoopbackPeer> m_chat;
    // Collects the message boxes shown and the quit requests made, so tests can read both without
    // any real box or exit.
    LoginWorld m_world;
};

// Runs once for the whole suite. The 40×30 red pixmap becomes the logo, and memberFormLayout and
// acceptance compare logo sizes with 40×30 to see that this pixmap reached the forms.
void TestLogin::initTestCase()
{
    m_world.start();
    logo_Prj = new QPixmap(40, 30);
    logo_Prj->fill(Qt::red);
}

// Settings are cleared and synced so each case starts with no saved keys; blankFieldsNeverConnect
// relies on allKeys being empty. IPServer emptied and TypeLogin at -1 let a case tell whether a
// login began. The time limit goes back to 10 s because cancelWhileConnecting and connectTimeLimit
// change it.
void TestLogin::init()
{
    settings->clear();
    settings->sync();
    m_directory = std::make_unique<LoopbackPeer>();
    m_chat = std::make_unique<LoopbackPeer>();
    IPServer2 = QStringLiteral("127.0.0.1");
    Port_Srv = m_directory->port();
    IPServer.clear();
    TypeLogin = -1;
    m_world.open();
    loginTimes.connectTimeoutMs = 10000;
}

// Undoes what cases may change: an installed translator and refusalInArabic's language index 0,
// which goes back to 2 before ChangeWid runs. The world is closed before both peers are destroyed.
void TestLogin::cleanup()
{
    m_world.close();
    if (translator)
        QCoreApplication::removeTranslator(translator);
    indexLang = 2;
    ChangeWid();
    m_chat.reset();
    m_directory.reset();
}

// Deleting the previous form first leaves one member form at a time; the fields are filled before
// show, as a user would find them.
FrmMember *TestLogin::memberForm(const QString &user, const QString &pass)
{
    delete frmembre;
    frmembre = new FrmMember(nullptr);
    child<QLineEdit>(frmembre, "TUser")->setText(user);
    child<QLineEdit>(frmembre, "TPass")->setText(pass);
    frmembre->show();
    return frmembre;
}

// Pins the language setting to 2 before the launcher is built, so its texts match the untranslated
// ones the cases compare.
Dialog *TestLogin::launcher()
{
    GethttpServer.clear(); // no entry list: the login state is the test's
    settings->setValue(QStringLiteral("Languages"), 2);
    return m_world.showLauncher();
}

void TestLogin::clickLogin() { child<QPushButton>(frmembre, "BLogin")->click(); }

// True only when the directory peer accepted a client, received exactly the member request and the
// waiting form is visible; any shortfall makes the caller's QVERIFY fail.
bool TestLogin::atDirectory(const QString &user, const QString &pass)
{
    memberForm(user, pass);
    clickLogin();
    return m_directory->acceptClient() && m_directory->sent() == kMemberDirectory
           && frmwait && frmwait->isVisible();
}

// Skips the directory: TypeLogin is set by hand, the socket is connected straight to the chat peer
// and the waiting form shown, which is where the client waits for a refusal or an acceptance.
bool TestLogin::atChatServer(int typeLogin)
{
    TypeLogin = typeLogin;
    if (!m_chat->connectClient())
        return false;
    showWaitingForm();
    return true;
}

// Removing first keeps one translation installed when a case loads another. A failed load makes
// QVERIFY return from this helper only; the case then goes on and fails at its first compare.
void TestLogin::useTranslation(const char *language)
{
    QCoreApplication::removeTranslator(translator);
    QVERIFY(translator->load(QStringLiteral(":/Resources/Languages/") + QLatin1String(language)));
    QCoreApplication::installTranslator(translator);
}

// -- The forms ---------------------------------------------------------------

void TestLogin::memberFormLayout()
{
    // Fixed 300×380 size, no context help button, an icon and a frame; the logo keeps a fixed
    // 230×160 size and scales the 40×30 pixmap set in initTestCase.
    FrmMember *form = memberForm(QString(), QString());
    QCOMPARE(form->objectName(), QStringLiteral("FrmMember"));
    QCOMPARE(form->minimumSize(), QSize(300, 380));
    QCOMPARE(form->maximumSize(), QSize(300, 380));
    QCOMPARE(form->font().pointSize(), 12);
    QVERIFY(!(form->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(child<QWidget>(form, "mainFrame"));

    auto *logo = child<QLabel>(form, "Logo");
    QCOMPARE(logo->minimumSize(), QSize(230, 160));
    QCOMPARE(logo->maximumSize(), QSize(230, 160));
    QVERIFY(logo->hasScaledContents());
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));

    auto *pass = child<QLineEdit>(form, "TPass");
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    QVERIFY(pass->font().bold());
    QCOMPARE(pass->alignment(), Qt::AlignCenter);
    // Neither button takes focus or acts as default, so Return goes to the line edits' own
    // handling, which returnKeys checks.
    for (const char *name : {"BLogin", "BCansel"}) {
        auto *button = child<QPushButton>(form, name);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->minimumHeight(), 26);
        QVERIFY(!button->isDefault());
    }
    // The tab order: the six widgets in the focus chain, from TUser on.
    const QStringList six{"TUser", "TPass", "chSave", "chShow", "BLogin", "BCansel"};
    // Walks nextInFocusChain from TUser until it comes back round, keeping only the six names; any
    // other widget in the chain is skipped, so this checks their relative order and not adjacency.
    QStringList order;
    QWidget *start = child<QLineEdit>(form, "TUser");
    QWidget *w = start;
    do {
        if (six.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start);
    QCOMPARE(order, six);

    // The connecting bar runs from 0 to 30, the count connectingBarCountsToThirty ticks through;
    // the waiting form starts with silentClose off.
    FrmConnect connecting;
    QCOMPARE(connecting.size(), QSize(300, 135));
    auto *bar = child<QProgressBar>(&connecting, "Bar");
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 30);
    QCOMPARE(bar->value(), 0);
    FrmWait waiting;
    QCOMPARE(waiting.size(), QSize(300, 100));
    QVERIFY(!waiting.silentClose);
    QVERIFY(child<QLabel>(&waiting, "LMsg")->font().bold());
}

void TestLogin::translations_data()
{
    // Each row gives the language, the form, the widget's object name, or empty for the window
    // title, and the text expected.
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QByteArray>("widget"); // empty: the window title
    QTest::addColumn<QString>("text");

    // The Arabic title and Cancel texts shared by every row whose Arabic column is null.
    const QString title = QString::fromUtf8("الفلمور العلمية");
    const QString cancel = QString::fromUtf8("إلغاء الأمر");
    const struct
    {
        const char *form, *widget, *arabic, *english, *french;
    } rows[] = {
        {"FrmMember", "", nullptr, "Velmar", "Velmar"},
        {"FrmMember", "label", "إسم المستخدم", "UserName", "Nom d'utilisateur"},
        {"FrmMember", "label_2", "كلمة السر", "Password", "Mot de Passe"},
        {"FrmMember", "chSave", "حفظ كلمة السر", "Remember Password", "Se souvenir de mot de passe"},
        {"FrmMember", "chShow", "إظهار كلمة السر", "Show Password", "Voir Mot de passe"},
        {"FrmMember", "BLogin", "الدخول", "Login", "Membre"},
        {"FrmMember", "BCansel", nullptr, "Cancel", "Annuler"},
        {"FrmConnect", "", nullptr, "Velmar", "Velmar"},
        {"FrmConnect", "label", "جاري الإتصال بالمعهد", "Please wait ...", "Please wait ..."},
        {"FrmConnect", "Bar", "0 الوقت بالثانية", "0 Time", "0 Time"},
        {"FrmConnect", "BCancel", nullptr, "Cancel", "Cancel"},
        {"FrmWait", "", nullptr, "Velmar", "Velmar"},
        {"FrmWait", "LMsg", "الرجاء الانتظار جاري وصلك بالمعهد", "Please Wait connect velmar",
         "Please Wait connect velmar"},
        {"FrmWait", "BCancel", nullptr, "Cancel", "Cancel"},
    };
    for (const auto &r : rows) {
        // A null Arabic text falls back to Cancel when a widget is named and to the title when the
        // widget is empty. For example, BCansel gets the Cancel text, while the FrmMember title
        // row gets the title.
        const QString arabic = r.arabic ? QString::fromUtf8(r.arabic)
                               : *r.widget ? cancel
                                           : title;
        const QString english = QString::fromUtf8(r.english);
        const QString french = QString::fromUtf8(r.french);
        // Each form row becomes three test rows, named like "french FrmMember chSave" or "arabic
        // FrmWait title".
        for (const auto &lang : {std::make_pair("arabic", arabic), std::make_pair("english", english),
                                 std::make_pair("french", french)})
            QTest::addRow("%s %s %s", lang.first, r.form, *r.widget ? r.widget : "title")
                << QByteArray(lang.first) << QByteArray(r.form) << QByteArray(r.widget)
                << lang.second;
    }
}

void TestLogin::translations()
{
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, form);
    QFETCH(QByteArray, widget);
    QFETCH(QString, text);
    // The translator is installed before the dialog is built, so the texts its constructor sets
    // come from the chosen language.
    useTranslation(language.constData());
    std::unique_ptr<QDialog> dialog;
    if (form == "FrmMember")
        dialog.reset(new FrmMember);
    else if (form == "FrmConnect")
        dialog.reset(new FrmConnect);
    else
        dialog.reset(new FrmWait);
    QString shown;
    // The order matters: a progress bar shows its formatted text, as in "0 Time" at value 0, then
    // any button, and only then a label. The label lookup assumes the name exists.
    if (widget.isEmpty())
        shown = dialog->windowTitle();
    else if (auto *bar = child<QProgressBar>(dialog.get(), widget.constData()))
        shown = bar->text();
    else if (auto *button = child<QAbstractButton>(dialog.get(), widget.constData()))
        shown = button->text();
    else
        shown = child<QLabel>(dialog.get(), widget.constData())->text();
    QCOMPARE(shown, text);
}

// The three local forms are not the globals frmConnect and frmwait. They stay null afterwards and
// the socket stays unconnected, so Escape neither closed a form nor started a login.
void TestLogin::escapeIsSwallowed()
{
    memberForm(QString(), QString());
    FrmConnect connecting;
    FrmWait waiting;
    for (QDialog *form : {static_cast<QDialog *>(frmembre), static_cast<QDialog *>(&connecting),
                          static_cast<QDialog *>(&waiting)}) {
        form->show();
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY2(form->isVisible(), qPrintable(form->objectName()));
    }
    QVERIFY(!frmConnect && !frmwait);
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
}

void TestLogin::returnKeys()
{
    // A name of three spaces counts as blank.
    FrmMember *form = memberForm(QStringLiteral("   "), QString());
    auto *user = child<QLineEdit>(form, "TUser");
    auto *pass = child<QLineEdit>(form, "TPass");
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    QCOMPARE(form->focusWidget(), user); // a blank name keeps the focus
    user->setText(QStringLiteral("ali"));
    QTest::keyClick(user, Qt::Key_Return);
    // Once the name is filled, Return in the name field moves the focus to the password.
    QCOMPARE(form->focusWidget(), pass);
    QTest::keyClick(pass, Qt::Key_Return); // blank password: nothing
    QCOMPARE(form->focusWidget(), pass);
    // TypeLogin still at -1 means no login has begun so far.
    QCOMPARE(TypeLogin, -1);

    // Return in the password starts the login even without a user name,
    // which only moves the focus back.
    user->clear();
    pass->setText(QStringLiteral("secret"));
    QTest::keyClick(pass, Qt::Key_Return);
    // The focus lands back on the name field; with TypeLogin still -1, no connecting form, the
    // member form on screen and no client at the directory peer, nothing was dialled.
    QCOMPARE(form->focusWidget(), user);
    QCOMPARE(TypeLogin, -1);
    QVERIFY(!frmConnect);
    QVERIFY(form->isVisible());
    QVERIFY(!m_directory->hasPendingClient());
}

void TestLogin::blankFieldsNeverConnect_data()
{
    // A field holding only spaces or a tab counts as empty, the same as one holding nothing.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::newRow("both empty") << QString() << QString();
    QTest::newRow("blank name") << QStringLiteral("  \t") << QStringLiteral("ali123");
    QTest::newRow("blank password") << QStringLiteral("ali") << QStringLiteral("   ");
}

void TestLogin::blankFieldsNeverConnect()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    FrmMember *form = memberForm(user, pass);
    // chSave is checked, yet no key may be written: the settings are only stored by a login that
    // gets past this check.
    child<QCheckBox>(form, "chSave")->setChecked(true);
    clickLogin();
    // In every row the focus goes to the name field, even when only the password was blank.
    QCOMPARE(form->focusWidget(), child<QWidget>(form, "TUser"));
    QVERIFY(form->isVisible());
    QCOMPARE(TypeLogin, -1);
    QVERIFY(!frmConnect);
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(settings->allKeys().isEmpty());
    // A blank field gets no message box; only the focus moves.
    QVERIFY(m_world.answers->shown.isEmpty());
}

void TestLogin::connectingBarCountsToThirty()
{
    FrmConnect form;
    form.show();
    auto *bar = child<QProgressBar>(&form, "Bar");
    auto *timer = form.findChild<QTimer *>();
    // The form starts its one-second timer on show.
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // After 29 ticks the bar shows 29 and the timer still runs.
    for (int i = 1; i <= 29; ++i)
        tick(&form);
    QCOMPARE(bar->value(), 29);
    QVERIFY(timer->isActive());
    // The thirtieth tick brings the bar to its maximum of 30, sets the text to "30 Time" and stops
    // the timer, but leaves the form open.
    tick(&form);
    QCOMPARE(bar->value(), 30);
    QCOMPARE(bar->text(), QStringLiteral("30 Time"));
    QVERIFY(!timer->isActive());
    QVERIFY(form.isVisible()); // reaching 30 ends nothing else
}

void TestLogin::waitingDotsCycle()
{
    FrmWait form;
    // The dots timer runs from construction, without show, at 500 ms.
    auto *dots = child<QLabel>(&form, "LWait");
    auto *timer = form.findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 500);
    // Starts with the text before any tick. The first tick leaves "...", and from then on the text
    // cycles through empty, one, two and three dots, a period of four ticks.
    QStringList seen{dots->text()};
    for (int i = 0; i < 9; ++i) {
        tick(&form);
        seen << dots->text();
    }
    QCOMPARE(seen, (QStringList{"...", "...", "", ".", "..", "...", "", ".", "..", "..."}));
}

void TestLogin::launcherOpensTheMemberForm()
{
    Dialog *dialog = launcher();
    // The member button hides the launcher and shows a member form.
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_Bmember_clicked"));
    QVERIFY(!dialog->isVisible());
    QPointer<FrmMember> first = frmembre;
    QVERIFY(first && first->isVisible());

    // A second one replaces the first, which goes once its slots are done.
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_Bmember_clicked"));
    QVERIFY(frmembre && frmembre != first);
    QVERIFY(first && !first->isVisible());
    // The replaced form is removed through deferred deletion; sending the posted DeferredDelete
    // events runs it now, and the guarded pointer then reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(frmembre);

    // Cancel brings the launcher back and keeps the form; deleting the form
    // closes the search dialog.
    frmserr = new FrmSerr;
    frmserr->show();
    child<QPushButton>(frmembre, "BCansel")->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(frmembre && !frmembre->isVisible());
    QPointer<FrmSerr> search = frmserr;
    // Deleting the form clears the global frmembre, and after the deferred deletes run, the search
    // dialog is gone too.
    delete frmembre;
    QVERIFY(!frmembre);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!search);
}

// -- Directory request and settings ---------------------------------------

void TestLogin::memberDirectoryRequest()
{
    // A member login sets TypeLogin to 1. After the click the member form and connecting form are
    // hidden, exactly one waiting form shows, the socket is connected and no box appeared.
    FrmMember *form = memberForm(QStringLiteral("ali"), QStringLiteral("ali123"));
    clickLogin();
    QCOMPARE(TypeLogin, 1);
    QVERIFY(m_directory->acceptClient());
    QCOMPARE(m_directory->sent().toHex(), kMemberDirectory.toHex());
    QVERIFY(!form->isVisible());
    QVERIFY(frmConnect && !frmConnect->isVisible());
    QCOMPARE(visibleForms<FrmWait>(), 1);
    QCOMPARE(socketState(), QAbstractSocket::ConnectedState);
    QVERIFY(m_world.answers->shown.isEmpty());
}

void TestLogin::visitorDirectoryRequest()
{
    // The visit button sets TypeLogin to 0, hides the launcher and sends the visitor request. It
    // stores none of the member form's keys.
    Dialog *dialog = launcher();
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_Bvisit_clicked"));
    QCOMPARE(TypeLogin, 0);
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_directory->acceptClient());
    QCOMPARE(m_directory->sent().toHex(), kVisitorDirectory.toHex());
    QCOMPARE(visibleForms<FrmWait>(), 1);
    QVERIFY(frmConnect && !frmConnect->isVisible());
    for (const char *key : {"User", "Pass", "chSave", "chShow"})
        QVERIFY2(!settings->contains(QLatin1String(key)), key);
}

void TestLogin::savedSettings_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("storedUser");
    QTest::addColumn<QString>("storedPass");

    // Each row gives the typed name and password, the two check boxes, and the User and Pass
    // values expected in storage; Pass holds the encoded form the row pairs with the password.
    QTest::newRow("saved, name trimmed")
        << QStringLiteral("  ali ") << QStringLiteral("ali123") << true << false
        << QStringLiteral("ali") << QStringLiteral("YWxpMTIz");
    QTest::newRow("password as typed")
        << QStringLiteral("ali") << QStringLiteral(" p w ") << true << true
        << QStringLiteral("ali") << QStringLiteral("IHAgdyA=");
    QTest::newRow("arabic password in CP-1256")
        << QString::fromUtf8("أحمد") << QString::fromUtf8("كلمة") << true << false
        << QString::fromUtf8("أحمد") << QStringLiteral("3+HjyQ==");
    // With chSave off, User and Pass are erased even though an earlier login saved values; chShow
    // is still stored.
    QTest::newRow("not saved: erased") << QStringLiteral("ali") << QStringLiteral("ali123") << false
                                       << true << QString() << QString();
}

void TestLogin::savedSettings()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(bool, save);
    QFETCH(bool, show);
    QFETCH(QString, storedUser);
    QFETCH(QString, storedPass);
    // What an earlier login saved.
    settings->setValue(QStringLiteral("User"), QStringLiteral("old"));
    settings->setValue(QStringLiteral("Pass"), QStringLiteral("b2xk"));

    FrmMember *form = memberForm(user, pass);
    child<QCheckBox>(form, "chSave")->setChecked(save);
    child<QCheckBox>(form, "chShow")->setChecked(show);
    clickLogin();
    QVERIFY(m_directory->acceptClient());
    QCOMPARE(m_directory->sent(), kMemberDirectory);

    // Read back through a separate QSettings with the same scope, organization and application
    // names, so the check covers what was written to storage, not only the in-memory settings
    // object.
    const QSettings stored(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("Dastrel"), QStringLiteral("Settings"));
    QCOMPARE(stored.value(QStringLiteral("User")).toString(), storedUser);
    QCOMPARE(stored.value(QStringLiteral("Pass")).toString(), storedPass);
    QCOMPARE(stored.value(QStringLiteral("chSave")).toBool(), save);
    QCOMPARE(stored.value(QStringLiteral("chShow")).toBool(), show);
}

void TestLogin::savedSettingsReadBack()
{
    // The stored Pass is the one savedSettings expects for the Arabic password, so the form must
    // turn it back into that password.
    settings->setValue(QStringLiteral("User"), QString::fromUtf8("أحمد"));
    settings->setValue(QStringLiteral("Pass"), QStringLiteral("3+HjyQ=="));
    settings->setValue(QStringLiteral("chSave"), true);
    settings->setValue(QStringLiteral("chShow"), true);
    FrmMember form;
    QCOMPARE(child<QLineEdit>(&form, "TUser")->text(), QString::fromUtf8("أحمد"));
    QCOMPARE(child<QLineEdit>(&form, "TPass")->text(), QString::fromUtf8("كلمة"));
    QVERIFY(child<QCheckBox>(&form, "chSave")->isChecked());
    // A checked chShow gives PasswordEchoOnEdit, and unchecking it goes back to Password at once.
    QCOMPARE(child<QLineEdit>(&form, "TPass")->echoMode(), QLineEdit::PasswordEchoOnEdit);
    child<QCheckBox>(&form, "chShow")->setChecked(false);
    QCOMPARE(child<QLineEdit>(&form, "TPass")->echoMode(), QLineEdit::Password);

    settings->clear();
    // With nothing stored, both fields are empty, the box is unchecked and the password is hidden.
    FrmMember empty;
    QVERIFY(child<QLineEdit>(&empty, "TUser")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&empty, "TPass")->text().isEmpty());
    QVERIFY(!child<QCheckBox>(&empty, "chSave")->isChecked());
    QCOMPARE(child<QLineEdit>(&empty, "TPass")->echoMode(), QLineEdit::Password);
}

// -- Redirect ------------------------------------------------------------

void TestLogin::redirect_data()
{
    QTest::addColumn<QString>("body"); // %1: the chat peer's port
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<bool>("toChat"); // else back to the directory peer
    QTest::addColumn<QByteArray>("login");

    // The fourth field is the target as host:port. Anything after it, such as "|more", is ignored,
    // and the answer's name chooses the login.
    QTest::newRow("member") << QStringLiteral("Velmar|chat|127.0.0.1:%1") << QByteArray("3odaw")
                            << "ali" << "ali123" << true << kAliLogin;
    // The name "zaire" sends the guest login, not the credentials in the member form.
    QTest::newRow("visitor, whatever the form holds")
        << QStringLiteral("Velmar|chat|127.0.0.1:%1|more") << QByteArray("zaire") << "ali"
        << "ali123" << true << kGuestLogin;
    // An empty answer name falls back to the member login.
    QTest::newRow("empty name logs the member in")
        << QStringLiteral("a|b|127.0.0.1:%1") << QByteArray() << "ali" << "ali123" << true
        << kAliLogin;
    QTest::newRow("localhost is the directory's host")
        << QStringLiteral("a|b|localhost:%1") << QByteArray("3odaw") << "ali" << "ali123" << true
        << kAliLogin;
    // An empty target reconnects to the directory peer itself, which then receives the member
    // login.
    QTest::newRow("empty target: the directory server")
        << QStringLiteral("a|b||c") << QByteArray("3odaw") << "ali" << "ali123" << false
        << kAliLogin;
    // The user and password go out raw, with their "|" and ":" characters; the packet's header
    // differs from kAliLogin's.
    QTest::newRow("credentials unescaped, as typed")
        << QStringLiteral("a|b|127.0.0.1:%1") << QByteArray("3odaw") << " a|b" << "p:q " << true
        << literalPacket("0100" "2b000000", "", "nickname: a|b|Password:p:q |stat:1|Os:MacOS");
}

void TestLogin::redirect()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, name);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(bool, toChat);
    QFETCH(QByteArray, login);

    QVERIFY(atDirectory(user, pass));
    QPointer<FrmWait> firstWait = frmwait;
    // Exam state set beforehand; the redirect must clear all three of these fields.
    Imtihan_user = QStringLiteral("old");
    Imtihan_on = true;
    Imtihan_id = 3;
    // Fills in the chat peer's port, which is only known at run time.
    if (body.contains(QLatin1String("%1")))
        body = body.arg(m_chat->port());
    m_directory->send(wirePacket(-6, name, body.toUtf8()));

    // The peer expected to receive the login: the chat peer, or the directory peer again when the
    // target is empty.
    LoopbackPeer &target = toChat ? *m_chat : *m_directory;
    QVERIFY(target.acceptClient());
    QCOMPARE(target.sent().toHex(), login.toHex());
    QCOMPARE(IPServer, QStringLiteral("127.0.0.1"));
    QCOMPARE(sck->socket()->peerPort(), toChat ? m_chat->port() : m_directory->port());
    // The first waiting form is destroyed and replaced; exactly one visible waiting form remains,
    // with silentClose off.
    QVERIFY(!firstWait);
    QCOMPARE(visibleForms<FrmWait>(), 1);
    QVERIFY(frmwait && !frmwait->silentClose);
    QVERIFY(frmConnect && !frmConnect->isVisible());
    QVERIFY(Imtihan_user.isEmpty() && !Imtihan_on && Imtihan_id == 0);
    QVERIFY(!frmembre->isVisible());
    QVERIFY(m_world.answers->shown.isEmpty());
}

void TestLogin::invalidRedirectIgnored_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("name");
    // The login the answer comes to: "member", "visitor" (no member form ever
    // made) or "visitor after member" (a member form left from a cancelled
    // member login, still holding its credentials).
    QTest::addColumn<QString>("login");
    // A redirect body with fewer than four fields is ignored.
    QTest::newRow("two fields") << QByteArray("a|b") << QByteArray("3odaw") << "member";
    QTest::newRow("empty body") << QByteArray() << QByteArray("zaire") << "member";
    // A target without a ":" is ignored.
    QTest::newRow("target without a colon") << QByteArray("a|b|127.0.0.1") << QByteArray("3odaw")
                                            << "member";
    // A member answer ignored because no member form has ever been made.
    QTest::newRow("member answer without a member form")
        << QByteArray("a|b|127.0.0.1:1") << QByteArray("3odaw") << "visitor";
    QTest::newRow("empty name without a member form")
        << QByteArray("a|b|127.0.0.1:1") << QByteArray() << "visitor";
    // A member answer to a visitor login is ignored even though a member form is left open with
    // credentials.
    QTest::newRow("member answer to a visitor, member form left open")
        << QByteArray("a|b|127.0.0.1:1") << QByteArray("3odaw") << "visitor after member";
}

void TestLogin::invalidRedirectIgnored()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, name);
    QFETCH(QString, login);
    if (login == QLatin1String("member")) {
        QVERIFY(atDirectory());
    } else {
        // A visitor login whose directory answer names a member login.
        Dialog *dialog = launcher();
        if (login == QLatin1String("visitor after member")) {
            // Makes a member form and cancels it, which brings the launcher back and leaves the
            // form holding its credentials.
            memberForm(QStringLiteral("ali"), QStringLiteral("ali123"));
            child<QPushButton>(frmembre, "BCansel")->click();
            QVERIFY(dialog->isVisible());
        }
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_Bvisit_clicked"));
        QVERIFY(m_directory->acceptClient());
        QCOMPARE(m_directory->sent(), kVisitorDirectory);
        QCOMPARE(bool(frmembre), login == QLatin1String("visitor after member"));
    }
    // Guarded pointers to both forms, so the test can check later that the ignored answer replaced
    // and deleted neither of them.
    QPointer<FrmWait> waiting = frmwait;
    QPointer<FrmConnect> connecting = frmConnect;
    m_directory->send(wirePacket(-6, name, body));
    // The next packet is handled: the first was passed over, not waited on.
    m_directory->send(wirePacket(45, "test", "7"));
    QCOMPARE(m_directory->takeAtLeast(kKeepAlive.size()), kKeepAlive);
    QCOMPARE(socketState(), QAbstractSocket::ConnectedState);
    QVERIFY(waiting && waiting->isVisible() && waiting == frmwait);
    QVERIFY(connecting == frmConnect);
    // No connection reached the chat peer, so even the rows naming port 1 dialled nothing.
    QVERIFY(!m_chat->hasPendingClient());
    QVERIFY(m_world.answers->shown.isEmpty());
}

// -- Refusal and acceptance ---------------------------------------------

void TestLogin::refusals_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("message"); // empty: no message
    // The reply word chooses the message: "usr" and "pwd" share one, and so do "ban" and "bne".
    QTest::newRow("usr") << QByteArray("usr") << QStringLiteral("MsgErrUsrPwd");
    QTest::newRow("pwd") << QByteArray("pwd") << QStringLiteral("MsgErrUsrPwd");
    QTest::newRow("ban") << QByteArray("ban") << QStringLiteral("MsgBan");
    QTest::newRow("bne") << QByteArray("bne") << QStringLiteral("MsgBan");
    QTest::newRow("banRoom") << QByteArray("banRoom") << QStringLiteral("MsgBanRoom");
    QTest::newRow("bneRoom") << QByteArray("bneRoom") << QStringLiteral("MsgBanRoom");
    QTest::newRow("err") << QByteArray("err") << QStringLiteral("MsgErr");
    // The match is case sensitive: "Ban", an unknown word and an empty word show no box but still
    // close the connection and bring the member form back.
    QTest::newRow("Ban, other case") << QByteArray("Ban") << QString();
    QTest::newRow("unknown word") << QByteArray("nope") << QString();
    QTest::newRow("empty word") << QByteArray() << QString();
}

void TestLogin::refusals()
{
    QFETCH(QByteArray, word);
    QFETCH(QString, message);
    // The member form is hidden first, so seeing it visible again shows that the refusal brought
    // it back.
    memberForm(QStringLiteral("ali"), QStringLiteral("wrong"))->hide();
    QVERIFY(atChatServer(1));
    m_chat->send(wirePacket(-5, word, QByteArray()));
    // After a refusal the client closes the connection to the chat peer.
    QVERIFY(m_chat->clientClosed());
    QTRY_VERIFY(frmembre->isVisible());
    if (message.isEmpty()) {
        QVERIFY(m_world.answers->shown.isEmpty());
    } else {
        // The box is a warning titled "Title App" with only an Ok button.
        QCOMPARE(m_world.answers->shown.size(), 1);
        QCOMPARE(m_world.answers->shown[0].title, QStringLiteral("Title App"));
        QCOMPARE(m_world.answers->shown[0].text, message);
        QCOMPARE(m_world.answers->shown[0].icon, QMessageBox::Warning);
        QCOMPARE(m_world.answers->shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    // The waiting form is hidden but kept, the main window stays hidden and nothing asks to quit.
    QVERIFY(frmwait && !frmwait->isVisible());
    QVERIFY(!frmusr->isVisible());
    QCOMPARE(m_world.quits, 0);
}

void TestLogin::refusalInArabic()
{
    // With language index 0 and the Arabic translation installed, the refusal box uses the Arabic
    // title and message.
    indexLang = 0;
    useTranslation("arabic");
    memberForm(QStringLiteral("ali"), QStringLiteral("wrong"))->hide();
    QVERIFY(atChatServer(1));
    m_chat->send(wirePacket(-5, "ban", QByteArray()));
    QTRY_COMPARE(m_world.answers->shown.size(), 1);
    QCOMPARE(m_world.answers->shown[0].title, QString::fromUtf8("الفلمور العلمية"));
    QCOMPARE(m_world.answers->shown[0].text,
             QString::fromUtf8("لا يمكنك الدخول تم وضعك في قائمة الحظر\n"
                               "يمكن الاتصال بالمسؤول لمعرفة السبب"));
}

void TestLogin::visitorRefusalShowsLauncher()
{
    // The launcher and the member form are both hidden, so the visitor refusal has to choose which
    // one comes back.
    Dialog *dialog = launcher();
    dialog->hide();
    memberForm(QStringLiteral("ali"), QStringLiteral("ali123"))->hide();
    QVERIFY(atChatServer(0));
    m_chat->send(wirePacket(-5, "err", QByteArray()));
    // For a visitor the launcher returns and the member form stays hidden.
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(!frmembre->isVisible());
    QCOMPARE(m_world.answers->texts(), QStringList{"MsgErr"});
}

void TestLogin::loggedInElsewhereEndsProgram()
{
    QVERIFY(atChatServer(1));
    frmusr->show();
    // The test hook is removed so askedToQuit can see the real quit request; it is put back
    // afterwards so later quits are counted again.
    hooks::setQuitHandler({});
    // The application's own loop ends with status 0.
    const bool quit = askedToQuit([] { Protocole_ZQV(wirePacket(-5, "rec", QByteArray())); });
    hooks::setQuitHandler([this] { ++m_world.quits; });
    QVERIFY(quit);
    QCOMPARE(m_world.answers->texts(), QStringList{"MsgRec"});
    // The "rec" word shows MsgRec, sets wait_frmuser, hides the main window, disconnects and
    // closes the client side at the chat peer.
    QVERIFY(wait_frmuser);
    QVERIFY(frmusr && !frmusr->isVisible()); // hidden, not closed
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(m_chat->clientClosed());
}

void TestLogin::keepAliveAnsweredDuringMessageBox()
{
    memberForm(QStringLiteral("ali"), QStringLiteral("wrong"))->hide();
    QVERIFY(atChatServer(1));
    QByteArray answered;
    bool connectedMeanwhile = false;
    // The callback runs while the refusal box is open. The connection must still be live then: a
    // keep-alive is answered and its value reaches the main window's status bar.
    m_world.answers->whileOpen([&](QDialog *) {
        m_chat->send(wirePacket(45, "test", "17"));
        answered = m_chat->takeAtLeast(kKeepAlive.size());
        connectedMeanwhile = socketState() == QAbstractSocket::ConnectedState;
    });
    m_chat->send(wirePacket(-5, "usr", QByteArray()));
    // The box opens once; after it closes the socket drops to unconnected.
    QTRY_COMPARE(m_world.answers->shown.size(), 1);
    QCOMPARE(answered.toHex(), kKeepAlive.toHex());
    QVERIFY(connectedMeanwhile);
    // The main window's status bar ends with " 17", the value the keep-alive carried.
    QVERIFY(frmusr->findChild<QStatusBar *>()->currentMessage().endsWith(QStringLiteral(" 17")));
    QTRY_COMPARE(socketState(), QAbstractSocket::UnconnectedState);
}

void TestLogin::acceptance()
{
    QVERIFY(atChatServer(1));
    QPointer<FrmUser> startWindow = frmusr;
    QPointer<FrmWait> waiting = frmwait;
    // Five fields: name, id, type, group and email, in that order.
    m_chat->send(wirePacket(1, "login", "n:ali|i:12|t:-101|g:3|e:mail"));
    // Acceptance builds a new main window and shows it in place of the old one.
    QTRY_VERIFY(frmusr != startWindow);
    QVERIFY(frmusr->isVisible());
    QCOMPARE(frmusr->getUSER(), QStringLiteral("ali"));
    QCOMPARE(id_user, 12);
    QCOMPARE(type_user, -101);
    QCOMPARE(Group_user, 3);
    QCOMPARE(Email_user, QStringLiteral("mail"));
    const QLabel *logo = child<QLabel>(frmusr, "Logo");
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
    // The waiting form closed silently: the login stays.
    QVERIFY(waiting && waiting->silentClose && !waiting->isVisible());
    QCOMPARE(socketState(), QAbstractSocket::ConnectedState);
    QVERIFY(!frmembre || !frmembre->isVisible());
    // The old main window is removed only when the posted deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!startWindow);
    // The new window's first keep-alive, then the contact list reaches it.
    QCOMPARE(m_chat->takeAtLeast(kKeepAlive.size()).toHex(), kKeepAlive.toHex());
    // Two contacts with flag fields; contactTree must render sara as online and omar as offline
    // with a mark.
    m_chat->send(wirePacket(2, "list", "sara:1:0|omar:0:1"));
    QTRY_COMPARE(contactTree(frmusr), QStringLiteral("on=sara off=omar*"));
}

void TestLogin::acceptanceFields()
{
    // Visitor type; the body is handed straight to Protocole_ZQV, so the whole acceptance runs
    // before the call returns.
    QVERIFY(atChatServer(0));
    frmusr->show();
    QPointer<FrmUser> startWindow = frmusr;
    // Keys are not read; the value ends at a second ":"; a NUL ends the body.
    Protocole_ZQV(wirePacket(1, "login",
                             QByteArray("x:\xd2\xc7\xc6\xd1" "1|y:abc|z:|w:3:9|v:a@b|more\0junk", 38)));
    // The replaced window is hidden and goes once control is back in the
    // event loop, never under a slot of its own that may still run.
    QVERIFY(startWindow && !startWindow->isVisible());
    QCOMPARE(m_world.quits, 0);
    QVERIFY(frmusr != startWindow && frmusr->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!startWindow);
    QCOMPARE(frmusr->getUSER(), QString::fromUtf8("زائر1"));
    QCOMPARE(id_user, 0);
    QCOMPARE(type_user, 0);
    QCOMPARE(Group_user, 3);
    QCOMPARE(Email_user, QStringLiteral("a@b"));
}

void TestLogin::invalidAcceptanceIgnored_data()
{
    QTest::addColumn<QByteArray>("body");
    // Fewer than five fields are ignored.
    QTest::newRow("four fields") << QByteArray("n:ali|i:12|t:1|g:3");
    // A field without ":" is ignored.
    QTest::newRow("a field without a colon") << QByteArray("n:ali|i:12|t1|g:3|e:m");
    QTest::newRow("empty") << QByteArray();
    // The length of 22 keeps the NUL. Once the body is cut there, fewer than five fields remain.
    QTest::newRow("cut by a NUL") << QByteArray("n:ali|i:1\0|t:1|g:3|e:m", 22);
}

void TestLogin::invalidAcceptanceIgnored()
{
    QFETCH(QByteArray, body);
    QVERIFY(atChatServer(1));
    QPointer<FrmUser> startWindow = frmusr;
    // A preset id shows that an ignored acceptance writes no field, not even the fields before the
    // faulty one.
    id_user = 77;
    m_chat->send(wirePacket(1, "login", body));
    m_chat->send(wirePacket(45, "test", "1"));
    // The keep-alive answer shows the client has already handled the acceptance packet before the
    // checks below.
    QCOMPARE(m_chat->takeAtLeast(kKeepAlive.size()), kKeepAlive);
    // The old main window stays hidden and the waiting form stays up with silentClose off, on a
    // connected socket.
    QVERIFY(frmusr == startWindow && !frmusr->isVisible());
    QCOMPARE(id_user, 77);
    QVERIFY(frmwait && frmwait->isVisible() && !frmwait->silentClose);
    QCOMPARE(socketState(), QAbstractSocket::ConnectedState);
}

// -- Cancel, closing and failures --------------------------------------

void TestLogin::cancelWhileConnecting_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("member, directory") << QStringLiteral("member");
    QTest::newRow("visitor, directory") << QStringLiteral("visitor");
    QTest::newRow("member, chat server") << QStringLiteral("redirect");
}

void TestLogin::cancelWhileConnecting()
{
    QFETCH(QString, stage);
    UnansweredPort nowhere;
    // A zero port would mean the helper got no port to offer; the case then has nothing to connect
    // to.
    QVERIFY(nowhere.port());
    Dialog *dialog = launcher();
    dialog->hide();
    memberForm(QStringLiteral("ali"), QStringLiteral("ali123"))->hide();
    // The redirect stage first logs in at the directory peer and then sends a redirect to the
    // unanswering port. The other stages point the first connection there.
    if (stage == QLatin1String("redirect"))
        QVERIFY(atDirectory());
    else
        Port_Srv = nowhere.port();

    // Cancel once the connection is under way. The time limit is far away:
    // without Cancel ending the wait, the limit would end it with "NoConnect".
    loginTimes.connectTimeoutMs = 3600 * 1000;
    bool connecting = false;
    QObject context;
    // The context object ties this connection to the test's scope. On ConnectingState a zero-time
    // timer clicks Cancel from the event loop after the state signal returns, and records whether
    // the socket was still connecting at that moment.
    QObject::connect(sck->socket(), &QAbstractSocket::stateChanged, &context,
                     [&](QAbstractSocket::SocketState state) {
                         if (state != QAbstractSocket::ConnectingState)
                             return;
                         QTimer::singleShot(0, &context, [&] {
                             connecting = socketState() == QAbstractSocket::ConnectingState;
                             if (frmConnect)
                                 child<QPushButton>(frmConnect, "BCancel")->click();
                         });
                     });
    if (stage == QLatin1String("member"))
        clickLogin();
    else if (stage == QLatin1String("visitor"))
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_Bvisit_clicked"));
    else
        Protocole_ZQV(wirePacket(-6, "3odaw",
                                 QStringLiteral("a|b|127.0.0.1:%1").arg(nowhere.port()).toUtf8()));
    // Cancel was clicked while the attempt was still under way, not after it had failed.
    QVERIFY(connecting);
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(frmConnect && !frmConnect->isVisible());
    QCOMPARE(visibleForms<FrmWait>(), 0);
    QVERIFY(m_world.answers->shown.isEmpty());
    // Cancel brings back the launcher for a visitor and the member form otherwise, with no message
    // box.
    const bool visitor = stage == QLatin1String("visitor");
    QCOMPARE(dialog->isVisible(), visitor);
    QCOMPARE(frmembre->isVisible(), !visitor);
    // A cancel before the first connection stores no settings.
    if (stage != QLatin1String("redirect"))
        QVERIFY(!settings->contains(QStringLiteral("chSave")));
    QVERIFY(!m_chat->hasPendingClient());
}

void TestLogin::cancelWhileWaiting_data()
{
    QTest::addColumn<bool>("silentBefore");
    QTest::newRow("waiting") << false;
    QTest::newRow("after a silent close was asked") << true;
}

void TestLogin::cancelWhileWaiting()
{
    QFETCH(bool, silentBefore);
    QVERIFY(atDirectory());
    // Cancel while waiting also hides a main window shown at the time.
    frmusr->show(); // a shown main window goes with the connection
    // Cancel gives the same outcome whether or not a silent close was already asked for.
    frmwait->silentClose = silentBefore;
    child<QPushButton>(frmwait, "BCancel")->click();
    // The directory peer sees the client close, the member form comes back, and the quit handler
    // is called once.
    QVERIFY(m_directory->clientClosed());
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(frmembre->isVisible());
    QVERIFY(!frmwait->isVisible());
    QVERIFY(!frmusr->isVisible());
    QCOMPARE(m_world.quits, 1);
    QVERIFY(m_world.answers->shown.isEmpty());
}

void TestLogin::connectingFormClosedWhenConnected_data()
{
    QTest::addColumn<bool>("waitingBefore");
    QTest::newRow("no waiting form yet") << false;
    QTest::newRow("a waiting form open") << true;
}

void TestLogin::connectingFormClosedWhenConnected()
{
    QFETCH(bool, waitingBefore);
    // The socket is connected before the connecting form appears, as when a connection succeeds.
    QVERIFY(m_chat->connectClient());
    if (waitingBefore)
        showWaitingForm();
    QPointer<FrmWait> before = frmwait;
    // Closing the connecting form opens a fresh waiting form. Any earlier waiting form is
    // destroyed, so exactly one is visible.
    showConnectingForm();
    frmConnect->close();
    QCOMPARE(visibleForms<FrmWait>(), 1);
    QVERIFY(frmwait && frmwait->isVisible());
    QVERIFY(!before); // replaced by a fresh one
    QCOMPARE(socketState(), QAbstractSocket::ConnectedState);
}

void TestLogin::silentCloseLeavesEverything()
{
    QVERIFY(atDirectory());
    // With silentClose on, closing the waiting form keeps the connection and does not bring back
    // the member form.
    frmwait->silentClose = true;
    frmwait->close();
    QVERIFY(!frmwait->isVisible());
    QCOMPARE(socketState(), QAbstractSocket::ConnectedState);
    QVERIFY(!frmembre->isVisible());
    // The still-open connection goes on answering keep-alives.
    m_directory->send(wirePacket(45, "test", "1"));
    QCOMPARE(m_directory->takeAtLeast(kKeepAlive.size()), kKeepAlive);
}

void TestLogin::unreachableServer_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("member, directory") << QStringLiteral("member");
    QTest::newRow("visitor, directory") << QStringLiteral("visitor");
    QTest::newRow("member, chat server") << QStringLiteral("redirect");
    QTest::newRow("redirect port not a number") << QStringLiteral("no port");
}

void TestLogin::unreachableServer()
{
    QFETCH(QString, stage);
    quint16 closedPort = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        closedPort = server.serverPort();
    }
    Dialog *dialog = launcher();
    dialog->hide();
    memberForm(QStringLiteral("ali"), QStringLiteral("ali123"))->hide();
    if (stage == QLatin1String("member")) {
        Port_Srv = closedPort;
        clickLogin();
    } else if (stage == QLatin1String("visitor")) {
        Port_Srv = closedPort;
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_Bvisit_clicked"));
    } else {
        QVERIFY(atDirectory());
        // The "no port" row gives "x" as the port; it fails the same way as a closed one.
        const QString target = stage == QLatin1String("no port")
                                   ? QStringLiteral("127.0.0.1:x")
                                   : QStringLiteral("127.0.0.1:%1").arg(closedPort);
        m_directory->send(wirePacket(-6, "3odaw", ("a|b|" + target).toUtf8()));
        // After the redirect the client closes its directory connection before it dials the
        // target.
        QVERIFY(m_directory->clientClosed());
    }
    // Every stage ends with one NoConnect warning titled "Title App".
    QTRY_COMPARE(m_world.answers->texts(), QStringList{"NoConnect"});
    QCOMPARE(m_world.answers->shown[0].title, QStringLiteral("Title App"));
    QCOMPARE(m_world.answers->shown[0].icon, QMessageBox::Warning);
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(frmConnect && !frmConnect->isVisible());
    QCOMPARE(visibleForms<FrmWait>(), 0);
    const bool visitor = stage == QLatin1String("visitor");
    // A failed visitor attempt brings back the launcher and a failed member attempt the member
    // form; the member case stores no settings.
    QCOMPARE(dialog->isVisible(), visitor);
    QCOMPARE(frmembre->isVisible(), !visitor);
    if (stage == QLatin1String("member"))
        QVERIFY(!settings->contains(QStringLiteral("chSave")));
}

void TestLogin::connectTimeLimit()
{
    UnansweredPort nowhere;
    QVERIFY(nowhere.port());
    Port_Srv = nowhere.port();
    // The 300 ms limit is far shorter than the one second the connecting bar takes to move.
    loginTimes.connectTimeoutMs = 300;
    // The port answers once the connecting form has counted its first second:
    // only the login's own limit ends the attempt before that (the network
    // library's own ends it after 30 s).
    QTimer opener;
    // Polls every 10 ms and opens the port once the bar shows a second. A NoConnect box therefore
    // comes only from the 300 ms limit.
    connect(&opener, &QTimer::timeout, [&] {
        if (frmConnect && frmConnect->findChild<QProgressBar *>(QStringLiteral("Bar"))->value() > 0) {
            nowhere.answerFromNowOn();
            opener.stop();
        }
    });
    opener.start(10);
    memberForm(QStringLiteral("ali"), QStringLiteral("ali123"));
    clickLogin();
    // Compared with no waiting because the click returns only after the attempt has ended.
    QCOMPARE(m_world.answers->texts(), QStringList{"NoConnect"});
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(frmembre->isVisible());
    QVERIFY(frmConnect && !frmConnect->isVisible());
    QVERIFY(!settings->contains(QStringLiteral("chSave")));
}

// -- The server's end before the main window ------------------------------

void TestLogin::serverEndsWhileWaiting_data()
{
    // "visitor chat" starts with "visitor" and ends with "chat", so it is a visitor login
    // redirected to the chat peer.
    QTest::addColumn<QString>("stage"); // "member", "visitor" or "chat" (after the redirect)
    QTest::addColumn<QString>("how");   // "close", "reset" or "marker"
    QTest::newRow("member, directory closes") << "member" << "close";
    QTest::newRow("member, directory resets") << "member" << "reset";
    QTest::newRow("visitor, directory closes") << "visitor" << "close";
    QTest::newRow("member, chat server closes") << "chat" << "close";
    QTest::newRow("visitor, chat server resets") << "visitor chat" << "reset";
    QTest::newRow("member, chat server breaks the framing") << "chat" << "marker";
}

void TestLogin::serverEndsWhileWaiting()
{
    // The server restarts or refuses by closing after the login button and
    // before the main window: the waiting form closes, the member form or the
    // launcher comes back, the user is told, and a second try works.
    QFETCH(QString, stage);
    QFETCH(QString, how);
    const bool visitor = stage.startsWith(QLatin1String("visitor"));
    // The launcher for a visitor, the member form it opened for a member.
    Dialog *dialog = launcher();
    FrmMember *form = memberForm(QStringLiteral("ali"), QStringLiteral("ali123"));
    (visitor ? static_cast<QWidget *>(form) : dialog)->hide();
    // The login button the user sees, up to the waiting form.
    auto start = [&] {
        if (visitor)
            QMetaObject::invokeMethod(dialog, "on_Bvisit_clicked");
        else
            clickLogin();
        return m_directory->acceptClient()
               && m_directory->sent() == (visitor ? kVisitorDirectory : kMemberDirectory)
               && frmwait && frmwait->isVisible();
    };
    QVERIFY(start());
    LoopbackPeer *server = m_directory.get();
    // Chat stages redirect first and check the login the chat peer received, then end that
    // connection instead of the directory's.
    if (stage.endsWith(QLatin1String("chat"))) {
        m_directory->send(wirePacket(-6, visitor ? "zaire" : "3odaw",
                                     QStringLiteral("a|b|127.0.0.1:%1").arg(m_chat->port()).toUtf8()));
        QVERIFY(m_chat->acceptClient());
        QCOMPARE(m_chat->sent(), visitor ? kGuestLogin : kAliLogin);
        server = m_chat.get();
    }
    QVERIFY(frmwait && frmwait->isVisible());
    QPointer<FrmWait> waiting = frmwait;

    // What was on screen while the user was told.
    bool seen = false, waitingShown = true, loginShown = false, socketOpen = true;
    // Records what is on screen while the box is open: the waiting form already hidden, the login
    // form already back and the socket already closed.
    m_world.answers->whileOpen([&](QDialog *) {
        seen = true;
        waitingShown = waiting && waiting->isVisible();
        loginShown = visitor ? dialog->isVisible() : frmembre->isVisible();
        socketOpen = sck->socket()->isOpen();
    });
    if (how == QLatin1String("marker")) {
        // Overwrites eight bytes from offset 6 of a keep-alive packet, so the client can no longer
        // frame it and has to drop the connection.
        QByteArray bad = wirePacket(45, "test", "7");
        bad.replace(6, 8, "KW.TOVEM");
        server->send(bad);
    } else {
        server->endConnection(how == QLatin1String("reset"));
    }
    // Stops as soon as the client reacts, with a box or a closed socket, so a missed end fails
    // with this message instead of a timeout.
    QTRY_VERIFY2_WITH_TIMEOUT(!m_world.answers->shown.isEmpty() || !sck->socket()->isOpen(),
                              "the client never saw the server's end", kPeerWaitMs);
    QCOMPARE(m_world.answers->texts(), QStringList{"no connection"});
    QCOMPARE(m_world.answers->shown[0].title, QStringLiteral("Title App"));
    QCOMPARE(m_world.answers->shown[0].icon, QMessageBox::Warning);
    QCOMPARE(m_world.answers->shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(seen);
    QVERIFY(!waitingShown);
    QVERIFY(loginShown);
    QVERIFY(!socketOpen);
    QCOMPARE(socketState(), QAbstractSocket::UnconnectedState);
    QCOMPARE(visibleForms<FrmWait>(), 0);
    QCOMPARE(visibleForms<FrmConnect>(), 0);
    QCOMPARE(dialog->isVisible(), visitor);
    QCOMPARE(frmembre->isVisible(), !visitor);
    QVERIFY(!frmusr->isVisible());
    QCOMPARE(m_world.quits, 0);

    // Once more from where the user is now.
    m_world.answers->whileOpen({});
    QVERIFY(start());
    QCOMPARE(m_world.answers->texts(), QStringList{"no connection"});
}

void TestLogin::serverEndsUnderRefusal()
{
    // A server that refuses and then closes: the refusal's box has told why,
    // and nothing more is said.
    memberForm(QStringLiteral("ali"), QStringLiteral("wrong"))->hide();
    QVERIFY(atChatServer(1));
    bool endedUnderTheBox = false;
    // Acts only under the first box: it ends the connection and waits under the box, up to
    // kPeerWaitMs, for the socket to become unconnected.
    m_world.answers->whileOpen([&](QDialog *) {
        if (m_world.answers->shown.size() > 1)
            return;
        m_chat->endConnection();
        endedUnderTheBox = QTest::qWaitFor(
            [] { return socketState() == QAbstractSocket::UnconnectedState; }, kPeerWaitMs);
    });
    m_chat->send(wirePacket(-5, "usr", QByteArray()));
    QTRY_VERIFY_WITH_TIMEOUT(frmembre->isVisible(), kPeerWaitMs);
    QVERIFY(endedUnderTheBox);
    // The end that comes while the refusal box is open adds no "no connection" box, and nothing
    // asks to quit.
    QCOMPARE(m_world.answers->texts(), QStringList{"MsgErrUsrPwd"});
    QVERIFY(frmwait && !frmwait->isVisible());
    QCOMPARE(m_world.quits, 0);
}

// QTEST_MAIN creates the application and runs the slots in order of declaration. The moc include
// is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
