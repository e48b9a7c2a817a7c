// A small object world for the message-path and messaging-command tests: a
// dispatcher with one stack and a card, objects with scripts owned by the
// fixture, the special variables, and the globals the message path reads put
// back after each test.
#pragma once

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXObjectList.h"
#include "CXStack.h"
#include "CXUIDC.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <string>
#include <vector>

class MessageWorld : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        card = new CXCard;
        card->setOwner(stack);
        defaultStack = savedDefaultStack = stack;
        noUiMode = true;
        programPath = "cx";
    }
    void TearDown() override {
        delete card;
        for (CXObject *o : extras) delete o;
        delete dispatcher;
        dispatcher = nullptr;
        destroyList(frontScripts);
        destroyList(backScripts);
        deleteGlobalVariables();
        defaultStack = savedDefaultStack = nullptr;
        noUiMode = false;
        lockMessages = exitToTop = quitRequested = false;
        lockErrorDialogs = false;
        lockScreenCount = 0;
        exitCode = 0;
        errorSuppressCount = 0;
        errorObject = nullptr;
        messageTarget = nullptr;
        ScriptTest::TearDown();
    }
    // An object with a script on the card, owned by the fixture.
    CXObject *scripted(const std::string &script, CXObject *owner = nullptr) {
        CXObject *o = new CXObject;
        o->setOwner(owner ? owner : card);
        o->setScript(script);
        extras.push_back(o);
        return o;
    }
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    std::vector<CXObject *> extras;
};

// Sends the message to the object with standard error captured.
inline ExecStatus sendCapturing(CXObject *target, const char *message, std::string &stderrText) {
    testing::internal::CaptureStderr();
    const ExecStatus status = target->sendMessage(message);
    stderrText = testing::internal::GetCapturedStderr();
    return status;
}

// Counts the lines of a text (a last line without LF counts).
inline size_t lineCount(const std::string &text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || i + 1 == text.size()) ++n;
    return n;
}

// Installs a plain display device for the test and removes it afterwards.
class ScopedDisplay {
public:
    explicit ScopedDisplay(CXUIDC *device = new CXUIDC) : saved(screen) { screen = device; }
    ~ScopedDisplay() {
        delete screen;
        screen = saved;
    }
    ScopedDisplay(const ScopedDisplay &) = delete;
    ScopedDisplay &operator=(const ScopedDisplay &) = delete;

private:
    CXUIDC *saved;
};
