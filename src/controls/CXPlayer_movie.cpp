// Movies the play and prepare commands play without a player object: a
// video clip of a stack, a movie file or fetched movie data, each in a
// temporary player of its own that goes away when it stops.
#include "CXPlayer.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXOsFiles.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXVideoClip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr uint16_t EE_PLAYER_FAILED = 359;
// Longer texts are movie data themselves, not names.
constexpr size_t LONGEST_MOVIE_NAME = 4094;

// A text with an embedded NUL is refused because c_str() would end there and stat would test a
// different, shorter path. Directories and devices fail the regular-file test; a symbolic link to
// a regular file passes.
bool isFile(const std::string &path) {
    struct stat info;
    return !path.empty() && path.find('\0') == std::string::npos && stat(path.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

// The bytes into a new temporary file; its path, or empty with result set.
std::string writeMovieData(const std::string &bytes, std::string &result) {
    const char *made = osTempName();
    CXStream *stream = made ? osStreamOpen(made, "w") : nullptr;
    if (!stream) {
        if (made) ::unlink(made);
        result = "error opening temp file";
        return std::string();
    }
    const std::string path = made;
    bool written = osStreamWrite(bytes.data(), 1, uint32_t(bytes.size()), stream) == IO_NORMAL;
    // A failed close counts as a failed write, so a path is returned only when both steps
    // succeeded.
    if (osStreamClose(stream) != IO_NORMAL) written = false;
    if (!written) {
        ::unlink(path.c_str());
        result = "error writing videoClip";
        return std::string();
    }
    return path;
}

}  // namespace

std::string playingMovieNames() {
    std::string names;
    for (CXPlayer *p = activePlayers; p; p = p->getNextActive()) {
        // The separator goes before every name but the first, so there is no trailing newline:
        // starting "a" and then "b" gives "b", newline, "a".
        if (p != activePlayers) names += '\n';
        names += p->getName();
    }
    return names;
}

// When several running players share a name, the most recently started one is found, as the list
// begins with it.
CXPlayer *findPlayingMovie(CXTextSpan clipName) {
    for (CXPlayer *p = activePlayers; p; p = p->getNextActive()) {
        const std::string &name = p->getName();
        if (name.size() == clipName.length && textEqualNoCase(name.data(), clipName.text, clipName.length)) return p;
    }
    return nullptr;
}

CXPlayer *playMovie(const CXMovieRequest &request, std::string &result, uint16_t &error) {
    result.clear();
    error = 0;
    CXStack *stack = request.stack ? request.stack : defaultStack;
    if (!stack || !templatePlayer) {
        error = EE_PLAYER_FAILED;
        return nullptr;
    }
    std::string path;
    // Stays true for files written here; it is cleared for a movie file named by path, which must
    // survive the player's stop.
    bool temporaryFile = true;
    // The template's settings apply to movie files and raw data; a stored clip replaces both with
    // its own.
    double scale = templateVideoClip ? templateVideoClip->getScale() : 1.0;
    bool dontRefresh = templateVideoClip && templateVideoClip->getDontRefresh();
    const CXTextSpan clipText(request.clip.data(), uint32_t(request.clip.size()));
    CXObject *found = stack->findObjectByName(CT_VIDEO_CLIP, clipText);
    if (auto *clip = dynamic_cast<CXVideoClip *>(found)) {
        if (clip->getBytes().empty()) {
            result = "no data in videoClip";
            return nullptr;
        }
        path = clip->writeTempFile();
        if (path.empty()) {
            result = "error writing videoClip";
            return nullptr;
        }
        scale = clip->getScale();
        dontRefresh = clip->getDontRefresh();
    } else if (request.clip.size() <= LONGEST_MOVIE_NAME && isFile(request.clip)) {
        path = request.clip;
        temporaryFile = false;
    } else {
        // A text of 4095 bytes or more is the movie itself, even if request.data is set; a shorter
        // one that named neither clip nor file falls back to the fetched bytes.
        const std::string *data = request.clip.size() > LONGEST_MOVIE_NAME ? &request.clip : request.data;
        if (!data || data->empty()) {
            result = "no data in videoClip";
            return nullptr;
        }
        path = writeMovieData(*data, result);
        if (path.empty()) return nullptr;
    }

    // The copy of the template belongs to no card's list: it is held here
    // until it runs, then by the running players.
    auto player = std::make_unique<CXPlayer>(*templatePlayer);
    CXCard *card = stack->getCurrentCard();
    player->setOwner(card ? static_cast<CXObject *>(card) : stack);
    player->setTemporaryClip(request.clip.size() > LONGEST_MOVIE_NAME ? std::string() : request.clip, path,
                             temporaryFile);
    player->setScale(scale);
    // The flags must be set before the start, since buildArguments turns them into options only
    // then.
    player->setFlag(dontRefresh, PF_DONT_REFRESH);
    player->setFlag(request.looping, PF_LOOPING);
    // Being hidden is what makes prepare set the paused state before it builds the arguments.
    if (request.prepareOnly) player->setFlag(false, OF_VISIBLE);
    CXRect at{0, 0, 1, 1};
    if (request.hasLocation) {
        at.x = request.x;
        at.y = request.y;
    } else if (card) {
        // A card at 0,0 of 400 by 300 gives 200,150. buildArguments adds half the player's size,
        // which is 0 for a width of 1.
        at.x = int16_t(card->getRect().x + card->getRect().width / 2);
        at.y = int16_t(card->getRect().y + card->getRect().height / 2);
    }
    player->setRect(at);
    const CXTextSpan options(request.options.data(), uint32_t(request.options.size()));
    if (request.prepareOnly) player->prepare(options);
    else player->play(options);
    // prepare and play return true even when nothing started, so the running state is the test.
    // The destructor stops only a running player, so the temporary file is removed here.
    if (!player->isRunning()) {
        if (temporaryFile) ::unlink(path.c_str());
        error = EE_PLAYER_FAILED;
        return nullptr;
    }
    // From here the player is reached through activePlayers and deletes itself in onTimer after it
    // stops, unless stopAllPlayers or stopPlayersOf deletes it first.
    return player.release();
}
