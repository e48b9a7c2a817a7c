// The command line, the usage text, and the argument and environment
// globals.
#include "CXStartup.h"

#include "CXGlobals.h"
#include "CXNames.h"
#include "CXOsFiles.h"
#include "CXStream.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace {

// What an option takes after it.
enum class OptionValue { none, any, notDash };

struct OptionSpec {
    const char *name;           // matched on its first two characters
    OptionValue value;
    const char *missingMessage; // with programPath, when the value is absent or starts with '-'
    bool (*apply)(const char *value); // false after printing why
};

// The whole text as an unsigned 32-bit number, decimal or 0x hexadecimal;
// a number too large for 32 bits is refused rather than wrapped.
bool parseUnsigned32(const char *text, uint32_t &value) {
    uint32_t base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2]) {
        base = 16;
        text += 2;
    }
    if (!*text) return false;
    uint64_t result = 0;
    for (; *text; ++text) {
        int c = std::tolower(static_cast<unsigned char>(*text));
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else return false;
        result = result * base + digit;
        if (result > UINT32_MAX) return false;
    }
    value = uint32_t(result);
    return true;
}

bool applyDisplay(const char *value) {
    displayName = value;
    return true;
}

bool applySecure(const char *) {
    secureMode = true;
    return true;
}

bool applyGeometry(const char *value) {
    startupGeometry = value;
    return true;
}

// An integer is a descriptor the process must already hold open; anything
// else names a file (a named pipe, as a rule) to open for reading.
bool applyInput(const char *value) {
    uint32_t number = 0;
    int fd = -1;
    if (parseUnsigned32(value, number)) {
        if (number <= uint32_t(INT32_MAX) && fcntl(int(number), F_GETFD) != -1) fd = int(number);
    } else {
        // A named pipe would block the start until a writer opens it.
        fd = osOpenDescriptor(value, O_RDONLY | O_NONBLOCK);
    }
    if (fd < 0) {
        std::fprintf(stderr, "%s: bad input file descriptor/name %s\n", programPath, value);
        return false;
    }
    scriptInputFd = fd;
    return true;
}

bool applyNoMemoryMap(const char *) {
    useMemoryMap = false;
    return true;
}

bool applyNoPixmaps(const char *) {
    noPixmaps = true;
    return true;
}

bool applySharedOff(const char *) {
    noSharedMemory = true;
    return true;
}

bool applySharedOn(const char *) {
    sharedMemoryRequested = true;
    return true;
}

bool applyPointerFocus(const char *) {
    pointerFocus = true;
    return true;
}

bool applyNoUi(const char *) {
    noUiMode = true;
    return true;
}

bool applyVisual(const char *value) {
    if (parseUnsigned32(value, visualId)) return true;
    std::fprintf(stderr, "%s: bad visual id\n", programPath);
    return false;
}

bool applyWindow(const char *value) {
    if (parseUnsigned32(value, watchWindow)) return true;
    std::fprintf(stderr, "%s: bad window id\n", programPath);
    return false;
}

const OptionSpec optionTable[] = {
    {"-d", OptionValue::notDash, "%s: bad display name\n", applyDisplay},
    {"-f", OptionValue::none, nullptr, applySecure},
    {"-g", OptionValue::any, "%s: bad geometry\n", applyGeometry},
    {"-i", OptionValue::notDash, "%s: missing input file descriptor/name\n", applyInput},
    {"-m", OptionValue::none, nullptr, applyNoMemoryMap},
    {"-n", OptionValue::none, nullptr, applyNoPixmaps},
    {"-s", OptionValue::none, nullptr, applySharedOff},
    {"+s", OptionValue::none, nullptr, applySharedOn},
    {"-p", OptionValue::none, nullptr, applyPointerFocus},
    {"-u", OptionValue::none, nullptr, applyNoUi},
    {"-v", OptionValue::notDash, "%s: bad visual id\n", applyVisual},
    {"-w", OptionValue::notDash, "%s: bad window id\n", applyWindow},
};

const OptionSpec *findOption(const char *argument) {
    for (const OptionSpec &option : optionTable)
        if (std::strncmp(argument, option.name, 2) == 0) return &option;
    return nullptr;
}

const char usageText[] =
    "          Usage: %s [-d[isplay] displayname] \n"
    "          [-f[iles] (disable access to files and processes)\n"
    "          [-g[eometry] ={+-}<xoffset>{+-}<yoffset>]\n"
    "          [-i[nput] fd] read commands from fd (0 is stdin) or named pipe\n"
    "          [-m[map]] (don't memory map files)\n"
    "          [-n[opixmaps]] (draw direct to screen)\n"
    "          [-p[ointerfocus]] (use active focus)\n"
    "          [-s[haredoff]] (don't use shared memory server extension)\n"
    "          [+s[haredon]] (use shared memory server extension)\n"
    "          [-u[i]] (don't create graphical user interface)\n"
    "          [-v[isualid] n] (use visual id n as listed from xdpyinfo)\n"
    "          [-w[indowid] n] (watch window id n for commands)\n"
    "          [stackname(s) | argument(s)]\n";

}  // namespace

void printUsage() {
    std::fprintf(stderr, "Corvenax %s\n", nameText(NE_VERSION));
    std::fprintf(stderr, usageText, programPath);
}

bool parseCommandLine(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (!argument) continue;
        if (const OptionSpec *option = findOption(argument)) {
            const char *value = nullptr;
            if (option->value != OptionValue::none) {
                value = i + 1 < argc ? argv[i + 1] : nullptr;
                if (!value || (option->value == OptionValue::notDash && value[0] == '-')) {
                    std::fprintf(stderr, option->missingMessage, programPath);
                    return false;
                }
                ++i;
            }
            if (!option->apply(value)) return false;
            continue;
        }
        // An unknown option is an error only before the first argument
        // global; after it, it is one more argument for the scripts.
        if (argument[0] == '-' && argumentGlobalCount == 0) {
            printUsage();
            return false;
        }
        if (argument[0] != '\0') addArgumentGlobal(argument);
    }
    return true;
}

void addArgumentGlobal(const char *text) {
    std::string name = "$" + std::to_string(argumentGlobalCount);
    addGlobalVariable(CXTextSpan(name.data(), uint32_t(name.size())), CXTextSpan(text));
    startupStackNames.push_back(text);
    ++argumentGlobalCount;
}

void makeEnvironmentGlobals(char **envp) {
    if (!envp) return;
    for (char **entry = envp; *entry; ++entry) {
        const char *text = *entry;
        if (!std::isupper(static_cast<unsigned char>(text[0]))) continue;
        // An entry without '=' (possible from a hand-made environment) is a
        // name with an empty value.
        const char *equals = std::strchr(text, '=');
        size_t nameLength = equals ? size_t(equals - text) : std::strlen(text);
        const char *value = equals ? equals + 1 : "";
        std::string name = "$";
        name.append(text, nameLength);
        addGlobalVariable(CXTextSpan(name.data(), uint32_t(name.size())), CXTextSpan(value));
        if (name == "$CXNOFILES" && value[0] != '0') secureMode = true;
    }
}
