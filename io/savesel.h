// Export of the artwork: Encapsulated PostScript with a TIFF preview behind a
// DOS EPS header, the Vectrix-format EPS (the same PostScript as plain text),
// and the file pieces they are made of. Every export is written to a unique
// file beside its target and renamed over it only when complete, so a failed
// export leaves no partial file and never harms the file it would replace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

enum { EPS_WITH_PREVIEW = 1, EPS_VECTRIX = 2 };

// Writes the document (or, with toClipboard, only the selected elements)
// to MainED's workPath as variant EPS_WITH_PREVIEW or EPS_VECTRIX. The area
// is the union of the written elements' bounds, its top-left corner at the
// origin. Answers 1 when the file is in place; on failure the user has been
// told (272 the file cannot be made, 432 a write failed, 576 the area is too
// large, 896 nothing to export) and no file was left behind.
int SaveSelectionAs_EPS(HWND mainWindow, int variant, int toClipboard);

// ---- pieces, for tests and other writers ----

// EPSFA with its placeholders filled: title (cleaned for a DSC comment:
// "(", ")" and "\" escaped, line breaks dropped), the date text (first 24
// characters of ctime's form) and the bounding box 0 0 width height.
std::string epsHeaderText(const char *title, const char *date, int width, int height);
// EPSFB as written.
std::string epsTrailerText(void);
// The 30-byte DOS EPS binary header for PostScript of psLength bytes at
// offset 30 followed by a TIFF preview of tiffLength bytes.
void dosEpsHeader(uint32_t psLength, uint32_t tiffLength, unsigned char out[30]);
// The 234 bytes of TIFF header and directory for a 1-bit picture of w (a
// multiple of 16) by h pixels whose rows follow at offset 234.
void tiffPreviewDirectory(int w, int h, unsigned char out[234]);

// A file written beside its target (cwCreateFileBeside), buffered, renamed
// over the target by commit. Writes are checked (a short write is a failure,
// and every later write is skipped); the file is removed when the object goes
// without a commit.
class cwSafeFile {
public:
    cwSafeFile() = default;
    ~cwSafeFile();
    cwSafeFile(const cwSafeFile &) = delete;
    cwSafeFile &operator=(const cwSafeFile &) = delete;
    // Creates the file beside target; 0 when the folder refuses.
    int create(const char *target);
    int write(const void *data, size_t n);
    // Writes at offset without moving the end (the header written last).
    int writeAt(long offset, const void *data, size_t n);
    long position() const { return position_; }
    int ok() const { return fd_ >= 0 && ok_; }
    // Flushes, closes and renames over the target; 0 when any of it failed
    // (the unique file is removed then).
    int commit();
    void abandon();

private:
    int flush();
    int fd_ = -1;
    int ok_ = 0;
    long position_ = 0;
    std::string temp_, target_, pending_;
};
// cwPSOut's writer for a cwSafeFile.
int cwSafeFileWrite(void *file, const char *text, size_t length);
