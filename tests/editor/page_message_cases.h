/*
 * Two constant tables drive the tests of the page message reader. Each row of the first pairs a
 * JSON text with the line a test must get when it reads the text and formats the result; the
 * second holds texts for which the reader must return no message at all. The rows assume a plug-in
 * with five parameters, so index 4 is the last valid one and a reader called with another count
 * would give other results. A new row reaches each test that loops over its table without further
 * changes.
 */
#pragma once
// Page messages shared by the reading tests, the delegate tests and the fuzz run:
// texts inside the protocol with what they mean, and texts outside it.

#include <string_view>

namespace cranzel::test {

// Describes a message as the tests compare it; see DescribePageMessage.
struct InsideCase {
    // The view is built from a string literal, so it stays valid for the whole run, but its length
    // is measured up to the first NUL. A text with a raw NUL inside would be cut there.
    std::string_view json;
    // The kind comes first, then its fields in a fixed order. Data bytes are lower-case hex, or
    // "none" when there are none. A key shows its code, its text in quotes, one place each for
    // shift, control and alt with a dash when not held, and the direction: "key 52 '4' S-A up" has
    // shift and alt held.
    std::string_view meaning;
};

// Integer members accept fractions, cut toward zero, and booleans, read as 1 or 0. MIDI bytes keep
// their low eight bits: 316 becomes 60, -1 becomes 255 and -256 becomes 0. The row with
// 9007199254740993, which is 2^53 + 1, must give 1; passing it through a double would round it to
// 2^53 and give 0. A parameter value is not clamped, so 1.5 comes through. Key text longer than
// four bytes is dropped whole: "a" with two combining accents takes five bytes.
inline constexpr InsideCase kInsideProtocol[] = {
    {R"({"msg":"SPVFUI","paramIdx":3,"value":0.25})", "value 3 0.25"},
    {R"({"value":1,"paramIdx":0,"msg":"SPVFUI"})", "value 0 1"},  // member order is free
    {R"({"msg":"SPVFUI","paramIdx":3.9,"value":0.5})", "value 3 0.5"},
    {R"({"msg":"SPVFUI","paramIdx":-0.5,"value":0.5})", "value 0 0.5"},  // cut toward zero
    {R"({"msg":"SPVFUI","paramIdx":true,"value":0})", "value 1 0"},
    {R"({"msg":"SPVFUI","paramIdx":4,"value":1.5,"extra":[1,{"a":null}]})", "value 4 1.5"},
    {R"({"msg":"BPCFUI","paramIdx":3})", "begin 3"},
    {R"({"msg":"BPCFUI","paramIdx":false})", "begin 0"},
    {R"({"msg":"EPCFUI","paramIdx":4.999})", "end 4"},
    {R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1})", "data 1 -1 none"},
    {R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1,"data":"QQ=="})", "data 1 -1 41"},
    {R"({"msg":"SAMFUI","msgTag":7.8,"ctrlTag":-2.9,"data":"YWJj"})", "data 7 -2 616263"},
    {R"({"msg":"SAMFUI","msgTag":true,"ctrlTag":false,"data":5})", "data 1 0 none"},  // data not a string
    {R"({"msg":"SAMFUI","msgTag":2,"ctrlTag":0,"data":null})", "data 2 0 none"},
    {R"({"msg":"SAMFUI","msgTag":2,"ctrlTag":0,"data":""})", "data 2 0 none"},
    {R"({"msg":"SAMFUI","msgTag":2,"ctrlTag":0,"data":"YW Jj"})", "data 2 0 610000"},
    {R"({"msg":"SAMFUI","msgTag":-2147483648,"ctrlTag":2147483647})", "data -2147483648 2147483647 none"},
    {R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":100})", "midi 144 60 100"},
    {R"({"msg":"SMMFUI","statusByte":316,"dataByte1":-1,"dataByte2":255.9})", "midi 60 255 255"},
    {R"({"msg":"SMMFUI","statusByte":true,"dataByte1":false,"dataByte2":-256})", "midi 1 0 0"},
    {R"({"msg":"SMMFUI","statusByte":9007199254740993,"dataByte1":0,"dataByte2":0})", "midi 1 0 0"},
    {R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":false,"C":false,"A":false,"isUp":false})", "key 65 'a' --- down"},
    {R"({"msg":"SKPFUI","keyCode":100,"utf8":"4","S":true,"C":false,"A":true,"isUp":true})", "key 52 '4' S-A up"},
    {R"({"msg":"SKPFUI","keyCode":37,"utf8":"ArrowLeft","S":false,"C":true,"A":false,"isUp":false})",
     "key 37 '' -C- down"},
    {R"({"msg":"SKPFUI","keyCode":32.5,"utf8":" ","S":false,"C":false,"A":false,"isUp":false})", "key 32 ' ' --- down"},
    {R"({"msg":"SKPFUI","keyCode":226,"utf8":"<","S":false,"C":false,"A":false,"isUp":false})", "key 0 '<' --- down"},
    {R"({"msg":"SKPFUI","keyCode":69,"utf8":"\u20ac","S":false,"C":false,"A":true,"isUp":false})",
     "key 69 '\xe2\x82\xac' --A down"},
    {R"({"msg":"SKPFUI","keyCode":0,"utf8":"\ud83d\ude00","S":false,"C":false,"A":false,"isUp":false})",
     "key 0 '\xf0\x9f\x98\x80' --- down"},
    {R"({"msg":"SKPFUI","keyCode":0,"utf8":"a\u0301\u0301","S":false,"C":false,"A":false,"isUp":false})",
     "key 0 '' --- down"},
    {R"({"msg":"SKPFUI","keyCode":0,"utf8":"","S":false,"C":false,"A":false,"isUp":true})", "key 0 '' --- up"},
};

inline constexpr std::string_view kOutsideProtocol[] = {
    "",
    "not json",
    R"({"msg":"SPVFUI","paramIdx":3,"value":0.25)",      // cut short
    R"({"msg":"SPVFUI","paramIdx":3,"value":0.25} {})",  // trailing text
    "[1,2]",
    R"("SPVFUI")",
    "42",
    "null",
    "{}",
    R"({"msg":5})",
    R"({"msg":"XYZ"})",
    R"({"msg":"spvfui","paramIdx":3,"value":0.25})",
    R"({"msg":["SPVFUI"],"paramIdx":3,"value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":3})",
    R"({"msg":"SPVFUI","value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":3,"value":"0.25"})",
    R"({"msg":"SPVFUI","paramIdx":3,"value":true})",
    R"({"msg":"SPVFUI","paramIdx":3,"value":null})",
    R"({"msg":"SPVFUI","paramIdx":"3","value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":-1,"value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":5,"value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":5.5,"value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":-1.5,"value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":4294967299,"value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":1e300,"value":0.25})",
    R"({"msg":"SPVFUI","paramIdx":3,"value":1e400})",
    R"({"msg":"SPVFUI","paramIdx":3,"value":-1e400})",
    R"({"msg":"SPVFUI","paramIdx":3,"value":NaN})",
    R"({"msg":"SPVFUI","paramIdx":3,"value":Infinity})",
    R"({"msg":"BPCFUI"})",
    R"({"msg":"BPCFUI","paramIdx":null})",
    R"({"msg":"BPCFUI","paramIdx":5})",
    R"({"msg":"EPCFUI","paramIdx":[3]})",
    R"({"msg":"EPCFUI","paramIdx":-1})",
    R"({"msg":"SAMFUI","msgTag":1})",
    R"({"msg":"SAMFUI","ctrlTag":-1})",
    R"({"msg":"SAMFUI","msgTag":"1","ctrlTag":-1})",
    R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1,"data":"="})",
    R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1,"data":"=="})",
    R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1,"data":"=A"})",
    R"({"msg":"SAMFUI","msgTag":2147483648,"ctrlTag":-1})",
    R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-2147483649})",
    R"({"msg":"SAMFUI","msgTag":1e10,"ctrlTag":-1})",
    R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60})",
    R"({"msg":"SMMFUI","statusByte":"144","dataByte1":60,"dataByte2":100})",
    R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":1e30})",
    R"({"msg":"SMMFUI","statusByte":18446744073709551615,"dataByte1":60,"dataByte2":100})",
    R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":false,"C":false,"A":false})",
    R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":0,"C":false,"A":false,"isUp":false})",
    R"({"msg":"SKPFUI","keyCode":65,"utf8":5,"S":false,"C":false,"A":false,"isUp":false})",
    R"({"msg":"SKPFUI","keyCode":"65","utf8":"a","S":false,"C":false,"A":false,"isUp":false})",
    R"({"msg":"SKPFUI","utf8":"a","S":false,"C":false,"A":false,"isUp":false})",
    R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":false,"C":false,"A":false,"isUp":"false"})",
    "{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.25,\"name\":\"\xff\"}",  // not UTF-8
    R"({"msg":"SPVFUI","paramIdx":3,"value":0.25,"name":"\ud800"})",         // a lone surrogate
};

}  // namespace cranzel::test
