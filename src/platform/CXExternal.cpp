// Externals over X properties: starting a stack's helper programs, their
// registrations, the engine's calls of what they registered and the
// callbacks they make.  Every value is a STRING property (format 8) of
// NUL-terminated fields on the stack window.
#include "CXExternal.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXControl.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXOsProcess.h"
#include "CXScreenDC_xlib.h"
#include "CXScriptHandler.h"
#include "CXStack.h"
#include "CXStatement.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {

// The protocol atoms, in the order of the atom table from CX_ID on.
enum Request : int {
    RQ_ID, RQ_ABORT, RQ_REGISTER, RQ_CARD_MESSAGE, RQ_CX_MESSAGE, RQ_EVAL_EXPRESSION, RQ_GET_GLOBAL,
    RQ_SET_GLOBAL, RQ_GET_FIELD_BY_NAME, RQ_GET_FIELD_BY_NUMBER, RQ_GET_FIELD_BY_ID, RQ_SET_FIELD_BY_NAME,
    RQ_SET_FIELD_BY_NUMBER, RQ_SET_FIELD_BY_ID, RQ_SHOW_IMAGE_BY_NAME, RQ_SHOW_IMAGE_BY_NUMBER,
    RQ_SHOW_IMAGE_BY_ID, RQ_GET_VARIABLE, RQ_SET_VARIABLE,
    RQ_COUNT  // keep last
};
static_assert(RQ_COUNT == ATOM_EXTERNALS_LAST - ATOM_EXTERNALS_FIRST + 1, "one request per protocol atom");

constexpr uint16_t EE_EXTERNAL_FAILED = 523;
// Started externals have this long to register before a message goes on.
constexpr double registrationSeconds = 10.0;
// An external that neither answers nor ends is given up after this.
constexpr double answerSeconds = 120.0;
// Waits are cut in slices so that an external that ended is noticed soon.
constexpr double waitSlice = 0.25;
// A property value beyond this is refused rather than read.
constexpr unsigned long maxValueBytes = 16ul << 20;
// Fields before the arguments of a request and before the text of an answer.
constexpr size_t requestFixedFields = 4;
constexpr size_t answerFixedFields = 4;

using XState = CXScreenDC::XState;

XState *openDisplay() {
    CXScreenDC *dc = CXScreenDC::active();
    if (!dc || noUiMode) return nullptr;
    XState &x = dc->x();
    return x.display ? &x : nullptr;
}

Atom cxIdAtom(const XState &x) { return x.atom(ATOM_EXTERNALS_FIRST); }

int requestOf(const XState &x, Atom atom) {
    for (int i = 0; i < RQ_COUNT; ++i)
        if (x.atom(CXAtomIndex(ATOM_EXTERNALS_FIRST + i)) == atom) return i;
    return -1;
}

// The whole value of a STRING property, read again with its full length
// when the first read did not take it all; false for none, another type or
// a value too large.
bool readValue(Display *display, Window window, Atom atom, std::string &value) {
    long longs = 65535;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, atom, 0, longs, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success)
            return false;
        const bool usable = type == XA_STRING && format == 8 && data;
        if (usable && after == 0) value.assign(reinterpret_cast<const char *>(data), count);
        if (data) XFree(data);
        if (!usable) return false;
        if (after == 0) return true;
        if (count + after > maxValueBytes) return false;
        longs = long((count + after + 3) / 4);
    }
    return false;
}

// Replaces the property; false, with nothing sent, for a value larger than
// the server takes in one request (Xlib would end the engine over it).
bool writeValue(Display *display, Window window, Atom atom, const std::string &value) {
    long units = XExtendedMaxRequestSize(display);
    if (units == 0) units = XMaxRequestSize(display);
    // A ChangeProperty request has 24 bytes before its data.
    if (value.size() + 24 > size_t(units) * 4) return false;
    XChangeProperty(display, window, atom, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(value.data()), int(value.size()));
    XSync(display, False);
    return true;
}

bool isTrue(std::string_view text) { return text == "true"; }

bool equalNoCase(const std::string &a, CXTextSpan b) {
    return a.size() == b.length && textEqualNoCase(a.data(), b.text, b.length);
}

// Whether one of the pids is still a running external (the reaper takes
// ended ones out of the table).
bool anyRunning(std::vector<int32_t> &pids) {
    osProcessesReap();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](int32_t pid) {
                                  for (uint16_t i = 0; i < externalPidCount; ++i)
                                      if (externalPids[i] == pid) return false;
                                  return true;
                              }),
               pids.end());
    return !pids.empty();
}

// --- The callbacks

// The field or image the request names on the default stack's current card:
// a2 "true" for a card control, otherwise a background one.
CXControl *namedControl(ChunkType mode, ChunkType type, std::string_view a1, std::string_view a2,
                        uint32_t &cardId) {
    CXCard *card = defaultStack ? defaultStack->getCurrentCard() : nullptr;
    if (!card) return nullptr;
    cardId = card->getId();
    CXObject *found = card->findControl(mode, CXTextSpan(a1), type, isTrue(a2) ? CT_CARD : CT_BACKGROUND);
    return found && found->getType() == type ? static_cast<CXControl *>(found) : nullptr;
}

ChunkType lookupMode(int request, int byName) {
    return request - byName == 2 ? CARD_FIND_ID : CARD_FIND_EXPRESSION;
}

// A copy of the context's text.
std::string textOf(CXEvalContext &value) {
    value.ensureText();
    return value.kind == VK_ARRAY ? std::string() : std::string(value.text.view());
}

// Serves one request; its result code, the reply's text in reply.  Runs
// scripts.
uint16_t serve(int request, std::string_view a1, std::string_view a2, std::string_view a3, std::string &reply) {
    const std::string first(a1);
    switch (request) {
    case RQ_CARD_MESSAGE:
    case RQ_CX_MESSAGE: {
        CXCard *card = defaultStack ? defaultStack->getCurrentCard() : nullptr;
        return card && card->executeStatements(CXTextSpan(first)) ? 0 : 1;
    }
    case RQ_EVAL_EXPRESSION:
    case RQ_GET_VARIABLE: {
        if (!currentContext || !currentContext->handler) return 1;
        CXEvalContext value(*currentContext, CXEvalContext::EmptyValue{});
        value.copyText(first.data(), uint32_t(first.size()));
        CXScriptHandler *handler = currentContext->handler;
        const int ok = request == RQ_EVAL_EXPRESSION ? handler->evalExpression(value) : handler->getVariableValue(value);
        if (!ok) return 1;
        reply = textOf(value);
        return 0;
    }
    case RQ_SET_VARIABLE: {
        if (!currentContext || !currentContext->handler) return 1;
        CXEvalContext value(*currentContext, CXEvalContext::EmptyValue{});
        value.copyText(a2.data(), uint32_t(a2.size()));
        return currentContext->handler->setVariableValue(CXTextSpan(first), value) ? 0 : 1;
    }
    case RQ_GET_GLOBAL: {
        CXVarCell *cell = findGlobalVariable(CXTextSpan(first));
        if (!cell) return 1;
        CXEvalContext value;
        cell->eval(value, false);
        reply = textOf(value);
        return 0;
    }
    case RQ_SET_GLOBAL: {
        CXVarCell *cell = findOrCreateGlobalVariable(CXTextSpan(first));
        return cell && cell->assignText(CXTextSpan(a2)) ? 0 : 1;
    }
    case RQ_GET_FIELD_BY_NAME:
    case RQ_GET_FIELD_BY_NUMBER:
    case RQ_GET_FIELD_BY_ID: {
        uint32_t cardId = 0;
        auto *field = static_cast<CXField *>(
            namedControl(lookupMode(request, RQ_GET_FIELD_BY_NAME), CT_FIELD, a1, a2, cardId));
        if (!field) return 1;
        reply = field->getText(cardId);
        return 0;
    }
    case RQ_SET_FIELD_BY_NAME:
    case RQ_SET_FIELD_BY_NUMBER:
    case RQ_SET_FIELD_BY_ID: {
        uint32_t cardId = 0;
        auto *field = static_cast<CXField *>(
            namedControl(lookupMode(request, RQ_SET_FIELD_BY_NAME), CT_FIELD, a1, a2, cardId));
        if (!field) return 1;
        field->setText(cardId, CXTextSpan(a3), false);
        return 0;
    }
    case RQ_SHOW_IMAGE_BY_NAME:
    case RQ_SHOW_IMAGE_BY_NUMBER:
    case RQ_SHOW_IMAGE_BY_ID: {
        uint32_t cardId = 0;
        CXControl *image = namedControl(lookupMode(request, RQ_SHOW_IMAGE_BY_NAME), CT_IMAGE, a1, a2, cardId);
        if (!image) return 1;
        image->redrawRect(image->getRect(), false);
        return 0;
    }
    default:
        return 2;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Fields of a value

bool CXExternalFields::number(size_t index, unsigned long &value) const {
    if (index >= fields.size() || fields[index].empty() || fields[index].size() > 20) return false;
    value = 0;
    for (char c : fields[index]) {
        if (c < '0' || c > '9') return false;
        const unsigned long digit = static_cast<unsigned long>(c - '0');
        if (value > (~0ul - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

void externalsSplitFields(std::string_view value, CXExternalFields &out) {
    out.fields.clear();
    while (!value.empty()) {
        const size_t end = value.find('\0');
        out.fields.push_back(value.substr(0, end));
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
}

std::string externalsJoinFields(const std::vector<std::string> &fields) {
    std::string value;
    for (const std::string &field : fields) {
        value += field;
        value += '\0';
    }
    return value;
}

uint16_t externalsResultCode(ExecStatus status) {
    if (status == ES_NORMAL || status == ES_EXIT_HANDLER) return 0;
    return status == ES_ERROR ? 1 : 2;
}

// ---------------------------------------------------------------------------
// The stack's side

void CXStack::startExternals() {
    if (noUiMode || secureMode || externalsText.empty()) return;
    XState *x = openDisplay();
    if (!x || window == 0) return;
    if (!externals) externals = new CXExternalState;
    externals->unregistered = 0;
    const std::string windowId = std::to_string(static_cast<unsigned long>(window));
    std::string_view lines = externalsText;
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        std::string path(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        while (!path.empty() && (path.back() == '\r' || path.back() == ' ' || path.back() == '\t')) path.pop_back();
        path.erase(0, path.find_first_not_of(" \t"));
        if (path.empty()) continue;
        std::string dash = "-w", dashD = "-d", display = x->displayName;
        std::string windowArg = windowId;
        char *argv[] = {&path[0], &dash[0], &windowArg[0], &dashD[0], &display[0], nullptr};
        const int32_t pid = osSpawnChild(argv, -1, STDERR_FILENO, true);
        if (pid <= 0) continue;
        externalPidAdd(pid);
        externals->pids.push_back(pid);
        externals->startedAny = true;
        osProcessesReap();
        if (externals->unregistered < UINT16_MAX) ++externals->unregistered;
    }
}

void CXStack::freeExternals() {
    if (!externals) return;
    // Calls still waiting end as failed.
    for (CXExternalState::PendingCall *call : externals->pending) call->answered = true;
    delete externals;
    externals = nullptr;
}

void CXStack::handleExternalProperty(CXWindow w, uint32_t atomNumber) {
    XState *x = openDisplay();
    if (!x || w == 0) return;
    const Atom atom = Atom(atomNumber);
    const int request = requestOf(*x, atom);
    if (request < 0 && !externals) return;
    if (request < 0) {
        // The engine's own call coming back is no answer.
        for (CXExternalState::OwnWrites &own : externals->ownWrites) {
            if (own.window == w && own.atom == atom && own.count > 0) {
                --own.count;
                return;
            }
        }
        CXExternalState::PendingCall *call = nullptr;
        for (auto it = externals->pending.rbegin(); it != externals->pending.rend() && !call; ++it)
            if ((*it)->window == w && (*it)->atom == atom && !(*it)->answered) call = *it;
        if (!call) return;
        std::string value;
        CXExternalFields answer;
        if (!readValue(x->display, Window(w), atom, value)) return;
        externalsSplitFields(value, answer);
        if (answer.fields.size() < answerFixedFields) return;
        call->text.assign(answer.text(answerFixedFields));
        call->status = answer.text(3) == "1" ? ES_ERROR : answer.text(2) == "1" ? ES_PASS : ES_NORMAL;
        call->answered = true;
        return;
    }

    std::string value;
    CXExternalFields fields;
    if (!readValue(x->display, Window(w), atom, value)) return;
    externalsSplitFields(value, fields);
    unsigned long cxId = 0, id = 0;
    // Only requests carry the CX_ID atom first (a reply carries the
    // external's id); an external whose id is the engine's own would take
    // every reply for a request, so it is not served.
    if (fields.fields.size() < requestFixedFields || !fields.number(0, cxId) || cxId != cxIdAtom(*x) ||
        !fields.number(1, id) || id == 0 || id == cxIdAtom(*x))
        return;
    if (request == RQ_ID || request == RQ_ABORT) return;
    if (request == RQ_REGISTER) {
        if (!externals) externals = new CXExternalState;
        char *idName = XGetAtomName(x->display, Atom(id));
        for (size_t i = requestFixedFields; i < fields.fields.size(); i += 2) {
            const std::string name(fields.text(i));
            if (name.empty() || externals->registrations.size() >= UINT16_MAX) continue;
            const Atom callAtom = XInternAtom(x->display, name.c_str(), False);
            // A name that is a protocol atom would make calls look like
            // requests.
            if (callAtom == None || requestOf(*x, callAtom) >= 0) continue;
            // A registration read twice (the property changed again before
            // its first change was served) is kept once.
            const bool known = std::any_of(externals->registrations.begin(), externals->registrations.end(),
                                           [&](const CXExternalState::Registration &r) {
                                               return r.idAtom == id && r.callAtom == callAtom;
                                           });
            if (known) continue;
            CXExternalState::Registration entry;
            entry.name = name;
            entry.kind = fields.text(i + 1) == "C" ? CXExternalState::COMMAND : CXExternalState::FUNCTION;
            entry.idAtom = id;
            entry.idAtomName = idName ? idName : "";
            entry.callAtom = callAtom;
            externals->registrations.push_back(std::move(entry));
        }
        if (idName) XFree(idName);
        if (externals->unregistered > 0) --externals->unregistered;
        return;
    }
    // The callback may run scripts that delete this stack: only the
    // display and the window are used after it.
    Display *display = x->display;
    std::string reply;
    const uint16_t code = serve(request, fields.text(requestFixedFields), fields.text(requestFixedFields + 1),
                                fields.text(requestFixedFields + 2), reply);
    XState *still = openDisplay();
    if (!still || still->display != display) return;
    const std::string answer =
        externalsJoinFields({std::to_string(id), std::to_string(cxId), std::to_string(code), reply});
    if (!writeValue(display, Window(w), atom, answer))
        writeValue(display, Window(w), atom, externalsJoinFields({std::to_string(id), std::to_string(cxId), "1", ""}));
}

ExecStatus CXStack::offerToExternals(uint16_t kind, CXTextSpan name, CXArgNode *arguments) {
    if (kind != HK_MESSAGE && kind != HK_FUNCTION) return ES_NOT_HANDLED;
    // A library stack that was never opened has its externals too: its
    // window is made, unmapped, for them to work on.
    if (window == 0 && openCount == 0 && !externalsText.empty() && !secureMode && !getStateBit(SS_DELETING) &&
        !equalNoCase("startUp", name))
        createWindow();
    if (!externals || window == 0) return ES_NOT_HANDLED;
    if (externals->unregistered > 0 && screen) {
        cursorSetBusy(this, false);
        const double deadline = monotonicSeconds() + registrationSeconds;
        while (externals && externals->unregistered > 0 && anyRunning(externals->pids)) {
            const double left = deadline - monotonicSeconds();
            if (left <= 0) break;
            if (screen->wait(std::min(left, waitSlice), false, true)) {
                if (externals) {
                    externals->unregistered = 0;
                    for (CXExternalState::PendingCall *call : externals->pending) call->answered = true;
                }
                return ES_ERROR;
            }
        }
        if (!externals) return ES_NOT_HANDLED;
        externals->unregistered = 0;
    }
    return callExternal(kind == HK_FUNCTION ? CXExternalState::FUNCTION : CXExternalState::COMMAND, name, arguments,
                        kind == HK_FUNCTION);
}

ExecStatus CXStack::callExternal(uint16_t kind, CXTextSpan name, CXArgNode *arguments, bool isFunction) {
    XState *x = openDisplay();
    if (!externals || !x || window == 0) return ES_NOT_HANDLED;
    bool registered = false;
    for (const CXExternalState::Registration &entry : externals->registrations)
        registered = registered || (entry.kind == kind && equalNoCase(entry.name, name));
    if (!registered) return ES_NOT_HANDLED;
    std::vector<std::string> values;
    for (CXArgNode *p = arguments; p; p = p->getNext()) {
        CXEvalContext value;
        value.object = this;
        if (!p->eval(value)) return ES_ERROR;
        values.push_back(textOf(value));
    }
    ExecStatus status = ES_NOT_HANDLED;
    // Registrations may come and go while a call waits: walk by position.
    for (size_t i = 0; externals && i < externals->registrations.size(); ++i) {
        const CXExternalState::Registration entry = externals->registrations[i];
        if (entry.kind != kind || !equalNoCase(entry.name, name)) continue;
        std::vector<std::string> fields = {std::to_string(entry.idAtom), std::to_string(cxIdAtom(*x))};
        fields.insert(fields.end(), values.begin(), values.end());
        status = callExternalEntry(entry.callAtom, externalsJoinFields(fields));
        if (status == ES_ERROR) {
            errorObject = messageTarget ? messageTarget : this;
            return status;
        }
        if (status == ES_NOT_HANDLED || (status == ES_PASS && isFunction)) continue;
        return status;
    }
    return status;
}

// One call: the value goes out on the call atom and the display is served
// until the answer is in, the stack's externals have all ended, the time is
// up or the wait is aborted.
ExecStatus CXStack::callExternalEntry(unsigned long callAtom, const std::string &value) {
    XState *x = openDisplay();
    if (!x || !externals) return ES_ERROR;
    Display *display = x->display;
    const CXWindow w = window;
    CXExternalState::PendingCall call;
    call.window = w;
    call.atom = callAtom;
    auto own = std::find_if(externals->ownWrites.begin(), externals->ownWrites.end(),
                            [&](const CXExternalState::OwnWrites &o) { return o.window == w && o.atom == callAtom; });
    if (own == externals->ownWrites.end())
        own = externals->ownWrites.insert(externals->ownWrites.end(), CXExternalState::OwnWrites{w, callAtom, 0});
    ++own->count;
    if (!writeValue(display, Window(w), Atom(callAtom), value)) {
        --own->count;
        execFailed(EE_EXTERNAL_FAILED, 0, 0, CXTextSpan("external call too long"));
        return ES_ERROR;
    }
    externals->pending.push_back(&call);
    const double deadline = monotonicSeconds() + answerSeconds;
    bool aborted = false;
    while (!call.answered && externals) {
        // Registrations of programs the stack did not start (a program
        // that started the engine with -w) have only the deadline.
        if (externals->startedAny && !anyRunning(externals->pids)) {
            // An answer written just before the end is still to be read.
            XSync(display, False);
            if (screen) screen->wait(0.0, false, true);
            break;
        }
        if (monotonicSeconds() >= deadline || !screen) break;
        if (screen->wait(waitSlice, false, true)) {
            aborted = true;
            break;
        }
    }
    if (externals) {
        auto &pending = externals->pending;
        pending.erase(std::remove(pending.begin(), pending.end(), &call), pending.end());
        if (aborted) {
            for (CXExternalState::PendingCall *other : pending) other->answered = true;
        }
    }
    if (!call.answered) {
        execFailed(EE_EXTERNAL_FAILED, 0, 0, CXTextSpan(aborted ? "external call aborted" : "no answer from external"));
        return ES_ERROR;
    }
    if (call.status == ES_ERROR) execFailed(EE_EXTERNAL_FAILED, 0, 0, CXTextSpan(call.text));
    if (externals) externals->lastStatus = call.status;
    if (resultVariable) resultVariable->setText(CXTextSpan(call.text));
    if (currentContext) currentContext->copyText(call.text.data(), uint32_t(call.text.size()));
    return call.status;
}
