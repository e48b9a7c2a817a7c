// The printer's jobs: the temporary file with its header and pages, the
// placement of cards on the pages, the print settings and the print command.
#include "CXPrinterDC.h"

#include "CXGlobals.h"
#include "CXOsFiles.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint16_t EE_PRINT_FAILED = 373;
const char engineVersion[] = "2.3B3";

// Engine family, PostScript family, plain, bold, italic, bold italic.
const char *const defaultFontTable[][6] = {
    {"Charter", "Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"Clean", "Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"Courier", "Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"Helvetica", "Helvetica", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"Lucida", "Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"LucidaBright", "Times", "-Roman", "-Bold", "-Italic", "-BoldItalic"},
    {"LucidaTypewriter", "Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"New Century Schoolbook", "NewCenturySchlbk", "-Roman", "-Bold", "-Italic", "-BoldItalic"},
    {"Symbol", "Symbol", "", "", "", ""},
    {"Times", "Times", "-Roman", "-Bold", "-Italic", "-BoldItalic"},
    {"fixed", "Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"terminal", "Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
};

bool fits16(int32_t value) { return value >= 0 && value <= 0xffff; }

// Characters that only a shell gives a meaning; a command without them runs
// directly, its words split as open process splits them.
bool needsShell(std::string_view command) {
    return command.find_first_of("|&;<>()$`\\'*?[]#~{}\n") != std::string_view::npos;
}

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Waits for the child through the display, so that a command that hangs
// can be interrupted; the exit status, or -1 when it was killed or lost.
int waitForChild(pid_t pid) {
    for (;;) {
        int status = 0;
        pid_t reaped = waitpid(pid, &status, WNOHANG);
        if (reaped == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (reaped < 0 && errno != EINTR) return -1;
        if (reaped == 0 && osWaitSlice(0.05)) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
    }
}

} // namespace

CXPrinterDC::CXPrinterDC() {
    for (const auto &row : defaultFontTable) {
        FontRow r;
        for (int i = 0; i < 6; ++i) r.fields[i] = row[i];
        fontTable.push_back(std::move(r));
    }
}

CXPrinterDC::~CXPrinterDC() {
    if (stream) std::fclose(stream);
    if (!fileName.empty()) osDeleteFile(fileName.c_str());
}

// ---------------------------------------------------------------------------
// Output

void CXPrinterDC::out(const char *format, ...) {
    if (failed || !stream) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    if (buffer.size() < 256) buffer.resize(256);
    int n = std::vsnprintf(&buffer[0], buffer.size(), format, args);
    if (n >= 0 && size_t(n) >= buffer.size()) {
        buffer.resize(size_t(n) + 1);
        n = std::vsnprintf(&buffer[0], buffer.size(), format, again);
    }
    va_end(again);
    va_end(args);
    if (n < 0) return fail("Error writing PS file.");
    outBytes(buffer.data(), size_t(n));
}

void CXPrinterDC::outBytes(const char *bytes, size_t length) {
    if (failed || !stream || length == 0) return;
    if (std::fwrite(bytes, 1, length, stream) != length) fail("Error writing PS file.");
}

void CXPrinterDC::fail(const char *why) {
    failed = true;
    osSetResult(why);
}

void CXPrinterDC::gsave() {
    out("gsave\n");
    savedStates.push_back(state);
}

void CXPrinterDC::grestore() {
    out("grestore\n");
    if (savedStates.empty()) return;
    state = savedStates.back();
    savedStates.pop_back();
}

// ---------------------------------------------------------------------------
// Jobs and pages

bool CXPrinterDC::beginPrinting() {
    if (secureMode) return false;
    if (depth++ > 0) return !failed;

    const char *name = osTempName();
    FILE *file = name ? std::fopen(name, "w+") : nullptr;
    if (!file) {
        if (name) osDeleteFile(name);
        --depth;
        osRecordExecError(EE_PRINT_FAILED, name ? name : "");
        return false;
    }
    stream = file;
    fileName = name;
    nextX = nextY = 0;
    largestCard = 0;
    page = 0;
    failed = false;
    savedStates.clear();
    encodedFonts.clear();
    const bool rotated = settings.rotated;
    const int32_t paperW = rotated ? settings.paperHeight : settings.paperWidth;
    const int32_t paperH = rotated ? settings.paperWidth : settings.paperHeight;
    out("%%!PS-Adobe-3.0\n");
    out("%%%%Creator: Corvenax %s\n", engineVersion);
    out("%%%%DocumentData: Clean8Bit\n");
    if (rotated) {
        out("%%%%CXOrientation Landscape\n");
        out("%%%%BoundingBox: %d %d %d %d\n", int(settings.topMargin), int(settings.leftMargin),
            int(paperH - settings.bottomMargin), int(paperW - settings.rightMargin));
    } else {
        out("%%%%CXOrientation Portrait\n");
        out("%%%%BoundingBox: %d %d %d %d\n", int(settings.leftMargin), int(settings.bottomMargin),
            int(paperW - settings.rightMargin), int(paperH - settings.topMargin));
    }
    out("%%%%EndComments\n");
    writeProlog();
    // The fallback of the font selection is always there.
    reencode("Helvetica");
    out("%%%%Page: CX 1\n");
    writePageSetup();
    return !failed;
}

// A new page starts with the interpreter's initial graphics state.
void CXPrinterDC::writePageSetup() {
    if (settings.rotated) {
        out("90 rotate\n");
        out("0 -%d translate\n", int(settings.paperWidth));
    }
    out("1.3 setlinewidth\n");
    state = DrawState();
    state.foregroundKnown = true; // black
    state.lineWidth = 0;
    colormapWritten = false;
}

bool CXPrinterDC::endPrinting(bool force) {
    if (!stream) return true;
    if (depth > 0) --depth;
    if (depth > 0 && !force) return true;

    out("showpage\n");
    out("%%%%EOF\n");
    if (std::fclose(stream) != 0 && !failed) fail("Error writing PS file.");
    stream = nullptr;
    // A failed job says why in the result; only the command's failure fails.
    bool printed = failed || runPrintCommand();
    osDeleteFile(fileName.c_str());
    fileName.clear();
    std::string().swap(buffer);
    depth = 0;
    savedStates.clear();
    encodedFonts.clear();
    return printed;
}

void CXPrinterDC::newPage() {
    out("showpage\n");
    if (page < INT16_MAX) ++page;
    out("%%%%Page: CX %d\n", int(page));
    // A page asked for by a script starts its cards at the top left, as
    // one started by the layout does.
    largestCard = 0;
    nextX = nextY = 0;
    writePageSetup();
}

std::string CXPrinterDC::formatCommand(std::string_view command, std::string_view file) {
    std::string line;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == 's') {
            line += file;
            ++i;
        } else if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == '%') {
            line += '%';
            ++i;
        } else {
            line += command[i];
        }
    }
    return line;
}

// The command runs as a program with the file name as one argument where
// it can; only a command written for the shell goes through it, with the
// name quoted.  Either way an exit status other than 0 is a failure.
bool CXPrinterDC::runPrintCommand() {
    char *output = nullptr;
    uint32_t outputSize = 0;
    uint32_t length = 0;
    int exitStatus = -1;
    if (needsShell(printCommand)) {
        std::string line = formatCommand(printCommand, shellQuoted(fileName));
        if (osShell(CXTextSpan(line), output, outputSize, length) == 0)
            exitStatus = std::atoi(osResultText().c_str());
    } else {
        std::string_view command = printCommand;
        while (!command.empty() && (command.back() == ' ' || command.back() == '\t'))
            command.remove_suffix(1);
        std::vector<std::string> words;
        int pipeFds[2] = {-1, -1};
        if (osSplitCommandLine(CXTextSpan(command), words) && pipe2(pipeFds, O_CLOEXEC) == 0) {
            for (std::string &word : words) word = formatCommand(word, fileName);
            std::vector<char *> argv;
            for (std::string &word : words) argv.push_back(&word[0]);
            argv.push_back(nullptr);
            int32_t pid = osSpawnChild(argv.data(), -1, pipeFds[1], true);
            close(pipeFds[1]);
            if (pid > 0) {
                osReadAll(pipeFds[0], output, outputSize, length);
                exitStatus = waitForChild(pid_t(pid));
            }
            close(pipeFds[0]);
        }
    }
    osSetResult(CXTextSpan(output ? output : "", length));
    std::free(output);
    if (exitStatus == 0) return true;
    osRecordExecError(EE_PRINT_FAILED, CXTextSpan(printCommand));
    return false;
}

// ---------------------------------------------------------------------------
// Cards on pages

void CXPrinterDC::setCardPlacement(const CXRect &cardRect, const CXRect &destination) {
    if (cardRect.width == 0 || destination.width == 0) return;
    placedX = destination.x;
    placedY = destination.y;
    settings.scale = double(destination.width) / cardRect.width;
    placed = true;
}

void CXPrinterDC::setCardArea(const CXRect &printed) {
    area = printed;
    areaSet = printed.width > 0 && printed.height > 0;
}

void CXPrinterDC::resetSettings() {
    settings = CXPrintSettings();
    placed = false;
}

// Rows first, each card goes right of the last one, or starts a row below
// the tallest card of the row when it does not fit, or a page when the row
// would not fit; columns first is the same with the directions exchanged.
// A card in an empty row or column stays there even when it is too large,
// so an oversized card takes a page of its own instead of an empty one.
void CXPrinterDC::placeCard(const CXRect &card, double sw, double sh, double &x, double &y) {
    const bool rowsFirst = settings.rowsFirst;
    const int32_t paperW = settings.rotated ? settings.paperHeight : settings.paperWidth;
    const int32_t paperH = settings.rotated ? settings.paperWidth : settings.paperHeight;
    const int32_t usableW = paperW - settings.leftMargin - settings.rightMargin;
    const int32_t usableH = paperH - settings.topMargin - settings.bottomMargin;
    const double s = settings.scale;
    // Along, across: the stacking direction and the other one.
    double &along = rowsFirst ? nextX : nextY;
    double &across = rowsFirst ? nextY : nextX;
    const double cardAlong = rowsFirst ? sw : sh;
    const double cardAcross = rowsFirst ? sh : sw;
    const double usableAlong = rowsFirst ? usableW : usableH;
    const double usableAcross = rowsFirst ? usableH : usableW;
    const double gutterAlong = rowsFirst ? settings.horizontalGutter : settings.verticalGutter;
    const double gutterAcross = rowsFirst ? settings.verticalGutter : settings.horizontalGutter;
    const uint16_t extent = rowsFirst ? card.height : card.width;

    if (along > 0 && along + cardAlong > usableAlong) {
        double lineStart = across + s * largestCard + gutterAcross;
        if (lineStart + cardAcross > usableAcross) {
            if (page > 0) newPage();
            lineStart = 0;
        }
        largestCard = 0;
        across = lineStart;
        along = 0;
    }
    if (extent > largestCard) largestCard = extent;
    const double cardPos = along;
    along += cardAlong + gutterAlong;
    x = rowsFirst ? cardPos : across;
    y = rowsFirst ? across : cardPos;
}

void CXPrinterDC::beginCard(const CXRect &card) {
    // An area printed is laid out as a card of its size.
    const CXRect cardRect = areaSet ? area : card;
    const double s = settings.scale;
    const double sw = s * cardRect.width;
    const double sh = s * cardRect.height;
    // Card y coordinates flip against the area's bottom edge.
    cardHeight = areaSet ? uint16_t(std::min(int32_t(area.y) + area.height, 0xffff)) : cardRect.height;
    double x = placedX;
    double y = placedY;
    double offsetLeft = 0;
    double offsetTop = 0;
    if (!placed) {
        placeCard(cardRect, sw, sh, x, y);
        offsetLeft = settings.leftMargin;
        offsetTop = settings.topMargin;
    }
    if (page == 0) page = 1;
    const int32_t paperH = settings.rotated ? settings.paperWidth : settings.paperHeight;
    gsave();
    out("%G %G translate\n", offsetLeft + x, paperH - y - sh - offsetTop);
    out("%G %G scale\n", s, s);
    int32_t left = 0;
    if (areaSet) {
        // The area's left edge goes to the card's place; nothing of the
        // card outside the area reaches the page.
        left = area.x;
        out("%d 0 translate\n", -int(left));
        out("%d %d %d 0 CLP\n", int(cardRect.width), int(cardRect.height), int(left));
    }
    if (settings.cardBorders) {
        out("0.0 setgray\n");
        out("%d %d %d 0 R\n", int(cardRect.width), int(cardRect.height), int(left));
    }
    out("1.0 setgray\n");
    state.foreground = CXColor();
    state.foreground.red = state.foreground.green = state.foreground.blue = 0xffff;
    state.foregroundKnown = true;
    colormapWritten = false;
}

void CXPrinterDC::endCard() { grestore(); }

// ---------------------------------------------------------------------------
// Settings

bool CXPrinterDC::setPaperSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || !fits16(width) || !fits16(height)) return false;
    settings.paperWidth = uint16_t(width);
    settings.paperHeight = uint16_t(height);
    return true;
}

bool CXPrinterDC::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!fits16(left) || !fits16(top) || !fits16(right) || !fits16(bottom)) return false;
    settings.leftMargin = uint16_t(left);
    settings.topMargin = uint16_t(top);
    settings.rightMargin = uint16_t(right);
    settings.bottomMargin = uint16_t(bottom);
    return true;
}

bool CXPrinterDC::setGutters(int32_t horizontal, int32_t vertical) {
    if (!fits16(horizontal) || !fits16(vertical)) return false;
    settings.horizontalGutter = uint16_t(horizontal);
    settings.verticalGutter = uint16_t(vertical);
    return true;
}

bool CXPrinterDC::setScale(double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return false;
    settings.scale = scale;
    return true;
}

bool CXPrinterDC::setPrintCommand(std::string_view command) {
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] != '%') continue;
        if (i + 1 >= command.size() || (command[i + 1] != '%' && command[i + 1] != 's'))
            return false;
        ++i;
    }
    printCommand.assign(command);
    return true;
}
