#include "paths/chordcache.h"

#include <cstring>
#include <unordered_map>

#include "core/memory.h"
#include "paths/curve.h"
#include "platform/kernel.h"

namespace {

// What a segment's chords are made from: its start node's point and outgoing
// handle, its end node's incoming handle and point.
struct SegmentKey {
    FPOINT start, out, in, end;
};

// A chord block: the segment count, then each segment's key and 16 chord ends.
struct ChordHeader {
    int32_t segments;
};
struct KeptSegment {
    SegmentKey key;
    FPOINT chords[FLAT_POINTS];
};

inline bool same(FPOINT a, FPOINT b) { return a.x == b.x && a.y == b.y; }

SegmentKey keyOf(const cwNode &start, const cwNode &end) {
    return SegmentKey{start.pt, start.outVec, end.inVec, end.pt};
}

bool sameKey(const SegmentKey &a, const SegmentKey &b) {
    return same(a.start, b.start) && same(a.out, b.out) && same(a.in, b.in) && same(a.end, b.end);
}

// Chord block of each node block that has one.
std::unordered_map<HGLOBAL, HGLOBAL> &kept() {
    static auto *m = new std::unordered_map<HGLOBAL, HGLOBAL>;
    return *m;
}

HGLOBAL makeBlock(HGLOBAL hNodes, int segments) {
    const DWORD bytes = (DWORD)(sizeof(ChordHeader) + (size_t)segments * sizeof(KeptSegment));
    // Not floatdiscardalloc: chords that cannot be kept are no message to the user.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, bytes);
    if (h)
        kept()[hNodes] = h;
    return h;
}

}  // namespace

void appendPathChords(HGLOBAL hNodes, const cwNode *nodes, int n, bool closed,
                      std::vector<FPOINT> &chain) {
    if (!nodes || n < 2)
        return;
    const int segments = closed ? n : n - 1;
    const size_t at = chain.size();
    chain.resize(at + 1 + (size_t)segments * FLAT_POINTS);
    FPOINT *out = chain.data() + at;
    *out++ = nodes[0].pt;
    // The kept block, when it is still there and made for this many segments
    // (a discarded block does not lock).
    HGLOBAL h = 0;
    unsigned char *block = nullptr;
    bool fresh = false;
    if (hNodes) {
        auto &table = kept();
        auto it = table.find(hNodes);
        if (it != table.end()) {
            h = it->second;
            block = static_cast<unsigned char *>(GlobalLock(h));
            if (!block || reinterpret_cast<ChordHeader *>(block)->segments != segments) {
                if (block)
                    GlobalUnlock(h);
                GlobalFree(h);
                table.erase(it);
                h = 0;
                block = nullptr;
            }
        }
        if (!h && (h = makeBlock(hNodes, segments)) != 0) {
            block = static_cast<unsigned char *>(GlobalLock(h));
            fresh = true;
            if (block) {
                reinterpret_cast<ChordHeader *>(block)->segments = segments;
            } else {
                GlobalFree(h);
                table.erase(hNodes);
                h = 0;
            }
        }
    }
    KeptSegment *segs = block ? reinterpret_cast<KeptSegment *>(block + sizeof(ChordHeader)) : nullptr;
    for (int k = 0; k < segments; ++k, out += FLAT_POINTS) {
        const cwNode &start = nodes[k], &end = nodes[k + 1 < n ? k + 1 : 0];
        const SegmentKey key = keyOf(start, end);
        if (segs && !fresh && sameKey(segs[k].key, key)) {
            memcpy(out, segs[k].chords, sizeof segs[k].chords);
            continue;
        }
        segmentChords(&start, &end, out);
        if (segs) {
            segs[k].key = key;
            memcpy(segs[k].chords, out, sizeof segs[k].chords);
        }
    }
    if (block) {
        GlobalUnlock(h);
        // Chords go before anything else when memory runs short.
        GlobalLRUOldest(h);
    }
}

void dropPathChords(HGLOBAL hNodes) {
    auto &table = kept();
    auto it = table.find(hNodes);
    if (it == table.end())
        return;
    GlobalFree(it->second);
    table.erase(it);
}

int pathChordCount(void) { return (int)kept().size(); }
