// The import and export commands: a file (or a screen area) becomes an
// audio clip, a video clip, an EPS object, a stack or an image; an image is
// written out as a PPM file with an optional PBM mask.
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <string>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXObject;
class CXScriptPoint;
struct CXStream;

// The formats of the import and export word table.
enum ImportFormat : int32_t {
    IMPORT_AUDIO_CLIP = 1,
    IMPORT_DISPLAY = 2,
    IMPORT_EPS = 3,
    IMPORT_PAINT = 6,
    IMPORT_SNAPSHOT = 7,
    IMPORT_STACK = 8,
    IMPORT_VIDEO_CLIP = 9,
    IMPORT_XBM = 10,
    IMPORT_XWD = 11,
};

class CXImport : public CXStatement {
public:
    ~CXImport() override;
    // import ::= "import" "snapshot" [ "from" [ "rect" rect ] [ "of" ] [ ( "window" | "stack" ) id ]
    //                                 [ "of" ] [ "display" name ] ]
    //          | "import" format "from" kind path [ "with" format mask-path ]
    //            [ preposition card-or-group ]
    // Parse errors 182 nothing after the word, 178 no format, 180 "from"
    // missing, 179 no kind word, 176 the path or a snapshot expression, 181
    // no format word after "with", 177 the mask path, 61 the destination.
    int parse(CXScriptPoint &point) override;
    // Execution errors 240 secure mode or a file that cannot be read (with
    // its path), 242 a stack that cannot be changed, 239 an expression or
    // snapshot text, 241 a file the reader refused (with its path), 125 a
    // destination that is neither a card nor a group.  May run scripts (the
    // new object's creation message).
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseSnapshot(CXScriptPoint &point);
    ExecStatus importSnapshot(CXEvalContext &context);
    ExecStatus importImage(CXEvalContext &context, const std::string &path, CXStream *stream);
    // A reader refused the file: the object goes, error 241 names the path.
    ExecStatus refused(CXObject *made, const std::string &path);

    int32_t format = 0;
    CXExpression *path = nullptr;      // snapshot: the rectangle
    CXExpression *maskPath = nullptr;  // snapshot: the window
    CXExpression *display = nullptr;   // snapshot only
    CXChunk *destination = nullptr;
};

class CXExport : public CXStatement {
public:
    ~CXExport() override;
    // export ::= "export" format "to" kind path [ "with" format mask-path ]
    // Parse errors 97 nothing after the word, 93 no format, 96 "to"
    // missing, 94 no kind word, 91 the path, 95 no format word after
    // "with", 92 the mask path.
    int parse(CXScriptPoint &point) override;
    // Execution errors 173 no open image, 174 the selected object is no
    // image, 170 an expression, 171 secure mode or a file that cannot be
    // written (with its path), 172 writing failed (with the path; both files
    // are deleted).
    ExecStatus exec(CXEvalContext &context) override;

private:
    int32_t format = 0;
    CXExpression *path = nullptr;
    CXExpression *maskPath = nullptr;
};
