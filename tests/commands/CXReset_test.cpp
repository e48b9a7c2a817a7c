// reset of a template object: the new default object takes the template's
// place at once, while the old one, whose handler may be running the reset,
// lives on until the main loop's deletion queue deletes it.
#include "CXReset.h"

#include "CXButton.h"
#include "CXDLlist.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXObject.h"
#include "CXScriptPoint.h"
#include "CXStartup.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ResetTest : public ScriptTest {
protected:
    // Parses "reset <words>" and runs it.
    void run(const char *words) {
        CXScriptPoint point(nullptr, nullptr, words);
        CXReset command;
        ASSERT_TRUE(command.parse(point)) << words;
        CXEvalContext context;
        EXPECT_EQ(command.exec(context), ES_NORMAL) << words;
    }

    SavedGlobal<CXButton *> button{templateButton, new CXButton};
    SavedGlobal<CXField *> field{templateField, new CXField};
    SavedGlobal<CXObject *> queue{objectsToDelete, nullptr};
};

TEST_F(ResetTest, TheOldTemplateWaitsInTheDeletionQueue) {
    CXButton *oldButton = templateButton;
    oldButton->setScript("on mouseUp\nend mouseUp");
    run("templateButton");
    ASSERT_NE(templateButton, oldButton);
    EXPECT_TRUE(templateButton->getScript().empty());
    // Still whole: a handler of it may be the one that ran the reset.
    EXPECT_EQ(oldButton->getType(), CT_BUTTON);
    EXPECT_FALSE(oldButton->getScript().empty());
    ASSERT_EQ(listCount(objectsToDelete), 1u);
    EXPECT_EQ(objectsToDelete, oldButton);

    // A second reset before the main loop ran queues the second one too.
    CXButton *secondButton = templateButton;
    CXField *oldField = templateField;
    run("the templateField");
    run("templateButton");
    EXPECT_NE(templateField, oldField);
    EXPECT_EQ(listCount(objectsToDelete), 3u);
    EXPECT_NE(templateButton, secondButton);

    mainLoopHousekeeping();
    EXPECT_EQ(objectsToDelete, nullptr);
    delete templateButton;
    delete templateField;
}

} // namespace
