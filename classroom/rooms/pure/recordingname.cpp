/*
 * Builds a lecture recording's file name. recordingRoomPart drops control and format characters,
 * spaces, slashes, backslashes and leading dots from the room name, then cuts it to kMaxRoomPart;
 * recordingFileName adds the date, the time, an optional counter and ".mp3".
 */
#include "rooms/pure/recordingname.h"

QString recordingRoomPart(const QString &roomName)
{
    QString out;
    out.reserve(roomName.size());
    for (int i = 0; i < roomName.size(); ++i) {
        const QChar c = roomName.at(i);
        // Whole characters: a format character may lie beyond the first plane.
        const bool pair = c.isHighSurrogate() && i + 1 < roomName.size()
                          && roomName.at(i + 1).isLowSurrogate();
        const QChar::Category category =
            QChar::category(pair ? QChar::surrogateToUcs4(c, roomName.at(i + 1)) : c.unicode());
        // A dot counts as leading while nothing has been kept, so in " ..x" every dot goes, and
        // "Math 101" becomes "Math101".
        const bool dropped = category == QChar::Other_Control || category == QChar::Other_Format
                             || c == QLatin1Char(' ') || c == QLatin1Char('/')
                             || c == QLatin1Char('\\') || (out.isEmpty() && c == QLatin1Char('.'));
        if (!dropped)
            out += roomName.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    // Keep a surrogate pair whole when cutting.
    if (out.size() > kMaxRoomPart) {
        int cut = kMaxRoomPart;
        // A high surrogate at the cut would leave half a pair, so the cut moves back one.
        if (out.at(cut - 1).isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    return out;
}

QString recordingFileName(const QString &roomName, const QDateTime &when, int n)
{
    QString name = recordingRoomPart(roomName) + QLatin1Char('_')
                   + when.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_')
                   + when.toString(QStringLiteral("HH.mm.ss"));
    // Any n below 2 adds no counter; n of 3 adds "-3".
    if (n >= 2)
        name += QLatin1Char('-') + QString::number(n);
    return name + QStringLiteral(".mp3");
}
