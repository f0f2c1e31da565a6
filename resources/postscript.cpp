// The PostScript texts the program sends: the header and prolog of exported
// EPS ("EPSFA.ps", with its "#s" and "#d" placeholders), its trailer
// ("EPSFB.ps") and the procedure set sent ahead of every printed page
// ("PRINT.PS"). Each ends in a line holding a single "@", the marker the
// reader cuts at; lines are written here with "\n" and handed out with CR LF.
//
// The procedure sets are written so that a plain Level 1 interpreter has
// every operator the page uses: what an interpreter lacks (setcmykcolor,
// packed arrays, custom colours) is defined in terms of what it has.
#include "resources/postscript.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Three PostScript texts are stored as raw strings, and findPostScriptText looks one up by name,
// changes its line ends at the first request and keeps the result. The placeholders are handed out
// unfilled, in the order title, date, four box numbers. In the EPS prolog the painting operators
// all go through _do, where bit 1 fills and bit 2 strokes: B passes 3 and does both, N passes 0
// and drops the path. Between *u and *U, _do only notes the number, so that *U paints all the
// collected outlines as one path.
const char kEpsfA[] = R"PS(%!PS-Adobe-3.0 EPSF-3.0
%%Creator: Curvewise(R) 2.0
%%Title: (#s)
%%CreationDate: (#s)
%%BoundingBox: #d #d #d #d
%%DocumentProcessColors: Cyan Magenta Yellow Black
%%DocumentSuppliedResources: procset Korvo_packedarray 2.0 0
%%+ procset Korvo_cmykcolor 1.1 0
%%+ procset Korvo_customcolor 1.0 0
%%+ procset Korvo_VectrixA_VX3 1.0 0
%VX3_ColorUsage: Color
%VX3_DocumentPreview: None
%%EndComments
%%BeginProlog
%%BeginResource: procset Korvo_packedarray 2.0 0
userdict /Korvo_packedarray 8 dict dup begin put
/initialize { Korvo_packedarray begin } bind def
/terminate { currentdict Korvo_packedarray eq { end } if } bind def
systemdict /packedarray known
{ /packedarray systemdict /packedarray get def }
{ /packedarray { array astore readonly } bind def } ifelse
systemdict /setpacking known
{ /setpacking systemdict /setpacking get def }
{ /setpacking { pop } bind def } ifelse
systemdict /currentpacking known
{ /currentpacking systemdict /currentpacking get def }
{ /currentpacking { false } bind def } ifelse
end
%%EndResource
%%BeginResource: procset Korvo_cmykcolor 1.1 0
userdict /Korvo_cmykcolor 8 dict dup begin put
/initialize { Korvo_cmykcolor begin } bind def
/terminate { currentdict Korvo_cmykcolor eq { end } if } bind def
systemdict /setcmykcolor known
{ /setcmykcolor systemdict /setcmykcolor get def }
{ /setcmykcolor {
    4 1 roll
    3 { 3 index add 1 exch sub dup 0 lt { pop 0 } if 3 1 roll } repeat
    4 -1 roll pop setrgbcolor
  } bind def } ifelse
systemdict /currentcmykcolor known
{ /currentcmykcolor systemdict /currentcmykcolor get def }
{ /currentcmykcolor { currentrgbcolor 3 { 1 exch sub 3 1 roll } repeat 0 } bind def } ifelse
end
%%EndResource
%%BeginResource: procset Korvo_customcolor 1.0 0
userdict /Korvo_customcolor 8 dict dup begin put
/initialize { Korvo_customcolor begin } bind def
/terminate { currentdict Korvo_customcolor eq { end } if } bind def
/findcmykcustomcolor { 5 array astore } bind def
/setcustomcolor {
  exch aload pop pop
  4 { 4 index mul 4 1 roll } repeat
  5 -1 roll pop setcmykcolor
} bind def
systemdict /setoverprint known
{ /setoverprint systemdict /setoverprint get def }
{ /setoverprint { pop } bind def } ifelse
end
%%EndResource
%%BeginResource: procset Korvo_VectrixA_VX3 1.0 0
userdict /Korvo_VectrixA_VX3 48 dict dup begin put
/initialize { Korvo_VectrixA_VX3 begin 0 setlinewidth } bind def
/terminate { currentdict Korvo_VectrixA_VX3 eq { end } if } bind def
/_fc [0 0 0 1] def
/_sc [0 0 0 1] def
/_compound false def
/_paint 0 def
/_set { Korvo_VectrixA_VX3 3 1 roll put } bind def
/_fill { _fc aload pop setcmykcolor fill } bind def
/_stroke { _sc aload pop setcmykcolor stroke } bind def
/_do {
  _compound
  { /_paint exch _set }
  { dup 1 and 0 ne { gsave _fill grestore } if
    2 and 0 ne { _stroke } { newpath } ifelse } ifelse
} bind def
/k { 4 array astore /_fc exch _set } bind def
/K { 4 array astore /_sc exch _set } bind def
/g { 1 exch sub 0 0 0 4 -1 roll k } bind def
/G { 1 exch sub 0 0 0 4 -1 roll K } bind def
/w { setlinewidth } bind def
/m { moveto } bind def
/l { lineto } bind def
/L { lineto } bind def
/c { curveto } bind def
/C { curveto } bind def
/v { currentpoint 6 2 roll curveto } bind def
/V { currentpoint 6 2 roll curveto } bind def
/y { 2 copy curveto } bind def
/Y { 2 copy curveto } bind def
/h { closepath } bind def
/H { } bind def
/N { 0 _do } bind def
/n { closepath 0 _do } bind def
/F { 1 _do } bind def
/f { closepath 1 _do } bind def
/S { 2 _do } bind def
/s { closepath 2 _do } bind def
/B { 3 _do } bind def
/b { closepath 3 _do } bind def
/u { } bind def
/U { } bind def
/*u { /_compound true _set /_paint 0 _set newpath } bind def
/*U { /_compound false _set _paint _do /_paint 0 _set } bind def
end
%%EndResource
%VX3-Grid.0 18 18 3 0 0 0 3
%%EndProlog
%%BeginSetup
Korvo_cmykcolor /initialize get exec
Korvo_customcolor /initialize get exec
Korvo_VectrixA_VX3 /initialize get exec
%%EndSetup
@
)PS";

// The dictionaries are closed in the reverse of the order in which the setup opened them, because
// terminate ends a dictionary only when it is on top of the stack. Korvo_packedarray is not opened
// by the setup, so its terminate does nothing.
const char kEpsfB[] = R"PS(%%PageTrailer
%%Trailer
Korvo_VectrixA_VX3 /terminate get exec
Korvo_customcolor /terminate get exec
Korvo_cmykcolor /terminate get exec
Korvo_packedarray /terminate get exec
%%EOF
@
)PS";

// p moves a point to the quarter position of a device pixel, so that lines of equal width come out
// alike: a device value of 10.6 becomes 10.35, rounds to 10 and ends as 10.25. Without
// setcmykcolor, k makes red from 1 - (cyan + black), not below 0, and the others likewise: cyan
// 0.3 with black 0.2 gives red 0.5. K is the same procedure as k, so fill and stroke share one
// current colour here. The final "end" closes the dictionary, so a page must open
// Korvo_CurvewiseDict before using these names.
const char kPrint[] = R"PS(userdict /Korvo_CurvewiseDict 15 dict dup begin put
/b { bind def } bind def
/p {
  transform
  0.25 sub round 0.25 add exch
  0.25 sub round 0.25 add exch
  itransform
} b
/m { p moveto } b
/l { p lineto } b
/c { p curveto } b
/s /stroke load def
/f /fill load def
/u {} b
/U {} b
/setcmykcolor where
{ /setcmykcolor get /k exch def }
{ /k {
    4 1 roll
    3 { 3 index add 1 exch sub dup 0 lt { pop 0 } if 3 1 roll } repeat
    4 -1 roll pop setrgbcolor
  } b } ifelse
/K /k load def
end
@
)PS";

struct Text {
    const char *name;
    const char *text;
    // Empty until the text is first asked for, then kept; the pointers handed out lead into it, so
    // it must not be changed afterwards.
    std::string crlf;
};
// Not const, because the lookup fills in crlf.
Text texts[] = {{"EPSFA.ps", kEpsfA, {}}, {"EPSFB.ps", kEpsfB, {}}, {"PRINT.PS", kPrint, {}}};

}  // namespace

const char *findPostScriptText(const char *name, long *size) {
    if (!name)
        return nullptr;
    // The reference matters: with a copy, the converted text would be lost and the returned
    // pointer would dangle.
    for (Text &t : texts) {
        if (strcasecmp(t.name, name) != 0)
            continue;
        // Empty means not yet converted. None of the three texts is empty, so each is converted
        // once and later calls return the same pointer.
        if (t.crlf.empty())
            for (const char *p = t.text; *p; ++p) {
                // Puts the CR before the LF that the next statement adds: the closing "@" line
                // grows from 2 bytes to 3.
                if (*p == '\n')
                    t.crlf += '\r';
                t.crlf += *p;
            }
        // The size may be left out with a null pointer. It counts the added CRs but not the
        // closing zero byte.
        if (size)
            *size = (long)t.crlf.size();
        return t.crlf.c_str();
    }
    // For an unknown name *size keeps its old value, so test the pointer before using the size.
    return nullptr;
}
