// The about box's pictures, drawn by the program at first use: the program's
// mark (a line of type riding a curve over a deep blue tile) and the maker's
// mark (a folded ribbon in a rounded square).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "resources/resources.h"

namespace {

struct Canvas {
    int w, h;
    std::vector<float> r, g, b;
    Canvas(int w_, int h_) : w(w_), h(h_), r((size_t)(w_ * h_)), g(r), b(r) {}
    void blend(int x, int y, float cr, float cg, float cb, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0)
            return;
        size_t i = (size_t)(y * w + x);
        a = std::min(a, 1.0f);
        r[i] += (cr - r[i]) * a;
        g[i] += (cg - g[i]) * a;
        b[i] += (cb - b[i]) * a;
    }
    // A disc with a soft one-pixel edge.
    void dot(float cx, float cy, float rad, float cr, float cg, float cb) {
        for (int y = (int)(cy - rad - 1); y <= (int)(cy + rad + 1); ++y)
            for (int x = (int)(cx - rad - 1); x <= (int)(cx + rad + 1); ++x) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                blend(x, y, cr, cg, cb, rad + 0.5f - d);
            }
    }
    std::vector<uint8_t> bits() const {
        size_t stride = ((size_t)w * 24 + 15) / 16 * 2;
        std::vector<uint8_t> out(stride * (size_t)h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = (size_t)(y * w + x);
                uint8_t *p = &out[stride * (size_t)y + 3 * (size_t)x];
                p[0] = (uint8_t)std::clamp(b[i] * 255.0f + 0.5f, 0.0f, 255.0f);
                p[1] = (uint8_t)std::clamp(g[i] * 255.0f + 0.5f, 0.0f, 255.0f);
                p[2] = (uint8_t)std::clamp(r[i] * 255.0f + 0.5f, 0.0f, 255.0f);
            }
        return out;
    }
};

// Inside a rounded rectangle [0, w) x [0, h) with corner radius rad: coverage 0..1.
float roundedCover(int x, int y, int w, int h, float rad) {
    float px = x + 0.5f, py = y + 0.5f;
    float qx = std::max(std::max(rad - px, px - (w - rad)), 0.0f);
    float qy = std::max(std::max(rad - py, py - (h - rad)), 0.0f);
    float d = std::hypot(qx, qy);
    return std::clamp(rad + 0.5f - d, 0.0f, 1.0f);
}

std::vector<uint8_t> drawProgramMark(int w, int h) {
    Canvas c(w, h);
    for (int i = 0; i < w * h; ++i)
        c.r[(size_t)i] = c.g[(size_t)i] = c.b[(size_t)i] = 0.94f;
    // A tile that darkens from the top.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t = (float)y / (float)h;
            c.blend(x, y, 0.10f + 0.08f * (1 - t), 0.22f + 0.18f * (1 - t), 0.52f + 0.25f * (1 - t),
                    roundedCover(x, y, w, h, 10.0f));
        }
    // The baseline: one arch of a wave across the tile.
    auto curveY = [&](float x) {
        return h * 0.70f - h * 0.30f * std::sin(3.14159f * (x - w * 0.08f) / (w * 0.84f));
    };
    for (float x = w * 0.08f; x <= w * 0.92f; x += 0.25f)
        c.dot(x, curveY(x), 1.1f, 1.0f, 0.82f, 0.30f);
    // "Type" along it: blocks standing on the curve, leaning with it, tallest in the middle.
    const int letters = 7;
    for (int k = 0; k < letters; ++k) {
        float x = w * (0.16f + 0.68f * (float)k / (letters - 1));
        float slope = (curveY(x + 1) - curveY(x - 1)) / 2;
        float len = std::sqrt(1 + slope * slope);
        float tx = 1 / len, ty = slope / len;      // along the curve
        float nx = slope / len, ny = -1 / len;     // up from it
        float height = h * (0.16f + 0.07f * std::sin(3.14159f * (float)k / (letters - 1)));
        for (float s = 2.5f; s < height; s += 0.5f)
            for (float across = -2.2f; across <= 2.2f; across += 0.5f)
                c.dot(x + nx * s + tx * across, curveY(x) + ny * s + ty * across, 0.6f, 1.0f, 1.0f,
                      1.0f);
    }
    return c.bits();
}

std::vector<uint8_t> drawMakerMark(int w, int h) {
    Canvas c(w, h);
    for (int i = 0; i < w * h; ++i)
        c.r[(size_t)i] = c.g[(size_t)i] = c.b[(size_t)i] = 0.94f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t = (float)(x + y) / (float)(w + h);
            c.blend(x, y, 0.93f - 0.15f * t, 0.42f - 0.20f * t, 0.12f, roundedCover(x, y, w, h, 12.0f));
        }
    // A ribbon folded twice: three bands, each a little lighter.
    const float shades[3] = {1.0f, 0.90f, 0.80f};
    for (int band = 0; band < 3; ++band) {
        float y0 = h * (0.22f + 0.20f * band);
        for (float x = w * 0.18f; x <= w * 0.82f; x += 0.25f) {
            float wave = std::sin((x / w) * 6.2832f + band * 1.3f) * h * 0.04f;
            for (float t = 0; t < h * 0.10f; t += 0.5f)
                c.dot(x, y0 + wave + t, 0.6f, shades[band], shades[band], 0.96f * shades[band]);
        }
    }
    return c.bits();
}

struct Logos {
    std::vector<uint8_t> mark, maker;
    CWLogoPicture pics[2];
    Logos() {
        mark = drawProgramMark(96, 64);
        maker = drawMakerMark(64, 64);
        pics[0] = {"cwlogo", 96, 64, mark.data()};
        pics[1] = {"cwlogo2", 64, 64, maker.data()};
    }
};

}  // namespace

const CWLogoPicture *curvewiseLogo(const char *name) {
    static Logos logos;
    if (!name)
        return nullptr;
    for (const CWLogoPicture &p : logos.pics)
        if (strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}
