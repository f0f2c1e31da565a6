// The PostScript texts of the program, by resource name ("EPSFA.ps",
// "EPSFB.ps", "PRINT.PS"; the name is compared without regard to case).
#pragma once

// The text with CR LF line ends, still ending in its "@" marker line (cut it
// with lockAndTerminateResource); *size its length in bytes. 0 for an unknown
// name. The text lives for the run.
const char *findPostScriptText(const char *name, long *size);
