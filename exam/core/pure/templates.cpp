/*
 * Holds the HTML the exam program shows: the frame of the exam page, one fragment for each
 * question type, a fixed notice, and the frame of the marks page. Both full frames carry
 * kRunsScript. Once the page's content has loaded, that script splits every laid-out text node of
 * the body into runs of one kind of writing. The exam frame's own script serves the on-screen
 * keyboard: it keeps track of the focused answer box, adds or deletes characters within the box's
 * maxlength, and refreshes the remaining-characters line beside it. The fragments hold #word#
 * placeholders that are to be replaced with the question's data.
 */
#include "core/pure/templates.h"

#include "common/wordpieces.h"

namespace {

// Built from three pieces: runKind and kIsolatePieces, then wordPiecesScript(), then the run
// splitter. runKind tests blanks first, then the ASCII and the two Arabic digit ranges, then
// Arabic signs, and only then the right-to-left ranges, so 0x60c or 0x660 inside 0x590–0x8ff is
// not taken as a letter. Each runStarter closure keeps the last kind and whether a blank came
// since it. For "ab 12": a starts (3), b does not, the blank only sets the flag, 1 starts (2), 2
// does not. Text inside TEXTAREA, SCRIPT and STYLE is left whole.
const QString kRunsScript = QString::fromUtf8(R"JS(// The web view measures a right-to-left run that shares its text node with
// another run (a number, a Latin word, a sign before a number) as if it had
// no width, and draws it over its neighbours: Arabic words, numbers, Latin
// words and signs get text nodes of their own, each starting with its first
// character; blanks stay with what precedes them. It never breaks a line
// inside a right-to-left node either, so each Arabic word after a blank
// starts a node of its own too. How many nodes a text gets, and where long
// words and joiners are cut, is the shared textParts' (wordpieces.h).
// The view lays out each line of an isolate by walking its nodes from the
// isolate's start: the isolate (dir='auto') of a text of many nodes becomes
// an embedding of the same direction.
// Blank 0, right-to-left letter 1, digit 2, left-to-right letter 3, other 4.
function runKind(u) {
    if (u == 32 || (u >= 9 && u <= 13) || u == 0xa0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200a)
        || u == 0x2028 || u == 0x2029 || u == 0x202f || u == 0x205f || u == 0x3000 || u == 0xfeff)
        return 0;
    if ((u >= 48 && u <= 57) || (u >= 0x660 && u <= 0x669) || (u >= 0x6f0 && u <= 0x6f9))
        return 2;
    if (u == 0x60c || u == 0x61b || u == 0x61f || (u >= 0x66a && u <= 0x66d) || u == 0x6d4)
        return 4;
    if ((u >= 0x590 && u <= 0x8ff) || (u >= 0xfb1d && u <= 0xfdff) || (u >= 0xfe70 && u <= 0xfefc))
        return 1;
    if ((u >= 65 && u <= 90) || (u >= 97 && u <= 122) || (u >= 0xc0 && u <= 0x24f)
        || (u >= 0x370 && u <= 0x4ff))
        return 3;
    return 4;
}
var kIsolatePieces = 64;
)JS") + wordPiecesScript() + QString::fromUtf8(R"JS(function isBlank(u) { return runKind(u) == 0; }
// A run starts at each change of kind of the characters (by their first
// letter) and at each Arabic word after a blank.
function runStarter() {
    var side = 0;
    var blank = false;
    return function (data, k) {
        var now = runKind(data.charCodeAt(k));
        if (now == 0) {
            blank = true;
            return false;
        }
        var starts = now != side || (blank && now == 1);
        blank = false;
        side = now;
        return starts;
    };
}
function splitRuns(root) {
    var texts = [];
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null, false);
    while (walker.nextNode()) {
        var name = walker.currentNode.parentNode.nodeName;
        if (name != 'TEXTAREA' && name != 'SCRIPT' && name != 'STYLE')
            texts.push(walker.currentNode);
    }
    // Every part but the last becomes a new node (or a <wbr>) before the
    // node, and the node keeps the last.
    for (var i = 0; i < texts.length; ++i) {
        var node = texts[i];
        var parts = textParts(node.data, runStarter(), isBlank);
        if (parts.length < 2)
            continue;
        var parent = node.parentNode;
        parent.insertBefore(partsFragment(parts, parts.length - 1), node);
        node.data = parts[parts.length - 1];
        if (parts.length >= kIsolatePieces && parent.getAttribute('dir') == 'auto')
            parent.style.unicodeBidi = 'embed';
    }
}
document.addEventListener('DOMContentLoaded', function () { splitRuns(document.body); });
)JS");

} // namespace

// The exam page frame. keybordvr appends to the focused text box or textarea, then cuts the value
// back to maxlength when that attribute parses. It returns 'ok' or 'no', and with no box focused
// it also shows an alert. keyborddel drops the last character. Both call textchange, which finds
// the sibling with id msgtxt and writes max minus the current length into it. Because that
// replaces the counter's nodes after load, it calls splitRuns on them again. The focus listener is
// set on the capture phase because focus events do not bubble. getPosition adds offsets along the
// offsetParent chain.
const QString htm_table = QString::fromUtf8(R"HTML(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" dir="rtl">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<title></title>
<link href="qrc:/Resources/html/stylemac.css" rel="stylesheet" type="text/css" />
</head>
<script type="text/javascript">
function keybordvr(txt) {
    var box = document.activeElement;
    if (box && (box.type == 'text' || box.type == 'textarea')) {
        box.value = box.value + txt;
        var max = parseInt(box.getAttribute('maxlength'), 10);
        if (!isNaN(max) && max > -1 && box.value.length > max)
            box.value = box.value.substring(0, max);
        textchange(box);
        return 'ok';
    }
    alert('من فضلك : ضع المؤشر حيث تريد الكتابة');
    return 'no';
}
function getPosition(element) {
    var x = 0;
    var y = 0;
    while (element) {
        x += element.offsetLeft - element.scrollLeft + element.clientLeft;
        y += element.offsetTop - element.scrollTop + element.clientTop;
        element = element.offsetParent;
    }
    return { x: x, y: y };
}
// The answer box the student types in. The keyboard link takes the focus
// when it is clicked; opening the keyboard gives it back to that box.
var typingBox = null;
document.addEventListener('focus', function (event) {
    var box = event.target;
    if (box && (box.type == 'text' || box.type == 'textarea'))
        typingBox = box;
}, true);
function typingboxback() {
    if (typingBox && document.activeElement !== typingBox)
        typingBox.focus();
}
// Where the focused answer box lies in the view: "left,top,right,bottom",
// or nothing when no answer box has the focus.
function typingboxrect() {
    var box = document.activeElement;
    if (!box || (box.type != 'text' && box.type != 'textarea'))
        return '';
    var r = box.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom].join(',');
}
function keyborddel() {
    var box = document.activeElement;
    if (box && (box.type == 'text' || box.type == 'textarea')) {
        box.value = box.value.substring(0, box.value.length - 1);
        textchange(box);
        return 'ok';
    }
    return 'no';
}
function textchange(element) {
    var max = parseInt(element.getAttribute('maxlength'), 10);
    var parent = element.parentNode;
    if (!parent)
        return;
    for (var child = parent.firstChild; child; child = child.nextSibling) {
        if (child.id == 'msgtxt') {
            if (!isNaN(max) && max > -1) {
                child.innerHTML = 'عدد الحروف المتبقية :' + (max - element.value.length);
                splitRuns(child);
            }
            break;
        }
    }
}
)HTML") + kRunsScript + QString::fromUtf8(R"HTML(</script>
<body>
<table id="table1" width="100%" border="0" cellspacing="0" cellpadding="0">
  <tr>
    <td id="top_left"></td>
    <td id="top"></td>
    <td id="top_right"></td>
  </tr>
  <tr>
    <td id="left"></td>
    <td valign="top" dir="rtl">
<div id="txt">
<div id="headtab">
<div id="basmal"><img src="qrc:/Resources/Basmala.png" alt="" /></div>
<div id="title">
<div id='mada'>#mada#</div>
<div id='userinfo'>#userinfo#</div>
<div id='velmarinfo'>#velmarinfo#</div>
<div id='total'>#total#</div>
</div>
</div>
<div id='txtab'></div>
</div>
    </td>
    <td id="right"></td>
  </tr>
  <tr>
    <td id="bot_left"></td>
    <td id="bot"></td>
    <td id="bot_right"></td>
  </tr>
</table>
</body>
</html>
)HTML");

// A question with a character limit. #mx# becomes the textarea's maxlength. The msgtxt div sits in
// the same form as the textarea, so textchange, called on each keyup, finds it among the
// textarea's siblings. The empty note div is the question's grade slot.
const QString htm_Typ11 = QString::fromUtf8(
    "<div id='soal'>السؤال رقم : #nu#</div>\n"
    "<div id='soal2'>#soal#</div>\n"
    "<div id='soaltxt'>\n"
    "<div id='notetxt'>#notetxt#</div>\n"
    "    <form>\n"
    "    <div id='msgtxt'></div>\n"
    "        <textarea id='texarea' onkeyup='textchange(this);' maxlength='#mx#'></textarea>\n"
    "        <div id='note'></div>\n"
    "    </form>\n"
    "</div>\n");

// A free-text question with no limit and no counter: its textarea has no maxlength and does not
// call textchange.
const QString htm_Typ1 = QString::fromUtf8(
    "<div id='soal'>السؤال رقم : #nu#</div>\n"
    "<div id='soal2'>#soal#</div>\n"
    "<div id='soaltxt'>\n"
    "    <form>\n"
    "        <textarea id='texarea'></textarea>\n"
    "        <div id='note'></div>\n"
    "    </form>\n"
    "</div>\n");

// A question whose answers are checked from a list. #choi# takes the whole markup of the choices,
// and the grade slot follows it on the same line.
const QString htm_Typ2 = QString::fromUtf8(
    "<div id='soal'>السؤال رقم : #nu#</div>\n"
    "<div id='soal2'>أشر على الأجوبة الصحيحة</div>\n"
    "<div id='soal2'>#soal#</div>\n"
    "<div id='soaltxt'>\n"
    "    <form>\n"
    "        #choi#        <div id='note'></div>\n"
    "    </form>\n"
    "</div>\n");

// A question with one right choice. It has the same slots as htm_Typ2, and the grade slot is on a
// line of its own.
const QString htm_Typ3 = QString::fromUtf8(
    "<div id='soal'>السؤال رقم : #nu#</div>\n"
    "<div id='soal2'>اختر الجواب الصحيح</div>\n"
    "<div id='soal2'>#soal#</div>\n"
    "<div id='soaltxt'>\n"
    "    <form>\n"
    "        #choi#\n"
    "        <div id='note'></div>\n"
    "    </form>\n"
    "</div>\n");

// A fixed notice in blue type. It has no placeholder.
const QString htm_notxt = QString::fromUtf8(
    "<font color='#0000FF'>الإدارة : لم تصل أجوبتك بالعربية لأن جهازك لا يدعم العربية وقد "
    "ألغي من التنقيط</font>");

// The marks page frame. Only #mada# is a slot in it; the table's rows are to be placed at the tr
// div. The header columns add up to 260+140+100+50+50 = 600, which is the table's width. With
// table-layout fixed and break-word, a long cell wraps inside its column instead of widening it.
// kRunsScript sits in the head and waits for DOMContentLoaded, so the body exists when it runs.
const QString htm_table_note = QString::fromUtf8(R"HTML(<!DOCTYPE html>
<html dir="rtl">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<title></title>
<link href="qrc:/Resources/html/stylemac.css" rel="stylesheet" type="text/css" />
<script type="text/javascript">
)HTML") + kRunsScript + QString::fromUtf8(R"HTML(</script>
<style type="text/css">
table { border-collapse: collapse; border-spacing: 0; background: #FFC; table-layout: fixed; }
td { border: 1px solid #006; word-wrap: break-word; }
body { font-family: tahoma; font-size: 12px; }
#note { color: #F00; font-weight: bold; }
</style>
</head>
<body dir="rtl">
<div align='center'><strong>#mada#</strong></div><br />
<table width="600" border="0" align="center">
  <tr align="center" bgcolor='#0099FF'>
    <td width="260"><strong>الاسم</strong></td>
    <td width="140"><strong>البريد</strong></td>
    <td width="100"><strong>التاريخ</strong></td>
    <td width="50"><strong>رقمه</strong></td>
    <td width="50" height="40"><strong>النقطة</strong></td>
  </tr>
<div id='tr'></div>
</table>
</body>
</html>
)HTML");
