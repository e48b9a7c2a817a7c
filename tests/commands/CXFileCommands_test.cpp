// The file commands' grammar (each malformed form logs its own code), the
// refusals of secure mode, and open and close printing.
#include "CXFileCommands.h"

#include "CXGlobals.h"
#include "CXObject_messages_testsupport.h"
#include "CXPrinterDC.h"
#include "CXStartup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <string>

namespace {

// Each test wraps its lines in a handler named trigger and reads the codes that were logged.
// parseCodes only compiles the handler and reports parse errors, so no file is touched, whereas
// run sends the message and leaves the execution errors in exec. Both clear their log first, so
// the codes belong to the latest call alone.
class FileCommands : public MessageWorld {
protected:
    std::string parseCodes(const std::string &line) {
        parse.clear();
        scripted("on trigger\n  " + line + "\nend trigger\n")->compileScript(false);
        return codesOf(parse);
    }
    ExecStatus run(const std::string &lines) {
        exec.clear();
        CXObject *o = scripted("on trigger\n" + lines + "\nend trigger\n");
        return sendCapturing(o, "trigger", reported);
    }
    std::string reported;
};

TEST_F(FileCommands, EachMalformedFormLogsItsOwnCode) {
    // The code depends on how far the form got: "open file" lacks the name and logs 242, while
    // "open file "f" for" lacks the mode and logs 244.
    const struct Case {
        const char *line;
        const char *code; // the command's own code among those logged; empty when it parses
    } cases[] = {
        {"open", "245"},
        {"open file", "242"},
        {"open file \"f\" for", "244"},
        {"open file \"f\" for sideways", "241"},
        {"open file \"f\" for binary", "244"},
        {"open file \"f\" for binary update with message", "240"},
        {"open file \"f\" for text append", ""},
        {"open process \"cat\" for neither", ""},
        {"open printing with dialog", ""},
        {"open datagram socket \"h:1\" with message \"m\"", ""},
        {"close", "48"},
        {"close file", "47"},
        {"close printing", ""},
        {"read", "292"},
        {"read to file \"f\" for 1", "292"},
        {"read from", "294"},
        {"read from nowhere \"f\" for 1", "290"},
        {"read from file", "289"},
        {"read from file \"f\" at", "286"},
        {"read from file \"f\" at 1", "291"},
        {"read from file \"f\" sideways", "293"},
        {"read from file \"f\" for", "287"},
        {"read from file \"f\" with message", "288"},
        {"read from file \"f\" for 2 lines in", "423"},
        {"read from stdin for 2 int4s in 3 seconds", ""},
        {"read from file \"f\" until no", ""},
        {"write", "428"},
        {"write 1", "431"},
        {"write 1 to", "432"},
        {"write 1 to nowhere", "430"},
        {"write 1 to file", "429"},
        {"write 1 to file \"f\" at", "427"},
        {"write 1 to stdout as int2", ""},
        {"write 1 to file \"f\" at 3 in uint4s", ""},
        {"seek", "340"},
        {"seek over 1 in file \"f\"", "335"},
        {"seek to", "338"},
        {"seek to 1", "339"},
        {"seek to 1 in", "341"},
        {"seek to 1 in process \"f\"", "337"},
        {"seek to 1 in file", "336"},
        {"seek relative -1 in file \"f\"", ""},
    };
    for (const Case &c : cases) {
        const std::string codes = parseCodes(c.line);
        // The list is wrapped in commas so that only whole codes match: 48 must not be found
        // inside 248. Its position is left open, since other errors may be logged around it.
        if (*c.code)
            EXPECT_NE(("," + codes + ",").find(std::string(",") + c.code + ","), std::string::npos) << c.line << ": " << codes;
        else
            EXPECT_EQ(codes, "") << c.line;
    }
}

TEST_F(FileCommands, SecureModeRefusesEveryOpenButTheStackForm) {
    SavedGlobal<bool> secure(secureMode, true);
    for (const char *line : {"  open file \"/tmp/x\" for read", "  open process \"cat\"", "  open printing"}) {
        EXPECT_EQ(run(line), ES_ERROR) << line;
        // The refusal must be the first code logged; others may follow it.
        EXPECT_EQ(codesOf(exec).substr(0, 3), "336") << line;
    }
    // The stack form is a go, which secure mode allows.
    run("  open stack \"nowhere\"");
    // Opening a stack that does not exist may fail for other reasons, so the status is ignored and
    // only the absence of the refusal is checked.
    EXPECT_EQ(("," + codesOf(exec) + ",").find(",336,"), std::string::npos) << codesOf(exec);
}

TEST_F(FileCommands, PrintingOpensAJobThatCloseEndsWhateverItsDepth) {
    CXPrinterDC device;
    CXPrinterDC *saved = printer;
    // The global points to a local device from here on, so it has to be put back before the test
    // ends.
    printer = &device;
    char dir[] = "/tmp/cxprintXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string job = std::string(dir) + "/job.ps";
    // Copying the job to a known path stands in for a real printer and makes the outcome visible
    // to the test.
    ASSERT_TRUE(device.setPrintCommand("cp %s " + job));

    ASSERT_EQ(device.jobDepth(), 0u);
    EXPECT_EQ(run("  open printing\n  open printing with dialog"), ES_NORMAL);
    // Each open adds a level, the one with a dialog included, so two opens give 2. The single
    // close below takes the depth straight to 0.
    EXPECT_EQ(device.jobDepth(), 2u);
    EXPECT_EQ(run("  close printing"), ES_NORMAL);
    EXPECT_EQ(device.jobDepth(), 0u);
    FILE *copied = std::fopen(job.c_str(), "r");
    EXPECT_NE(copied, nullptr) << "the print command got the job";
    if (copied) std::fclose(copied);

    // A command that fails is an error of close printing.
    ASSERT_TRUE(device.setPrintCommand("false %s"));
    EXPECT_EQ(run("  open printing\n  close printing"), ES_ERROR);
    EXPECT_NE(("," + codesOf(exec) + ",").find(",373,"), std::string::npos) << codesOf(exec);

    // The file goes first, because rmdir removes only an empty directory.
    std::remove(job.c_str());
    rmdir(dir);
    printer = saved;
}

} // namespace
