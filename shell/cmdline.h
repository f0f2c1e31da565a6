// The command line as this desktop passes it: options first, then the one
// document to open (a path, or a file:// address from a file manager).
#pragma once

#include <string>

enum CWCommandAction {
    CW_CMD_RUN,      // start the program (document may be empty)
    CW_CMD_EXIT_OK,  // --help or --version answered: end with status 0
    CW_CMD_REFUSED,  // not understood: end with status 2
};

struct CWCommandLine {
    CWCommandAction action = CW_CMD_RUN;
    std::string document;  // what start-up opens; empty for an untitled start
    std::string output;    // text for standard output (help, version)
    std::string error;     // the one-line refusal for standard error
};

// Reads argv[1..argc-1]. Words after the options are joined with single
// spaces into one document name, as the program always took its command line.
CWCommandLine parseCommandLine(int argc, const char *const *argv);

// A file:// address turned into the path it names ("%20" and the like
// decoded); any other text comes back as it is. An address for another host,
// or one that decodes to a NUL byte, gives an empty string.
std::string documentFromArgument(const std::string &arg);

// Text for a one-line message on standard error: control bytes shown as
// \xNN, so that a name cannot break the line or steer the terminal.
std::string printableArgument(const std::string &arg);
