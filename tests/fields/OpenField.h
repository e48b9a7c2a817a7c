// An open field for the tests of what fields do while shown, measured by a
// recording drawing device.
#pragma once

#include "CXEvalContext.h"
#include "CXField.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"

#include <string>

// An open field of 116 by 100 pixels (a border of 2, margins 8), one pixel
// a character, lines 20 high.
struct OpenField {
    CXRecordingDC dc;
    CXField field;
    explicit OpenField(const char *text) {
        CXField::measuringDC = &dc;
        set(P_TEXTHEIGHT, "20");
        set(P_RECTANGLE, "0,0,116,100");
        set(P_TEXT, text);
        field.open();
    }
    ~OpenField() {
        field.close();
        CXField::measuringDC = nullptr;
    }
    int set(PropertyCode code, const char *value) {
        CXEvalContext context;
        context.setText(CXTextSpan(value));
        return field.setProperty(0, code, context, CXTextSpan(), CXTextSpan());
    }
    std::string get(PropertyCode code) {
        CXEvalContext context;
        if (!field.getProperty(0, code, context, CXTextSpan(), false)) return "failed";
        context.ensureText();
        return std::string(context.text.view());
    }
};
