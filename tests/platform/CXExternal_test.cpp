// Externals over X properties, end to end: the engine opens a stack on a
// private Xvfb, starts the test external (tests/platform/externals) under
// the names that choose its behaviour, and the stack's script calls what
// the externals registered and records what came back.  The external also
// misbehaves: short values, a value longer than one read, the engine's own
// id, and a program that ends in the middle of a call.
#include <gtest/gtest.h>

#include "CXExternal.h"
#include "CXWindowTestSupport.h"

#include <string>
#include <vector>

namespace {

// The external linked into dir under each name.
bool linkExternals(const std::string &dir, const std::vector<std::string> &names) {
    for (const std::string &name : names)
        if (symlink(CX_TEST_EXTERNAL, (dir + "/" + name).c_str()) != 0) return false;
    return true;
}

// The script's lines written to results.txt, then the engine quits.
const char *const writeAndQuit =
    "  open file \"results.txt\" for write\n"
    "  write out to file \"results.txt\"\n"
    "  close file \"results.txt\"\n"
    "  quit\n";

// Runs the stack on the server until it quits (at most 90 s); its results.
std::string runStack(const std::string &display, const std::string &dir, const std::string &name,
                     const std::vector<std::string> &options = {}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-d", display, name + ".cx"});
    CXEngineRun engine(args, dir);
    EXPECT_EQ(engine.waitExit(90), 0) << readFile(dir + "/engine.err");
    return readFile(dir + "/results.txt");
}

// The externals list with an empty line and blanks, which start nothing:
// an extra external counted as unregistered would hold the first message
// for the whole registration wait.
std::string externalsOf(const std::string &dir, const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names) text += "\"" + dir + "/" + name + "\" & cr & \"  \" & cr & ";
    return text + "\"\"";
}

class Externals : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(dir.path.empty());
    }
    CXXvfb server{"640x480x24"};
    CXTempDir dir{"cxext"};
};

TEST_F(Externals, RegisterAnswerCallBackAndPassToTheNextOfTheName) {
    ASSERT_TRUE(linkExternals(dir.path, {"good", "passer", "second"}));
    const std::string script = std::string(
        "on openStack\n"
        "  global gFromExt, gHuge, gOwnId, gRan\n"
        "  put empty into out\n"
        "  put the milliseconds into started\n"
        "  put extSum(2, 3, 4) into r\n"
        "  put \"sum:\" && r && (the milliseconds - started < 8000) & cr after out\n"
        "  extEcho \"hello\", 6 * 7\n"
        "  put \"echo:\" && the result & cr after out\n"
        "  extCallback \"abc\", \"6 * 7 + the number of cards\"\n"
        "  put \"callback:\" && the result && gFromExt & cr after out\n"
        "  put \"nested:\" && extNested() & cr after out\n"
        "  put \"before\" into localV\n"
        "  extVars\n"
        "  put \"vars:\" && the result && localV & cr after out\n"
        "  extField\n"
        "  put \"field:\" && the result && \"/\" && field \"Notes\" & cr after out\n"
        "  extFieldBy the short id of field \"Notes\"\n"
        "  put \"field by:\" && the result & cr after out\n"
        "  extImage the short id of image \"Pic\"\n"
        "  put \"image:\" && the result & cr after out\n"
        "  extRun \"global gRan\" & cr & \"put the number of this card + 1 into gRan\"\n"
        "  put \"run:\" && the result && gRan & cr after out\n"
        "  extRun \"put nosuchvariable + \"\n"
        "  put \"run bad:\" && the result & cr after out\n"
        "  extShort\n"
        "  put \"short:\" && the result & cr after out\n"
        "  put \"huge:\" && length(extHuge(1000000)) && length(gHuge) && \"[\" & gOwnId & \"]\" & cr after out\n"
        "  put \"shared:\" && extShared(7) & cr after out\n"
        "  try\n"
        "    extFail \"x\"\n"
        "    put \"fail: none\" & cr after out\n"
        "  catch e\n"
        "    put \"fail:\" && (e contains \"523\") && (e contains \"it failed\") & cr after out\n"
        "  end try\n"
        "  put \"x\" into big\n"
        "  repeat 25 times\n"
        "    put big after big\n"
        "  end repeat\n"
        "  try\n"
        "    extEcho big\n"
        "    put \"long: none\" & cr after out\n"
        "  catch e\n"
        "    put \"long:\" && (e contains \"523\") & cr after out\n"
        "  end try\n"
        "  put \"still:\" && extSum(1, 1) & cr after out\n") +
        writeAndQuit + "end openStack\n";
    ASSERT_TRUE(makeStack(dir.path, "Ext",
                          {"set the externals of stack \"Ext\" to " + externalsOf(dir.path, {"good", "passer", "second"}),
                           "set the defaultStack to \"Ext\"",
                           "create field \"Notes\"", "put \"typed text\" into field \"Notes\"", "create image \"Pic\""},
                          script))
        << readFile(dir.path + "/err");
    const std::string results = runStack(server.display, dir.path, "Ext");
    const char *const expected[] = {
        "sum: 9 true",
        "echo: hello|42",
        // The global was set (code 0) and the expression evaluated (code 0).
        "callback: 0,0:43 abc",
        // The external's expression called another of its functions while
        // the first call waited: each call got its own answer.
        "nested: nested 0:60",
        // A global, a missing global (code 1), the handler's variable read
        // and written.
        "vars: 0:abc 1 0:before changed",
        "field: 0:typed text 0 1 / written by the external",
        "field by: 0:written by the external 0:written by the external 1",
        "image: 0 0 0 1",
        // Statements run on the current card; ones that fail give code 1.
        "run: 0 2",
        "run bad: 1",
        // The value shorter than an answer was not taken for one.
        "short: after short",
        // Values longer than one read come whole; the request with the
        // engine's own id set nothing.
        "huge: 1000000 300000 []",
        // The first external of the name passed; the second answered.
        "shared: second:7",
        "fail: true true",
        // A call too large for the server fails instead of ending the engine.
        "long: true",
        "still: 2",
    };
    for (const char *line : expected) EXPECT_NE(results.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << results;
}

TEST_F(Externals, AnExternalThatEndsMidCallFailsTheCallAtOnce) {
    ASSERT_TRUE(linkExternals(dir.path, {"crasher"}));
    const std::string script = std::string(
        "on openStack\n"
        "  put empty into out\n"
        "  repeat 2\n"
        "    put the milliseconds into started\n"
        "    try\n"
        "      extCrash\n"
        "      put \"crash: none\" & cr after out\n"
        "    catch e\n"
        "      put \"crash:\" && (e contains \"523\") && (the milliseconds - started < 8000) & cr after out\n"
        "    end try\n"
        "  end repeat\n") +
        writeAndQuit + "end openStack\n";
    ASSERT_TRUE(makeStack(dir.path, "Crash",
                          {"set the externals of stack \"Crash\" to " + externalsOf(dir.path, {"crasher"})}, script))
        << readFile(dir.path + "/err");
    // The second call finds no external left running.
    EXPECT_EQ(runStack(server.display, dir.path, "Crash"), "crash: true true\ncrash: true true\n");
}

TEST_F(Externals, SecureModeStartsNone) {
    ASSERT_TRUE(linkExternals(dir.path, {"marker"}));
    // Secure mode writes no files: the exit status tells what happened.
    const std::string script =
        "on openStack\n"
        "  try\n"
        "    extEcho \"x\"\n"
        "    quit 5\n"
        "  catch e\n"
        "    quit 7\n"
        "  end try\n"
        "end openStack\n";
    ASSERT_TRUE(makeStack(dir.path, "Secure",
                          {"set the externals of stack \"Secure\" to " + externalsOf(dir.path, {"marker"})}, script))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-f", "-d", server.display, "Secure.cx"}, dir.path);
    EXPECT_EQ(engine.waitExit(60), 7) << readFile(dir.path + "/engine.err");
    EXPECT_EQ(access((dir.path + "/started").c_str(), F_OK), -1);
    // Without secure mode the same stack starts it.
    CXEngineRun open({"-d", server.display, "Secure.cx"}, dir.path);
    EXPECT_EQ(open.waitExit(60), 7) << readFile(dir.path + "/engine.err");
    EXPECT_EQ(access((dir.path + "/started").c_str(), F_OK), 0);
}

TEST(ExternalFields, SplitJoinAndNumbers) {
    const struct Case {
        std::string value;
        std::vector<std::string> fields;
    } cases[] = {
        {std::string("12\0" "34\0" "text\0", 11), {"12", "34", "text"}},
        {std::string("12\0" "no end", 9), {"12", "no end"}},
        {std::string("\0\0", 2), {"", ""}},
        {"", {}},
    };
    for (const Case &c : cases) {
        CXExternalFields split;
        externalsSplitFields(c.value, split);
        std::vector<std::string> got(split.fields.begin(), split.fields.end());
        EXPECT_EQ(got, c.fields);
        if (!c.fields.empty() && c.value.back() == '\0') {
            EXPECT_EQ(externalsJoinFields(c.fields), c.value);
        }
    }
    const struct Number {
        const char *text;
        bool ok;
        unsigned long value;
    } numbers[] = {
        {"0", true, 0}, {"4294967296", true, 4294967296ul}, {"", false, 0}, {"12a", false, 0},
        {"-1", false, 0}, {"99999999999999999999", false, 0}, {"18446744073709551615", true, ~0ul},
    };
    for (const Number &n : numbers) {
        CXExternalFields one;
        externalsSplitFields(n.text, one);
        if (one.fields.empty()) one.fields.push_back("");
        unsigned long value = 7;
        EXPECT_EQ(one.number(0, value), n.ok) << n.text;
        if (n.ok) {
            EXPECT_EQ(value, n.value) << n.text;
        }
    }
    unsigned long none = 0;
    EXPECT_FALSE(CXExternalFields().number(0, none));
}

} // namespace
