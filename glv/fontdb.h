// The library's font database: which requested faces are available, which
// font file serves a face in a style, and the open FreeType faces.
// Internal to libglv; everything here lives for the library's lifetime.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "glv/glv.h"

// Copies a face name of at most GLV_FACE_MAX - 1 characters from a buffer of
// at most GLV_FACE_MAX bytes that need not be terminated; out gets the
// terminated name. face 0 gives "".
void glvCopyFaceName(char out[GLV_FACE_MAX], const char *face);

// Non-zero when face (terminated, at most 31 characters) is an installed
// scalable family or a same-metric stand-in for one. Cached per
// (face without regard to case, weight, italic).
int glvFaceAvailable(const char *face, int weight, int italic);

// The open face that serves face in the nearest style to weight and italic,
// 0 when the face is not available or its file cannot be opened. The face
// belongs to the database (never freed by the caller); its pixel size is
// whatever the last caller set.
FT_Face glvResolveFace(const char *face, int weight, int italic);

// The glyph index for an 8-bit code of code page 1252 in face, 0 for none
// (code 0 and codes the code page leaves undefined never have one).
FT_UInt glvGlyphIndex(FT_Face face, unsigned code);

// Calls proc with each family name of the installed scalable faces, sorted
// without regard to case and without duplicates. Answers how many it gave.
int glvListFamilies(GLVFaceProc proc, void *data);
