// The chords of a path's outline as the screen draws them, kept from repaint
// to repaint: a selection outline of many elements would otherwise halve
// every segment four times on every repaint. The chords of a path (or of
// both paths of an outline) sit in a discardable block of their own, first in
// line whenever memory is short; a lost block is simply made again. Each segment keeps the node values its
// chords come from and is made again when they differ, so that whatever
// changed a path (a drag, a rotation, an undo) the chords follow it.
#pragma once

#include <vector>

#include "core/fixedat.h"
#include "model/node.h"
#include "platform/wintypes.h"

// Appends to chain the path's first point, then the 16 chord ends of each
// segment (segmentChords) in order, the closing segment last on a closed
// path: what the screen draws of nodes[0 .. n - 1] (n >= 2), the path whose
// node block is hNodes (the key of its kept chords; 0 keeps none).
void appendPathChords(HGLOBAL hNodes, const cwNode *nodes, int n, bool closed,
                      std::vector<FPOINT> &chain);

// The chains of an element's top path and then its baseline (both of n
// nodes), as two calls of appendPathChords would append them, kept together
// in one block under the top path's node block: an outline repaint locks one
// block an element.
void appendOutlineChords(HGLOBAL hTopNodes, const cwNode *top, const cwNode *base, int n,
                         bool closed, std::vector<FPOINT> &chain);

// Forgets the chords of a node block that is about to be freed.
void dropPathChords(HGLOBAL hNodes);

// Paths whose chords are held at present, for tests.
int pathChordCount(void);
