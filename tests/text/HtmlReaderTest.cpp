#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "text/HtmlReader.h"
#include "text/TextContent.h"

namespace tovra {
namespace {

TEST(HtmlReaderTest, GivesTheTextAReaderSees) {
    struct Case {
        std::string html;
        std::string text;
    };
    const Case cases[] = {
        {"<p>Tom &amp; Jerry</p><p>second&nbsp;line</p>", "Tom & Jerry\nsecond line"},
        {"<html><head><style>p{color:red}</style><title>t</title></head><body>a<br>b</body></html>", "a\nb"},
        {"<ul><li>one</li><li>two</li></ul>", "one\ntwo"},
        {"<img src=\"x.png\">caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
        // White space collapses between words and vanishes at line edges; <pre> keeps it.
        {"  <div>\n  a \t  b  </div>\n<div> c</div>  ", "a b\nc"},
        {"<pre>\n  x = 1;\n\n\ty</pre>after", "  x = 1;\n\n\ty\nafter"},
        {"<pre>\r\na\r\nb\rc</pre>", "a\nb\nc"},
        {"a&nbsp;&nbsp;b c\xc2\xa0\xc2\xa0" "d", "a  b c  d"},
        // Inline markup joins words; blocks and breaks part them, however many meet.
        {"<b>bo</b><i>ld</i> <span>x</span>", "bold x"},
        {"<div><div><p>a</p></div></div><div>b<br></div><p>c</p>", "a\nb\nc"},
        {"a<br><br>b", "a\n\nb"},
        // A table reads as rows of tab-separated cells.
        {"<table><tr><th>k</th><th>v</th></tr><tr><td>a</td><td></td><td>c</td></tr></table>", "k\tv\na\t\tc"},
        // Script, style, comments and declarations are no text; a ">" in a quoted value does not end a tag.
        {"<!DOCTYPE html><!-- <p>hidden</p> -->x<script>if (a < b) document.write('<p>')</script>y", "xy"},
        {"<a title=\"1 > 0\" href='>'>link</a>", "link"},
        {"<STYLE type=text/css>p{}</STYLE >A<Script>x</SCRIPT>B", "AB"},
        // References: named, numeric, legacy ones without ";", and "&" that starts none.
        {"&lt;b&gt; &#65;&#x42;&#X43; &eacute;&copy2024 &euro;", "<b> ABC \xc3\xa9\xc2\xa9" "2024 \xe2\x82\xac"},
        {"&amp;lt; AT&T &unknown; & &#; &#x110000; &#128;", "&lt; AT&T &unknown; & &#; \xef\xbf\xbd \xe2\x82\xac"},
        // Stray "<" is text; an unclosed tag or comment takes the rest.
        {"1 < 2 <3 a<", "1 < 2 <3 a<"},
        {"shown<!-- never closed <b>lost</b>", "shown"},
        {"shown<a href=\"never closed>lost", "shown"},
    };
    for (const Case& c : cases) EXPECT_EQ(plainTextFromHtml(c.html), c.text) << c.html;
}

TEST(HtmlReaderTest, ReadsTheEncodingTheDocumentDeclares) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {std::string("\xff\xfe<\0b\0>\0\xe9\0", 10), "\xc3\xa9"},            // UTF-16 LE with a byte-order mark
        {std::string("\xfe\xff\0<\0i\0>\0\xe9", 10), "\xc3\xa9"},            // UTF-16 BE
        {"\xef\xbb\xbf<p>caf\xc3\xa9</p>", "caf\xc3\xa9"},                    // UTF-8 with a byte-order mark
        {"<meta charset=\"iso-8859-1\"><p>caf\xe9 \x80</p>", "caf\xc3\xa9 \xe2\x82\xac"},  // read as windows-1252
        {"<meta http-equiv=Content-Type content='text/html; charset=windows-1251'>\xcf\xf0\xe8", "\xd0\x9f\xd1\x80\xd0\xb8"},
        {"<meta charset=no-such-charset>ok", "ok"},
        {std::string("bad \xff byte\0", 11), "bad \xef\xbf\xbd byte"},        // ill-formed UTF-8, a trailing NUL
    };
    for (const Case& c : cases) {
        const std::string text = plainTextFromHtml(c.bytes);
        EXPECT_EQ(text, c.text) << c.bytes;
        EXPECT_TRUE(isValidUtf8(text));
    }
}

// Copied markup decides neither how long the reading takes nor how much of it is read: deep
// nesting, many unclosed tags or comments cost one pass, and a document larger than the limit
// is read up to the limit.
TEST(HtmlReaderTest, HostileMarkupCostsOnePass) {
    std::string nested;
    for (int i = 0; i < 40000; ++i) nested += "<b><i>";
    nested += "deep";
    EXPECT_EQ(plainTextFromHtml(nested), "deep");

    std::string unclosed(200000, '<');
    for (std::size_t i = 1; i < unclosed.size(); i += 2) unclosed[i] = 'a';
    EXPECT_EQ(plainTextFromHtml(unclosed), "");

    std::string scripts;
    for (int i = 0; i < 20000; ++i) scripts += "<script>x</scrip";
    EXPECT_EQ(plainTextFromHtml("a" + scripts), "a");

    std::string large = "<p>start</p>";
    while (large.size() < htmlReadLimit) large += "<p>filler words of a long page</p>";
    large += "<p>beyond the limit</p>";
    const std::string text = plainTextFromHtml(large);
    EXPECT_TRUE(text.starts_with("start\nfiller"));
    EXPECT_EQ(text.find("beyond"), std::string::npos);
}

}  // namespace
}  // namespace tovra
