/* A test external: started by the engine with -w WINDOW -d DISPLAY, it
 * registers commands and functions on the stack window, answers calls and
 * calls back into the engine.  What it registers and how it behaves comes
 * from the name it is run under (the tests link it under several names):
 *   good    extEcho, extSum, extFail, extCallback, extNested, extVars,
 *           extField, extFieldBy, extImage, extRun, extShort and extHuge; before registering it sends
 *           requests the engine must ignore (too short, with the engine's
 *           own id) and one with a value longer than one read
 *   passer  extShared, answered with "pass"
 *   second  extShared, registered after the passer
 * The good one registers after the second.
 *   crasher extCrash, which ends the program instead of answering
 *   marker  writes the file "started" in its directory and registers nothing */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char *const requestNames[] = {
    "CX_ID", "CX_Abort", "CX_Register", "CX_CardMessage", "CX_CXMessage", "CX_EvalExpression",
    "CX_GetGlobal", "CX_SetGlobal", "CX_GetFieldByName", "CX_GetFieldByNumber", "CX_GetFieldById",
    "CX_SetFieldByName", "CX_SetFieldByNumber", "CX_SetFieldById", "CX_ShowImagedByName",
    "CX_ShowImageByNumber", "CX_ShowImageById", "CX_GetVariable", "CX_SetVariable"};
enum { RQ_ID = 0, RQ_REGISTER = 2, RQ_CARD_MESSAGE = 3, RQ_EVAL = 5, RQ_GET_GLOBAL = 6, RQ_SET_GLOBAL = 7,
       RQ_GET_FIELD_BY_NAME = 8, RQ_GET_FIELD_BY_NUMBER = 9, RQ_GET_FIELD_BY_ID = 10, RQ_SET_FIELD_BY_NAME = 11,
       RQ_SHOW_IMAGE_BY_NAME = 14, RQ_SHOW_IMAGE_BY_NUMBER = 15, RQ_SHOW_IMAGE_BY_ID = 16, RQ_GET_VARIABLE = 17, RQ_SET_VARIABLE = 18,
       RQ_COUNT = 19 };

static Display *display;
static Window window;
static Atom requests[RQ_COUNT];
static Atom myId;
static const char *mode = "";

#define MAX_FIELDS 16
struct fields {
    int count;
    const char *at[MAX_FIELDS];
};

/* A value of NUL-terminated fields; the data keeps a NUL after its end. */
struct value {
    char *data;
    size_t length;
};

static void add(struct value *v, const char *text, size_t length) {
    v->data = realloc(v->data, v->length + length + 2);
    if (!v->data) exit(4);
    memcpy(v->data + v->length, text, length);
    v->length += length;
    v->data[v->length++] = '\0';
    v->data[v->length] = '\0';
}

static void addText(struct value *v, const char *text) { add(v, text, strlen(text)); }

static void addNumber(struct value *v, unsigned long n) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%lu", n);
    addText(v, buffer);
}

static void put(Atom atom, const struct value *v) {
    XChangeProperty(display, window, atom, XA_STRING, 8, PropModeReplace, (const unsigned char *)v->data,
                    (int)v->length);
    XFlush(display);
}

/* The property's value split into fields; the caller frees *data. */
static int readFields(Atom atom, unsigned char **data, struct fields *f) {
    Atom type;
    int format;
    unsigned long count, after;
    f->count = 0;
    *data = NULL;
    if (XGetWindowProperty(display, window, atom, 0, 1L << 22, False, XA_STRING, &type, &format, &count, &after,
                           data) != Success || !*data)
        return 0;
    for (unsigned long i = 0; i < count && f->count < MAX_FIELDS;) {
        f->at[f->count++] = (const char *)*data + i;
        i += strlen((const char *)*data + i) + 1;
    }
    return 1;
}

static int isNumber(const char *text, unsigned long n) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%lu", n);
    return strcmp(text, buffer) == 0;
}

/* Every wait is bounded: an engine that stops answering ends the test
 * external, not the test. */
static void nextEvent(XEvent *event) {
    const time_t deadline = time(NULL) + 20;
    while (XPending(display) == 0) {
        struct pollfd p = {ConnectionNumber(display), POLLIN, 0};
        if (time(NULL) > deadline) exit(3);
        poll(&p, 1, 200);
    }
    XNextEvent(display, event);
}

static void serveCall(Atom atom);

/* A request and the engine's reply: its code, its text (malloc'd). */
static int request(int which, const char *a1, const char *a2, const char *a3, char **reply) {
    struct value v = {0};
    addNumber(&v, requests[RQ_ID]);
    addNumber(&v, myId);
    addText(&v, "0");
    addText(&v, "0");
    if (a1) addText(&v, a1);
    if (a2) addText(&v, a2);
    if (a3) addText(&v, a3);
    put(requests[which], &v);
    free(v.data);
    for (;;) {
        XEvent event;
        nextEvent(&event);
        if (event.type != PropertyNotify || event.xproperty.state != PropertyNewValue) continue;
        if (event.xproperty.atom != requests[which]) {
            /* The engine may call us while it serves the request. */
            serveCall(event.xproperty.atom);
            continue;
        }
        unsigned char *data;
        struct fields f;
        if (!readFields(requests[which], &data, &f)) continue;
        if (f.count >= 3 && isNumber(f.at[0], myId)) {
            int code = atoi(f.at[2]);
            *reply = strdup(f.count >= 4 ? f.at[3] : "");
            XFree(data);
            return code;
        }
        XFree(data);
    }
}

static void answer(Atom atom, int pass, int error, const char *text, size_t length) {
    struct value v = {0};
    addText(&v, "0");
    addText(&v, "0");
    addText(&v, pass ? "1" : "0");
    addText(&v, error ? "1" : "0");
    add(&v, text, length);
    put(atom, &v);
    free(v.data);
}

static void answerText(Atom atom, const char *text) { answer(atom, 0, 0, text, strlen(text)); }

struct name {
    const char *name;
    const char *kind;
    Atom atom;
};
static struct name names[16];
static int nameCount;

static void answerCall(const char *name, Atom atom, const struct fields *f) {
    const char *a1 = f->count > 2 ? f->at[2] : "";
    const char *a2 = f->count > 3 ? f->at[3] : "";
    char buffer[4096];
    char *reply = NULL, *second = NULL;
    if (strcmp(name, "extShared") == 0) {
        if (strcmp(mode, "passer") == 0) {
            answer(atom, 1, 0, "", 0);
        } else {
            snprintf(buffer, sizeof buffer, "second:%s", a1);
            answerText(atom, buffer);
        }
    } else if (strcmp(name, "extEcho") == 0) {
        buffer[0] = '\0';
        for (int i = 2; i < f->count; ++i) {
            strncat(buffer, f->at[i], sizeof buffer - strlen(buffer) - 2);
            if (i + 1 < f->count) strcat(buffer, "|");
        }
        answerText(atom, buffer);
    } else if (strcmp(name, "extSum") == 0) {
        long sum = 0;
        for (int i = 2; i < f->count; ++i) sum += atol(f->at[i]);
        snprintf(buffer, sizeof buffer, "%ld", sum);
        answerText(atom, buffer);
    } else if (strcmp(name, "extFail") == 0) {
        answer(atom, 0, 1, "it failed", 9);
    } else if (strcmp(name, "extCallback") == 0) {
        /* Sets a global, then evaluates an expression. */
        int set = request(RQ_SET_GLOBAL, "gFromExt", a1, NULL, &reply);
        free(reply);
        int code = request(RQ_EVAL, a2, NULL, NULL, &reply);
        snprintf(buffer, sizeof buffer, "%d,%d:%s", set, code, reply);
        free(reply);
        answerText(atom, buffer);
    } else if (strcmp(name, "extNested") == 0) {
        /* The expression calls another of our functions while this call
         * waits. */
        int code = request(RQ_EVAL, "extSum(10, 20) * 2", NULL, NULL, &reply);
        snprintf(buffer, sizeof buffer, "nested %d:%s", code, reply);
        free(reply);
        answerText(atom, buffer);
    } else if (strcmp(name, "extVars") == 0) {
        int g = request(RQ_GET_GLOBAL, "gFromExt", NULL, NULL, &reply);
        int missing = request(RQ_GET_GLOBAL, "gNoSuchGlobal", NULL, NULL, &second);
        free(second);
        int v = request(RQ_GET_VARIABLE, "localV", NULL, NULL, &second);
        snprintf(buffer, sizeof buffer, "%d:%s %d %d:%s", g, reply, missing, v, second);
        free(reply);
        free(second);
        request(RQ_SET_VARIABLE, "localV", "changed", NULL, &reply);
        free(reply);
        answerText(atom, buffer);
    } else if (strcmp(name, "extField") == 0) {
        int got = request(RQ_GET_FIELD_BY_NAME, "Notes", "true", NULL, &reply);
        int set = request(RQ_SET_FIELD_BY_NAME, "Notes", "true", "written by the external", &second);
        free(second);
        int none = request(RQ_GET_FIELD_BY_NAME, "Nowhere", "true", NULL, &second);
        snprintf(buffer, sizeof buffer, "%d:%s %d %d", got, reply, set, none);
        free(reply);
        free(second);
        answerText(atom, buffer);
    } else if (strcmp(name, "extFieldBy") == 0) {
        /* By number and by the id given, on the card; as a background
         * field it is not found. */
        int number = request(RQ_GET_FIELD_BY_NUMBER, "1", "true", NULL, &reply);
        int byId = request(RQ_GET_FIELD_BY_ID, a1, "true", NULL, &second);
        char *third = NULL;
        int background = request(RQ_GET_FIELD_BY_NUMBER, "1", "false", NULL, &third);
        snprintf(buffer, sizeof buffer, "%d:%s %d:%s %d", number, reply, byId, second, background);
        free(reply);
        free(second);
        free(third);
        answerText(atom, buffer);
    } else if (strcmp(name, "extImage") == 0) {
        /* The image by name, number and the id given, and one not there. */
        int codes[4];
        codes[0] = request(RQ_SHOW_IMAGE_BY_NAME, "Pic", "true", NULL, &reply);
        free(reply);
        codes[1] = request(RQ_SHOW_IMAGE_BY_NUMBER, "1", "true", NULL, &reply);
        free(reply);
        codes[2] = request(RQ_SHOW_IMAGE_BY_ID, a1, "true", NULL, &reply);
        free(reply);
        codes[3] = request(RQ_SHOW_IMAGE_BY_NAME, "Nowhere", "true", NULL, &reply);
        free(reply);
        snprintf(buffer, sizeof buffer, "%d %d %d %d", codes[0], codes[1], codes[2], codes[3]);
        answerText(atom, buffer);
    } else if (strcmp(name, "extRun") == 0) {
        int code = request(RQ_CARD_MESSAGE, a1, NULL, NULL, &reply);
        snprintf(buffer, sizeof buffer, "%d", code);
        free(reply);
        answerText(atom, buffer);
    } else if (strcmp(name, "extShort") == 0) {
        /* A value shorter than an answer's fixed fields, then the answer. */
        struct value v = {0};
        addText(&v, "0");
        put(atom, &v);
        free(v.data);
        usleep(300000);
        answerText(atom, "after short");
    } else if (strcmp(name, "extHuge") == 0) {
        size_t length = (size_t)atol(a1);
        char *text = malloc(length + 1);
        if (!text) exit(4);
        memset(text, 'y', length);
        answer(atom, 0, 0, text, length);
        free(text);
    } else if (strcmp(name, "extCrash") == 0) {
        _exit(0);
    }
    (void)a2;
}

static void serveCall(Atom atom) {
    for (int i = 0; i < nameCount; ++i) {
        if (names[i].atom != atom) continue;
        unsigned char *data;
        struct fields f;
        if (!readFields(atom, &data, &f)) return;
        /* Calls carry our id first; answers and others' calls do not. */
        if (f.count >= 2 && isNumber(f.at[0], myId) && isNumber(f.at[1], requests[RQ_ID]))
            answerCall(names[i].name, atom, &f);
        XFree(data);
        return;
    }
}

static void registerNames(void) {
    struct value v = {0};
    addNumber(&v, requests[RQ_ID]);
    addNumber(&v, myId);
    addText(&v, "0");
    addText(&v, "0");
    for (int i = 0; i < nameCount; ++i) {
        names[i].atom = XInternAtom(display, names[i].name, False);
        addText(&v, names[i].name);
        addText(&v, names[i].kind);
    }
    put(requests[RQ_REGISTER], &v);
    free(v.data);
}

static void addName(const char *name, const char *kind) {
    names[nameCount].name = name;
    names[nameCount].kind = kind;
    ++nameCount;
}

/* A request answered: every change the engine saw before it is served. */
static void roundTrip(void) {
    char *reply = NULL;
    request(RQ_GET_GLOBAL, "gNoSuchGlobal", NULL, NULL, &reply);
    free(reply);
}

/* Requests the engine must not act on, each read before the next one can
 * take its place, then one it must read whole. */
static void misbehave(void) {
    struct value v = {0};
    addNumber(&v, requests[RQ_ID]);
    addNumber(&v, myId);
    put(requests[RQ_SET_GLOBAL], &v); /* shorter than the fixed fields */
    free(v.data);
    roundTrip();
    v.data = NULL;
    v.length = 0;
    addNumber(&v, requests[RQ_ID]);
    addNumber(&v, requests[RQ_ID]); /* the engine's own id */
    addText(&v, "0");
    addText(&v, "0");
    addText(&v, "gOwnId");
    addText(&v, "set");
    put(requests[RQ_SET_GLOBAL], &v);
    free(v.data);
    roundTrip();
    /* A value past one read of the property (65535 longs). */
    size_t length = 300000;
    char *big = malloc(length + 1);
    if (!big) exit(4);
    memset(big, 'h', length);
    big[length] = '\0';
    char *reply = NULL;
    request(RQ_SET_GLOBAL, "gHuge", big, NULL, &reply);
    free(reply);
    free(big);
}

/* Registrations share one property, so a second one written before the
 * engine read the first would take its place: the externals of one stack
 * register one after the other (passer, second, good).  Each marks the window with a property of
 * its own once the engine has read its registration (a request answered
 * after it proves that); the next waits for the mark. */
static int hasProperty(Atom atom) {
    unsigned char *data;
    struct fields f;
    int found = readFields(atom, &data, &f);
    if (data) XFree(data);
    return found;
}

static Atom readyAtom(const char *name) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "CXTEST_READY_%s", name);
    return XInternAtom(display, buffer, False);
}

static void waitForReady(const char *name) {
    const Atom ready = readyAtom(name);
    while (!hasProperty(ready)) {
        XEvent event;
        nextEvent(&event);
        if (event.type == PropertyNotify && event.xproperty.state == PropertyNewValue)
            serveCall(event.xproperty.atom);
    }
}

static void markReady(void) {
    roundTrip();
    struct value v = {0};
    addText(&v, "1");
    put(readyAtom(mode), &v);
    free(v.data);
}

int main(int argc, char **argv) {
    const char *windowText = NULL, *displayName = NULL;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "-w") == 0) windowText = argv[i + 1];
        if (strcmp(argv[i], "-d") == 0) displayName = argv[i + 1];
    }
    mode = strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argv[0];
    if (!windowText || !displayName) return 2;
    if (strcmp(mode, "marker") == 0) {
        FILE *file = fopen("started", "w");
        if (file) fclose(file);
        return 0;
    }
    display = XOpenDisplay(displayName);
    if (!display) return 2;
    window = (Window)strtoul(windowText, NULL, 10);
    for (int i = 0; i < RQ_COUNT; ++i) requests[i] = XInternAtom(display, requestNames[i], False);
    char idName[64];
    snprintf(idName, sizeof idName, "CXTEST_%s_%d", mode, (int)getpid());
    myId = XInternAtom(display, idName, False);
    XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
    XSync(display, False);
    if (strcmp(mode, "good") == 0) {
        const char *commands[] = {"extEcho", "extFail", "extCallback", "extVars", "extField", "extFieldBy", "extImage", "extRun",
                                  "extShort"};
        for (size_t i = 0; i < sizeof commands / sizeof commands[0]; ++i) addName(commands[i], "C");
        addName("extSum", "F");
        addName("extNested", "F");
        addName("extHuge", "F");
        /* Requests of one kind share a property too: nothing else may be
         * sent while these go. */
        waitForReady("second");
        misbehave();
    } else if (strcmp(mode, "crasher") == 0) {
        addName("extCrash", "C");
    } else if (strcmp(mode, "passer") == 0) {
        addName("extShared", "F");
    } else if (strcmp(mode, "second") == 0) {
        addName("extShared", "F");
        waitForReady("passer");
    }
    registerNames();
    markReady();
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify) {
            XCloseDisplay(display);
            return 0;
        }
        if (event.type == PropertyNotify && event.xproperty.state == PropertyNewValue)
            serveCall(event.xproperty.atom);
    }
}
