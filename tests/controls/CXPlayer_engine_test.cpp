// The engine on a private X server with a player on its card: start player
// runs the movie player stand-in on the stack's own window, the movie
// function names the player while it plays, stop player only pauses it,
// and quitting stops it (the stand-in hears "q") before the engine ends.
#include <gtest/gtest.h>

// After gtest, whose None the X headers would shadow.
#include "CXTestFiles.h"
#include "CXWindowTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string standin = std::string(CX_SOURCE_DIR) + "/tests/controls/player-standin/cx-movie-standin";

// Waits up to 20 s for the file to hold the line.
bool fileHasLine(const std::string &path, const std::string &line) {
    const double deadline = xvfbSecondsNow() + 20.0;
    for (;;) {
        std::istringstream lines(readFile(path));
        for (std::string l; std::getline(lines, l);)
            if (l == line) return true;
        if (xvfbSecondsNow() > deadline) return false;
        usleep(50000);
    }
}

}  // namespace

TEST(PlayerInEngine, StartPauseAndQuitReachTheMoviePlayer) {
    if (!xvfbInstalled() || std::system("command -v xprop >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xprop is not installed";
    CXXvfb server;
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxplayerengine");
    ASSERT_FALSE(dir.path.empty());
    const std::string movie = dir.path + "/film.mov";
    ASSERT_EQ(runCommandIn(dir.path, "touch film.mov"), 0);
    const std::string script = "on openStack\n"
                               "  set the videoClipPlayer to \"" + standin + "\"\n"
                               "  send \"startFilm\" to me in 200 milliseconds\n"
                               "end openStack\n"
                               "on startFilm\n"
                               "  start player \"Film\"\n"
                               "  put \"movie:\" && the movie & return after url \"file:out.txt\"\n"
                               "  send \"pauseFilm\" to me in 1500 milliseconds\n"
                               "end startFilm\n"
                               "on pauseFilm\n"
                               "  stop player \"Film\"\n"
                               "  put \"paused:\" && the movie & return after url \"file:out.txt\"\n"
                               "  send \"finish\" to me in 1500 milliseconds\n"
                               "end pauseFilm\n"
                               "on finish\n"
                               "  quit\n"
                               "end finish\n";
    ASSERT_TRUE(makeStack(dir.path, "Cinema",
                          {"go stack \"Cinema\"", "set the rect of stack \"Cinema\" to \"40,40,340,240\"",
                           "create player \"Film\"",
                           "set the rect of player \"Film\" to \"10,20,110,100\"",
                           "set the fileName of player \"Film\" to \"" + movie + "\""},
                          script))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Cinema.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Cinema *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const std::string log = dir.path + "/player.log";
    ASSERT_TRUE(fileHasLine(log, "started")) << readFile(dir.path + "/engine.err");
    // The stack window, in decimal as the player is given it.
    const unsigned long window = std::stoul(windowId(info), nullptr, 16);
    EXPECT_TRUE(fileHasLine(log, "arg +W" + std::to_string(window))) << readFile(log);
    EXPECT_TRUE(fileHasLine(log, "arg " + movie));
    EXPECT_TRUE(fileHasLine(log, "arg +Wx10"));
    EXPECT_TRUE(fileHasLine(log, "arg +Sx100"));
    // stop player pauses a player object, quitting stops it.
    EXPECT_TRUE(fileHasLine(log, "value \" \"")) << readFile(log);
    EXPECT_TRUE(fileHasLine(log, "value \"q\"")) << readFile(log);
    EXPECT_EQ(engine.waitExit(20.0), 0) << readFile(dir.path + "/engine.err");
    const std::string out = readFile(dir.path + "/out.txt");
    EXPECT_NE(out.find("movie: Film"), std::string::npos) << out;
    EXPECT_NE(out.find("paused: Film"), std::string::npos) << out;
}

// play of a movie file makes a temporary player at the point given; the
// movie function names it by the file; the playLoudness is its volume;
// play stop stops it.
TEST(PlayerInEngine, PlayAMovieFileInATemporaryPlayer) {
    if (!xvfbInstalled() || std::system("command -v xprop >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xprop is not installed";
    CXXvfb server;
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxplaymovie");
    ASSERT_FALSE(dir.path.empty());
    const std::string movie = dir.path + "/clip one.mov";
    ASSERT_EQ(runCommandIn(dir.path, "touch 'clip one.mov'"), 0);
    const std::string script = "on openStack\n"
                               "  set the videoClipPlayer to \"" + standin + "\"\n"
                               "  send \"startFilm\" to me in 200 milliseconds\n"
                               "end openStack\n"
                               "on startFilm\n"
                               "  play videoClip \"" + movie + "\" at 30,40\n"
                               "  put \"result:\" && the result & return after url \"file:out.txt\"\n"
                               "  put \"movie:\" && the movie & return after url \"file:out.txt\"\n"
                               "  send \"stopFilm\" to me in 1500 milliseconds\n"
                               "end startFilm\n"
                               "on stopFilm\n"
                               "  set the playLoudness to 40\n"
                               "  wait 300 milliseconds\n"
                               "  play stop videoClip \"" + movie + "\"\n"
                               "  put \"stopped:\" && the movie & return after url \"file:out.txt\"\n"
                               "  quit\n"
                               "end stopFilm\n";
    ASSERT_TRUE(makeStack(dir.path, "Show", {"set the rect of stack \"Show\" to \"40,40,340,240\""}, script))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Show.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Show *").empty()) << readFile(dir.path + "/engine.err");
    const std::string log = dir.path + "/player.log";
    ASSERT_TRUE(fileHasLine(log, "started")) << readFile(dir.path + "/engine.err");
    // The name with a blank stays one argument.
    EXPECT_TRUE(fileHasLine(log, "arg " + movie)) << readFile(log);
    EXPECT_TRUE(fileHasLine(log, "arg +Wx30")) << readFile(log);
    EXPECT_TRUE(fileHasLine(log, "value \"q\"")) << readFile(log);
    // The global loudness reaches the running player.
    EXPECT_TRUE(fileHasLine(log, "value \"v40\\n\"")) << readFile(log);
    EXPECT_EQ(engine.waitExit(20.0), 0) << readFile(dir.path + "/engine.err");
    const std::string out = readFile(dir.path + "/out.txt");
    EXPECT_NE(out.find("result: \n"), std::string::npos) << out;
    EXPECT_NE(out.find("movie: " + movie), std::string::npos) << out;
    EXPECT_NE(out.find("stopped: done"), std::string::npos) << out;
}
