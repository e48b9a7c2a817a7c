// STAND-IN: the HyperCard stack import, until the importer is built (its
// folder, src/hcimport, does not exist yet); it goes then, and the stack
// file reader calls the importer itself.
#pragma once

class CXStack;
struct CXStream;

struct CXHCImportStandin {
    // Reads a stack that is no stack file of this engine as a HyperCard
    // stack: 0 with the stack it built, else 2 (the reader then reports
    // "file is not a stack").
    int (*importStack)(CXStream *stream, const char *requestedName, CXStack *&stack);
};

extern CXHCImportStandin hcImportStandin;
extern const CXHCImportStandin hcImportStandinDefaults;
