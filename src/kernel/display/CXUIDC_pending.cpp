// The mechanisms every display shares: the pending-message list (internal
// timers, delayed script messages and callbacks), the counted signals and
// the base wait that fires them.
#include "CXUIDC.h"

#include "CXArgNode.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXPoll.h"
#include "CXLockState.h"
#include "CXOsProcess.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Keeps one queue of timed entries and runs the loop that fires them. Internal timers carry id 0
// and borrow their name pointer; script messages carry a nonzero id and own a copy of their name.
// Each pass of wait fires at most one due message, steps moving objects, delivers counted signals,
// reaps processes and dispatches window events, then sleeps until the earliest wake time or its
// deadline. Handlers run inside that pass and may change the queue, so no index or reference into
// it may be kept across a handler call.
CXObject *(*signalTarget)() = nullptr;

namespace {

ExecStatus sendAlongPath(CXObject *target, const char *message, CXArgNode *parameters) {
    return target->sendMessage(message, parameters);
}

// A span carries a length and need not end in NUL, while entries are read as C strings, so one
// extra byte holds the terminator. An empty span gives "".
std::unique_ptr<char[]> copyName(CXTextSpan name) {
    std::unique_ptr<char[]> copy(new char[size_t(name.length) + 1]);
    if (name.length) std::memcpy(copy.get(), name.text, name.length);
    copy[name.length] = '\0';
    return copy;
}

bool isIdleMessage(const char *message) { return message && std::strcmp(message, "idle") == 0; }

} // namespace

// A replaceable hook that handleSignals calls without a null test, so it must always point to a
// function.
ExecStatus (*signalSender)(CXObject *target, const char *message,
                           CXArgNode *parameters) = sendAlongPath;

// Entries.

CXPendingMessage::CXPendingMessage(CXPendingMessage &&other) noexcept
    : target(other.target), message(other.message), due(other.due),
      parameters(other.parameters), id(other.id), ownedName(std::move(other.ownedName)) {
    // The chain is a raw owning pointer: left in place, both destructors would free it. The copied
    // message pointer stays valid because moving ownedName hands over the same heap buffer.
    other.parameters = nullptr;
    other.message = nullptr;
}

CXPendingMessage &CXPendingMessage::operator=(CXPendingMessage &&other) noexcept {
    // Without this test a self-assignment would free the very chain it is about to keep.
    if (this != &other) {
        CXArgNode::deleteChain(parameters);
        target = other.target;
        message = other.message;
        due = other.due;
        parameters = other.parameters;
        id = other.id;
        ownedName = std::move(other.ownedName);
        other.parameters = nullptr;
        other.message = nullptr;
    }
    return *this;
}

CXPendingMessage::~CXPendingMessage() { CXArgNode::deleteChain(parameters); }

// Queueing.

void CXUIDC::addTimer(CXObject *target, const char *message, uint32_t delayMs) {
    if (!target || !message) return;
    double due = osTimeNow() + delayMs / 1000.0;
    for (CXPendingMessage &entry : pending) {
        // Names are compared by address, not by text, so a timer is recognised only when the same
        // pointer is passed again. A match is rescheduled instead of queued twice. The pointer is
        // borrowed and must outlive the entry.
        if (entry.id == 0 && entry.target == target && entry.message == message) {
            entry.due = due;
            return;
        }
    }
    CXPendingMessage entry;
    entry.target = target;
    entry.message = message;
    entry.due = due;
    pending.push_back(std::move(entry));
}

uint32_t CXUIDC::addMessage(CXObject *target, CXTextSpan message, double due,
                            CXArgNode *parameters) {
    if (!target) {
        // The chain belongs to this call from the start, so it is freed even when nothing is
        // queued.
        CXArgNode::deleteChain(parameters);
        return 0;
    }
    if (++nextMessageId == 0) nextMessageId = 1; // 0 marks internal timers
    CXPendingMessage entry;
    entry.target = target;
    entry.ownedName = copyName(message);
    entry.message = entry.ownedName.get();
    // Every comparison with NaN is false, which would upset the earliest-first search; 0.0 makes
    // the entry due at once.
    entry.due = std::isnan(due) ? 0.0 : due;
    entry.parameters = parameters;
    entry.id = nextMessageId;
    pending.push_back(std::move(entry));

    if (resultVariable) {
        // The send command's caller reads the id there.
        char idText[16];
        int length = std::snprintf(idText, sizeof idText, "%u", unsigned(nextMessageId));
        resultVariable->setText(CXTextSpan(idText, uint32_t(length)));
    }
    return nextMessageId;
}

// Returns the position in the queue, not the id, or -1 without a target. The position holds only
// until the queue next changes. A second parameter is used only when there is a first.
int64_t CXUIDC::delayMessage(CXObject *target, CXTextSpan message,
                             std::optional<std::string> first,
                             std::optional<std::string> second) {
    if (!target) return -1;
    if (++nextMessageId == 0) nextMessageId = 1;
    CXPendingMessage entry;
    entry.target = target;
    entry.ownedName = copyName(message);
    entry.message = entry.ownedName.get();
    entry.due = osTimeNow();
    entry.id = nextMessageId;
    if (first) {
        CXArgNode::appendToChain(entry.parameters, new CXArgNode(CXTextSpan(std::string_view(*first))));
        if (second)
            CXArgNode::appendToChain(entry.parameters, new CXArgNode(CXTextSpan(std::string_view(*second))));
    }
    pending.push_back(std::move(entry));
    return int64_t(pending.size() - 1);
}

// Removal.

CXPendingMessage CXUIDC::takePendingMessage(size_t index) {
    // The index is not checked here, so the caller must pass one inside the queue.
    CXPendingMessage entry = std::move(pending[index]);
    pending.erase(pending.begin() + std::ptrdiff_t(index));
    return entry;
}

void CXUIDC::removePendingMessage(size_t index) {
    if (index >= pending.size()) return;
    pending.erase(pending.begin() + std::ptrdiff_t(index));
}

void CXUIDC::cancelMessage(uint32_t id) {
    if (id == 0) return; // internal timers are stopped by their owners
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].id == id) {
            removePendingMessage(i);
            return;
        }
    }
}

void CXUIDC::cancelMessages(CXObject *target, const char *message) {
    auto doomed = [target, message](const CXPendingMessage &entry) {
        // A null message removes everything queued for the target, script messages included.
        // Otherwise the address must match, so equal text does not remove a script message, which
        // holds its own copy.
        return entry.target == target && (!message || entry.message == message);
    };
    pending.erase(std::remove_if(pending.begin(), pending.end(), doomed), pending.end());
}

void CXUIDC::listPendingMessages(std::string &out) const {
    out.clear();
    // A flag rather than the index decides the separator, because skipped timers may come first.
    bool first = true;
    for (const CXPendingMessage &entry : pending) {
        if (entry.id == 0) continue;
        if (!first) out += '\n';
        first = false;
        out += std::to_string(entry.id);
        out += ',';
        doubleAppendText(out, entry.due, 0, 6, 0);
        out += ',';
        out += entry.message;
        out += ',';
        out += entry.target->getLongId();
    }
}

// Firing.

void CXUIDC::sendDueMessages(double &now, double &wake, bool dispatch) {
    bool sent = false;
    for (;;) {
        // Earliest entry; on equal times the one earlier in the queue.
        size_t best = pending.size();
        for (size_t i = 0; i < pending.size(); ++i) {
            // Without dispatch, script messages stay queued and do not affect the wake time
            // either.
            if (!dispatch && pending[i].id != 0) continue;
            if (best == pending.size() || pending[i].due < pending[best].due) best = i;
        }
        if (best == pending.size()) break;

        CXPendingMessage &entry = pending[best];
        if (entry.due > now) {
            // wake is only ever lowered: with now 10.0, wake 12.0 and an entry due at 10.25, it
            // becomes 10.25.
            if (entry.due < wake) wake = entry.due;
            break;
        }
        if (sent) {
            // One message per pass: the caller comes back at once for this one.
            wake = now;
            break;
        }
        if (!dispatch && isIdleMessage(entry.message)) {
            // Held back, not sent.  At least a millisecond, so that an
            // idleRate of 0 cannot keep the entry due and spin here.
            entry.due = now + std::max<uint32_t>(idleRate, 1) / 1000.0;
            // The search starts again because another timer may now be the earliest.
            continue;
        }

        // Out of the queue before the handler runs: it may queue, cancel or
        // wait again, and its target may go away.
        CXPendingMessage firing = takePendingMessage(best);
        // The handler starts with reset locks, and whatever it changes is undone before the
        // interrupted code goes on.
        CXLockState saved;
        lockStateSave(saved);
        lockStateReset();
        // The local entry owns the name and parameters, so both outlive any queue change the
        // handler makes.
        firing.target->onTimer(firing.message, firing.parameters);
        lockStateRestore(saved);
        now = osTimeNow();
        sent = true;
    }
    if (movingObjects) stepMovingObjects(now, wake);
}

void CXUIDC::handleSignals() {
    static const char *const parameterText[2] = {"1", "2"};
    for (int which = 0; which < 2; ++which) {
        while (osSignalTake(which)) {
            // Asked again for every message: a handler may change the card.
            CXObject *target = signalTarget ? signalTarget() : nullptr;
            // The signal has already been taken, so without a target it is dropped.
            if (!target) continue;
            CXArgNode parameter{CXTextSpan(parameterText[which])};
            signalSender(target, "signal", &parameter);
        }
    }
}

// The wait of every display; one with a window system hands its events over
// and blocks on its connection too.

bool CXUIDC::wait(double seconds, bool dispatch, bool anyEvent) {
    double now = osTimeNow();
    // Written as a negation so that NaN becomes 0 as well as negative times. Even then the loop
    // body runs once.
    if (!(seconds > 0.0)) seconds = 0.0;
    double deadline = now + seconds;
    waitBreak = false;
    do {
        double wake = deadline;
        sendDueMessages(now, wake, dispatch);
        handleSignals();
        osProcessesReap();
        if (waitBreak) return false;
        bool abort = false;
        // True tells the caller to abort or quit; false covers time up, a break request or an
        // ordinary event.
        if (dispatchPendingEvents(dispatch, anyEvent, abort) > 0 && anyEvent) return abort;
        if (abort) return true;
        if (quitRequested) return true;
        // When another message is already due, wake equals now, so the sleep is skipped and the
        // loop goes round again if time remains.
        if (now < wake) {
            if (pollIO(wake - now, connectionDescriptor()) > 0 && anyEvent) return false;
            now = osTimeNow();
        }
    } while (deadline > now);
    return false;
}
