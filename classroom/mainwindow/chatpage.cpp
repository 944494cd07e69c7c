/*
 * Builds the web pages that show, parse and print conversations, and splits the text of a shown
 * page into direction runs. ChatPage routes every request through FilteringNetwork, which lets
 * through only GET requests for qrc and, unless the role is Parse, http and https. It refuses
 * every navigation and every new window, and switches engine features on or off by role.
 * separateDirectionRuns works in two steps: the first call on a page defines a script function in
 * that page's window, and later calls on the same page only call it.
 */
#include "mainwindow/chatpage.h"

#include "common/wordpieces.h"

#include <QNetworkAccessManager>
#include <QWebElement>
#include <QNetworkRequest>
#include <QWebSettings>

namespace {

// Refuses every request whose scheme is not allowed; the engine then gets an
// error reply and shows nothing.
class FilteringNetwork : public QNetworkAccessManager
{
public:
    // remote is false only for the Parse role; qrc is allowed either way.
    FilteringNetwork(bool remote, QObject *parent)
        : QNetworkAccessManager(parent), m_remote(remote)
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *data) override
    {
        // Lowercased, so "QRC" or "Https" match the literals below.
        const QString scheme = request.url().scheme().toLower();
        // Only GET passes, so a POST or PUT is refused even for a qrc or https address.
        const bool allowed =
            op == GetOperation
            && (scheme == QLatin1String("qrc")
                || (m_remote && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))));
        if (allowed)
            return QNetworkAccessManager::createRequest(op, request, data);
        // A copy keeps the request's other attributes and replaces only its URL; the body is
        // passed as nullptr, so the original upload data is never read.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(GetOperation, refused, nullptr);
    }

private:
    bool m_remote;
};

} // namespace

ChatPage::ChatPage(Role role, QObject *parent) : QWebPage(parent)
{
    // The manager is parented to the page and lives as long as it does.
    setNetworkAccessManager(new FilteringNetwork(role != Role::Parse, this));
    setLinkDelegationPolicy(DelegateAllLinks);
    QWebSettings *s = settings();
    // Only the View role runs scripts; Parse and Print pages stay static.
    s->setAttribute(QWebSettings::JavascriptEnabled, role == Role::View);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    // Parse loads no images; together with a manager that allows only qrc, parsing fetches nothing
    // remote.
    s->setAttribute(QWebSettings::AutoLoadImages, role != Role::Parse);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    s->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
}

bool ChatPage::acceptNavigationRequest(QWebFrame *, const QNetworkRequest &request,
                                       NavigationType type)
{
    // The page's own content is set with setHtml, which does not come here.
    if (type == NavigationTypeLinkClicked)
        emit linkClicked(request.url());
    // False for every type, including form submits and script-driven loads; a link click is only
    // reported through linkClicked.
    return false;
}

// Null means window.open and target links open nothing.
QWebPage *ChatPage::createWindow(WebWindowType) { return nullptr; }

namespace {

// Direction class of a UTF-16 code unit, as the run separation groups them:
// L left to right, R right to left, E European and A Arabic digits, S space,
// M marks that stay with the character before them, O everything else.
char directionGroup(ushort u)
{
    // A surrogate half has no direction of its own, so each half of a supplementary character
    // counts as O.
    if (QChar::isSurrogate(u))
        return 'O';
    // For example, Hebrew letters (DirR) and Arabic letters (DirAL) both map to 'R', ASCII digits
    // (DirEN) to 'E', and Arabic-Indic digits (DirAN) to 'A'.
    switch (QChar::direction(uint(u))) {
    case QChar::DirL: return 'L';
    case QChar::DirR:
    case QChar::DirAL: return 'R';
    case QChar::DirEN: return 'E';
    case QChar::DirAN: return 'A';
    case QChar::DirWS:
    case QChar::DirS:
    case QChar::DirB: return 'S';
    case QChar::DirNSM:
    // Boundary neutrals, such as zero-width joiners, stay with the character before them, just as
    // marks do.
    case QChar::DirBN: return 'M';
    default: return 'O';
    }
}

// Defines window.__velmarRuns(root) with the direction classes of Qt's
// Unicode tables as ranges.
QString runsScript()
{
    // Run-length table over all 65536 code units: starts holds the first unit of each run of equal
    // groups, and groups holds one letter per run. For example, groups O, O, L for units 0, 1, 2
    // give starts "0,2" and groups "OL".
    QString starts;
    QString groups;
    // No group letter equals 0, so unit 0 always opens the first run; starts[0] is then 0, and the
    // script's lookup always lands on a run.
    char previous = 0;
    for (uint u = 0; u <= 0xffff; ++u) {
        const char g = directionGroup(ushort(u));
        if (g == previous)
            continue;
        if (!starts.isEmpty())
            starts += QLatin1Char(',');
        starts += QString::number(u);
        groups += QLatin1Char(g);
        previous = g;
    }
    // In the script, group(u) does a binary search for the last start at or below u. For example,
    // with starts [0,2] and u=5: lo=0, hi=1, mid=1, starts[1]=2 ≤ 5, so lo=1 and the result is
    // 'L'. Text nodes without R or A characters are skipped, and a node cut into fewer than two
    // pieces is left untouched.
    return QStringLiteral("(function () {") + wordPiecesScript()
           + QStringLiteral(
               "var starts = [%1], groups = '%2';"
               "function group(u) {"
               "  var lo = 0, hi = starts.length - 1;"
               "  while (lo < hi) { var mid = (lo + hi + 1) >> 1;"
               "    if (starts[mid] <= u) lo = mid; else hi = mid - 1; }"
               "  return groups.charAt(lo); }"
               "function blank(u) { return group(u) === 'S'; }"
               // A run starts at each change of direction group, at each
               // word after a blank, and at both ends of two or more blanks.
               "function runStarter() {"
               "  var last = '', blanks = 0;"
               "  return function (s, k, end) {"
               "    var g = group(s.charCodeAt(k));"
               "    if (g === 'S') {"
               "      if (blanks++) return false;"
               "      return end < s.length && blank(s.charCodeAt(end)); }"
               "    if (g === 'M') return false;"
               "    var starts = blanks > 1 || (last !== '' && (g !== last || blanks > 0));"
               "    last = g; blanks = 0;"
               "    return starts; }; }"
               "window.__velmarRuns = function (root) {"
               "  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null, false);"
               "  var nodes = [], n;"
               "  while ((n = walker.nextNode())) nodes.push(n);"
               "  for (var i = 0; i < nodes.length; ++i) {"
               "    var t = nodes[i], s = t.data, k, g, rtl = false;"
               "    for (k = 0; k < s.length && !rtl; ++k) {"
               "      g = group(s.charCodeAt(k)); rtl = g === 'R' || g === 'A'; }"
               "    if (!rtl) continue;"
               "    var pieces = textParts(s, runStarter(), blank);"
               "    if (pieces.length < 2) continue;"
               "    t.parentNode.replaceChild(partsFragment(pieces, pieces.length), t); } };"
               "})();")
        .arg(starts, groups);
}

} // namespace

void separateDirectionRuns(const QWebElement &element)
{
    // A null element does nothing.
    if (element.isNull())
        return;
    // A non-const copy is needed, because evaluateJavaScript is not const.
    QWebElement target = element;
    // this is the element; the expression is true only when the page already defines the function.
    const QString call = QStringLiteral("window.__velmarRuns ? (window.__velmarRuns(this), true) : false");
    if (target.evaluateJavaScript(call).toBool())
        return;
    // The table is built once per process; each page's window still needs the script evaluated in
    // it once.
    static const QString script = runsScript();
    target.evaluateJavaScript(script);
    // The function now exists, so this call does the splitting.
    target.evaluateJavaScript(call);
}
