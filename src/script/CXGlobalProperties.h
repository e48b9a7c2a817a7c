// The engine-wide settings that only the global properties keep so far: the
// modules that will use them (event handling, the paint tools, the players,
// the network client, the printer) read them here.  Each starts at the
// property's default; the setters keep them in the ranges given.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Keyboard, mouse and timing (milliseconds unless said otherwise).
extern uint16_t blinkRate;           // 600, at least 1
extern uint16_t repeatRate;          // 50, at least 1
extern uint16_t repeatDelay;         // 250
extern uint16_t typingRate;          // 100
extern uint16_t effectRate;          // 2000
extern uint16_t doubleClickInterval; // 250
extern uint16_t doubleClickDelta;    // 4 pixels
extern uint16_t extendKey;           // 5
extern uint16_t traceDelay;          // 500
extern uint16_t tooltipDelay;        // 500
extern uint16_t userLevel;           // 8
extern uint16_t soundChannel;        // 0

// Flags; those not noted start false.
extern bool privateColors;
extern bool longWindowTitles;
extern bool blindTyping;        // true
extern bool powerKeys;          // true
extern bool navigationArrows;   // true
extern bool textArrows;         // true
extern bool lowResolutionTimers;
extern bool raiseMenus;
extern bool activatePalettes;   // true
extern bool systemModals;
extern bool hidePalettes;       // true
extern bool proportionalThumbs; // true
extern bool screenSharedMemory;   // defined and set by the X11 display when it opens
extern bool screenVcSharedMemory; // likewise
extern bool bufferHiddenImages;
extern bool allowInterrupts;    // true
extern bool systemFileSelector; // true
extern bool hideConsoleWindows;
extern bool showGroups;
extern bool userModify;         // true; kept and not otherwise used

// Texts.
extern std::string hcImportStat;
extern std::string httpHeaders;  // extra request headers; empty when none
extern std::string backdrop;     // "none" when there is no backdrop

// The proxies: an empty host means none.
struct CXProxy {
    std::string host;
    uint16_t port = 0;
};
extern CXProxy ftpProxy;
extern CXProxy httpProxy;

// selectionMode: true for "intersect" (the default), false for "surround".
extern bool selectionIntersects;

extern double screenGamma;  // 2.2

// A colour with the name it was set by (empty when set by numbers).
struct CXNamedColor {
    CXColor colour;
    std::string name;
};
extern CXNamedColor hiliteColor;          // 0,0,128
extern CXNamedColor accentColor;          // 0,0,128
extern CXNamedColor selectionHandleColor; // black
// How a colour property reads: the name, else "red,green,blue" of the
// 8-bit components.
std::string colorText(const CXColor &colour, const std::string &name);

// The template audio clip's playLoudness (0 to 100, default 100) and
// playDestination ("internal" or "external"), until the clip keeps them.
extern uint16_t playLoudness;
extern bool playDestinationExternal;

// The paint tools' settings.
extern uint16_t paintLineSize;     // 0 reads as 1
extern std::vector<uint8_t> paintDashes; // empty: solid lines
extern bool paintRoundEnds;
extern bool paintFilled;
extern bool drawCentered;
extern bool paintMultiple;
extern uint16_t paintMultiSpace;   // 1
extern int16_t paintRoundRadius;   // 15
extern uint16_t paintStartAngle;   // 0, below 360
extern uint16_t paintArcAngle;     // 360, at most 360
extern uint16_t paintPolySides;    // 4, at least 3
extern uint16_t paintSlices;       // 16, at least 2
// The image ids of the brush, eraser and spray shapes (108, 102 and 134).
extern uint32_t brushShapeId;
extern uint32_t eraserShapeId;
extern uint32_t sprayShapeId;
// The image ids of the pen and brush patterns (0: the colour is used).
extern uint32_t penPatternId;
extern uint32_t brushPatternId;
