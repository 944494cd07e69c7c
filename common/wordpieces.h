// Cutting of texts into text nodes for the web view, shared by the pages of
// both programs.
#pragma once

#include "common/graphemes.h"

#include <QString>

// Script that defines textParts(data, runStarts, blank): the text data as the
// parts that become its text nodes, a null standing for a <wbr> between two
// of them; the text itself is unchanged.
// - A part never ends inside a character as the reader sees it
//   (clusterEnd, graphemes.h), but for a joiner or non-joiner that ends a
//   word: the view draws nothing of a word that ends in one (and shows no
//   joining form for one anyway), so it gets a part of its own, as does one
//   that starts a text.
// - A new part starts where runStarts(data, k, end) asks for one at the
//   character that starts at k and ends at end (each page has its own runs;
//   it is asked about every character in turn, blank(u) telling the
//   characters that end a word). The view takes time for every text node, so
//   a text whose kind changes at every letter must cost it no more than a
//   text of words does: a text gets at most kRunReserve parts and one more
//   for every kRunLetters characters read so far. In a text that wants more,
//   a word in which more than kWordRuns runs would start keeps only the cuts
//   of a long word (the view draws such pieces in their box, and draws short
//   parts of several kinds past it or over each other), and the rest of the
//   text once it has no parts to spare is cut as one long word, blanks and
//   all.
// - A word longer than kWordPiece characters costs the view time for every
//   letter when it has to break it at the end of a line, and the view may
//   draw the rest of such a word past the edge of its box: it is cut into
//   pieces of at most that many characters, with a <wbr> between them. Each
//   piece is shaped on its own, so a cut falls after a letter that does not
//   join the next one whenever the word has one in reach.
// Also partsFragment(parts, count): the first count parts as nodes (a <wbr>
// for a null). The view takes time for every sibling of a node it inserts,
// and lays out each line of a block by its siblings: more than kGroupNodes
// parts go in inline groups of kGroupNodes each (an element that no style
// sheet names), so that a long text costs it no more than several short ones.
inline QString wordPiecesScript()
{
    return graphemesScript() + QString::fromUtf8(R"JS(var kWordPiece = 16;
var kWordRuns = 4;
var kRunLetters = 4;
var kRunReserve = 256;
// An Arabic letter that joins the letter after it (the tatweel too).
function joinsNext(u) {
    if (u >= 0x626 && u <= 0x64a)
        return !(u == 0x627 || u == 0x629 || (u >= 0x62f && u <= 0x632) || u == 0x648);
    return u == 0x620 || u == 0x66e || u == 0x66f || (u >= 0x678 && u <= 0x687)
        || (u >= 0x69a && u <= 0x6bf) || u == 0x6c1 || u == 0x6c2 || u == 0x6cc || u == 0x6ce
        || u == 0x6d0 || u == 0x6d1 || (u >= 0x6fa && u <= 0x6fc) || u == 0x6ff
        || (u >= 0x750 && u <= 0x77f) || (u >= 0x8a0 && u <= 0x8bd);
}
// An Arabic letter that joins the letter before it.
function joinsPrevious(u) {
    return (u >= 0x620 && u <= 0x64a && u != 0x621) || (u >= 0x66e && u <= 0x6d3 && u != 0x674)
        || u == 0x6d5 || u == 0x6ee || u == 0x6ef || (u >= 0x6fa && u <= 0x6fc) || u == 0x6ff
        || (u >= 0x750 && u <= 0x77f) || (u >= 0x8a0 && u <= 0x8bd);
}
function isJoiner(u) { return u == 0x200c || u == 0x200d; }
// Whether a cut between the characters that start at a and at b (the next)
// would part two joined letters or end a piece in a joiner.
function joinedAcross(data, a, b) {
    return isJoiner(data.charCodeAt(b - 1))
        || (joinsNext(data.charCodeAt(a)) && joinsPrevious(data.charCodeAt(b)));
}
// Appends the text p to parts, a joiner that starts it or ends its word (before
// its blanks) apart.
function pushPart(parts, p, blank) {
    var a = 0, b = p.length;
    while (a < b && isJoiner(p.charCodeAt(a)))
        ++a;
    while (b > a && blank(p.charCodeAt(b - 1)))
        --b;
    var e = b;
    while (e > a && isJoiner(p.charCodeAt(e - 1)))
        --e;
    if (e == a || (a == 0 && e == b)) {
        parts.push(p);
        return;
    }
    if (a > 0)
        parts.push(p.substring(0, a));
    parts.push(p.substring(a, e == b ? p.length : e));
    if (e < b)
        parts.push(p.substring(e));
}
var kGroupNodes = 256;
function partsFragment(parts, count) {
    var fragment = document.createDocumentFragment(), holder = fragment;
    for (var p = 0; p < count; ++p) {
        if (count > kGroupNodes && p % kGroupNodes == 0) {
            holder = document.createElement('velmar-parts');
            fragment.appendChild(holder);
        }
        holder.appendChild(parts[p] === null ? document.createElement('wbr')
                                             : document.createTextNode(parts[p]));
    }
    return fragment;
}
function textParts(data, runStarts, blank) {
    // The characters: where each starts, whether a run starts there, whether
    // it is a blank.
    var at = [], run = [], gap = [];
    for (var k = 0; k < data.length;) {
        var end = clusterEnd(data, k, data.length);
        at.push(k);
        run.push(runStarts(data, k, end));
        gap.push(blank(data.charCodeAt(k)));
        k = end;
    }
    // The words whose kind changes more often than words do: their letters
    // are counted across their runs for the cuts of a long word, and in a
    // text that wants more runs than it may have parts they keep only those
    // cuts.
    var wanted = 0;
    for (var r = 1; r < run.length; ++r) {
        if (run[r])
            ++wanted;
    }
    var over = wanted >= kRunReserve + at.length / kRunLetters;
    var mixed = [];
    for (var w = 0; w < at.length;) {
        if (gap[w]) {
            mixed.push(false);
            ++w;
            continue;
        }
        var e = w + 1, inner = 0;
        for (; e < at.length && !gap[e]; ++e) {
            if (run[e])
                ++inner;
        }
        for (var i = w; i < e; ++i) {
            mixed.push(inner > kWordRuns);
            if (over && inner > kWordRuns && i > w)
                run[i] = false;
        }
        w = e;
    }
    var parts = [];
    var piece = 0;
    var word = []; // where the characters of the word since its last cut start
    var spent = false; // no parts to spare: the rest is cut as one long word
    for (var c = 0; c < at.length; ++c) {
        var k = at[c];
        if (run[c] && k > piece && !spent) {
            spent = parts.length >= kRunReserve + (c + 1) / kRunLetters;
            if (!spent) {
                pushPart(parts, data.substring(piece, k), blank);
                piece = k;
                if (!mixed[c])
                    word.length = 0;
            }
        }
        if (gap[c] && !spent) {
            word.length = 0;
        } else if (word.push(k) > kWordPiece) {
            // The cut goes where the part being built starts at the earliest.
            var cut = word.length - 1;
            for (var i = cut; i > 0 && word[i] >= piece; --i) {
                if (!joinedAcross(data, word[i - 1], word[i])) {
                    cut = i;
                    break;
                }
            }
            if (word[cut] > piece)
                pushPart(parts, data.substring(piece, word[cut]), blank);
            parts.push(null);
            piece = word[cut];
            word = word.slice(cut);
        }
    }
    pushPart(parts, data.substring(piece), blank);
    return parts;
}
)JS");
}
