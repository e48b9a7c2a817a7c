// Externals over X properties, end to end: the engine opens a stack on a
// private Xvfb, starts the test external (tests/platform/externals) under
// the names that choose its behaviour, and the stack's script calls what
// the externals registered and records what came back.  The external also
// misbehaves: short values, a value longer than one read, the engine's own
// id, and a program that ends in the middle of a call.
#include <gtest/gtest.h>

#include "CXExternal.h"
#include "CXWindowTestSupport.h"

#include <X11/Xatom.h>

#include <sys/stat.h>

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

// An external played by the test itself over Xlib, so that the test
// chooses when it registers.  The program the stack starts is a shell
// script that writes down the window it was given and sleeps; this client
// reads that window, registers one name and answers its calls with "late:"
// and the call's first argument.
class LateExternal {
public:
    explicit LateExternal(const std::string &displayName) : display(XOpenDisplay(displayName.c_str())) {}
    ~LateExternal() {
        if (display) XCloseDisplay(display);
    }
    LateExternal(const LateExternal &) = delete;
    LateExternal &operator=(const LateExternal &) = delete;

    // The window id the program wrote to path, waited for at most 20 s.
    bool attach(const std::string &path) {
        const double deadline = xvfbSecondsNow() + 20.0;
        while (display && xvfbSecondsNow() < deadline) {
            const std::string text = readFile(path);
            if (!text.empty() && text.back() == '\n') {
                window = Window(std::strtoul(text.c_str(), nullptr, 10));
                if (window == 0) return false;
                XSelectInput(display, window, PropertyChangeMask);
                XSync(display, False);
                return true;
            }
            usleep(20000);
        }
        return false;
    }
    // Registers the name, "C" a command and "F" a function.
    void registerName(const std::string &name, const char *kind) {
        callAtom = XInternAtom(display, name.c_str(), False);
        write(XInternAtom(display, "CX_Register", False),
              {std::to_string(cxId()), std::to_string(ownId()), "0", "0", name, kind});
    }
    // Answers each call until one came; false after 20 s without one.
    bool answerCall() {
        const double deadline = xvfbSecondsNow() + 20.0;
        while (xvfbSecondsNow() < deadline) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != PropertyNotify || event.xproperty.atom != callAtom ||
                    event.xproperty.state != PropertyNewValue)
                    continue;
                std::vector<std::string> fields = read(callAtom);
                // The engine's calls carry this client's id first; the
                // answers this client wrote carry 0.
                if (fields.size() < 3 || fields[0] != std::to_string(ownId())) continue;
                write(callAtom, {"0", "0", "0", "0", "late:" + fields[2]});
                return true;
            }
            usleep(20000);
        }
        return false;
    }
    bool connected() const { return display != nullptr; }

private:
    Atom cxId() { return XInternAtom(display, "CX_ID", False); }
    Atom ownId() { return XInternAtom(display, "late-external", False); }
    void write(Atom atom, const std::vector<std::string> &fields) {
        const std::string value = externalsJoinFields(fields);
        XChangeProperty(display, window, atom, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(value.data()), int(value.size()));
        XSync(display, False);
    }
    std::vector<std::string> read(Atom atom) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::vector<std::string> fields;
        if (XGetWindowProperty(display, window, atom, 0, 65536, False, XA_STRING, &type, &format, &count, &after,
                               &data) != Success || !data)
            return fields;
        CXExternalFields split;
        externalsSplitFields(std::string_view(reinterpret_cast<const char *>(data), count), split);
        for (std::string_view field : split.fields) fields.emplace_back(field);
        XFree(data);
        return fields;
    }

    Display *display;
    Window window = 0;
    Atom callAtom = 0;
};

// The first message a stack cannot handle waits for the externals it
// started to register, once, and no longer than 10 s; an external that
// ended is not waited for.  A library stack that was never opened starts
// its externals when a message reaches it.
TEST_F(Externals, MessagesWaitForTheRegistrationsOfTheExternalsStarted) {
    const struct Case {
        const char *name;
        const char *program;       // after the line writing the window down
        bool onLibrary;            // the externals belong to a closed substack
        const char *kind;          // what the test's client registers; null: nothing
        const char *handler;       // openStack of the main stack, ending with its result in out
        const char *result;
        double atLeast, atMost;    // the engine's whole run, seconds
    } cases[] = {
        {"late function", "exec sleep 30", false, "F", "  put extLate(5) into out\n", "late:5", 1.5, 9},
        {"late command of a library", "exec sleep 30", true, "C",
         "  send \"extLate 7\" to stack \"Lib\"\n  put the result into out\n", "late:7", 1.5, 9},
        {"never registers", "exec sleep 30", false, nullptr,
         "  try\n    put extLate(1) into out\n  catch e\n    put \"unhandled\" into out\n  end try\n",
         "unhandled", 9.5, 25},
        {"ended at once", "exit 0", false, nullptr,
         "  try\n    put extLate(1) into out\n  catch e\n    put \"unhandled\" into out\n  end try\n",
         "unhandled", 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir caseDir("cxlate");
        const std::string program = caseDir.path + "/late-external";
        {
            FILE *file = std::fopen(program.c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fprintf(file, "#!/bin/sh\necho \"$2\" > \"%s/window.txt\"\n%s\n", caseDir.path.c_str(), c.program);
            std::fclose(file);
            ASSERT_EQ(chmod(program.c_str(), 0700), 0);
        }
        const std::string externals = "set the externals of stack \"" + std::string(c.onLibrary ? "Lib" : "Main") +
                                      "\" to \"" + program + "\"";
        std::vector<std::string> setup;
        if (c.onLibrary) setup = {"create stack \"Lib\"", "set the mainStack of stack \"Lib\" to \"Main\""};
        setup.push_back(externals);
        ASSERT_TRUE(makeStack(caseDir.path, "Main", setup,
                              std::string("on openStack\n") + c.handler + writeAndQuit + "end openStack\n"))
            << readFile(caseDir.path + "/err");
        const double started = xvfbSecondsNow();
        CXEngineRun engine({"-d", server.display, "Main.cx"}, caseDir.path);
        if (c.kind) {
            LateExternal external(server.display);
            ASSERT_TRUE(external.connected());
            ASSERT_TRUE(external.attach(caseDir.path + "/window.txt")) << readFile(caseDir.path + "/engine.err");
            // Registered well after the engine asked for the name first.
            usleep(1500000);
            external.registerName("extLate", c.kind);
            EXPECT_TRUE(external.answerCall()) << readFile(caseDir.path + "/engine.err");
        }
        EXPECT_EQ(engine.waitExit(60), 0) << readFile(caseDir.path + "/engine.err");
        const double took = xvfbSecondsNow() - started;
        EXPECT_EQ(readFile(caseDir.path + "/results.txt"), c.result);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, c.atMost);
    }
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
