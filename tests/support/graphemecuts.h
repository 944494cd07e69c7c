// Characters made of several code points (grapheme clusters), and a check
// that text nodes of a page are cut only between such characters. Header
// only; shared by the chat view's and the exam pages' tests.
#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QVector>

struct ClusterCase
{
    const char *name;
    QString character;
};

// One of each kind of character that a cut between code points would break.
inline QVector<ClusterCase> clusterCases()
{
    const auto u = [](const char *utf8) { return QString::fromUtf8(utf8); };
    return {
        {"skin tone", u("\U0001F44D\U0001F3FD")},
        {"flag", u("\U0001F1F2\U0001F1E6")},
        {"family", u("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
        {"tag flag", u("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")},
        {"ideograph with a variation selector", u("\u845B\U000E0100")},
        {"devanagari vowel sign", u("\u0915\u093F")},
        {"keycap", u("1\uFE0F\u20E3")},
        {"e with an acute", u("e\u0301")},
        {"arabic letter, joiner", u("\u0628\u200D")},
        {"arabic letter with marks", u("\u0628\u064E\u0651")},
    };
}

// The places, shown as "before|after", where a text node of nodes (a null
// value stands for a <wbr>) starts inside a character; a node of joiners
// alone (and blanks) may stand apart, as the pages keep them.
inline QStringList cutsInsideCharacters(const QJsonArray &nodes)
{
    QString text;
    QVector<int> cuts;
    QStringList after; // the node that starts at each cut
    for (const QJsonValue &n : nodes) {
        if (!n.isString())
            continue;
        if (!text.isEmpty()) {
            cuts << text.size();
            after << n.toString();
        }
        text += n.toString();
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    const QRegularExpression joinersAlone(QStringLiteral("^[\\x{200C}\\x{200D}]+\\s*$"));
    QStringList bad;
    for (int i = 0; i < cuts.size(); ++i) {
        const int cut = cuts.at(i);
        characters.setPosition(cut);
        if (characters.isAtBoundary() || joinersAlone.match(after.at(i)).hasMatch())
            continue;
        bad << text.mid(qMax(0, cut - 4), cut - qMax(0, cut - 4)) + QStringLiteral("|")
                   + text.mid(cut, 4);
    }
    return bad;
}
