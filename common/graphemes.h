// Characters as the reader sees them (extended grapheme clusters), for the
// page scripts of both programs: a text node is never cut inside one.
#pragma once

#include "common/graphemetable.h"

#include <QString>

// Script that defines graphemeClass(u) and clusterEnd(data, k, to): the end
// of the character that starts at k in data (a letter with its marks, a
// pictograph with its modifiers and joined pictographs, a flag's two regional
// indicators, a Hangul syllable's jamo), before to.
inline QString graphemesScript()
{
    QString starts;
    starts.reserve(kGraphemeRanges * 7);
    for (int i = 0; i < kGraphemeRanges; ++i) {
        if (i > 0)
            starts += QLatin1Char(',');
        starts += QString::number(kGraphemeStarts[i]);
    }
    return QStringLiteral("var graphemeStarts = [") + starts
           + QStringLiteral("], graphemeClasses = '") + QLatin1String(kGraphemeClasses)
           + QString::fromUtf8(R"JS(';
// The class of code point u (graphemetable.h); a Hangul syllable is Y (LV)
// or Z (LVT).
function graphemeClass(u) {
    if (u >= 0x20 && u < 0x7f)
        return 'o';
    var lo = 0, hi = graphemeStarts.length - 1;
    while (lo < hi) {
        var mid = (lo + hi + 1) >> 1;
        if (graphemeStarts[mid] <= u)
            lo = mid;
        else
            hi = mid - 1;
    }
    var c = graphemeClasses.charAt(lo);
    return c != 'H' ? c : (u - 0xac00) % 28 ? 'Z' : 'Y';
}
// The code point at k, a surrogate pair read whole (a lone half as itself).
function codePointAt(data, k, to) {
    var u = data.charCodeAt(k);
    if (u >= 0xd800 && u < 0xdc00 && k + 1 < to) {
        var w = data.charCodeAt(k + 1);
        if (w >= 0xdc00 && w < 0xe000)
            return 0x10000 + ((u - 0xd800) << 10) + (w - 0xdc00);
    }
    return u;
}
function clusterEnd(data, k, to) {
    var u = codePointAt(data, k, to);
    var n = k + (u > 0xffff ? 2 : 1);
    var c = graphemeClass(u);
    if (c == 'r')
        return n < to && data.charCodeAt(n) == 10 ? n + 1 : n;
    if (c == 'n' || c == 'c')
        return n;
    // pictograph: what came so far is a pictograph and extenders; joined: the
    // joiner before n follows such a pictograph; indicators: regional
    // indicators in a row.
    var pictograph = c == 'x', joined = false, indicators = c == 'i' ? 1 : 0;
    while (n < to) {
        var v = codePointAt(data, n, to);
        var d = graphemeClass(v);
        var together;
        if (d == 'r' || d == 'n' || d == 'c')
            together = false;
        else if (d == 'e' || d == 'z' || d == 's' || c == 'p')
            together = true;
        else if (c == 'L')
            together = d == 'L' || d == 'V' || d == 'Y' || d == 'Z';
        else if (c == 'V' || c == 'Y')
            together = d == 'V' || d == 'T';
        else if (c == 'T' || c == 'Z')
            together = d == 'T';
        else if (c == 'z')
            together = d == 'x' && joined;
        else
            together = c == 'i' && d == 'i' && indicators % 2 == 1;
        if (!together)
            break;
        joined = d == 'z' && pictograph;
        pictograph = d == 'x' || (d == 'e' && pictograph);
        indicators = d == 'i' ? indicators + 1 : 0;
        c = d;
        n += v > 0xffff ? 2 : 1;
    }
    return n;
}
)JS");
}
