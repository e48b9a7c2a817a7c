// The import and export commands: they decide which reader or writer runs,
// where the new object goes and what is reported.  The readers themselves
// belong to the objects they make.
#include "CXImportExport.h"

#include "CXAudioClip.h"
#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXCommandWords.h"
#include "CXCreate_place.h"
#include "CXDispatch.h"
#include "CXEPS.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXHcConvert.h"
#include "CXImage.h"
#include "CXKeywords.h"
#include "CXLockState.h"
#include "CXOsFiles.h"
#include "CXOsServices.h"
#include "CXScriptPoint.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXVideoClip.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

// The next token as a word of the import and export table: its code, or 0
// when it is none (nothing is consumed then), -1 at the statement's end.
int32_t nextFormatWord(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return -1;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_EXPORT, entry) == PS_NORMAL) return entry->code;
    point.backup();
    return 0;
}

// kind path [ "with" format mask-path ]: the resource word (a word of the
// open table such as "file"), the path, and an optional mask.
int parseFileAndMask(CXScriptPoint &point, CXExpression *&path, CXExpression *&maskPath, uint16_t kindCode,
                     uint16_t pathCode, uint16_t maskWordCode, uint16_t maskCode) {
    TokenClass tokenClass;
    const CXKeywordEntry *entry = nullptr;
    if (point.nextToken(tokenClass) != PS_NORMAL || point.lookupKeyword(KT_OPEN_KIND, entry) != PS_NORMAL)
        return parseFailed(kindCode, point);
    if (!point.parseExpression(false, true, path)) return parseFailed(pathCode, point);
    if (!takeCommandWord(point, "with")) return 1;
    if (nextFormatWord(point) <= 0) return parseFailed(maskWordCode, point);
    return point.parseExpression(false, true, maskPath) ? 1 : parseFailed(maskCode, point);
}

// The file opened for reading (a memory map allowed); error 240 names the
// path when it cannot be.
CXStream *openForReading(const std::string &path, const CXStatement &statement) {
    CXStream *stream = path.find('\0') == std::string::npos ? osStreamOpen(path.c_str(), "r", true) : nullptr;
    if (!stream) execFailed(240, statement.getLine(), statement.getColumn(), CXTextSpan(path));
    return stream;
}

// Whether the token after the current one is a preposition, which starts
// the destination of an imported image.
bool takePreposition(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL && entry->type >= KW_PREP && entry->type <= KW_PREP_FROM)
        return true;
    point.backup();
    return false;
}

// Closes the stream when this goes out of scope: every path of an import
// closes its files exactly once.
struct StreamCloser {
    CXStream *&stream;
    ~StreamCloser() {
        if (stream) osStreamClose(stream);
    }
};

// Removes what a failed export wrote.  Only a regular file goes: a write
// to a device such as /dev/full fails too, and the device must stay.
void deleteWrittenFile(const std::string &path) {
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) osDeleteFile(path.c_str());
}

// The window id of a snapshot: an unsigned number, 0 for none.
bool textToWindow(CXTextSpan text, CXWindow &window) {
    uint32_t value = 0;
    if (!textToUint32(text, value)) return false;
    window = value;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// import

CXImport::~CXImport() {
    delete path;
    delete maskPath;
    delete display;
    delete destination;
}

// import ::= "import" "snapshot" ... | "import" format "from" kind path
//            [ "with" format mask-path ] [ preposition card-or-group ]
int CXImport::parse(CXScriptPoint &point) {
    recordPosition(point);
    format = nextFormatWord(point);
    if (format < 0) return parseFailed(182, point);
    if (format == 0) return parseFailed(178, point);
    if (format == IMPORT_SNAPSHOT) return parseSnapshot(point);
    const int status = point.skipToken(KT_FACTOR, KW_PREP_FROM, 0);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(180, point);
    if (!parseFileAndMask(point, path, maskPath, 179, 176, 181, 177)) return 0;
    if (!takePreposition(point)) return 1;
    destination = new CXChunk(false);
    return destination->parse(point, false) ? 1 : parseFailed(61, point);
}

// snapshot ::= "snapshot" [ "from" [ "rect" rect ] [ "of" ] [ ( "window" | "stack" ) id ]
//                         [ "of" ] [ "display" name ] ]
int CXImport::parseSnapshot(CXScriptPoint &point) {
    int status = point.skipToken(KT_FACTOR, KW_PREP_FROM, 0);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return 1;
    status = point.skipToken(KT_FACTOR, KW_PROPERTY, P_RECTANGLE);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL && !point.parseExpression(false, true, path)) return parseFailed(176, point);
    takeCommandWord(point, "of");
    if (takeCommandWord(point, "window") || takeCommandWord(point, "stack")) {
        if (!point.parseExpression(false, true, maskPath)) return parseFailed(176, point);
    }
    takeCommandWord(point, "of");
    if (takeCommandWord(point, "display") && !point.parseExpression(false, true, display))
        return parseFailed(176, point);
    return 1;
}

ExecStatus CXImport::exec(CXEvalContext &context) {
    osSetResult(CXTextSpan());
    if (secureMode) return execFailed(240, getLine(), getColumn());
    if (format != IMPORT_STACK && (!defaultStack || defaultStack->getCantModify()))
        return execFailed(242, getLine(), getColumn());
    cursorSetBusy(context.object ? context.object->getStack() : defaultStack, true);
    if (format == IMPORT_SNAPSHOT) return importSnapshot(context);

    std::string file, maskFile;
    if (!evalExpressionText(path, context, file) || (maskPath && !evalExpressionText(maskPath, context, maskFile)))
        return execFailed(239, getLine(), getColumn());
    CXStream *stream = openForReading(file, *this);
    if (!stream) return ES_ERROR;
    StreamCloser closer{stream};

    switch (format) {
    case IMPORT_AUDIO_CLIP: {
        auto *clip = new CXAudioClip;
        if (!clip->importFile(file.c_str(), stream)) return refused(clip, file);
        defaultStack->addAudioClip(clip);
        return ES_NORMAL;
    }
    case IMPORT_VIDEO_CLIP: {
        auto *clip = new CXVideoClip;
        if (!clip->importFile(file.c_str(), stream)) return refused(clip, file);
        defaultStack->addVideoClip(clip);
        return ES_NORMAL;
    }
    case IMPORT_EPS: {
        auto *eps = new CXEPS;
        eps->setOwner(defaultStack);
        if (!eps->importFile(file.c_str(), stream)) return refused(eps, file);
        giveNewIds(eps, defaultStack);
        eps->attach(PLACE_CENTERED);
        return ES_NORMAL;
    }
    case IMPORT_STACK: {
        CXStack *imported = nullptr;
        if (hcImportStack(stream, file.c_str(), imported) != 0)
            return execFailed(241, getLine(), getColumn(), CXTextSpan(file));
        // The same file imported again finds the stack it made, which is
        // open already.
        CXStack *stack = dispatcher ? dispatcher->adoptImportedStack(imported) : nullptr;
        if (!stack) return execFailed(241, getLine(), getColumn(), CXTextSpan(file));
        if (stack->getOpenCount() == 0) stack->open();
        return ES_NORMAL;
    }
    default:
        return importImage(context, file, stream);
    }
}

ExecStatus CXImport::importImage(CXEvalContext &context, const std::string &file, CXStream *stream) {
    CXObject *holder = nullptr;
    if (destination) {
        uint32_t cardId = 0;
        if (!destination->getObject(context, holder, cardId, true) ||
            (holder->getType() != CT_GROUP && holder->getType() != CT_CARD))
            return execFailed(125, getLine(), getColumn());
    }
    CXStream *maskStream = nullptr;
    StreamCloser maskCloser{maskStream};
    if (maskPath) {
        std::string maskFile;
        if (!evalExpressionText(maskPath, context, maskFile)) return execFailed(239, getLine(), getColumn());
        maskStream = openForReading(maskFile, *this);
        if (!maskStream) return ES_ERROR;
    }
    if (!templateImage) return execFailed(241, getLine(), getColumn(), CXTextSpan(file));
    CXObject *const savedOwner = templateImage->getOwner();
    templateImage->setOwner(holder ? holder : defaultStack);
    CXControl *made = templateImage->clone(false, PLACE_CENTERED);
    templateImage->setOwner(savedOwner);
    if (!made) return execFailed(241, getLine(), getColumn(), CXTextSpan(file));
    auto *image = static_cast<CXImage *>(made);
    if (image->importFile(file.c_str(), stream, maskStream) != 0) return refused(image, file);
    giveNewIds(image, image->getStack());
    image->attach(PLACE_CENTERED);
    return ES_NORMAL;
}

ExecStatus CXImport::importSnapshot(CXEvalContext &context) {
    // The whole screen unless a rectangle is given.
    CXRect area{-1, -1, 0, 0};
    CXWindow window = 0;
    std::string text, displayName;
    if (path) {
        int16_t left = 0, top = 0, right = 0, bottom = 0;
        if (!evalExpressionText(path, context, text) || !textToRect(CXTextSpan(text), left, top, right, bottom))
            return execFailed(239, getLine(), getColumn(), CXTextSpan(text));
        area = CXRect{left, top, uint16_t(std::max(0, right - left)), uint16_t(std::max(0, bottom - top))};
    }
    if (maskPath && (!evalExpressionText(maskPath, context, text) || !textToWindow(CXTextSpan(text), window)))
        return execFailed(239, getLine(), getColumn(), CXTextSpan(text));
    if (display && !evalExpressionText(display, context, displayName)) return execFailed(239, getLine(), getColumn());
    if (!templateImage) return ES_NORMAL;
    CXObject *const savedOwner = templateImage->getOwner();
    templateImage->setOwner(defaultStack);
    CXControl *made = templateImage->clone(false, PLACE_CENTERED);
    templateImage->setOwner(savedOwner);
    if (!made) return ES_NORMAL;
    auto *image = static_cast<CXImage *>(made);
    if (!image->importSnapshot(area, window, display ? displayName.c_str() : nullptr)) {
        delete image;
        return ES_NORMAL;
    }
    giveNewIds(image, defaultStack);
    image->attach(PLACE_CENTERED);
    return ES_NORMAL;
}

ExecStatus CXImport::refused(CXObject *made, const std::string &file) {
    delete made;
    return execFailed(241, getLine(), getColumn(), CXTextSpan(file));
}

// ---------------------------------------------------------------------------
// export

CXExport::~CXExport() {
    delete path;
    delete maskPath;
}

// export ::= "export" format "to" kind path [ "with" format mask-path ]
int CXExport::parse(CXScriptPoint &point) {
    recordPosition(point);
    format = nextFormatWord(point);
    if (format < 0) return parseFailed(97, point);
    if (format == 0) return parseFailed(93, point);
    const int status = point.skipToken(KT_FACTOR, KW_PREP_TO, 0);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(96, point);
    return parseFileAndMask(point, path, maskPath, 94, 91, 95, 92);
}

ExecStatus CXExport::exec(CXEvalContext &context) {
    osSetResult(CXTextSpan());
    // The first selected object, else the last image of the current card.
    CXObject *object = selection ? selection->getFirst() : nullptr;
    if (!object && defaultStack) {
        if (CXCard *card = defaultStack->findCard(CT_THIS, CXTextSpan()))
            object = card->findControl(CT_LAST, CXTextSpan(), CT_IMAGE, CT_UNDEFINED);
    }
    if (!object || object->getOpenCount() == 0) return execFailed(173, getLine(), getColumn());
    if (object->getType() != CT_IMAGE) return execFailed(174, getLine(), getColumn());
    auto *image = static_cast<CXImage *>(object);

    std::string file, maskFile;
    // Both paths are read before a file is opened: a failing expression
    // leaves every file as it was.
    if (!evalExpressionText(path, context, file) || (maskPath && !evalExpressionText(maskPath, context, maskFile)))
        return execFailed(170, getLine(), getColumn());
    auto openForWriting = [](const std::string &name) {
        return secureMode || name.find('\0') != std::string::npos ? nullptr : osStreamOpen(name.c_str(), "w");
    };
    CXStream *stream = openForWriting(file);
    if (!stream) return execFailed(171, getLine(), getColumn(), CXTextSpan(file));
    CXStream *maskStream = nullptr;
    if (maskPath) {
        maskStream = openForWriting(maskFile);
        if (!maskStream) {
            osStreamClose(stream);
            deleteWrittenFile(file);
            return execFailed(171, getLine(), getColumn(), CXTextSpan(maskFile));
        }
    }
    int status = image->exportPPM(stream, maskStream);
    // Closing writes what is buffered: a failure there is a failed write.
    if (osStreamClose(stream) != 0) status = 2;
    if (maskStream && osStreamClose(maskStream) != 0) status = 2;
    if (status == 0) return ES_NORMAL;
    deleteWrittenFile(file);
    if (maskPath) deleteWrittenFile(maskFile);
    return execFailed(172, getLine(), getColumn(), CXTextSpan(file));
}
