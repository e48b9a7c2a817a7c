// The play and prepare commands over audio clips, in the engine's own
// process: what the parser refuses and with which error, and which clip a
// command plays (a clip of the stack by name before any file of that name).
#include "CXAudioClip.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXCommandFactory.h"
#include "CXObject_messages_testsupport.h"
#include "CXOsProcess.h"
#include "CXSoundDevice.h"
#include "CXStack.h"
#include "CXStatement.h"
#include "CXTestFiles.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace {

class PlayCommand : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        signal(SIGALRM, SIG_IGN);
        savedDevice = soundDevicePath();
        savedDefault = defaultStack;
        savedAvailable = audioAvailable;
        ASSERT_EQ(std::system(("cd '" + dir.path + "' && : >device").c_str()), 0);
        setSoundDevicePath(dir.path + "/device");
        audioAvailable = true;
        stack.setOwner(&root);
        stack.addCard(new CXCard);
        beep = new CXAudioClip;
        beep->setName("Beep");
        beep->setSound(std::vector<uint8_t>(800, 0x10), 0, 1, 1, 8000);  // 0.1 s
        stack.addAudioClip(beep);
        defaultStack = &stack;
    }
    void TearDown() override {
        soundStop();
        defaultStack = savedDefault;
        audioAvailable = savedAvailable;
        setSoundDevicePath(savedDevice);
        ScriptTest::TearDown();
    }

    std::string parseCodes(int16_t command, const std::string &rest) {
        parse.clear();
        std::unique_ptr<CXStatement> statement(newCommandStatement(command));
        CXScriptPoint point(nullptr, nullptr, rest.c_str());
        statement->parse(point);
        return codesOf(parse);
    }
    // Runs the command; the execution error codes, or "" when it worked.
    std::string run(int16_t command, const std::string &rest) {
        exec.clear();
        std::unique_ptr<CXStatement> statement(newCommandStatement(command));
        CXScriptPoint point(nullptr, nullptr, rest.c_str());
        if (!statement->parse(point)) return "parse " + codesOf(parse);
        CXEvalContext context;
        statement->exec(context);
        return codesOf(exec);
    }

    ScopedDisplay display;
    CXObject root;
    CXStack stack;
    CXAudioClip *beep = nullptr;
    CXTempDir dir{"cxplaycmd"};
    std::string savedDevice;
    CXStack *savedDefault = nullptr;
    bool savedAvailable = false;
};

}  // namespace

TEST_F(PlayCommand, ParseErrorsNameTheMissingPart) {
    const struct Case {
        int16_t command;
        const char *rest;
        const char *codes;
    } cases[] = {
        {CMD_PLAY, "", "255"},
        {CMD_PREPARE, "", "255"},
        {CMD_PLAY, "audioClip", "255"},
        // The chunk or expression parser's own error comes first.
        {CMD_PLAY, "\"x\" of", "37,259"},
        {CMD_PLAY, "videoClip \"x\" at", "103,256"},
        {CMD_PLAY, "vc \"x\" at \"1,1\" options", "103,257"},
        {CMD_PLAY, "\"x\" tempo", "103,258"},
        {CMD_PLAY, "stop", ""},
        {CMD_PLAY, "step back", ""},
        {CMD_PLAY, "pause player", ""},
        {CMD_PLAY, "\"x\" of this stack looping tempo 120 \"c d e\"", ""},
        {CMD_PREPARE, "url \"http://127.0.0.1/x.au\" looping", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(parseCodes(c.command, c.rest), c.codes) << c.rest;
}

TEST_F(PlayCommand, AClipOfTheStackPlaysByNameAndStaysAfterwards) {
    const struct Case {
        int16_t command;
        const char *rest;
        bool playing;  // still playing after the clip's length
    } cases[] = {
        {CMD_PLAY, "audioClip \"Beep\"", false},
        {CMD_PLAY, "\"beep\"", false},  // names compare without regard to case
        {CMD_PREPARE, "\"Beep\"", false},
        {CMD_PLAY, "\"Beep\" of this stack looping", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rest);
        ASSERT_EQ(run(c.command, c.rest), "");
        EXPECT_EQ(playingAudioClip, beep);
        const double end = osTimeNow() + 0.4;
        while (osTimeNow() < end) screen->wait(0.05, true, false);
        EXPECT_EQ(playingAudioClip != nullptr, c.playing);
        ASSERT_EQ(run(CMD_PLAY, "stop"), "");
        EXPECT_EQ(playingAudioClip, nullptr);
        // The stack's clip is not temporary: it is still there.
        EXPECT_EQ(stack.findObjectByName(CT_AUDIO_CLIP, CXTextSpan("Beep")), beep);
    }
}

TEST_F(PlayCommand, StacksClipsAndFilesThatAreNotThereAreErrors) {
    const struct Case {
        const char *rest;
        const char *codes;
    } cases[] = {
        {"\"Beep\" of card 1", "356"},
        {"\"no such clip\"", "360"},
        {"\"/\"", "360"},  // a directory is no sound file
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(CMD_PLAY, c.rest).substr(0, 3), c.codes) << c.rest;
        EXPECT_EQ(playingAudioClip, nullptr);
    }
}
