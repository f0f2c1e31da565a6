// The Type menu's command managers: style, size, alignment, tailoring and the
// other type commands, applied to the selection or the typing position.
#pragma once

#include "platform/wintypes.h"

// Each answers non-zero when the command ran, 0 when it is not theirs or was refused.
int doTypeStyle(HWND mainWindow, UINT command);
int doTypeSizes(HWND mainWindow, UINT command);
int doTypeJust(HWND mainWindow, UINT command);
int doTypeOther(HWND mainWindow, UINT command);
int doTypeChooseSkew(HWND mainWindow, UINT command);

// The element flags a tailoring command (26113..26116, 26369) makes of flags.
WORD tailoringFlags(UINT command, WORD flags);
