// The delegate that draws table cells in their own direction: a word wider
// than its cell gets places to wrap only between the characters a reader
// sees as one.
#include "common/celldirection.h"

#include <QTableWidget>
#include <QtTest>

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

class OpenDelegate : public IsolatingDelegate
{
public:
    using IsolatingDelegate::IsolatingDelegate;
    using IsolatingDelegate::initStyleOption;
};

} // namespace

class TestCellDirection : public QObject
{
    Q_OBJECT
private slots:
    void wrapsBetweenCharacters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::newRow("skin tone") << u("\U0001F44D\U0001F3FD");
        QTest::newRow("flag") << u("\U0001F1F2\U0001F1E6");
        QTest::newRow("family") << u("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("tag flag") << u("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F");
        QTest::newRow("ideograph with a variation selector") << u("\u845B\U000E0100");
        QTest::newRow("devanagari vowel sign") << u("\u0915\u093F");
        QTest::newRow("keycap") << u("1\uFE0F\u20E3");
        QTest::newRow("e with an acute") << u("e\u0301");
        QTest::newRow("arabic letter with marks") << u("\u0628\u064E\u0651");
    }
    void wrapsBetweenCharacters()
    {
        QFETCH(QString, character);
        // A letter first, then the character and a letter in turn.
        QStringList characters{"x"};
        while (characters.size() < 80)
            characters << character << u("\u0628");
        QTableWidget table(1, 1);
        table.setWordWrap(true);
        table.setColumnWidth(0, 60);
        table.setItem(0, 0, new QTableWidgetItem(characters.join(QString())));
        OpenDelegate delegate(&table);
        QStyleOptionViewItem option;
        option.widget = &table;
        option.rect = QRect(0, 0, 60, 400);
        option.features |= QStyleOptionViewItem::WrapText;
        delegate.initStyleOption(&option, table.model()->index(0, 0));
        // The text between its isolate marks, split where it may wrap.
        QString text = option.text;
        QVERIFY(text.startsWith(QChar(0x2068)) && text.endsWith(QChar(0x2069)));
        text = text.mid(1, text.size() - 2);
        QVERIFY2(text.contains(QChar(0x200B)), "no place to wrap");
        QString joined;
        QStringList ends; // where each character of the word may end
        for (const QString &c : characters) {
            joined += c;
            ends << QString::number(joined.size());
        }
        int at = 0;
        for (const QString &piece : text.split(QChar(0x200B))) {
            at += piece.size();
            QVERIFY2(ends.contains(QString::number(at)),
                     qPrintable(QStringLiteral("a place to wrap inside a character, after %1").arg(at)));
        }
        QCOMPARE(QString(text).remove(QChar(0x200B)), joined);
    }
};

QTEST_MAIN(TestCellDirection)
#include "tst_celldirection.moc"
