// Moving objects: controls that travel along a path of points at a steady
// speed, stepped from every wait pass, with "moveStopped" at the end.
#include "CXUIDC.h"

#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXOsProcess.h"

#include <algorithm>
#include <cmath>
#include <vector>

CXMoveHooks moveHooks;

namespace {

CXRect rectOf(CXObject *control) {
    return moveHooks.getRect ? moveHooks.getRect(control) : CXRect{};
}

int16_t clampCoordinate(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// The top-left corner that puts the centre of a control of that size on p.
int32_t cornerX(const CXPoint &p, const CXRect &rect) { return int32_t(p.x) - rect.width / 2; }
int32_t cornerY(const CXPoint &p, const CXRect &rect) { return int32_t(p.y) - rect.height / 2; }

double segmentLength(const CXPoint &from, const CXPoint &to) {
    return std::hypot(double(to.x) - from.x, double(to.y) - from.y);
}

// Time to cover length at speed; 0 when the speed gives no usable time, so
// that a path of no length or a zero moveSpeed ends at the next step.
double travelTime(double length, double speed) {
    if (!(speed > 0.0)) return 0.0;
    double time = length / speed;
    return std::isfinite(time) ? time : 0.0;
}

} // namespace

CXMovingList *CXUIDC::findMove(const CXObject *control) const {
    if (!movingObjects) return nullptr;
    for (CXMovingList *move : ringOf(movingObjects)) {
        if (move->control == control) return move;
    }
    return nullptr;
}

bool CXUIDC::placeControl(CXObject *control, int32_t x, int32_t y) {
    CXRect old = rectOf(control);
    CXRect placed = old;
    placed.x = clampCoordinate(x);
    placed.y = clampCoordinate(y);
    if (placed.x == old.x && placed.y == old.y) return false;
    control->setRect(placed);
    control->redrawRect(rectUnion(old, placed), true);
    return true;
}

void CXUIDC::startSegment(CXMovingList &move) {
    const CXPoint &from = move.points[move.segment];
    const CXPoint &to = move.points[move.segment + 1];
    CXRect rect = rectOf(move.control);
    move.dx = double(to.x) - from.x;
    move.dy = double(to.y) - from.y;
    move.duration = travelTime(segmentLength(from, to), move.speed);
    move.goalX = clampCoordinate(cornerX(to, rect));
    move.goalY = clampCoordinate(cornerY(to, rect));
}

bool CXUIDC::addMovingObject(CXObject *control, std::unique_ptr<CXPoint[]> path, uint16_t count,
                             double &duration, bool callerWaits) {
    if (!control || !path || count < 2) {
        duration = 0.0;
        return false;
    }
    stopMoving(control, false);

    double total = 0.0;
    for (uint16_t i = 0; i + 1 < count; ++i) total += segmentLength(path[i], path[i + 1]);

    CXMovingList *move = new CXMovingList;
    move->control = control;
    move->points = std::move(path);
    move->lastIndex = uint16_t(count - 1);
    move->callerWaits = callerWaits;
    if (duration > 0.0 && std::isfinite(duration)) {
        move->speed = total / duration;
    } else {
        move->speed = double(moveSpeed);
        duration = travelTime(total, move->speed);
    }
    startSegment(*move);
    listAppend(movingObjects, move);

    CXRect rect = rectOf(control);
    placeControl(control, cornerX(move->points[0], rect), cornerY(move->points[0], rect));
    if (moveHooks.createBackBuffer) moveHooks.createBackBuffer(control->getStack());
    move->startTime = osTimeNow();
    return true;
}

void CXUIDC::stopMoving(CXObject *control, bool placeAtEnd) {
    CXMovingList *move = findMove(control);
    if (!move) return;
    listRemove(movingObjects, move);
    if (placeAtEnd) {
        CXRect rect = rectOf(control);
        const CXPoint &last = move->points[move->lastIndex];
        placeControl(control, cornerX(last, rect), cornerY(last, rect));
    }
    delete move;
}

void CXUIDC::listMovingControls(std::string &out) const {
    out.clear();
    if (!movingObjects) return;
    for (const CXMovingList *move : ringOf<const CXMovingList>(movingObjects)) {
        if (move != movingObjects) out += '\n';
        out += move->control->getLongId();
    }
}

void CXUIDC::stepMovingObjects(double now, double &wake) {
    wake = std::min(wake, now + syncRate / 1000.0);

    // Controls whose path ended get their message after the walk: a handler
    // may start or stop moves, which would change the ring being walked.
    std::vector<CXObject *> arrived;
    bool moved = false;
    CXMovingList *move = movingObjects;
    while (move) {
        CXMovingList *following = listNext(move);
        if (following == movingObjects) following = nullptr;

        if (lockMoves) {
            // Held: the segment starts later by the time held, though never
            // after now (a move begun since the last held step).
            if (lockedStepTime != 0.0)
                move->startTime = std::min(move->startTime + (now - lockedStepTime), now);
            move = following;
            continue;
        }

        CXRect rect = rectOf(move->control);
        double end = move->startTime + move->duration;
        bool finished = end <= now || (rect.x == move->goalX && rect.y == move->goalY);
        int32_t x = move->goalX;
        int32_t y = move->goalY;
        double overshoot = now - end;
        if (!finished) {
            double elapsed = std::max(now - move->startTime, 0.0);
            const CXPoint &from = move->points[move->segment];
            x = cornerX(from, rect) + int32_t(elapsed * move->dx / move->duration);
            y = cornerY(from, rect) + int32_t(elapsed * move->dy / move->duration);
        }
        if (placeControl(move->control, x, y)) moved = true;

        if (finished && move->segment + 1 >= move->lastIndex) {
            listRemove(movingObjects, move);
            if (!move->callerWaits) arrived.push_back(move->control);
            delete move;
        } else if (finished) {
            // Lateness is caught up on the next segment rather than lost:
            // segments it covers are skipped, the rest is shortened.
            do {
                ++move->segment;
                startSegment(*move);
                overshoot -= move->duration;
            } while (overshoot > 0.0 && move->segment + 1 < move->lastIndex);
            move->duration = -overshoot;
            move->startTime = now;
        }
        move = following;
    }
    lockedStepTime = lockMoves ? now : 0.0;
    if (moved) flush();

    for (CXObject *control : arrived) control->sendMessage("moveStopped");
}
