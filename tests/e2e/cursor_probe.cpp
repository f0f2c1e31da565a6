/* Prints the X server's current pointer image as the user sees it:
 * "NAME WIDTHxHEIGHT HOTX,HOTY HASH" (NAME "-" when the cursor has none).
 * The end-to-end runs compare it across tools. */
#include <cstdint>
#include <cstdio>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    XFixesCursorImage *c = XFixesGetCursorImage(d);
    if (!c)
        return 3;
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < c->width * c->height; ++i) {
        h ^= (uint32_t)c->pixels[i];
        h *= 1099511628211ull;
    }
    char *name = c->atom ? XGetAtomName(d, c->atom) : NULL;
    printf("%s %dx%d %d,%d %016llx\n", name ? name : "-", c->width, c->height, c->xhot, c->yhot,
           (unsigned long long)h);
    XCloseDisplay(d);
    return 0;
}
