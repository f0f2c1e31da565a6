// The toolbox: a captioned child window of tool cells, and the current tool.
#pragma once

#include "platform/wintypes.h"

enum {
    selectTool = 0,
    textTool = 1,
    lineTool = 2,
    zoomTool = 3,
    cameraTool = 4,
    rotateTool = 5,
    kernInTool = 6,
    kernOutTool = 7,
    ovalOutTool = 8,
    freehandTool = 9,
    ovalInTool = 10
};

// Per-window record kept in window word 0 of the toolbox.
struct ToolboxData {
    int16_t currentTool;
};

LRESULT ToolWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The current tool number; the selection tool when the toolbox has no record.
int nWhatTool(HWND toolbox);
// Makes tool (a tool number above) the current one and redraws the toolbox.
// Does nothing when the toolbox has no record.
void wChangeTool(HWND toolbox, int tool);

// The tool pop-up strip.
LRESULT ToolPopsWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
