/*
 * Runs a test program on a display of its own under a window manager, and gives the tests tools
 * that read and drive windows through X command-line tools. runUnderWindowManager uses an
 * environment flag to pick a role. Without the flag the process is the parent: it starts Xvfb and
 * openbox, waits until openbox announces itself, then runs this same executable again with the
 * flag, the display and openbox's process id. With the flag the process is the child and runs the
 * test; the wm functions then call xprop, xwininfo, xdotool or a Python script through runOn on
 * the inherited DISPLAY, and HeldWindowManager pauses openbox by the inherited process id.
 */
#include "support/wmdesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QWindow>
#include <cstdio>
#include <signal.h>

namespace {

// Set to "1" only in the child's environment; its presence is what keeps the child from starting
// yet another display.
const char kChildFlag[] = "VELMAR_UNDER_WM";
// The window manager's process, for the child to hold it.
const char kWindowManagerPid[] = "VELMAR_WM_PID";

// Runs program to its end and returns only its standard output, trimmed; an empty display keeps
// the inherited DISPLAY. A program that runs past the limit still has whatever it wrote so far
// returned, after the warning.
QString runOn(const QString &display, const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // A tool may take its time to start on a busy machine.
    if (!p.waitForFinished(60000))
        qWarning("%s %s did not finish: %s", qPrintable(program),
                 qPrintable(arguments.value(0).left(40)), qPrintable(p.errorString()));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Asks the process to end, then kills it; both waits are bounded, so one stuck process keeps the
// caller at most about ten seconds.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Returns 1 so that callers can pass its result straight on as the exit code.
int fail(const char *message)
{
    std::fprintf(stderr, "FAIL: %s\n", message);
    return 1;
}

// The parent: a display and a window manager of our own, then the child.
int runParent(int argc, char **argv, const QSize &screen)
{
    QCoreApplication app(argc, argv);
    // All tools are checked before any process starts, so a missing tool fails at once with a
    // single message.
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return fail("scripts/install-deps installs Xvfb, openbox, xdotool, xprop and xwininfo");
    }
    QProcess xvfb;
    // With -displayfd 1, Xvfb picks a free display number and writes it on its standard output;
    // the screen gets a depth of 24 bits.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(20000))
        return fail("Xvfb did not start");
    // Waits for a whole line, or for Xvfb to exit. If Xvfb exits, readLine gives nothing, the
    // display becomes ":" of size 1, and the check below fails; a line "99" gives ":99".
    while (!xvfb.canReadLine() && xvfb.state() == QProcess::Running)
        xvfb.waitForReadyRead(1000);
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());
    if (display.size() < 2)
        return fail("Xvfb gave no display number");

    // The window manager is ready once it announces itself on the root
    // window. One that ends before (seen on a busy machine) is started again;
    // what it wrote is shown.
    QProcess openbox;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    openbox.setProcessEnvironment(env);
    // Its words go to a file: a pipe that nobody reads could stop it.
    QTemporaryFile openboxLog;
    if (!openboxLog.open())
        return fail("no file for openbox's output");
    openbox.setProcessChannelMode(QProcess::MergedChannels);
    openbox.setStandardOutputFile(openboxLog.fileName());
    bool ready = false;
    // Up to three attempts; the loop ends early once ready is set.
    for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
        openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!openbox.waitForStarted(20000))
            return fail("openbox did not start");
        QElapsedTimer waited;
        waited.start();
        // Polls xprop until the root window names a supporting window, openbox exits, or 120 s
        // pass. waitForFinished(50) also serves as the pause between polls. The display is passed
        // explicitly because this process's own DISPLAY is not the new one.
        while (!(ready = runOn(display, QStringLiteral("xprop"),
                               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                             .contains(QStringLiteral("window id")))
               && openbox.state() == QProcess::Running && !openbox.waitForFinished(50)
               && waited.elapsed() < 120000) {
        }
        if (!ready) {
            std::fprintf(stderr, "openbox %s after %lld ms; it wrote: %s\n",
                         openbox.state() == QProcess::Running ? "not ready" : "ended",
                         qint64(waited.elapsed()),
                         (openboxLog.seek(0) ? openboxLog.readAll() : QByteArray()).constData());
            // Stopping it before the next attempt keeps a running but unready openbox from
            // competing with the new one for the display.
            stop(openbox);
        }
    }
    if (!ready)
        return fail("openbox did not take the display");

    QProcess child;
    // env already holds the new DISPLAY; xcb makes the child's Qt draw on that X display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    // This is the process id of the attempt that became ready, which HeldWindowManager in the
    // child will signal.
    env.insert(QString::fromLatin1(kWindowManagerPid), QString::number(openbox.processId()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The same executable with the same arguments, leaving out the program name.
    child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    if (!child.waitForStarted(20000))
        return fail("the test did not start on the display");
    child.waitForFinished(-1);
    // The child's exit code becomes the parent's; a crash counts as 1.
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    if (child.exitStatus() != QProcess::NormalExit)
        std::fprintf(stderr, "FAIL: the test crashed\n");
    // openbox is stopped before the display it runs on.
    stop(openbox);
    stop(xvfb);
    return code;
}

} // namespace

int runUnderWindowManager(int argc, char **argv, const QSize &screen,
                          const std::function<int(int, char **)> &test)
{
    if (qEnvironmentVariableIsSet(kChildFlag))
        return test(argc, argv);
    return runParent(argc, argv, screen);
}

namespace wm {

QString run(const QString &program, const QStringList &arguments)
{
    return runOn(QString(), program, arguments);
}

// Reads the ids that follow "#" in xprop's output, in the order the list gives; in EWMH this list
// runs from the bottom window to the top one. Output that holds no ids gives an empty list.
QList<WId> stacking()
{
    const QString out = run(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> windows;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    auto it = id.globalMatch(out.section(QLatin1Char('#'), 1));
    while (it.hasNext())
        windows << WId(it.next().captured().toULongLong(nullptr, 16));
    return windows;
}

bool above(WId a, WId b)
{
    const QList<WId> order = stacking();
    // False when either window is missing; otherwise a later place in the list means a higher
    // window.
    return order.contains(a) && order.contains(b) && order.indexOf(a) > order.indexOf(b);
}

// Splits the text after the first "=" at commas, so "X(CARDINAL) = 1, 1, 22, 4" gives
// {"1","1","22","4"}. Output with no "=", as for an unset property, gives an empty list.
static QStringList property(WId window, const char *name)
{
    const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                      QString::fromLatin1(name)});
    if (!out.contains(QLatin1Char('=')))
        return {};
    QStringList values = out.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    for (QString &v : values)
        v = v.trimmed();
    return values;
}

QRect frameOf(WId window)
{
    // Where the X server has the window itself (xdotool's geometry of a
    // framed window is off by the window's place inside its frame).
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    auto value = [&info](const char *key) {
        // A key that is missing from the output gives an empty capture, which becomes 0.
        const QRegularExpression re(QString::fromLatin1(key) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    QRect r(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"));
    // left, right, top, bottom
    const QStringList extents = property(window, "_NET_FRAME_EXTENTS");
    // A window at (100,120) of 400x300 with extents 1, 1, 22, 4 becomes (99,98) of 402x326, its
    // frame included; with no extents the window's own rectangle is returned.
    if (extents.size() == 4)
        r.adjust(-extents.at(0).toInt(), -extents.at(2).toInt(), extents.at(1).toInt(),
                 extents.at(3).toInt());
    return r;
}

bool framed(WId window) { return property(window, "_NET_FRAME_EXTENTS").size() == 4; }

QStringList allowedActions(WId window) { return property(window, "_NET_WM_ALLOWED_ACTIONS"); }

QList<quint32> motifHints(WId window)
{
    QList<quint32> out;
    // Each value is read as hexadecimal; one that cannot be read becomes 0.
    for (const QString &value : property(window, "_MOTIF_WM_HINTS"))
        out << value.toUInt(nullptr, 16);
    return out;
}

QString windowType(WId window) { return property(window, "_NET_WM_WINDOW_TYPE").value(0); }

void moveTo(const QPoint &global)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                    QString::number(global.x()), QString::number(global.y())});
}

// Sends a client message about window: to the window itself, or to the
// root window as pagers and window menus do (mask: SubstructureNotify and
// SubstructureRedirect). Each datum is a number, or an atom's name after "@".
static void sendClientMessage(WId window, bool toRoot, const char *type,
                              const QStringList &data)
{
    // The script interns the message type, builds a ClientMessage of format 32 padded to the size
    // of an XEvent, fills at most five data slots and leaves the rest zero, then sends it to the
    // root with bits 19 and 20 as the mask, or to the window with no mask. Data past the fifth
    // item are dropped.
    static const char script[] = R"PY(
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class Message(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("message", Message), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
window = int(sys.argv[1])
to_root = sys.argv[2] == "root"
e = Event()
e.message.type = 33  # ClientMessage
e.message.window = window
e.message.message_type = x.XInternAtom(d, sys.argv[3].encode(), 0)
e.message.format = 32
for i, datum in enumerate(sys.argv[4:9]):
    e.message.data[i] = (x.XInternAtom(d, datum[1:].encode(), 0) if datum.startswith("@")
                         else int(datum))
if to_root:
    x.XSendEvent(d, x.XDefaultRootWindow(d), 0, (1 << 19) | (1 << 20), ctypes.byref(e))
else:
    x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
)PY";
    // The arguments follow the order the script reads from sys.argv: window, target, type, then
    // the data.
    run(QStringLiteral(VELMAR_PYTHON),
        QStringList{QStringLiteral("-c"), QString::fromLatin1(script), QString::number(window),
                    toRoot ? QStringLiteral("root") : QStringLiteral("window"),
                    QString::fromLatin1(type)}
            + data);
}

void askToClose(WId window)
{
    // The client message a window manager sends for its close button.
    sendClientMessage(window, false, "WM_PROTOCOLS", {QStringLiteral("@WM_DELETE_WINDOW")});
}

void setState(WId window, const char *state, bool on)
{
    // _NET_WM_STATE_ADD or _REMOVE, the state, no second one, asked by an
    // application.
    sendClientMessage(window, true, "_NET_WM_STATE",
                      {on ? QStringLiteral("1") : QStringLiteral("0"),
                       QLatin1Char('@') + QString::fromLatin1(state), QStringLiteral("0"),
                       QStringLiteral("1")});
}

void click(const QPoint &global)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void clickOn(const QWidget *widget)
{
    // The centre of the widget's own rectangle, mapped to screen coordinates, which is where
    // xdotool moves and clicks.
    click(widget->mapToGlobal(widget->rect().center()));
}

// In the parent, or without the variable, the id is 0 and nothing is held. Otherwise SIGSTOP
// freezes openbox until release.
HeldWindowManager::HeldWindowManager()
    : m_pid(qEnvironmentVariableIntValue(kWindowManagerPid))
{
    if (m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0)
        m_held = true;
}

HeldWindowManager::~HeldWindowManager() { release(); }

// Clearing m_held means the destructor sends no second SIGCONT after an explicit release.
void HeldWindowManager::release()
{
    if (m_held)
        ::kill(m_pid, SIGCONT);
    m_held = false;
}

void key(const QString &name)
{
    // --clearmodifiers keeps modifier keys that are held at that moment from changing the key that
    // is sent.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), name});
}

} // namespace wm

wm::ModalWatch::ModalWatch(std::function<void(QWidget *)> action) : m_action(std::move(action))
{
    // Checks for a modal window every 20 ms, for as long as this object lives.
    startTimer(20);
}

void wm::ModalWatch::timerEvent(QTimerEvent *)
{
    QWidget *modal = QApplication::activeModalWidget();
    // The action runs once per new modal widget, and only after its window is visible and exposed,
    // so it acts on a dialog already on screen; the same widget seen again is skipped.
    if (!modal || modal == m_last || !modal->isVisible() || !modal->windowHandle()
        || !modal->windowHandle()->isExposed())
        return;
    m_last = modal;
    ++m_count;
    m_action(modal);
}
