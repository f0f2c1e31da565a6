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

// A chord block holds one or more paths of equal node count, each laid out
// flat: the header, then for each path the key of every segment followed by
// the path's chain as the screen draws it (its first point, then the 16 chord
// ends of every segment), so that an unchanged path is copied out in one go.
struct ChordHeader {
    int32_t segments;  // of each path
    int32_t paths;
};

inline bool same(FPOINT a, FPOINT b) { return a.x == b.x && a.y == b.y; }

SegmentKey keyOf(const cwNode &start, const cwNode &end) {
    return SegmentKey{start.pt, start.outVec, end.inVec, end.pt};
}

bool sameKey(const SegmentKey &a, const SegmentKey &b) {
    return same(a.start, b.start) && same(a.out, b.out) && same(a.in, b.in) && same(a.end, b.end);
}

size_t chainPoints(int segments) { return 1 + (size_t)segments * FLAT_POINTS; }

// Bytes of one path within a block.
size_t pathBytes(int segments) {
    return (size_t)segments * sizeof(SegmentKey) + chainPoints(segments) * sizeof(FPOINT);
}

typedef std::unordered_map<HGLOBAL, HGLOBAL> ChordTable;

// Chord block of each node block that has one, for a path alone; and of
// each element's top node block, for the two paths of its outline together.
ChordTable &kept() {
    static auto *m = new ChordTable;
    return *m;
}
ChordTable &keptOutlines() {
    static auto *m = new ChordTable;
    return *m;
}

// The chains of count paths of n nodes each (n >= 2) appended to chain one
// after the other, from the block table[key] when it is still there, made
// for this shape and its keys agree, segment by segment otherwise (and kept
// for the next time when a block can be had).
void appendChords(ChordTable &table, HGLOBAL key, const cwNode *const *paths, int count, int n,
                  bool closed, std::vector<FPOINT> &chain) {
    const int segments = closed ? n : n - 1;
    const size_t points = chainPoints(segments);
    HGLOBAL h = 0;
    unsigned char *block = nullptr;
    bool fresh = false;
    if (key) {
        auto it = table.find(key);
        if (it != table.end()) {
            h = it->second;
            // A discarded block does not lock.
            block = static_cast<unsigned char *>(GlobalLock(h));
            const ChordHeader *head = reinterpret_cast<const ChordHeader *>(block);
            if (!block || head->segments != segments || head->paths != count) {
                if (block)
                    GlobalUnlock(h);
                GlobalFree(h);
                table.erase(it);
                h = 0;
                block = nullptr;
            }
        }
        if (!h) {
            const DWORD bytes = (DWORD)(sizeof(ChordHeader) + (size_t)count * pathBytes(segments));
            // Not floatdiscardalloc: chords that cannot be kept are no message to the user.
            h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, bytes);
            block = h ? static_cast<unsigned char *>(GlobalLock(h)) : nullptr;
            if (block) {
                table[key] = h;
                *reinterpret_cast<ChordHeader *>(block) = ChordHeader{segments, count};
                fresh = true;
            } else if (h) {
                GlobalFree(h);
                h = 0;
            }
        }
    }
    for (int p = 0; p < count; ++p) {
        const cwNode *nodes = paths[p];
        if (!block) {
            // Nothing kept: the chords straight into the chain.
            const size_t at = chain.size();
            chain.resize(at + points);
            FPOINT *out = chain.data() + at;
            *out++ = nodes[0].pt;
            for (int k = 0; k < segments; ++k, out += FLAT_POINTS)
                segmentChords(&nodes[k], &nodes[k + 1 < n ? k + 1 : 0], out);
            continue;
        }
        unsigned char *at = block + sizeof(ChordHeader) + (size_t)p * pathBytes(segments);
        SegmentKey *keys = reinterpret_cast<SegmentKey *>(at);
        FPOINT *flat = reinterpret_cast<FPOINT *>(at + (size_t)segments * sizeof(SegmentKey));
        flat[0] = nodes[0].pt;
        for (int k = 0; k < segments; ++k) {
            const cwNode &start = nodes[k], &end = nodes[k + 1 < n ? k + 1 : 0];
            const SegmentKey now = keyOf(start, end);
            if (!fresh && sameKey(keys[k], now))
                continue;
            segmentChords(&start, &end, flat + 1 + (size_t)k * FLAT_POINTS);
            keys[k] = now;
        }
        chain.insert(chain.end(), flat, flat + points);
    }
    if (block) {
        GlobalUnlock(h);
        // Chords go before anything else when memory runs short.
        GlobalLRUOldest(h);
    }
}

void dropFrom(ChordTable &table, HGLOBAL key) {
    auto it = table.find(key);
    if (it == table.end())
        return;
    GlobalFree(it->second);
    table.erase(it);
}

}  // namespace

void appendPathChords(HGLOBAL hNodes, const cwNode *nodes, int n, bool closed,
                      std::vector<FPOINT> &chain) {
    if (!nodes || n < 2)
        return;
    appendChords(kept(), hNodes, &nodes, 1, n, closed, chain);
}

void appendOutlineChords(HGLOBAL hTopNodes, const cwNode *top, const cwNode *base, int n,
                         bool closed, std::vector<FPOINT> &chain) {
    if (!top || !base || n < 2)
        return;
    const cwNode *paths[2] = {top, base};
    appendChords(keptOutlines(), hTopNodes, paths, 2, n, closed, chain);
}

void dropPathChords(HGLOBAL hNodes) {
    dropFrom(kept(), hNodes);
    dropFrom(keptOutlines(), hNodes);
}

int pathChordCount(void) { return (int)(kept().size() + keptOutlines().size()); }
