// EvalX built-in functions: math, rounding, text and look-up-table texts.
#include "interpreter/EvalxBuiltins.h"

#include "foundation/CFormat.h"
#include "interpreter/FormulexCodes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace evalx {

// Converts toward zero and saturates, because casting a double outside the int range is undefined
// in C++. NaN gives 0, 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647. MakeF and StrToInt
// rely on this for values that come straight from a formula.
std::int32_t DoubleToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

namespace {

constexpr Type I = Type::Int, D = Type::Double, S = Type::String, B = Type::Bool;

// Math results: a NaN from numbers that were not NaN is a domain error, an infinity from
// finite numbers a pole or range error; both are reported rather than carried on.
bool MathResult(Slot* a, BuiltinContext& ctx, double r, std::initializer_list<double> in,
                const char* name) {
    // A NaN or infinity that was already in the input is passed through: pow(inf, 2) gives inf,
    // while exp(1000), infinite from a finite argument, fails. log(-1) fails as a NaN that no
    // input explains. On failure a[0] keeps the argument.
    bool anyNan = false, allFinite = true;
    for (double x : in) {
        anyNan |= std::isnan(x);
        allFinite &= std::isfinite(x);
    }
    if ((std::isnan(r) && !anyNan) || (std::isinf(r) && allFinite))
        return ctx.Fail(formulex::FMX_E_MATH, std::string(name) + " out of its domain or range");
    a[0].d = r;
    return true;
}

// The expression is pasted into a lambda that declares x, so it must use exactly that name. The
// argument is copied out of a[0] first because MathResult stores the result in the same slot.
#define MATH1(fname, expr)                                                                         \
    [](Slot* a, BuiltinContext& c) {                                                               \
        double x = a[0].d;                                                                         \
        return MathResult(a, c, (expr), {x}, fname);                                               \
    }
// As MATH1 with two arguments, x from a[0] and y from a[1]. Both go into the input list, so
// fmod(1, 0) is an error but a NaN in either argument is carried through.
#define MATH2(fname, expr)                                                                         \
    [](Slot* a, BuiltinContext& c) {                                                               \
        double x = a[0].d, y = a[1].d;                                                             \
        return MathResult(a, c, (expr), {x, y}, fname);                                            \
    }

// std::round does not depend on the current rounding mode: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double x) {
    return std::round(x);
}

// Overwrites a[0] without releasing what was there, so a caller whose arguments include strings
// must keep their pointers and release them itself, as GiveReleasing does. When no string can be
// made, a[0] is left as it was.
bool Give(Slot* a, BuiltinContext& c, std::string_view text) {
    StrObj* s = c.heap.Make(text);
    if (!s)
        return c.Fail(formulex::FMX_OUTOFMEMORY, "string too long");
    a[0].s = s;
    return true;
}

// Releases the string arguments listed and gives the text as the result.
bool GiveReleasing(Slot* a, BuiltinContext& c, std::string_view text,
                   std::initializer_list<StrObj*> release) {
    // The text may be a view into one of the strings to release; StrMid, for example, passes a
    // part of its own argument. The releases below run even when Give fails, so the caller has
    // nothing left to clean up on either outcome.
    bool ok = Give(a, c, text); // make the result before the arguments go
    for (StrObj* s : release)
        c.heap.Release(s);
    return ok;
}

std::string IntText(std::int32_t v) {
    return std::to_string(v);
}

// Also the text that MakeF uses for a double under %s, so 2.5 appears as 2.500000 in both places.
std::string DoubleText(double v) {
    return CFormat("%f", v);
}

// StrMakeF: one printf conversion, checked before it reaches the C library. The parts are
// views into the format: the text before the conversion ("%%" still doubled), the
// conversion itself and the text after it.
struct FormatDirective {
    // The views point into the characters of the format string itself, so MakeF may release that
    // string only after the result has been put together.
    std::string_view prefix, directive, suffix;
    char conversion = 0; // 0 when the format has no conversion
};

// Splits a format around its single conversion. "a%%b%5.2fc" gives the prefix "a%%b", the
// directive "%5.2f" and the suffix "c". On false, why holds the reason and out may be partly
// filled, so it must not be used.
bool ParseFormat(std::string_view f, FormatDirective& out, std::string& why) {
    std::size_t partStart = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        // Steps over both characters of a "%%", so that the second '%' is not taken for the start
        // of a conversion.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        if (out.conversion) {
            why = "the format has more than one conversion";
            return false;
        }
        // From here j runs over flags, width and precision in the order printf expects them, while
        // i stays on the '%' so that the directive can be cut out whole.
        std::size_t j = i + 1;
        while (j < f.size() && std::strchr("-+ #0", f[j]))
            ++j;
        std::size_t w = j;
        while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])))
            ++j;
        // Leading zeros were already taken as flags, so "%005d" has the width 5. Two digits keep
        // the width at 99 or below, which bounds the padding; "%100d" is refused.
        if (j - w > 2) {
            why = "the width is too large";
            return false;
        }
        // A '.' with no digits after it is accepted and means precision 0, as in printf.
        if (j < f.size() && f[j] == '.') {
            std::size_t p = ++j;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])))
                ++j;
            if (j - p > 2) {
                why = "the precision is too large";
                return false;
            }
        }
        // A '*' or a length modifier such as the 'l' of "%ld" is not in this set and is refused.
        // Either would make snprintf expect other arguments than the one int or double that MakeF
        // passes.
        if (j >= f.size() || !std::strchr("diouxXcfFeEgGs", f[j])) {
            why = "the format has an unsupported conversion";
            return false;
        }
        out.conversion = f[j];
        out.prefix = f.substr(partStart, i - partStart);
        out.directive = f.substr(i, j - i + 1);
        // The suffix starts after the conversion character. Setting i to j lets the loop go on at
        // that same place, to look for a second conversion and to skip any "%%" in the suffix.
        partStart = j + 1;
        i = j;
    }
    // A format without a conversion is valid and becomes all prefix; the value is then ignored, so
    // StrMakeF("done", 5) gives "done".
    if (out.conversion)
        out.suffix = f.substr(partStart);
    else
        out.prefix = f;
    return true;
}

// The length of the text with each "%%" as one '%', and the copy of it into `to`.
std::size_t UnpercentedSize(std::string_view s) {
    // Must count exactly what Unpercent writes, because MakeF allocates the result from this
    // number. "50%%" counts as 3.
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i, ++n)
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%')
            ++i;
    return n;
}
// Returns the position after the last character written, which is where MakeF puts the next part.
// It writes no terminating NUL.
char* Unpercent(std::string_view s, char* to) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        *to++ = s[i];
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%')
            ++i;
    }
    return to;
}

// The conversion as a C string for snprintf (flags make it any length).
class DirectiveText {
public:
    explicit DirectiveText(std::string_view d) {
        // The strict comparison leaves room for the NUL: up to 31 characters go into small_,
        // longer ones into large_.
        if (d.size() < sizeof small_) {
            std::memcpy(small_, d.data(), d.size());
            small_[d.size()] = '\0';
        } else {
            large_.assign(d);
        }
    }
    // An empty large_ means that small_ is in use. The pointer is valid only while this object
    // lives, so the callers keep it in a named local across snprintf.
    const char* c_str() const { return large_.empty() ? small_ : large_.c_str(); }

private:
    char small_[32];
    std::string large_;
};

// Formats one value: kind 'i' (int or bool), 'd' (double) or 's' (string).
bool MakeF(Slot* a, BuiltinContext& c, char kind) {
    // The format is in a[0] and the value in a[1]. Each way out of this function has to release
    // fmt, and for kind 's' the string in a[1] as well; a new early return must do the same.
    StrObj* fmt = a[0].s;
    FormatDirective directive;
    std::string why;
    if (!ParseFormat(fmt->View(), directive, why)) {
        c.heap.Release(fmt);
        if (kind == 's')
            c.heap.Release(a[1].s);
        return c.Fail(formulex::FMX_E_ARGTYPE, "StrMakeF: " + why);
    }
    // The body views either buf or longBody, so both are declared out here to outlive the branches
    // that fill them.
    std::string longBody; // a body that does not fit buf
    std::string_view body;
    char buf[512];
    char conv = directive.conversion;
    // conv is tested first because strchr finds the terminating NUL when asked for 0, which would
    // make a format without a conversion look like an int conversion.
    bool intConv = conv && std::strchr("diouxXc", conv);
    bool dblConv = conv && std::strchr("fFeEgG", conv);
    // Nothing to format: the body stays empty and the result is the prefix alone.
    if (!conv) {
    } else if (conv == 's') {
        // A number under %s is turned into its StrMake text first, and the width and precision
        // then apply to that text: "%.3s" with 2.5 gives "2.5".
        std::string text = kind == 's'   ? std::string(a[1].s->View())
                           : kind == 'i' ? IntText(a[1].i)
                                         : DoubleText(a[1].d);
        // Width and precision by hand, so that long texts stay whole.
        const std::string_view d = directive.directive;
        // npos stands for no precision given, which must differ from 0: "%.0s" gives an empty
        // text, "%s" the whole one.
        std::size_t width = 0, prec = std::string::npos;
        bool left = false;
        std::size_t k = 1;
        // Only '-' has an effect here. The other flags are skipped, so "%05s" pads with blanks and
        // not with zeros.
        while (k < d.size() && std::strchr("-+ #0", d[k]))
            left |= d[k++] == '-';
        while (k < d.size() && std::isdigit(static_cast<unsigned char>(d[k])))
            width = width * 10 + static_cast<std::size_t>(d[k++] - '0');
        if (k < d.size() && d[k] == '.') {
            prec = 0;
            ++k;
            while (k < d.size() && std::isdigit(static_cast<unsigned char>(d[k])))
                prec = prec * 10 + static_cast<std::size_t>(d[k++] - '0');
        }
        // The cut comes before the padding, so that the width counts what is left: "%-6.3s" with
        // "abcdef" gives "abc" and three blanks.
        if (prec != std::string::npos && text.size() > prec)
            text.resize(prec);
        if (text.size() < width)
            text = left ? text + std::string(width - text.size(), ' ')
                        : std::string(width - text.size(), ' ') + text;
        // The text is local to this branch, so it moves to longBody before the body is set to view
        // it.
        longBody = std::move(text);
        body = longBody;
    } else if (kind == 's') {
        // Refused because a[1] holds a string pointer here, and the branches below would read it
        // as an int or a double.
        c.heap.Release(fmt);
        c.heap.Release(a[1].s);
        return c.Fail(formulex::FMX_E_ARGTYPE, "StrMakeF: a number conversion for a string");
    } else if (intConv) {
        // snprintf must get an int for these conversions, so a double is cut toward zero and
        // saturated: "%d" with 3.9 prints 3.
        std::int32_t v = kind == 'i' ? a[1].i : DoubleToInt(a[1].d);
        if (conv == 'c' && v == 0)
            v = ' '; // a NUL would end the text
        const DirectiveText d(directive.directive);
        // With width and precision at most 99, the text of an int stays far below the 512
        // characters of buf.
        std::snprintf(buf, sizeof buf, d.c_str(), v);
        body = buf;
    } else if (dblConv) {
        // The directive was checked above: one double conversion and nothing else.
        const double v = kind == 'i' ? static_cast<double>(a[1].i) : a[1].d;
        const DirectiveText d(directive.directive);
        // printf takes its decimal separator from the current locale. The scope object has to stay
        // alive for every snprintf in this branch, so that the length measured by one call fits
        // the text of the other.
        const CLocaleScope inC;
        const int n = std::snprintf(buf, sizeof buf, d.c_str(), v);
        if (n < static_cast<int>(sizeof buf)) {
            body = buf;
        } else {
            longBody.resize(static_cast<std::size_t>(n) + 1);
            std::snprintf(longBody.data(), longBody.size(), d.c_str(), v);
            longBody.resize(static_cast<std::size_t>(n));
            body = longBody;
        }
    }
    StrObj* arg = kind == 's' ? a[1].s : nullptr;
    // The size is the exact sum of the three parts written below. Only the prefix and suffix lose
    // doubled percent signs; a "%%" inside a string argument is kept as it is.
    StrObj* r = c.heap.New(UnpercentedSize(directive.prefix) + body.size() +
                           UnpercentedSize(directive.suffix));
    if (r) {
        char* to = Unpercent(directive.prefix, r->Data());
        // An empty body may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!body.empty())
            std::memcpy(to, body.data(), body.size());
        Unpercent(directive.suffix, to + body.size());
        // The slot still held the format; its pointer lives on in fmt, so it can be released
        // below.
        a[0].s = r;
    }
    // Released only now, since the directive's views read from fmt until the suffix has been
    // copied. Both releases happen whether or not the result could be made.
    c.heap.Release(fmt);
    c.heap.Release(arg);
    if (!r)
        return c.Fail(formulex::FMX_OUTOFMEMORY, "string too long");
    return true;
}

// Turns an int from a formula into a length or position that string_view accepts: with max 5, -3
// gives 0 and 7 gives 5. The sign test comes first, as a negative value would become a huge
// size_t.
std::size_t Clip(std::int32_t v, std::size_t max) {
    if (v < 0)
        return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(v), max);
}

// ---- look-up-table texts: ";NNN;2;WW;," then NNN fields of WW characters, each a blank
// and a number of WW-1 characters.

struct LutLayout {
    // The npos in first marks a text without a usable header; LutValue and LutSet test it before
    // computing a position. The count is what the header says and is not compared with the length
    // of the text.
    std::size_t count = 0, width = 0, first = std::string::npos; // first: number field of entry 0
};

// atoi of a field of at most a few characters (no overflow possible): blanks, a sign, digits.
int ShortFieldToInt(std::string_view t) {
    // Stops at the first character that is not a digit, so a short field such as "12;" gives 12,
    // and a field without digits gives 0.
    std::size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i])))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    int v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        v = v * 10 + (t[i++] - '0');
    return negative ? -v : v;
}

// Reads the header by its separators. In ";004;2;10;," the semicolons are at 0, 4, 6 and 9 and the
// comma at 10, so count is 4, width 10 and first 12. The field between the second and third
// semicolon is skipped unread.
LutLayout ReadLut(std::string_view t) {
    LutLayout l;
    std::size_t p1 = t.find(';');
    if (p1 == std::string_view::npos)
        return l;
    l.count = static_cast<std::size_t>(std::max(0, ShortFieldToInt(t.substr(p1 + 1, 3))));
    std::size_t p2 = t.find(';', p1 + 1);
    // A missing second semicolon is passed on as npos, because npos + 1 wraps to 0 and would
    // search again from the start.
    std::size_t p3 = p2 == std::string_view::npos ? p2 : t.find(';', p2 + 1);
    // The count read so far is still returned, so LutTextGetSize works on a text whose header
    // breaks off after it.
    if (p3 == std::string_view::npos)
        return l;
    l.width = static_cast<std::size_t>(std::max(0, ShortFieldToInt(t.substr(p3 + 1, 2))));
    std::size_t comma = t.find(',');
    // One step past the comma is the blank that opens entry 0; the second step reaches its number.
    if (comma != std::string_view::npos)
        l.first = comma + 2;
    return l;
}

// Entry i starts width characters after entry i - 1: with first 12 and width 10, entry 2 is at 32.
// A negative index, a text without a usable header and a position past the end of the text all
// give 0.
double LutValue(std::string_view t, std::int32_t index) {
    LutLayout l = ReadLut(t);
    if (index < 0 || l.first == std::string::npos || l.width == 0)
        return 0;
    std::size_t pos = l.first + l.width * static_cast<std::size_t>(index);
    if (pos >= t.size())
        return 0;
    // The slice starts after the entry's own blank and is a full width long, so it also takes in
    // the blank that opens the next entry, which ends the number.
    return CAtof(t.substr(pos, l.width));
}

// The number as LutTextSetValue writes it: five decimals, fewer when too long, padded
// with '0' to the field's width.
std::string LutField(double v, std::size_t fieldWidth) {
    // With a width of 9, 12345.678 needs 11 characters at five decimals and 10 at four, and fits
    // at three as "12345.678". 1.5 becomes "1.50000" and is padded to "1.5000000". At least one
    // decimal is kept, so the padding zeros come after the point and leave the value unchanged.
    std::string text;
    for (int decimals = 5; decimals >= 1; --decimals) {
        text = CFormat("%2.*f", decimals, v);
        if (text.size() <= fieldWidth)
            break;
    }
    if (text.size() > fieldWidth)
        text.resize(fieldWidth);
    text.resize(fieldWidth, '0');
    return text;
}

// Replaces only the width - 1 characters of the number and keeps the blank before it, so the
// text's length and the positions of the other entries do not change. A width below 2 has no room
// for a number, and the text is returned as it came.
std::string LutSet(std::string t, std::int32_t index, double v) {
    LutLayout l = ReadLut(t);
    if (index < 0 || l.first == std::string::npos || l.width < 2)
        return t;
    std::size_t pos = l.first + l.width * static_cast<std::size_t>(index);
    // The last entry ends exactly at the end of the text, which this allows. With four entries of
    // width 10 the text has 51 characters: entry 3 covers 42 to 50 and is set, while entry 4 would
    // need 61.
    if (pos + l.width - 1 > t.size())
        return t;
    t.replace(pos, l.width - 1, LutField(v, l.width - 1));
    return t;
}

// The header has three digits for the count, hence the limit of 999; a negative count gives a
// table with no entries. LutMake(2, 1.5) starts with ";002;2;10;,".
std::string LutMake(std::int32_t count, double v) {
    std::size_t n = Clip(count, 999);
    char head[32];
    std::snprintf(head, sizeof head, ";%03zu;2;10;,", n);
    std::string t = head;
    // The blank and 9 characters make up the width of 10 written in the header; the two must
    // change together, or ReadLut would compute wrong positions.
    std::string field = " " + LutField(v, 9);
    for (std::size_t i = 0; i < n; ++i)
        t += field;
    return t;
}

// For a text of white space only, b reaches e, the second loop does not run and the result is
// empty. The casts to unsigned char are needed because isspace is undefined for negative values.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// Forms of one name must stand next to each other, since ChooseBuiltin stops at the first
// different name. Among them the Int form comes before the Double form, because the first one that
// fits by widening wins. A function finds its arguments in a[0] onward, leaves its result in a[0],
// and has to release each string argument that it does not return.
const Builtin kBuiltins[] = {
    // ---- math
    {"sqrt",
     D,
     1,
     {D},
     [](Slot* a, BuiltinContext& c) {
         // The comparison is false for NaN and for -0.0, so both go on to std::sqrt, which returns
         // them unchanged.
         if (a[0].d < 0)
             return c.Fail(formulex::FMX_E_SQRTNEG, "the argument is " + DoubleText(a[0].d));
         a[0].d = std::sqrt(a[0].d);
         return true;
     },
     "square root; a negative argument is an error"},
    {"pow", D, 2, {D, D}, MATH2("pow", std::pow(x, y)), "x raised to the power y"},
    {"exp", D, 1, {D}, MATH1("exp", std::exp(x)), "e raised to the power x"},
    {"log", D, 1, {D}, MATH1("log", std::log(x)), "natural logarithm"},
    {"log10", D, 1, {D}, MATH1("log10", std::log10(x)), "base-10 logarithm"},
    {"log2", D, 1, {D}, MATH1("log2", std::log2(x)), "base-2 logarithm"},
    {"sin", D, 1, {D}, MATH1("sin", std::sin(x)), "sine (radians)"},
    {"cos", D, 1, {D}, MATH1("cos", std::cos(x)), "cosine (radians)"},
    {"tan", D, 1, {D}, MATH1("tan", std::tan(x)), "tangent (radians)"},
    {"asin", D, 1, {D}, MATH1("asin", std::asin(x)), "arc sine"},
    {"acos", D, 1, {D}, MATH1("acos", std::acos(x)), "arc cosine"},
    {"atan", D, 1, {D}, MATH1("atan", std::atan(x)), "arc tangent"},
    {"atan2",
     D,
     2,
     {D, D},
     MATH2("atan2", std::atan2(x, y)),
     "arc tangent of y/x with quadrant: atan2(y, x)"},
    {"sinh", D, 1, {D}, MATH1("sinh", std::sinh(x)), "hyperbolic sine"},
    {"cosh", D, 1, {D}, MATH1("cosh", std::cosh(x)), "hyperbolic cosine"},
    {"tanh", D, 1, {D}, MATH1("tanh", std::tanh(x)), "hyperbolic tangent"},
    {"hypot", D, 2, {D, D}, MATH2("hypot", std::hypot(x, y)), "sqrt(x*x + y*y) without overflow"},
    {"fmod", D, 2, {D, D}, MATH2("fmod", std::fmod(x, y)), "remainder of x/y with the sign of x"},
    {"fabs",
     D,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].d = std::fabs(a[0].d);
         return true;
     },
     "absolute value"},
    {"abs",
     I,
     1,
     {I},
     [](Slot* a, BuiltinContext&) {
         // Negating INT_MIN as an int would overflow, which is undefined; in unsigned arithmetic
         // it wraps back to the same bits.
         a[0].i = a[0].i < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a[0].i))
                             : a[0].i;
         return true;
     },
     "absolute value of an int (abs(INT_MIN) is INT_MIN)"},
    {"abs",
     D,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].d = std::fabs(a[0].d);
         return true;
     },
     "absolute value of a double"},
    {"floor",
     D,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].d = std::floor(a[0].d);
         return true;
     },
     "largest whole number not above x"},
    {"ceil",
     D,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].d = std::ceil(a[0].d);
         return true;
     },
     "smallest whole number not below x"},
    {"round",
     D,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].d = RoundHalfAway(a[0].d);
         return true;
     },
     "nearest whole number, halves away from zero"},
    {"trunc",
     D,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].d = std::trunc(a[0].d);
         return true;
     },
     "whole part, toward zero"},
    {"iround",
     I,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].i = RoundToInt(a[0].d);
         return true;
     },
     "round to an int, halves away from zero (saturating)"},
    {"min",
     I,
     2,
     {I, I},
     [](Slot* a, BuiltinContext&) {
         a[0].i = std::min(a[0].i, a[1].i);
         return true;
     },
     "smaller of two ints"},
    {"min",
     D,
     2,
     {D, D},
     [](Slot* a, BuiltinContext&) {
         // fmin ignores a single NaN: min(nan, 3) gives 3. The result is NaN only when both
         // arguments are.
         a[0].d = std::fmin(a[0].d, a[1].d);
         return true;
     },
     "smaller of two doubles"},
    {"max",
     I,
     2,
     {I, I},
     [](Slot* a, BuiltinContext&) {
         a[0].i = std::max(a[0].i, a[1].i);
         return true;
     },
     "larger of two ints"},
    {"max",
     D,
     2,
     {D, D},
     [](Slot* a, BuiltinContext&) {
         a[0].d = std::fmax(a[0].d, a[1].d);
         return true;
     },
     "larger of two doubles"},
    {"clamp",
     I,
     3,
     {I, I, I},
     [](Slot* a, BuiltinContext&) {
         // The lower limit is applied last and wins when the limits are crossed: clamp(5, 10, 0)
         // gives 10.
         a[0].i = std::max(a[1].i, std::min(a[0].i, a[2].i));
         return true;
     },
     "clamp(x, lo, hi): x limited to lo..hi"},
    {"clamp",
     D,
     3,
     {D, D, D},
     [](Slot* a, BuiltinContext&) {
         // A NaN for x is dropped by fmin, so clamp(nan, 0, 1) gives the upper limit 1.
         a[0].d = std::fmax(a[1].d, std::fmin(a[0].d, a[2].d));
         return true;
     },
     "clamp(x, lo, hi) for doubles"},
    {"isnan",
     B,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].i = std::isnan(a[0].d);
         return true;
     },
     "true when x is not a number"},
    {"isinf",
     B,
     1,
     {D},
     [](Slot* a, BuiltinContext&) {
         a[0].i = std::isinf(a[0].d);
         return true;
     },
     "true when x is infinite"},
    // ---- number to text
    {"StrMake",
     S,
     1,
     {I},
     [](Slot* a, BuiltinContext& c) { return Give(a, c, IntText(a[0].i)); },
     "int as text, \"%d\""},
    {"StrMake",
     S,
     1,
     {D},
     [](Slot* a, BuiltinContext& c) { return Give(a, c, DoubleText(a[0].d)); },
     "double as text, \"%f\" (six decimals)"},
    {"StrMake",
     S,
     1,
     {B},
     [](Slot* a, BuiltinContext& c) { return Give(a, c, a[0].i ? "1" : "0"); },
     "bool as text, \"1\" or \"0\""},
    {"StrMake", S, 1, {S}, [](Slot*, BuiltinContext&) { return true; }, "the text itself"},
    {"StrMakeF",
     S,
     2,
     {S, I},
     [](Slot* a, BuiltinContext& c) { return MakeF(a, c, 'i'); },
     "printf-style: one conversion of %d %i %o %u %x %X %c %f %F %e %E %g %G %s with flags, width "
     "and precision (at most 2 digits each)"},
    {"StrMakeF",
     S,
     2,
     {S, D},
     [](Slot* a, BuiltinContext& c) { return MakeF(a, c, 'd'); },
     "the same for a double"},
    {"StrMakeF",
     S,
     2,
     {S, B},
     [](Slot* a, BuiltinContext& c) { return MakeF(a, c, 'i'); },
     "the same for a bool (as 1 or 0)"},
    {"StrMakeF",
     S,
     2,
     {S, S},
     [](Slot* a, BuiltinContext& c) { return MakeF(a, c, 's'); },
     "the same for a string (%s only)"},
    {"StrFixed",
     S,
     2,
     {D, I},
     [](Slot* a, BuiltinContext& c) {
         // A count of -2 gives no decimals and 50 gives 30.
         int decimals = static_cast<int>(Clip(a[1].i, 30));
         return Give(a, c, CFormat("%.*f", decimals, a[0].d));
     },
     "double with the given number of decimals (0 to 30)"},
    // ---- text
    {"StrLen",
     I,
     1,
     {S},
     [](Slot* a, BuiltinContext& c) {
         // The pointer is saved first because the result goes into the same slot; without it the
         // string could no longer be released. The other functions that take a string in a[0] do
         // the same.
         StrObj* s = a[0].s;
         a[0].i = static_cast<std::int32_t>(s->len);
         c.heap.Release(s);
         return true;
     },
     "number of characters"},
    {"StrMid",
     S,
     3,
     {S, I, I},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::string_view v = s->View();
         // The start is clipped first, so the subtraction in the next line cannot wrap below zero.
         // For "hello" with start 3 and count 10, the count becomes 2 and the result is "lo".
         std::size_t start = Clip(a[1].i, v.size());
         std::size_t count = Clip(a[2].i, v.size() - start);
         return GiveReleasing(a, c, v.substr(start, count), {s});
     },
     "StrMid(s, start, count): the count characters from start (0-based), clipped to the text"},
    {"StrLeft",
     S,
     2,
     {S, I},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::string_view v = s->View();
         return GiveReleasing(a, c, v.substr(0, Clip(a[1].i, v.size())), {s});
     },
     "the first n characters"},
    {"StrRight",
     S,
     2,
     {S, I},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::string_view v = s->View();
         // n is at most the text's length, so v.size() - n stays in range; a count above it gives
         // the whole text, a negative one an empty text.
         std::size_t n = Clip(a[1].i, v.size());
         return GiveReleasing(a, c, v.substr(v.size() - n), {s});
     },
     "the last n characters"},
    {"StrFind",
     I,
     2,
     {S, S},
     [](Slot* a, BuiltinContext& c) {
         StrObj *s = a[0].s, *t = a[1].s;
         // An empty second text is found at position 0. The search is done before either string is
         // released, as both views need them.
         std::size_t p = s->View().find(t->View());
         a[0].i = p == std::string_view::npos ? -1 : static_cast<std::int32_t>(p);
         c.heap.Release(s);
         c.heap.Release(t);
         return true;
     },
     "position of the first occurrence of the second text, or -1"},
    {"StrFindFrom",
     I,
     3,
     {S, S, I},
     [](Slot* a, BuiltinContext& c) {
         StrObj *s = a[0].s, *t = a[1].s;
         // A negative start searches from 0. A start beyond the end becomes the length, where only
         // an empty text can be found.
         std::size_t from = Clip(a[2].i, s->len);
         std::size_t p = s->View().find(t->View(), from);
         a[0].i = p == std::string_view::npos ? -1 : static_cast<std::int32_t>(p);
         c.heap.Release(s);
         c.heap.Release(t);
         return true;
     },
     "StrFindFrom(s, t, start): the same, searching from start"},
    {"StrToInt",
     I,
     1,
     {S},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::string t(s->View());
         c.heap.Release(s);
         // Going through long long and DoubleToInt saturates: "3000000000" gives 2147483647. The
         // text was copied above, so its string could already be released.
         a[0].i = DoubleToInt(static_cast<double>(std::strtoll(t.c_str(), nullptr, 10)));
         return true;
     },
     "the leading integer of the text (atoi rules; 0 when none)"},
    {"StrToDouble",
     D,
     1,
     {S},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::string t(s->View());
         c.heap.Release(s);
         a[0].d = CStrtod(t.c_str(), nullptr);
         return true;
     },
     "the leading number of the text (atof rules; 0 when none)"},
    {"StrUpper",
     S,
     1,
     {S},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::string t(s->View());
         // toupper is defined only for values of unsigned char and EOF, so a character above 127
         // has to be cast before the call.
         for (char& ch : t)
             ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         return GiveReleasing(a, c, t, {s});
     },
     "upper-case letters (ASCII)"},
    {"StrLower",
     S,
     1,
     {S},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::string t(s->View());
         for (char& ch : t)
             ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
         return GiveReleasing(a, c, t, {s});
     },
     "lower-case letters (ASCII)"},
    {"StrTrim",
     S,
     1,
     {S},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         return GiveReleasing(a, c, Trim(s->View()), {s});
     },
     "without white space at both ends"},
    {"StrReplace",
     S,
     3,
     {S, S, S},
     [](Slot* a, BuiltinContext& c) {
         StrObj *s = a[0].s, *from = a[1].s, *to = a[2].s;
         std::string out;
         std::string_view v = s->View(), f = from->View(), t = to->View();
         // An empty search text matches everywhere with length 0, so p would never advance and the
         // loop would not end. The text is returned unchanged instead.
         if (f.empty()) {
             out = std::string(v);
         } else {
             std::size_t p = 0;
             // The search goes on after the match in the source, not in the output, so inserted
             // text is not replaced again: "aaa" with "aa" to "b" gives "ba", and "a" to "aa"
             // comes to an end.
             for (std::size_t q; (q = v.find(f, p)) != std::string_view::npos; p = q + f.size()) {
                 out.append(v.substr(p, q - p)).append(t);
                 // A short text with many matches and a long replacement can grow very large, so
                 // the size is tested after each replacement against 64 MiB. This exit bypasses
                 // GiveReleasing and must release all three strings itself.
                 if (out.size() > (64u << 20)) {
                     c.heap.Release(s), c.heap.Release(from), c.heap.Release(to);
                     return c.Fail(formulex::FMX_OUTOFMEMORY, "string too long");
                 }
             }
             out.append(v.substr(p));
         }
         return GiveReleasing(a, c, out, {s, from, to});
     },
     "StrReplace(s, from, to): every occurrence of from replaced by to"},
    {"StrChar",
     S,
     1,
     {I},
     [](Slot* a, BuiltinContext& c) {
         std::int32_t code = a[0].i;
         char ch = static_cast<char>(code);
         return Give(a, c,
                     code >= 1 && code <= 255 ? std::string_view(&ch, 1) : std::string_view());
     },
     "the one-character text of a code 1 to 255; empty otherwise"},
    {"StrCode",
     I,
     2,
     {S, I},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         std::int32_t i = a[1].i;
         // The sign is tested before the cast, as -1 would otherwise become a large unsigned
         // number. The cast of the character keeps codes above 127 positive: the byte 0xE9 gives
         // 233.
         a[0].i = i >= 0 && static_cast<std::uint32_t>(i) < s->len
                      ? static_cast<unsigned char>(s->Data()[i])
                      : -1;
         c.heap.Release(s);
         return true;
     },
     "StrCode(s, i): the code (0 to 255) of character i, or -1 past the end"},
    // ---- look-up-table texts
    {"LutTextGetSize",
     I,
     1,
     {S},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[0].s;
         a[0].i = static_cast<std::int32_t>(ReadLut(s->View()).count);
         c.heap.Release(s);
         return true;
     },
     "entry count of a look-up-table text"},
    {"LutTextGetValue",
     D,
     2,
     {I, S},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[1].s;
         // The index is read from a[0] before the result is stored there; the text is the second
         // argument, so it is a[1] that gets released.
         a[0].d = LutValue(s->View(), a[0].i);
         c.heap.Release(s);
         return true;
     },
     "LutTextGetValue(i, text): entry i (0 past the end)"},
    {"LutTextSetValue",
     S,
     3,
     {I, S, D},
     [](Slot* a, BuiltinContext& c) {
         StrObj* s = a[1].s;
         // Works on a copy, so other holders of the string in a[1] do not see the change.
         std::string t = LutSet(std::string(s->View()), a[0].i, a[2].d);
         return GiveReleasing(a, c, t, {s});
     },
     "LutTextSetValue(i, text, v): the text with entry i set to v (unchanged past the end)"},
    {"LutTextMake",
     S,
     2,
     {I, D},
     [](Slot* a, BuiltinContext& c) { return Give(a, c, LutMake(a[0].i, a[1].d)); },
     "LutTextMake(n, v): a text of n entries (at most 999), all v"},
};

// Each entry has one field for an int or bool value and one for a double; the field that its type
// does not use is 0. INT_MIN is written as a difference because 2147483648 does not fit an int
// literal.
const NamedConstant kConstants[] = {
    {"PI", D, 0, 3.14159265358979323846, "pi"},
    {"M_PI", D, 0, 3.14159265358979323846, "pi"},
    {"M_E", D, 0, 2.71828182845904523536, "e"},
    {"INT_MAX", I, 2147483647, 0, "largest int"},
    {"INT_MIN", I, -2147483647 - 1, 0, "smallest int"},
    {"inf", D, 0, std::numeric_limits<double>::infinity(), "infinity (as \"%f\" prints it)"},
    {"nan", D, 0, std::numeric_limits<double>::quiet_NaN(), "not a number (as \"%f\" prints it)"},
    {"TRUE", B, 1, 0, "true"},
    {"FALSE", B, 0, 0, "false"},
};

std::string TypeList(const Builtin& b) {
    std::string s;
    for (int i = 0; i < b.paramCount; ++i)
        s += std::string(i ? ", " : "") + TypeName(b.params[i]);
    return s;
}

} // namespace

// The pointer refers to a static table that the caller must not free. Positions in it are the same
// numbers that FindBuiltinName and ChooseBuiltin return.
const Builtin* Builtins(std::size_t* count) {
    *count = std::size(kBuiltins);
    return kBuiltins;
}

const NamedConstant* Constants(std::size_t* count) {
    *count = std::size(kConstants);
    return kConstants;
}

// Returns the first form of the name, which is the starting point ChooseBuiltin expects. The
// comparison is case-sensitive.
int FindBuiltinName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kBuiltins); ++i)
        if (name == kBuiltins[i].name)
            return static_cast<int>(i);
    return -1;
}

namespace {
// Only conversions that keep the value are allowed: bool to int or double, and int to double. A
// double never becomes an int by itself, and a string matches only a string.
bool Widens(Type from, Type to) {
    return from == to || (from == Type::Int && to == Type::Double) ||
           (from == Type::Bool && (to == Type::Int || to == Type::Double));
}
} // namespace

// Looks for an exact match among all forms first and accepts widening only in a second pass.
// StrMake of a bool therefore takes its own form, although the int form stands earlier and would
// accept it. min(int, double) has no exact form and gets the double one. first must be an index
// from FindBuiltinName and not its -1; why is written only on failure.
int ChooseBuiltin(int first, const Type* args, std::size_t count, std::string* why) {
    const std::size_t n = std::size(kBuiltins);
    std::string_view name = kBuiltins[first].name;
    // Tells the two failures apart: no form has this number of arguments, or some form has it but
    // the types do not fit.
    bool countSeen = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = static_cast<std::size_t>(first); i < n && name == kBuiltins[i].name;
             ++i) {
            const Builtin& b = kBuiltins[i];
            if (b.paramCount != count)
                continue;
            countSeen = true;
            bool ok = true;
            for (std::size_t k = 0; k < count && ok; ++k)
                ok = pass == 0 ? args[k] == b.params[k] : Widens(args[k], b.params[k]);
            if (ok)
                return static_cast<int>(i);
        }
    }
    // The message lists the types that were passed, for example "no form of 'sqrt' takes
    // (string)".
    std::string got;
    for (std::size_t k = 0; k < count; ++k)
        got += std::string(k ? ", " : "") + TypeName(args[k]);
    *why = std::string(countSeen ? "no form of '" : "wrong number of arguments for '") +
           std::string(name) + "' takes (" + got + ")";
    return -1;
}

// The pointer refers to the static table and stays valid; nullptr means that the name is not a
// constant. Case matters, so "PI" is found and "pi" is not.
const NamedConstant* FindConstant(std::string_view name) {
    for (const NamedConstant& c : kConstants)
        if (name == c.name)
            return &c;
    return nullptr;
}

// Built from the same tables that the lookups use, so a new entry appears here by itself. A '|' in
// an entry's doc text would split its table cell.
std::string BuiltinsMarkdown() {
    std::string out = "| function | result | description |\n|---|---|---|\n";
    for (const Builtin& b : kBuiltins)
        out += std::string("| `") + b.name + "(" + TypeList(b) + ")` | " + TypeName(b.result) +
               " | " + b.doc + " |\n";
    out += "\n| constant | type | value |\n|---|---|---|\n";
    for (const NamedConstant& c : kConstants)
        out += std::string("| `") + c.name + "` | " + TypeName(c.type) + " | " + c.doc + " |\n";
    return out;
}

std::string OpcodesMarkdown() {
    // Indexed by the numeric value of an operation's operand layout, so the order here must follow
    // the order of that enumeration.
    static const char* kLayouts[] = {"",     "imm",  "const",   "local", "global",
                                     "jump", "func", "builtin", "type",  "depth"};
    std::string out =
        "| code | operation | operand | pops | pushes | effect |\n|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < static_cast<std::size_t>(Op::Count); ++i) {
        // The row number is printed as the code, so kOpInfo has to be in the order of the Op
        // values.
        const OpInfo& o = kOpInfo[i];
        // A negative count stands for a number that is not fixed and is printed as "n".
        auto n = [](int v) { return v < 0 ? std::string("n") : std::to_string(v); };
        out += "| " + std::to_string(i) + " | `" + o.name + "` | " +
               kLayouts[static_cast<int>(o.layout)] + " | " + n(o.pops) + " | " + n(o.pushes) +
               " | " + o.doc + " |\n";
    }
    return out;
}

// These names appear in ChooseBuiltin's error text as well as in the generated tables. The "?"
// after the switch is reached only by a value that is none of the listed types.
const char* TypeName(Type type) {
    switch (type) {
    case Type::Void:
        return "void";
    case Type::Int:
        return "int";
    case Type::Double:
        return "double";
    case Type::String:
        return "string";
    case Type::Bool:
        return "bool";
    }
    return "?";
}

} // namespace evalx
