// The tokenizer: byte classes, token rules, comments and continuations,
// positions (also on very long input), backup, quoted literals, keyword
// and constant lookups, and the name lists.
#include "CXScriptPoint.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXVarref.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Every token of a text as "class:token", with "EOL" for line ends and
// "ERR" for a tokenizer error; stops at the end of the text.
Strings tokensOf(const std::string &text, bool escapes = false) {
    CXScriptPoint point(nullptr, nullptr, text.c_str());
    point.escapes = escapes;
    Strings out;
    for (int guard = 0; guard < 1000; ++guard) {
        TokenClass tc;
        const int r = point.nextToken(tc);
        if (r == PS_EOF) break;
        if (r == PS_ERROR) {
            out.push_back("ERR");
            break;
        }
        // nextToken reports a line end, and skipLine moves on to what follows it. If nothing
        // follows, the loop ends here after the EOL is recorded.
        if (r == PS_EOL) {
            out.push_back("EOL");
            if (point.skipLine() == PS_EOF) break;
            continue;
        }
        // The class is printed as its enum number, so the tables below depend on the values of
        // TokenClass: 14 is a word, 7 a number, 5 an operator run, 6 a minus and 16 a quoted
        // literal.
        out.push_back(std::to_string(int(tc)) + ":" + std::string(point.getToken().view()));
    }
    return out;
}

class ScriptPoint : public ScriptTest {};

TEST_F(ScriptPoint, EveryByteHasItsClass) {
    auto expected = [](int b) -> int {
        // Zero has to come first: strchr also finds the terminator of its string, so a 0 byte
        // would pass as an operator.
        if (b == 0) return TC_END;
        if (b == '\n') return TC_EOL;
        if (b == '\t' || b == '\r' || b == ' ') return TC_SPACE;
        if (b == '#') return TC_COMMENT;
        if (std::strchr("!%&*+/<=>^|~", b) || b == 0xAD || b == 0xB2 || b == 0xB3) return TC_OPERATOR;
        if (b == '-') return TC_MINUS;
        if ((b >= '0' && b <= '9') || b == '.') return TC_NUMBER;
        if (b == '(') return TC_LPAREN;
        if (b == ')') return TC_RPAREN;
        if (b == '[' || b == '{') return TC_LBRACKET;
        if (b == ']' || b == '}') return TC_RBRACKET;
        if (b == ',') return TC_COMMA;
        if (b == ';') return TC_SEMICOLON;
        if (b == '\\' || b == 0xC2) return TC_CONTINUATION;
        if (b == '"') return TC_QUOTE;
        return TC_IDENTIFIER;
    };
    for (int b = 0; b < 256; ++b) EXPECT_EQ(int(charClass[b]), expected(b)) << "byte " << b;
}

TEST_F(ScriptPoint, TokenRules) {
    // A digit starts a run that also takes a to f, so 12abcg splits at g. A sign joins a number
    // only right after its exponent letter: 0x1F ends before the plus while 1e+5 stays whole. The
    // form of the number is not checked, so 1.2.3 is one token. Two minus signs make a comment
    // only when they are adjacent.
    struct Case {
        std::string text;
        Strings tokens;
    } cases[] = {
        {"put x into y", {"14:put", "14:x", "14:into", "14:y"}},
        {"a<=b x <> y", {"14:a", "5:<=", "14:b", "14:x", "5:<>", "14:y"}},
        {"a =< b", {"14:a", "5:=<", "14:b"}},  // one run of operator bytes
        {"1.2.3 cxhome.cx", {"7:1.2.3", "14:cxhome.cx"}},
        {"0x1F+1e+5 12abcg 3E-2", {"7:0x1F", "5:+", "7:1e+5", "7:12abc", "14:g", "7:3E-2"}},
        {"f(a, b)", {"14:f", "8:(", "14:a", "12:,", "14:b", "9:)"}},
        {"x[1]{2}", {"14:x", "10:[", "7:1", "11:]", "10:{", "7:2", "11:}"}},
        {"say \"two words\"", {"14:say", "16:two words"}},
        {"\"\"", {"16:"}},
        {"a -- comment\nb", {"14:a", "EOL", "14:b"}},
        {"a - - b", {"14:a", "6:-", "6:-", "14:b"}},
        {"a-b", {"14:a", "6:-", "14:b"}},
        {"a # comment\nb", {"14:a", "EOL", "14:b"}},
        {"a;b", {"14:a", "EOL", "14:b"}},
        {"$HOME's ?@`", {"14:$HOME's", "14:?@`"}},
        {"a\xb2" "b", {"14:a", "5:\xb2", "14:b"}},
        {"-- only a comment", {}},
        {"", {}},
    };
    // In the \xb2 row the C++ literal is split because b is a hex digit and would be read as part
    // of the escape.
    for (const Case &c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

TEST_F(ScriptPoint, IdentifiersAreLowercasedIntoTheBuffer) {
    CXScriptPoint point(nullptr, nullptr, "MouseUp 42 \"Quoted\"");
    TokenClass tc;
    ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
    EXPECT_EQ(point.getToken().view(), "MouseUp");
    EXPECT_STREQ(point.getTokenBuffer(), "mouseup");
    // Numbers and literals leave no word in the buffer for a lookup.
    ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
    EXPECT_STREQ(point.getTokenBuffer(), "");
    ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
    EXPECT_EQ(point.getToken().view(), "Quoted");
    EXPECT_STREQ(point.getTokenBuffer(), "");
}

TEST_F(ScriptPoint, LinesAndColumns) {
    // After each token: line and column.
    struct Step {
        const char *token;
        uint32_t line, column;
    };
    const std::string text = "put  x\n  into y\\\n   z -- c\nend";
    const std::vector<Step> steps = {
        {"put", 1, 4}, {"x", 1, 7}, {"EOL", 2, 1}, {"into", 2, 7}, {"y", 2, 9},
        {"z", 3, 5},   {"EOL", 4, 1}, {"end", 4, 4},
    };
    CXScriptPoint point(nullptr, nullptr, text.c_str());
    for (const Step &s : steps) {
        TokenClass tc;
        const int r = point.nextToken(tc);
        if (std::string(s.token) == "EOL") {
            ASSERT_EQ(r, PS_EOL);
            ASSERT_EQ(point.skipLine(), PS_NORMAL);
        } else {
            ASSERT_EQ(r, PS_NORMAL);
            EXPECT_EQ(point.getToken().view(), s.token);
        }
        EXPECT_EQ(point.getLine(), s.line) << s.token;
        EXPECT_EQ(point.getColumn(), s.column) << s.token;
    }
    // The place of a statement or error: where the token before the last
    // one began ("end" follows a line end: column 1).
    EXPECT_EQ(point.getTokenColumn(), 1);

    CXScriptPoint two(nullptr, nullptr, "go to card 3");
    TokenClass tc;
    for (int i = 0; i < 3; ++i) two.nextToken(tc);
    EXPECT_EQ(two.getTokenColumn(), 4);  // "to"
}

TEST_F(ScriptPoint, ContinuationsJoinLines) {
    // The rest of a line after the continuation byte is dropped together with its line end, so no
    // EOL comes out.
    EXPECT_EQ(tokensOf("put 1 + \\\n   2"), (Strings{"14:put", "7:1", "5:+", "7:2"}));
    EXPECT_EQ(tokensOf("put 1 \\ anything here\n 2"), (Strings{"14:put", "7:1", "7:2"}));
    EXPECT_EQ(tokensOf("a \xc2\nb"), (Strings{"14:a", "14:b"}));
    // A continued line may itself be blank, a comment or continued.
    EXPECT_EQ(tokensOf("a \\\n\nb"), (Strings{"14:a", "EOL", "14:b"}));
    EXPECT_EQ(tokensOf("a \\\n -- c\nb"), (Strings{"14:a", "EOL", "14:b"}));
    EXPECT_EQ(tokensOf("a \\\n \\\n b"), (Strings{"14:a", "14:b"}));
    EXPECT_EQ(tokensOf("a \\"), (Strings{"14:a"}));

    CXScriptPoint point(nullptr, nullptr, "x \\\n  y");
    TokenClass tc;
    point.nextToken(tc);
    point.nextToken(tc);
    EXPECT_EQ(point.getLine(), 2);
    EXPECT_EQ(point.getColumn(), 4);
}

TEST_F(ScriptPoint, QuotedLiteralsAndEscapes) {
    EXPECT_EQ(tokensOf("\"a\\\"b\" c", false), (Strings{"16:a\\", "14:b", "ERR"}));
    EXPECT_EQ(tokensOf("\"a\\\"b\" c", true), (Strings{"16:a\\\"b", "14:c"}));
    EXPECT_EQ(tokensOf("\"end\\", true), (Strings{"ERR"}));

    // The failures above may have filled the log. A literal cannot run over a line end, and the
    // entry gives column 1 because an error is placed at the token before the failing one, here
    // put.
    parse.clear();
    CXScriptPoint point(nullptr, nullptr, "put \"open\nx");
    TokenClass tc;
    ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
    EXPECT_EQ(point.nextToken(tc), PS_ERROR);
    EXPECT_EQ(logText(parse), "249,1,1,\"open");
}

TEST_F(ScriptPoint, BackupTwoLevelsThenComplain) {
    CXScriptPoint point(nullptr, nullptr, "one two three");
    TokenClass tc;
    point.nextToken(tc);
    point.nextToken(tc);
    point.nextToken(tc);
    // three ends at 13, so the column is 14. Each backup goes to the start of a token, 9 for three
    // and then 5 for two, and clears the current token.
    EXPECT_EQ(point.getColumn(), 14);
    point.backup();
    EXPECT_EQ(point.getColumn(), 9);
    EXPECT_EQ(point.getToken().length, 0u);
    point.nextToken(tc);  // the same token again, the levels kept
    EXPECT_EQ(point.getToken().view(), "three");
    point.backup();
    point.backup();
    EXPECT_EQ(point.getColumn(), 5);
    EXPECT_EQ(point.getTokenColumn(), 5);
    testing::internal::CaptureStderr();
    // Only two starts are remembered. A third backup prints the complaint and leaves the point at
    // 9, the start of the last token read, so reading can go on.
    point.backup();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CXScriptPoint: ERROR tried to backup thrice\n");
    EXPECT_EQ(point.getColumn(), 9);
    point.nextToken(tc);
    EXPECT_EQ(point.getToken().view(), "three");  // went to the last token's start

    // At the very start there is nothing to step back over twice.
    CXScriptPoint start(nullptr, nullptr, "word");
    // After one token there is one step to take back. The second complains as above, and word can
    // still be read.
    start.nextToken(tc);
    start.backup();
    testing::internal::CaptureStderr();
    start.backup();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CXScriptPoint: ERROR tried to backup thrice\n");
    start.nextToken(tc);
    EXPECT_EQ(start.getToken().view(), "word");
}

TEST_F(ScriptPoint, KeywordLookups) {
    constexpr uint16_t ANY_CODE = 0xFFFF;  // the word has no code of its own
    // put is a command but not a factor, so the table asked for decides. -1 and KT_COUNT lie just
    // outside the tables and must give no match instead of being used as an index.
    struct Case {
        const char *text;
        int table;
        int result;
        uint32_t type;
        uint16_t code;
    } cases[] = {
        {"PUT", KT_COMMAND, PS_NORMAL, KW_COMMAND, 71},
        {"put", KT_FACTOR, PS_NO_MATCH, 0, 0},
        {"<>", KT_FACTOR, PS_NORMAL, KW_BINARY_OP, 19},
        {"Of", KT_FACTOR, PS_NORMAL, KW_PREP_OF, 8},
        {"the", KT_FACTOR, PS_NORMAL, KW_THE, ANY_CODE},
        {"=<", KT_FACTOR, PS_NO_MATCH, 0, 0},
        {"\"put\"", KT_COMMAND, PS_NO_MATCH, 0, 0},
        {"71", KT_COMMAND, PS_NO_MATCH, 0, 0},
        {"put", -1, PS_NO_MATCH, 0, 0},
        {"put", KT_COUNT, PS_NO_MATCH, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The word before must not leak into the lookup of a number or literal.
        const std::string text = std::string("put ") + c.text;
        CXScriptPoint point(nullptr, nullptr, text.c_str());
        TokenClass tc;
        point.nextToken(tc);
        ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
        const CXKeywordEntry *entry = nullptr;
        EXPECT_EQ(point.lookupKeyword(c.table, entry), c.result);
        if (c.result == PS_NORMAL) {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->type, c.type);
            if (c.code != ANY_CODE) {
                EXPECT_EQ(entry->code, c.code);
            }
        }
    }

    // skipToken consumes a word only if its type and code both fit, and code 0 accepts any code.
    // On no match it steps back, which is why x can be read afterwards and on can be tried twice.
    // At the line end it returns PS_EOL.
    CXScriptPoint point(nullptr, nullptr, "of x on\n");
    EXPECT_EQ(point.skipToken(KT_FACTOR, KW_PREP_OF, 8), PS_NORMAL);
    EXPECT_EQ(point.skipToken(KT_FACTOR, KW_PREP_OF, 8), PS_NO_MATCH);  // x, stepped back
    TokenClass tc;
    point.nextToken(tc);
    EXPECT_EQ(point.getToken().view(), "x");
    EXPECT_EQ(point.skipToken(KT_FACTOR, KW_PREP_OF, 8), PS_NO_MATCH);  // "on" has code 9
    EXPECT_EQ(point.skipToken(KT_FACTOR, KW_PREP_OF, 0), PS_NORMAL);   // any code
    EXPECT_EQ(point.skipToken(KT_FACTOR, KW_PREP_OF, 0), PS_EOL);
}

TEST_F(ScriptPoint, BuiltInConstants) {
    // CX_NO_NUMBER marks a text-only constant, so empty and return must come out as VK_TEXT. comma
    // is both "," and 44. The text of NULL is built with a count because a string made from "\0"
    // would be empty.
    struct Case {
        const char *word;
        int result;
        std::string text;
        double number;
    } cases[] = {
        {"NULL", PS_NORMAL, std::string(1, '\0'), 0},
        {"Pi", PS_NORMAL, "3.14159265358979323846", M_PI},
        {"empty", PS_NORMAL, "", CX_NO_NUMBER},
        {"return", PS_NORMAL, "\n", CX_NO_NUMBER},
        {"comma", PS_NORMAL, ",", 44},
        {"zero", PS_NORMAL, "0", 0},
        {"nonesuch", PS_NO_MATCH, "", 0},
        {"\"pi\"", PS_NO_MATCH, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        CXScriptPoint point(nullptr, nullptr, c.word);
        TokenClass tc;
        ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
        // The caller owns the node that a match returns, hence the delete at the end. On no match
        // it has to stay null.
        CXExpression *node = nullptr;
        EXPECT_EQ(point.lookupConstant(node), c.result);
        if (c.result != PS_NORMAL) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        CXEvalContext ctx;
        EXPECT_EQ(node->eval(ctx), 1);
        EXPECT_EQ(std::string(ctx.text.view()), c.text);
        if (c.number == CX_NO_NUMBER) {
            EXPECT_EQ(ctx.kind, VK_TEXT);
        } else {
            EXPECT_EQ(ctx.kind, VK_BOTH);
            EXPECT_DOUBLE_EQ(ctx.number, c.number);
        }
        delete node;
    }
}

TEST_F(ScriptPoint, NameListsFollowTheTables) {
    // Every line is a name of the asked type, in table order, none missing.
    struct Case {
        int table;
        uint32_t type;
        const char *member;
        const char *stranger;
    } cases[] = {
        {KT_COMMAND, KW_COMMAND, "put", "end"},
        {KT_FACTOR, KW_FUNCTION, "length", "name"},
        {KT_FACTOR, KW_PROPERTY, "name", "length"},
    };
    for (const Case &c : cases) {
        CXEvalContext ctx;
        if (c.table == KT_COMMAND)
            CXScriptPoint::listCommandNames(ctx);
        else
            CXScriptPoint::listFactorNames(ctx, c.type);
        // The expected list is made from the same tables, so it follows new entries by itself. The
        // fixed member and stranger catch a word whose type is wrong in the table, an error both
        // lists would share.
        std::string expected;
        for (uint16_t i = 0; i < keywordCounts[c.table]; ++i)
            if (keywordTables[c.table][i].type == c.type)
                expected += (expected.empty() ? "" : "\n") + std::string(keywordTables[c.table][i].name);
        const std::string got(ctx.text.view());
        EXPECT_EQ(got, expected);
        // Line feeds around both strings make the search match whole lines, also the first and the
        // last. Without them name would be found inside a longer word.
        EXPECT_NE(("\n" + got + "\n").find(std::string("\n") + c.member + "\n"), std::string::npos);
        EXPECT_EQ(("\n" + got + "\n").find(std::string("\n") + c.stranger + "\n"), std::string::npos);
    }
}

TEST_F(ScriptPoint, VeryLongInputNeitherOverflowsNorWraps) {
    // A 100 KB identifier.
    std::string word(100000, 'Q');
    CXScriptPoint big(nullptr, nullptr, word.c_str());
    TokenClass tc;
    ASSERT_EQ(big.nextToken(tc), PS_NORMAL);
    EXPECT_EQ(big.getToken().length, 100000u);
    EXPECT_EQ(std::string(big.getTokenBuffer()), std::string(100000, 'q'));
    // The 32-bit column is one past the identifier. The short form stops at 65535, where a 16-bit
    // wrap would give 34465.
    EXPECT_EQ(big.getColumn32(), 100001u);
    EXPECT_EQ(big.getColumn(), CX_POSITION_MAX);  // saturated, not wrapped
    CXScriptPoint copy(big);
    EXPECT_EQ(copy.getTokenLowercase().length, 100000u);

    // 70000 lines.
    std::string lines;
    for (int i = 0; i < 70000; ++i) lines += "x\n";
    lines += "last";
    CXScriptPoint many(nullptr, nullptr, lines.c_str());
    while (many.nextTokenOverLines(tc) == PS_NORMAL && many.getToken().view() != "last") {
    }
    EXPECT_EQ(many.getLine32(), 70001u);
    EXPECT_EQ(many.getLine(), CX_POSITION_MAX);

    // A 70000-column line of short tokens.
    std::string wide;
    // 35000 pairs fill columns 1 to 70000, so end covers 70001 to 70003 and leaves the column at
    // 70004. The a before it starts at 69999, above the limit, so the token column and the one in
    // the log entry are 65535.
    for (int i = 0; i < 35000; ++i) wide += "a ";
    wide += "end";
    CXScriptPoint far(nullptr, nullptr, wide.c_str());
    while (far.nextToken(tc) == PS_NORMAL && far.getToken().view() != "end") {
    }
    EXPECT_EQ(far.getColumn32(), 70004u);
    EXPECT_EQ(far.getTokenColumn(), CX_POSITION_MAX);
    parse.addAtPoint(1, far);
    EXPECT_EQ(logText(parse), "1,1,65535,end");
}

TEST_F(ScriptPoint, PointsMadeFromValuesAndCopies) {
    CXEvalContext number;
    number.setNumber(12);
    CXScriptPoint fromValue(number);
    EXPECT_EQ(fromValue.getLine(), 0);
    EXPECT_EQ(fromValue.getColumn(), 0);
    TokenClass tc;
    ASSERT_EQ(fromValue.nextToken(tc), PS_NORMAL);
    EXPECT_EQ(tc, TC_NUMBER);
    EXPECT_EQ(fromValue.getToken().view(), "12");

    std::string text = "Get it";
    CXScriptPoint fromSpan{CXTextSpan(text)};
    text = "XXXXXX";  // the point has its own copy
    ASSERT_EQ(fromSpan.nextToken(tc), PS_NORMAL);
    EXPECT_EQ(fromSpan.getToken().view(), "Get");

    // A copy remembers the place and the token; assigning it back returns.
    CXScriptPoint saved(fromSpan);
    const CXKeywordEntry *entry;
    EXPECT_EQ(saved.lookupKeyword(KT_COMMAND, entry), PS_NORMAL);
    fromSpan.nextToken(tc);
    EXPECT_EQ(fromSpan.getToken().view(), "it");
    fromSpan = saved;
    EXPECT_EQ(fromSpan.lookupKeyword(KT_COMMAND, entry), PS_NORMAL);
    ASSERT_EQ(fromSpan.nextToken(tc), PS_NORMAL);
    EXPECT_EQ(fromSpan.getToken().view(), "it");

    // Over line ends; skipLine stops at the end of the text.
    CXScriptPoint blank(nullptr, nullptr, "\n\n  x");
    ASSERT_EQ(blank.nextTokenOverLines(tc), PS_NORMAL);
    EXPECT_EQ(blank.getLine(), 3);
    EXPECT_EQ(blank.nextTokenOverLines(tc), PS_EOF);
    EXPECT_EQ(blank.skipLine(), PS_EOF);
}

}  // namespace
