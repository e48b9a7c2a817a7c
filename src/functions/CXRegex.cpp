// The regular-expression compiler and matcher.  A pattern compiles in two
// passes over its text, one to measure the program and one to emit it; the
// matcher walks the program with its choice points on a heap stack, so the
// length of the subject never turns into depth of the C stack.
#include "CXRegex.h"

#include "CXMemory.h"

#include <cstring>
#include <new>

namespace {

// Node operations.  Open and close nodes of group n are OP_OPEN + n and
// OP_CLOSE + n.
enum RegexOp : uint8_t {
    OP_END = 0,      // end of program
    OP_BOL = 1,      // start of subject
    OP_EOL = 2,      // end of subject
    OP_ANY = 3,      // any character
    OP_ANYOF = 4,    // any character of the operand set
    OP_ANYBUT = 5,   // any character not in the operand set
    OP_BRANCH = 6,   // an alternative: the operand is its first node
    OP_BACK = 7,     // loop back; the link counts backwards
    OP_EXACTLY = 8,  // the operand literal
    OP_NOTHING = 9,
    OP_STAR = 10,    // the one-character operand node that follows, 0 or more
    OP_PLUS = 11,    // the same, 1 or more
    OP_OPEN = 20,    // 21 to 69
    OP_CLOSE = 70,   // 71 to 119
};
static_assert(OP_OPEN + REGEX_GROUPS <= OP_CLOSE + 1, "open and close codes overlap");
static_assert(OP_CLOSE + REGEX_GROUPS - 1 <= 255, "close codes beyond a byte");

constexpr uint8_t REGEX_MAGIC = 0234;
constexpr size_t REGEX_MAX_PROGRAM = 32767;
constexpr const char *REGEX_META = "^$.[()|?+*\\";

// Flags a parse step passes up.
constexpr int HASWIDTH = 1;  // never matches the empty string
constexpr int SIMPLE = 2;    // one character: may sit under a star or plus node
constexpr int SPSTART = 4;   // starts with a star or an optional piece

const char *errorText = "";

bool isRepeat(char c) { return c == '*' || c == '+' || c == '?'; }

// --- Program layout: op byte, 2-byte link (high byte first), operand.

uint8_t opOf(const uint8_t *program, size_t node) { return program[node]; }
size_t operandOf(size_t node) { return node + 3; }

// The node after node, or 0 for none.
size_t nextOf(const uint8_t *program, size_t node) {
    const size_t offset = size_t(program[node + 1]) << 8 | program[node + 2];
    if (offset == 0) return 0;
    return opOf(program, node) == OP_BACK ? node - offset : node + offset;
}

// The compiler.  Node positions are offsets into the program; 0 reports a
// failure (the magic byte sits at 0, so no node does).  While measuring,
// nothing is written and every node is at the dummy position 1.
class RegexCompiler {
public:
    RegexCompiler(const char *pattern, uint8_t *code, size_t capacity)
        : input(pattern), code(code), capacity(capacity) {}

    // expression ::= branch { "|" branch }     (inside a group: up to ")")
    size_t expression(bool paren, int &flags);

    size_t size() const { return code ? position : measured; }
    bool overflowed() const { return overflow; }

    void emit(uint8_t byte) {
        if (!code) {
            ++measured;
        } else if (position < capacity) {
            code[position++] = byte;
        } else {
            overflow = true;  // the passes disagree; reported, never written
        }
    }

private:
    // branch ::= { piece }
    size_t branch(int &flags);
    // piece ::= atom [ "*" | "+" | "?" ]
    size_t piece(int &flags);
    // atom ::= "^" | "$" | "." | set | "(" expression ")" | "\" char | literal
    size_t atom(int &flags);
    // set ::= "[" [ "^" ] [ "]" | "-" ] { char | char "-" char } [ "-" ] "]"
    size_t set(int &flags);
    size_t literal(int &flags);

    size_t fail(const char *message) {
        errorText = message;
        return 0;
    }

    size_t node(uint8_t op) {
        if (!code) {
            measured += 3;
            return 1;
        }
        const size_t at = position;
        emit(op);
        emit(0);
        emit(0);
        return at;
    }
    // Puts a node of op in front of the node at operand, moving it up.
    void insert(uint8_t op, size_t operand) {
        if (!code) {
            measured += 3;
            return;
        }
        if (position + 3 > capacity) {
            overflow = true;
            return;
        }
        std::memmove(code + operand + 3, code + operand, position - operand);
        position += 3;
        code[operand] = op;
        code[operand + 1] = 0;
        code[operand + 2] = 0;
    }
    // Links the last node of the chain starting at p to target.
    void tail(size_t p, size_t target) {
        if (!code) return;
        size_t scan = p;
        for (size_t next; (next = nextOf(code, scan)) != 0;) scan = next;
        const size_t offset = opOf(code, scan) == OP_BACK ? scan - target : target - scan;
        code[scan + 1] = uint8_t(offset >> 8);
        code[scan + 2] = uint8_t(offset);
    }
    // tail on the operand of a branch node; other nodes have none to link.
    void operandTail(size_t p, size_t target) {
        if (!code || opOf(code, p) != OP_BRANCH) return;
        tail(operandOf(p), target);
    }

    const char *input;
    uint8_t *code;  // null while measuring
    size_t capacity;
    size_t position = 0;
    size_t measured = 0;
    int groups = 1;
    bool overflow = false;
};

size_t RegexCompiler::expression(bool paren, int &flags) {
    flags = HASWIDTH;
    size_t head = 0;
    int number = 0;
    if (paren) {
        if (groups >= REGEX_GROUPS) return fail("too many ()");
        number = groups++;
        head = node(uint8_t(OP_OPEN + number));
    }
    int branchFlags;
    size_t first = branch(branchFlags);
    if (!first) return 0;
    if (head)
        tail(head, first);
    else
        head = first;
    if (!(branchFlags & HASWIDTH)) flags &= ~HASWIDTH;
    flags |= branchFlags & SPSTART;
    while (*input == '|') {
        ++input;
        const size_t next = branch(branchFlags);
        if (!next) return 0;
        tail(head, next);
        if (!(branchFlags & HASWIDTH)) flags &= ~HASWIDTH;
        flags |= branchFlags & SPSTART;
    }
    const size_t ender = node(paren ? uint8_t(OP_CLOSE + number) : uint8_t(OP_END));
    tail(head, ender);
    // Every branch's last node goes to the ender too.
    if (code)
        for (size_t b = head; b; b = nextOf(code, b)) operandTail(b, ender);
    if (paren) {
        if (*input != ')') return fail("unmatched ()");
        ++input;
    } else if (*input != '\0') {
        return fail(*input == ')' ? "unmatched ()" : "junk on end");
    }
    return head;
}

size_t RegexCompiler::branch(int &flags) {
    flags = 0;
    const size_t head = node(OP_BRANCH);
    size_t chain = 0;
    while (*input != '\0' && *input != '|' && *input != ')') {
        int pieceFlags;
        const size_t latest = piece(pieceFlags);
        if (!latest) return 0;
        flags |= pieceFlags & HASWIDTH;
        if (!chain)
            flags |= pieceFlags & SPSTART;
        else
            tail(chain, latest);
        chain = latest;
    }
    if (!chain) node(OP_NOTHING);
    return head;
}

size_t RegexCompiler::piece(int &flags) {
    int atomFlags;
    const size_t atomNode = atom(atomFlags);
    if (!atomNode) return 0;
    const char op = *input;
    if (!isRepeat(op)) {
        flags = atomFlags;
        return atomNode;
    }
    if (!(atomFlags & HASWIDTH) && op != '?') return fail("*+ operand could be empty");
    flags = op != '+' ? SPSTART : HASWIDTH;

    if (op == '*' && (atomFlags & SIMPLE)) {
        insert(OP_STAR, atomNode);
    } else if (op == '*') {
        // x* is a branch around x that loops back to itself, or nothing.
        insert(OP_BRANCH, atomNode);
        operandTail(atomNode, node(OP_BACK));
        operandTail(atomNode, atomNode);
        tail(atomNode, node(OP_BRANCH));
        tail(atomNode, node(OP_NOTHING));
    } else if (op == '+' && (atomFlags & SIMPLE)) {
        insert(OP_PLUS, atomNode);
    } else if (op == '+') {
        // x+ is x, then a branch that loops back to x, or nothing.
        const size_t loop = node(OP_BRANCH);
        tail(atomNode, loop);
        tail(node(OP_BACK), atomNode);
        tail(loop, node(OP_BRANCH));
        tail(atomNode, node(OP_NOTHING));
    } else {
        // x? is x or nothing.
        insert(OP_BRANCH, atomNode);
        tail(atomNode, node(OP_BRANCH));
        const size_t nothing = node(OP_NOTHING);
        tail(atomNode, nothing);
        operandTail(atomNode, nothing);
    }
    ++input;
    if (isRepeat(*input)) return fail("nested *?+");
    return atomNode;
}

size_t RegexCompiler::atom(int &flags) {
    flags = 0;
    switch (*input) {
    case '^':
        ++input;
        return node(OP_BOL);
    case '$':
        ++input;
        return node(OP_EOL);
    case '.':
        ++input;
        flags |= HASWIDTH | SIMPLE;
        return node(OP_ANY);
    case '[':
        ++input;
        return set(flags);
    case '(': {
        ++input;
        int groupFlags;
        const size_t group = expression(true, groupFlags);
        if (!group) return 0;
        flags |= groupFlags & (HASWIDTH | SPSTART);
        return group;
    }
    case '\0':
    case '|':
    case ')':
        return fail("internal urp");  // the branch stops before these
    case '?':
    case '+':
    case '*':
        return fail("?+* follows nothing");
    case '\\': {
        if (input[1] == '\0') return fail("trailing \\");
        const size_t at = node(OP_EXACTLY);
        emit(uint8_t(input[1]));
        emit(0);
        input += 2;
        flags |= HASWIDTH | SIMPLE;
        return at;
    }
    default:
        return literal(flags);
    }
}

size_t RegexCompiler::set(int &flags) {
    size_t at;
    if (*input == '^') {
        at = node(OP_ANYBUT);
        ++input;
    } else {
        at = node(OP_ANYOF);
    }
    if (*input == ']' || *input == '-') emit(uint8_t(*input++));
    while (*input != '\0' && *input != ']') {
        if (*input != '-') {
            emit(uint8_t(*input++));
            continue;
        }
        ++input;
        if (*input == ']' || *input == '\0') {
            emit('-');
            continue;
        }
        // The range's first member is the byte before the "-", already in
        // the set.  Bytes compare unsigned, so ranges reach 128 to 255.
        unsigned from = unsigned(uint8_t(input[-2])) + 1;
        const unsigned to = uint8_t(input[0]);
        if (from > to + 1) return fail("invalid [] range");
        for (; from <= to; ++from) emit(uint8_t(from));
        ++input;
    }
    emit(0);
    if (*input != ']') return fail("unmatched []");
    ++input;
    flags |= HASWIDTH | SIMPLE;
    return at;
}

size_t RegexCompiler::literal(int &flags) {
    size_t length = std::strcspn(input, REGEX_META);
    if (length == 0) return fail("internal disaster");
    // A repeat operator after a run takes only the run's last character.
    if (length > 1 && isRepeat(input[length])) --length;
    flags |= HASWIDTH;
    if (length == 1) flags |= SIMPLE;
    const size_t at = node(OP_EXACTLY);
    for (; length; --length) emit(uint8_t(*input++));
    emit(0);
    return at;
}

// Start character, anchoring and the required literal, from the top level.
void findShortcuts(CXRegex &regex, int flags) {
    const uint8_t *program = regex.program.get();
    const size_t first = 1;  // the first top-level branch
    if (opOf(program, nextOf(program, first)) != OP_END) return;
    const size_t start = operandOf(first);
    if (opOf(program, start) == OP_EXACTLY)
        regex.startChar = program[operandOf(start)];
    else if (opOf(program, start) == OP_BOL)
        regex.anchored = true;
    // A pattern that starts with a repeat would try every position; the
    // longest literal it must contain lets hopeless subjects go at once.
    if (!(flags & SPSTART)) return;
    const char *longest = nullptr;
    size_t longestLength = 0;
    for (size_t scan = start; scan; scan = nextOf(program, scan)) {
        if (opOf(program, scan) != OP_EXACTLY) continue;
        const char *text = reinterpret_cast<const char *>(program + operandOf(scan));
        const size_t length = std::strlen(text);
        if (length >= longestLength) {
            longest = text;
            longestLength = length;
        }
    }
    regex.mustText = longest;
    regex.mustLength = longestLength;
}

}  // namespace

std::unique_ptr<CXRegex> regexCompile(const char *pattern) {
    if (!pattern) {
        errorText = "NULL argument";
        return nullptr;
    }
    int flags;
    RegexCompiler measure(pattern, nullptr, 0);
    measure.emit(REGEX_MAGIC);
    if (!measure.expression(false, flags)) return nullptr;
    const size_t size = measure.size();
    if (size >= REGEX_MAX_PROGRAM) {
        errorText = "regexp too big";
        return nullptr;
    }

    std::unique_ptr<CXRegex> regex(new (std::nothrow) CXRegex);
    if (regex) regex->program.reset(new (std::nothrow) uint8_t[size]);
    if (!regex || !regex->program) {
        errorText = "out of space";
        return nullptr;
    }
    regex->programSize = size;
    RegexCompiler emitter(pattern, regex->program.get(), size);
    emitter.emit(REGEX_MAGIC);
    if (!emitter.expression(false, flags)) return nullptr;
    if (emitter.overflowed() || emitter.size() != size) {
        errorText = "internal disaster";
        return nullptr;
    }
    findShortcuts(*regex, flags);
    return regex;
}

const char *regexErrorText() { return errorText; }

// --- Matching

namespace {

// A choice point, or a group position to put back when the match backs up
// past the node that set it.
enum BacktrackKind : uint8_t {
    BT_ALTERNATIVE,  // node: the next branch to try; position: where to try it
    BT_REPEAT,       // node: what follows the repeat; position: where it began
    BT_GROUP_START,  // small: the group; position: its earlier start
    BT_GROUP_END,
};

struct Backtrack {
    BacktrackKind kind;
    uint8_t small;     // repeat: the least count; group: its number
    uint8_t nextChar;  // repeat: the byte the following literal begins with, or 0
    uint32_t node;
    const char *position;
    size_t count;      // repeat: the next count to try
};

class RegexRun {
public:
    RegexRun(CXRegex &regex, const char *subject, const CXRegexLimits &limits)
        : regex(regex), program(regex.program.get()), subjectStart(subject),
          furthest(subject), limits(limits), allowance(limits.baseSteps) {}
    ~RegexRun() { memFree(stack); }

    // The program run from position: RX_MATCH with input at the end of the
    // match, RX_NOMATCH, or RX_FAILED after setting the error text.
    RegexResult attempt(const char *position);

    const char *input = nullptr;

private:
    RegexResult runFrom(size_t node);
    // Backs up to the newest choice point and resumes after it; false when
    // none is left.  node receives where to go on.
    bool backtrack(size_t &node);
    bool resumeRepeat(Backtrack &entry, size_t &node);
    size_t repeatCount(size_t operand);
    bool push(const Backtrack &entry);
    // Counts work; false after setting the error text when the allowance is
    // spent.
    bool spend(uint64_t steps);
    RegexResult failure(const char *message) {
        errorText = message;
        return RX_FAILED;
    }

    void reached() {
        if (input > furthest) furthest = input;
    }

    CXRegex &regex;
    const uint8_t *program;
    const char *subjectStart;
    const char *furthest;
    const CXRegexLimits &limits;
    uint64_t steps = 0;
    uint64_t allowance;
    Backtrack *stack = nullptr;
    size_t depth = 0;
    size_t capacity = 0;
    bool failed = false;
};

bool RegexRun::spend(uint64_t n) {
    steps += n;
    if (steps <= allowance) return true;
    allowance = limits.baseSteps + uint64_t(limits.stepsPerByte) * uint64_t(furthest - subjectStart);
    if (steps <= allowance) return true;
    errorText = "too much backtracking";
    failed = true;
    return false;
}

bool RegexRun::push(const Backtrack &entry) {
    if (depth == capacity) {
        if (capacity >= limits.maxBacktrack) {
            errorText = "too much backtracking";
            failed = true;
            return false;
        }
        size_t grown = capacity ? capacity * 2 : 64;
        if (grown > limits.maxBacktrack) grown = limits.maxBacktrack;
        Backtrack *bigger = static_cast<Backtrack *>(memAlloc(grown * sizeof(Backtrack)));
        if (!bigger) {
            errorText = "out of space";
            failed = true;
            return false;
        }
        if (depth) std::memcpy(bigger, stack, depth * sizeof(Backtrack));
        memFree(stack);
        stack = bigger;
        capacity = grown;
    }
    stack[depth++] = entry;
    return true;
}

// How many characters in a row from input the one-character operand matches;
// input moves past them.
size_t RegexRun::repeatCount(size_t operand) {
    const char *scan = input;
    const char *set = reinterpret_cast<const char *>(program + operandOf(operand));
    switch (opOf(program, operand)) {
    case OP_ANY:
        scan += std::strlen(scan);
        break;
    case OP_EXACTLY:
        while (*scan == *set) ++scan;
        break;
    case OP_ANYOF:
        while (*scan != '\0' && std::strchr(set, *scan)) ++scan;
        break;
    case OP_ANYBUT:
        while (*scan != '\0' && !std::strchr(set, *scan)) ++scan;
        break;
    default:
        errorText = "internal foulup";
        failed = true;
        break;
    }
    const size_t count = size_t(scan - input);
    input = scan;
    reached();
    return count;
}

// Tries the repeat's counts from the entry's next one down to its least;
// false when none is left to try.
bool RegexRun::resumeRepeat(Backtrack &entry, size_t &node) {
    for (;;) {
        if (!spend(1)) return false;
        const size_t count = entry.count;
        const bool last = count == entry.small;
        input = entry.position + count;
        const char c = *input;
        node = entry.node;
        if (last)
            --depth;  // the entry is used up
        else
            --entry.count;
        if (entry.nextChar == 0 || uint8_t(c) == entry.nextChar) return true;
        if (last) return false;
    }
}

bool RegexRun::backtrack(size_t &node) {
    while (depth && !failed) {
        Backtrack &top = stack[depth - 1];
        switch (top.kind) {
        case BT_GROUP_START:
            regex.startp[top.small] = top.position;
            --depth;
            break;
        case BT_GROUP_END:
            regex.endp[top.small] = top.position;
            --depth;
            break;
        case BT_ALTERNATIVE: {
            if (!spend(1)) return false;
            const size_t branch = top.node;
            input = top.position;
            const size_t following = nextOf(program, branch);
            if (following && opOf(program, following) == OP_BRANCH)
                top.node = uint32_t(following);
            else
                --depth;
            node = operandOf(branch);
            return true;
        }
        case BT_REPEAT:
            if (resumeRepeat(top, node)) return true;
            break;
        }
    }
    return false;
}

RegexResult RegexRun::runFrom(size_t node) {
    for (;;) {
        bool ok = true;
        if (!spend(1)) return RX_FAILED;
        if (node == 0) return failure("corrupted pointers");
        size_t next = nextOf(program, node);
        const uint8_t op = opOf(program, node);
        const char *operand = reinterpret_cast<const char *>(program + operandOf(node));
        switch (op) {
        case OP_BOL:
            ok = input == subjectStart;
            break;
        case OP_EOL:
            ok = *input == '\0';
            break;
        case OP_ANY:
            ok = *input != '\0';
            if (ok) ++input;
            break;
        case OP_EXACTLY: {
            const size_t length = std::strlen(operand);
            ok = *operand == *input && std::strncmp(operand, input, length) == 0;
            if (ok) input += length;
            break;
        }
        case OP_ANYOF:
            ok = *input != '\0' && std::strchr(operand, *input);
            if (ok) ++input;
            break;
        case OP_ANYBUT:
            ok = *input != '\0' && !std::strchr(operand, *input);
            if (ok) ++input;
            break;
        case OP_NOTHING:
        case OP_BACK:
            break;
        case OP_BRANCH:
            // A branch with no alternative after it is no choice.
            if (next && opOf(program, next) == OP_BRANCH)
                ok = push({BT_ALTERNATIVE, 0, 0, uint32_t(next), input, 0});
            next = operandOf(node);
            break;
        case OP_STAR:
        case OP_PLUS: {
            const size_t following = next;
            uint8_t nextChar = 0;
            if (following && opOf(program, following) == OP_EXACTLY)
                nextChar = program[operandOf(following)];
            const uint8_t least = op == OP_STAR ? 0 : 1;
            const char *base = input;
            const size_t count = repeatCount(operandOf(node));
            if (failed || !spend(count)) return RX_FAILED;
            ok = count >= least &&
                 push({BT_REPEAT, least, nextChar, uint32_t(following), base, count}) &&
                 resumeRepeat(stack[depth - 1], next);
            break;
        }
        case OP_END:
            return RX_MATCH;
        default:
            if (op > OP_OPEN && op < OP_OPEN + REGEX_GROUPS) {
                const int n = op - OP_OPEN;
                ok = push({BT_GROUP_START, uint8_t(n), 0, 0, regex.startp[n], 0});
                regex.startp[n] = input;
            } else if (op > OP_CLOSE && op < OP_CLOSE + REGEX_GROUPS) {
                const int n = op - OP_CLOSE;
                ok = push({BT_GROUP_END, uint8_t(n), 0, 0, regex.endp[n], 0});
                regex.endp[n] = input;
            } else {
                return failure("memory corruption");
            }
            break;
        }
        reached();
        if (failed) return RX_FAILED;
        if (!ok && !backtrack(next)) return failed ? RX_FAILED : RX_NOMATCH;
        node = next;
    }
}

RegexResult RegexRun::attempt(const char *position) {
    for (int i = 0; i < REGEX_GROUPS; ++i) {
        regex.startp[i] = nullptr;
        regex.endp[i] = nullptr;
    }
    depth = 0;
    input = position;
    const RegexResult result = runFrom(1);
    if (result == RX_MATCH) {
        regex.startp[0] = position;
        regex.endp[0] = input;
    }
    return result;
}

// The subject holds the required literal somewhere.
bool holdsLiteral(const CXRegex &regex, const char *subject) {
    if (!regex.mustText) return true;
    return std::strstr(subject, regex.mustText) != nullptr;
}

}  // namespace

RegexResult regexMatch(CXRegex *regex, const char *subject, const CXRegexLimits &limits) {
    if (!regex || !subject) {
        errorText = "NULL parameter";
        return RX_NOMATCH;
    }
    if (!regex->program || regex->programSize < 2 || regex->program[0] != REGEX_MAGIC) {
        errorText = "corrupted program";
        return RX_FAILED;
    }
    regex->subject = subject;
    for (int i = 0; i < REGEX_GROUPS; ++i) regex->startp[i] = regex->endp[i] = nullptr;
    if (!holdsLiteral(*regex, subject)) return RX_NOMATCH;

    RegexRun run(*regex, subject, limits);
    if (regex->anchored) return run.attempt(subject);
    const char *s = subject;
    if (regex->startChar) {
        while ((s = std::strchr(s, char(regex->startChar))) != nullptr) {
            const RegexResult result = run.attempt(s);
            if (result != RX_NOMATCH) return result;
            ++s;
        }
        return RX_NOMATCH;
    }
    for (;; ++s) {
        const RegexResult result = run.attempt(s);
        if (result != RX_NOMATCH) return result;
        if (*s == '\0') return RX_NOMATCH;
    }
}
