// The palette file CWPALETT.INI in the settings folder:
//
//   [Palette Names]        number (0..255) = palette name
//   [<name>]               Palette Method = CMYK
//                          0 .. 15 = C.<cyan>,Y.<magenta>,M.<yellow>,K.<black>
//
// The letters of an entry are fixed text: the number after "Y." is magenta and
// the one after "M." is yellow. The window argument of each call is the
// caller's window and is not used for the file.
#pragma once

#include "platform/wintypes.h"

#define CW_PALETTE_FILE "CWPALETT.INI"
#define CW_PALETTE_NAMES "Palette Names"

// Longest palette name (a single word), without the terminator.
enum { CW_PALETTE_NAME_MAX = 31 };
// Most palette numbers read from "Palette Names", and the largest number.
enum { CW_PALETTE_INDEX_MAX = 128, CW_PALETTE_NUMBER_MAX = 255 };

// Fills numbers (room for CW_PALETTE_INDEX_MAX) with the numbers of the keys of
// "Palette Names" in file order; keys that are not a number 0..255, and repeats,
// are passed over. Answers how many there are, 0 when the section is empty.
int getIndex(HWND hwnd, BYTE numbers[CW_PALETTE_INDEX_MAX]);

// The name stored under number into name: at most max - 1 characters and never
// more than 79; empty when there is none. Answers its length.
int getPaletteName(HWND hwnd, int number, char *name, int max);

// Non-zero when name can be a palette: 1 to CW_PALETTE_NAME_MAX characters,
// none of them a blank, a control character, "[", "]", "=" or ";". Every call
// below refuses other names before it touches the file.
int paletteNameAcceptable(const char *name);

// Stores name under number in "Palette Names". Non-zero on success; 0 for a
// number outside 0..255, a name paletteNameAcceptable refuses, or a failed write.
int putPaletteName(HWND hwnd, int number, const char *name);

// Non-zero when the palette's section has a non-empty "Palette Method".
int isNameInUse(HWND hwnd, const char *name);

// Reads the palette into hColorTable (a colour table block, palette.h). 0 when
// its method is not "CMYK" (in any case) or the block is unusable. An entry that
// is missing or damaged reads as 0,0,0,0; numbers are held to 0..100.
int getPalette(HWND hwnd, const char *name, HGLOBAL hColorTable);

// What savePalette answers.
enum { PALETTE_SAVED = 1, PALETTE_BAD_NAME = 0, PALETTE_FULL = -1, PALETTE_WRITE_FAILED = -2 };

// Writes the palette from hColorTable: its section in one rewrite of the file,
// then, for a name "Palette Names" does not list yet, the smallest free number
// under that name. A name already listed keeps its number. Answers
// PALETTE_SAVED, with *isNew (may be null) non-zero when the name got a number;
// PALETTE_BAD_NAME (nothing written); PALETTE_FULL when a new name would be the
// 129th (nothing written); PALETTE_WRITE_FAILED when the file could not be
// written (the index never lists a palette whose section failed).
int savePalette(HWND hwnd, const char *name, HGLOBAL hColorTable, int *isNew);

// savePalette answered as 1 when the name was new, 0 when an existing palette
// was replaced or the palette was not saved.
int putPalette(HWND hwnd, const char *name, HGLOBAL hColorTable);

// Removes the palette's number from "Palette Names" (its name matched without
// regard to case) and its section. Non-zero when both removals succeeded; 0
// when no number carries that name.
int erasePalette(HWND hwnd, const char *name);
