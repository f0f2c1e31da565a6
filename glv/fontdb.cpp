/*
 * Answers which installed font file serves a requested face name, weight and slant, and keeps the
 * files it opens. A request becomes a key that ignores ASCII case, the key leads to a cached
 * Lookup, and on a miss fontconfig ranks the installed fonts for it. When a face is wanted rather
 * than a yes or no, the Lookup's file and index lead to a second cache, of open FreeType faces.
 * Both caches sit in one Database object and drop nothing before it is destroyed, so references
 * and faces handed out stay valid until then. Glyph lookup and family listing use neither cache.
 */
#define GLV_IMPLEMENTATION
#include "glv/fontdb.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// What one (face, weight, italic) request resolves to.
struct Lookup {
    // While this is false, file stays empty and index 0, and neither may be used.
    bool available = false;
    std::string file;
    // One file can hold several faces, so the file name alone does not identify one.
    int index = 0;
};

// The program shares the process with a toolkit that also uses fontconfig, so
// the library uses the process's current configuration and never finalises
// it; FreeType gets a library instance of its own.
struct Database {
    FT_Library ft = nullptr;
    // Set once FreeType fails to start, so later calls do not try again; fontconfig start-up, in
    // contrast, is retried until it succeeds.
    bool ftFailed = false;
    bool fcReady = false;
    std::map<std::string, Lookup> lookups;
    // A null face records a file that could not be used.
    std::map<std::pair<std::string, int>, FT_Face> faces;

    ~Database() {
        // Faces go before the library: FT_Done_FreeType destroys the faces it still owns, and
        // closing them afterwards would touch freed memory.
        for (auto &entry : faces)
            if (entry.second)
                FT_Done_Face(entry.second);
        faces.clear();
        if (ft)
            FT_Done_FreeType(ft);
    }
};

Database &db() {
    static Database d;
    return d;
}

bool readyFontconfig() {
    Database &d = db();
    if (!d.fcReady)
        d.fcReady = FcInit() == FcTrue;
    return d.fcReady;
}

// Logical-font weights run 100..900 like OpenType's, 0 meaning "don't care".
int normalWeight(int weight) {
    // 0 becomes 400, 700 stays 700 and 1200 becomes 1000, so requests for 0 and 400 share one
    // cache entry.
    if (weight <= 0)
        return 400;
    return std::min(weight, 1000);
}

std::string lookupKey(const char *face, int weight, int italic) {
    std::string key;
    for (const char *p = face; *p; ++p)
        key += (char)((*p >= 'A' && *p <= 'Z') ? *p - 'A' + 'a' : *p);
    // The NUL keeps name and weight apart: without it "x1" at weight 10 and "x" at weight 110
    // would both begin "x110".
    key += '\0';
    key += std::to_string(normalWeight(weight));
    key += italic ? "i" : "r";
    return key;
}

// A font can list several family names, so each one is compared until the pattern has no more.
bool hasFamily(FcPattern *font, const std::vector<std::string> &families) {
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        for (const std::string &f : families)
            if (FcStrCmpIgnoreCase(name, (const FcChar8 *)f.c_str()) == 0)
                return true;
    return false;
}

bool isOutlineFont(FcPattern *font) {
    // A property the font does not state leaves its FcFalse in place, which counts as no outline.
    FcBool scalable = FcFalse, outline = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    return scalable && outline;
}

// The requested name and the aliases the configuration binds as strongly as
// the name itself (same-metric stand-ins) count; the weak families it appends
// to every request (the default faces) do not.
Lookup resolve(const char *face, int weight, int italic) {
    Lookup result;
    if (!*face || !readyFontconfig())
        return result;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return result;
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)face);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(normalWeight(weight)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // The configuration's aliases enter the pattern here, so the strong names can be collected
    // only afterwards. Both substitutions must also come before the sort, which ranks against the
    // completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::vector<std::string> strong;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch;
         ++i)
        if (value.type == FcTypeString && binding == FcValueBindingStrong)
            strong.emplace_back((const char *)value.u.s);

    FcResult res = FcResultNoMatch;
    FcFontSet *sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &res);
    if (sorted) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern *font = sorted->fonts[i];
            if (!isOutlineFont(font))
                continue;
            FcChar8 *file = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // Sorting offers the nearest fonts even for a name nobody installed. Only a family
            // among the strong names shows that the request itself was met.
            if (hasFamily(font, strong)) {
                result.available = true;
                // Copied because the string belongs to the font set, which is destroyed below.
                result.file = (const char *)file;
                result.index = index;
            }
            // Only the best outline match decides: anything after it is a fallback.
            break;
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return result;
}

const Lookup &cachedLookup(const char *face, int weight, int italic) {
    Database &d = db();
    std::string key = lookupKey(face, weight, italic);
    auto it = d.lookups.find(key);
    if (it == d.lookups.end())
        it = d.lookups.emplace(key, resolve(face, weight, italic)).first;
    // Map entries do not move when others are added, so the reference outlives later lookups.
    return it->second;
}

// Requests that resolve to the same file and index share one face, and with it its pixel size,
// selected character map and glyph slot. The database keeps ownership.
FT_Face openFace(const std::string &file, int index) {
    Database &d = db();
    auto key = std::make_pair(file, index);
    auto it = d.faces.find(key);
    if (it != d.faces.end())
        return it->second;
    if (!d.ft && !d.ftFailed && FT_Init_FreeType(&d.ft) != 0) {
        d.ft = nullptr;
        d.ftFailed = true;
    }
    FT_Face face = nullptr;
    if (d.ft && FT_New_Face(d.ft, file.c_str(), index, &face) != 0)
        face = nullptr;
    // A face without scalable outlines is closed here and remembered as null, like a file that
    // would not open.
    if (face && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    // A file that cannot be opened is remembered as such, so it is tried once.
    d.faces.emplace(key, face);
    return face;
}

// Code page 1252 at 0x80..0x9F; 0 marks the five codes it leaves undefined.
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

FT_UInt indexIn(FT_Face face, FT_Encoding encoding, FT_ULong charCode) {
    // Selecting a map changes the shared face, so each lookup selects its own and relies on no
    // earlier choice. A face without that encoding answers 0, the same as a missing character.
    if (FT_Select_Charmap(face, encoding) != 0)
        return 0;
    return FT_Get_Char_Index(face, charCode);
}

}  // namespace

void glvCopyFaceName(char out[GLV_FACE_MAX], const char *face) {
    // The length is bounded before copying, so an unterminated buffer is read for at most
    // GLV_FACE_MAX - 1 bytes and a longer name is cut.
    size_t n = face ? strnlen(face, GLV_FACE_MAX - 1) : 0;
    if (n)
        memcpy(out, face, n);
    out[n] = '\0';
}

int glvFaceAvailable(const char *face, int weight, int italic) {
    return cachedLookup(face, weight, italic).available ? 1 : 0;
}

FT_Face glvResolveFace(const char *face, int weight, int italic) {
    const Lookup &found = cachedLookup(face, weight, italic);
    if (!found.available)
        return nullptr;
    return openFace(found.file, found.index);
}

FT_UInt glvGlyphIndex(FT_Face face, unsigned code) {
    if (code == 0 || code > 0xFF)
        return 0;
    // Outside 0x80..0x9F the code is its own Unicode value. Inside, the table translates: 0x93 is
    // entry 19, which gives 0x201C, while 0x81 gives 0 and has no glyph.
    FT_ULong uni = code;
    if (code >= 0x80 && code <= 0x9F) {
        uni = kCp1252High[code - 0x80];
        if (!uni)
            return 0;
    }
    // Symbol faces index their glyphs by the 8-bit code itself: in the
    // private-use page of a symbol character map, or in the font's own encoding.
    FT_UInt gid = indexIn(face, FT_ENCODING_MS_SYMBOL, 0xF000 + code);
    if (!gid)
        gid = indexIn(face, FT_ENCODING_MS_SYMBOL, code);
    if (!gid)
        gid = indexIn(face, FT_ENCODING_UNICODE, uni);
    if (!gid)
        gid = indexIn(face, FT_ENCODING_ADOBE_CUSTOM, code);
    return gid;
}

int glvListFamilies(GLVFaceProc proc, void *data) {
    if (!proc || !readyFontconfig())
        return 0;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, FC_OUTLINE, (char *)nullptr);
    FcFontSet *fonts = nullptr;
    if (pattern && objects) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        fonts = FcFontList(nullptr, pattern, objects);
    }
    std::vector<std::string> names;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8 *name = nullptr;
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch;
                 ++k)
                if (name && *name && strlen((const char *)name) < GLV_FACE_MAX)
                    names.emplace_back((const char *)name);
        }
        FcFontSetDestroy(fonts);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);

    auto lessNoCase = [](const std::string &a, const std::string &b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    };
    auto sameNoCase = [](const std::string &a, const std::string &b) {
        return strcasecmp(a.c_str(), b.c_str()) == 0;
    };
    std::sort(names.begin(), names.end(), lessNoCase);
    // unique drops only neighbours, so it depends on the sort using the same case-blind order.
    names.erase(std::unique(names.begin(), names.end(), sameNoCase), names.end());
    int given = 0;
    for (const std::string &name : names) {
        // Counted before the call, so the name at which proc stops is included: a 0 on the third
        // name answers 3.
        ++given;
        if (!proc(name.c_str(), data))
            break;
    }
    return given;
}
