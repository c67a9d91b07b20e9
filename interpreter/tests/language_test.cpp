// The EvalX language: types, conversions, operators, statements, functions, built-ins.
#include "EvalxTestUtil.h"
#include "foundation/testing/DecimalCommaLocale.h"
#include "interpreter/EvalxCode.h"
#include "interpreter/EvalxLexer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using evalx_test::RunText;

// One program and the text that RunText must give for it: the type of the result, a space and its
// value, as in "int 7" or "bool true", or "void" for a program that ends without a value. Having
// the type in the text lets a row tell the int 3 from the double 3.000000. The tables of this file
// are lists of such pairs.
struct Case {
    const char* program;
    const char* expected;
};

// Uses a non-fatal check, so one wrong row does not hide the rows after it, and prints the
// program, since the rows have no names.
void RunTable(const Case* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(RunText(cases[i].program), cases[i].expected) << cases[i].program;
}

// A double becomes an int by dropping its decimals, so 2.9 and -2.9 give 2 and -2, and 2 * 10 - 2
// is 18; rounding down would give 17. Values outside the int range stop at its ends, and NaN
// becomes 0.
TEST(EvalxLanguage, TypesAndConversions) {
    // A conversion at a declaration comes after the initialiser is worked out: 7 / 2 is an int
    // division giving 3, which only then becomes 3.000000. Leading zeros neither make a constant
    // octal nor count towards its size, so 0002147483647 still fits an int. Variables without an
    // initialiser start at zero, false or the empty text.
    static const Case cases[] = {
        {"return 7;", "int 7"},
        {"return 2.5;", "double 2.500000"},
        {"return \"abc\";", "string abc"},
        {"return true;", "bool true"},
        {"int x = 3; return x;", "int 3"},
        // declarations as the CAM code writes them
        {"int loafvar0 = 100.00000000;\n return loafvar0;", "int 100"},
        {"double Out_CLOCKA_1 = 5;\n return Out_CLOCKA_1;", "double 5.000000"},
        {" int firstTime = 1;\n return firstTime;", "int 1"},
        {" string who_I_am  = \"G1 001 Gain Stage\";\n return who_I_am;",
         "string G1 001 Gain Stage"},
        {"double clocka = 1000000;\ndouble big = 100000000000000000000;\nreturn big / clocka;",
         "double 100000000000000.000000"},
        {"int n = 2.9; int m = -2.9; return n * 10 + m;", "int 18"},
        {"int n = 1e30; return n;", "int 2147483647"},
        {"int n = -1e30; return n;", "int -2147483648"},
        {"int n = 0002147483647; return n;", "int 2147483647"},
        {"int n = 00000000000000000042; return n;", "int 42"},
        {"int n = nan; return n;", "int 0"},
        {"double d = 7 / 2; return d;", "double 3.000000"},
        {"return 7 / 2.0;", "double 3.500000"},
        {"bool b = 5; return b;", "bool true"},
        {"bool b = 0.0; return b;", "bool false"},
        {"int i = true; return i + 1;", "int 2"},
        {"double d = false; return d;", "double 0.000000"},
        {"return (int)3.99 + int(2.5);", "int 5"},
        // the same conversions of values known only at run time
        {"double d = 0.5; bool b = d; return b;", "bool true"},
        {"double d = -0.0; bool b = d; return b;", "bool false"},
        {"int i = -3; bool b = i; return b;", "bool true"},
        {"int i = 0; bool b = i; return b;", "bool false"},
        {"double d = -2.9; int i = d; return i;", "int -2"},
        {"double d = 1e30; int i = d; return i;", "int 2147483647"},
        {"int i = 7; double d = i; return d / 2;", "double 3.500000"},
        {"bool b = true; double d = b; return d;", "double 1.000000"},
        {"return double(1) / 4;", "double 0.250000"},
        {"return bool(2) && true;", "bool true"},
        {"double x = -inf; return x < 0;", "bool true"},
        // "%f" writes non-finite values as these words; the declarations stay valid
        {"double a = nan; double b = -nan; double c = inf; return isnan(a) && isnan(b) && c > 1e308;", "bool true"},
        {"string s; int i; double d; bool b; return StrLen(s) + i + d;", "double 0.000000"},
    };
    RunTable(cases, std::size(cases));
}

// Covers precedence, result types and the edges of int arithmetic. In 6 & 3 | 8 ^ 1 the & gives 2,
// then ^ gives 9, and | joins them to 11. Int overflow wraps around, and INT_MIN / -1 gives
// INT_MIN, although C++ leaves both undefined, so the interpreter cannot leave them to a plain
// signed operation.
TEST(EvalxLanguage, Operators) {
    // The remainder takes the sign of the left operand, so 7 % 3 + -7 % 3 is 1 - 1 = 0. Both arms
    // of ?: are brought to one type, which makes the chosen int 2 a double. The counter in f stays
    // 0 because && does not evaluate its right side once the left is false. In the increment row j
    // takes the old value 1 and k the new value 3, with i ending at 3, hence 313.
    static const Case cases[] = {
        {"return 1 + 2 * 3 - 4 / 2;", "int 5"},
        {"return (1 + 2) * 3;", "int 9"},
        {"return 7 % 3 + -7 % 3;", "int 0"},
        {"return 7.5 % 2;", "double 1.500000"},
        {"return 2147483647 + 1;", "int -2147483648"},
        {"return -2147483647 - 1 / -1;", "int -2147483646"},
        {"int m = INT_MIN; return m / -1;", "int -2147483648"},
        {"return 1.0 / 0 > 1e308;", "bool true"},
        {"return 6 & 3 | 8 ^ 1;", "int 11"},
        {"return 1 << 4 >> 2;", "int 4"},
        {"return ~0;", "int -1"},
        {"return 1 < 2 && 2 <= 2 && 3 > 2 && 3 >= 3 && 1 != 2 && 2 == 2;", "bool true"},
        {"return 1 < 1.5;", "bool true"},
        {"return !(1 > 2) || false;", "bool true"},
        {"return \"ab\" + \"cd\" + \"\";", "string abcd"},
        {"return \"abc\" < \"abd\" && \"b\" > \"abc\" && \"x\" == \"x\" && \"x\" != \"y\";",
         "bool true"},
        {"int x = 5; x += 2; x -= 1; x *= 3; x /= 2; x %= 5; return x;", "int 4"},
        {"int x = 6; x &= 3; x |= 8; x ^= 1; x <<= 2; x >>= 1; return x;", "int 22"},
        {"double d = 1; d += 1; d *= 2.5; d /= 2; d -= 0.5; return d;", "double 2.000000"},
        {"string s = \"a\"; s += \"b\"; s = s + s; return s;", "string abab"},
        {"int a; int b; a = b = 4; return a + b;", "int 8"},
        {"int i = 1; int j = i++; int k = ++i; return i * 100 + j * 10 + k;", "int 313"},
        {"int i = 5; i--; --i; return i;", "int 3"},
        {"double d = 1.5; d++; return d;", "double 2.500000"},
        {"return 1 > 0 ? 2 : 3.5;", "double 2.000000"},
        {"return 0 ? \"a\" : \"b\";", "string b"},
        {"int calls = 0; int f() { calls++; return 1; } bool r = false && f() == 1; return calls;",
         "int 0"},
        {"return \"con\" \"cat\";", "string concat"},
        {"return \"tab\\tquote\\\" nl\\n back\\\\ hex\\x41\";",
         "string tab\tquote\" nl\n back\\ hexA"},
    };
    RunTable(cases, std::size(cases));
}

// A program that reaches its end, or a bare return, succeeds with "void". Blocks have their own
// scope: the inner x = 5 makes y 7, and the outer x, still 1, becomes 8.
TEST(EvalxLanguage, Statements) {
    // A continue in a for loop still runs the step expression and acts on the innermost loop: with
    // j == 1 left out, each outer pass adds 0 + 2, giving 6. In the while row the sum 1 + 3 + 4 +
    // 5 is 13. A string declared in a loop body is empty again on each pass, so the two lengths
    // add up to 2, not 3.
    static const Case cases[] = {
        {"int s = 0; for (int i = 1; i <= 10; i++) s += i; return s;", "int 55"},
        {"int s = 0; int i = 0; while (i < 5) { i++; if (i == 2) continue; s += i; } return s;",
         "int 13"},
        {"int i = 0; do { i += 3; } while (i < 10); return i;", "int 12"},
        {"int i = 0; while (true) { if (++i >= 7) break; } return i;", "int 7"},
        {"int n = 0; for (;;) { n++; if (n > 3) break; } return n;", "int 4"},
        {"int s = 0; for (int i = 0; i < 3; i++) for (int j = 0; j < 3; j++) { if (j == 1) "
         "continue; s += j; } return s;",
         "int 6"},
        {"int x = 1; if (x > 0) x = 10; else x = 20; return x;", "int 10"},
        {"int x = 0; if (x) x = 10; else if (x == 0) x = 30; else x = 20; return x;", "int 30"},
        {"int x = 1; { int y = 2; { int x = 5; y += x; } x += y; } return x;", "int 8"},
        {"int t = 0; for (int i = 0; i < 2; i++) { string s; s += \"x\"; t += StrLen(s); } return "
         "t;",
         "int 2"},
        {"int x = 3; if (x == 3) return \"three\"; return \"other\";", "string three"},
        {"int x = 1;", "void"},
        {"int x = 1; return;", "void"},
        {"if (1) int y = 2; return 5;", "int 5"},
        {"; ; return 1;", "int 1"},
        {"/* block\n comment */ // line comment\nreturn 1; // after", "int 1"},
    };
    RunTable(cases, std::size(cases));
}

// Arguments are converted to the parameter's type, as 2.7 to the int 2, and results to the
// function's type. A reference parameter writes to the caller's variable, which may be a global, a
// local of another function or itself a reference: outer passes its own v on, so 5 becomes 10 and
// then 11.
TEST(EvalxLanguage, FunctionsByValueAndByReference) {
    // In app(r, r) the first parameter is r itself and the second a copy taken before the call, so
    // "ab" grows to "abab". Functions may be called above their definition. A function whose end
    // cannot be reached, after an endless loop or an if and else that both return, needs no
    // closing return statement.
    static const Case cases[] = {
        {"int sq(int x) { return x * x; } return sq(7);", "int 49"},
        {"return twice(2.5); double twice(double x) { return 2 * x; }", "double 5.000000"},
        {"void bump(int& n) { n = n + 1; } int k = 1; bump(k); bump(k); return k;", "int 3"},
        {"void swap(double& a, double& b) { double t = a; a = b; b = t; }\n"
         "double x = 1; double y = 2; swap(x, y); return x * 10 + y;",
         "double 21.000000"},
        {"void app(string& s, string t) { s += t; } string r = \"a\"; app(r, \"b\"); app(r, r); "
         "return r;",
         "string abab"},
        {"void inner(int& v) { v *= 2; } void outer(int& v) { inner(v); v += 1; }\n"
         "int q = 5; outer(q); return q;",
         "int 11"},
        {"void setLocal(int& v) { v = 9; } int f() { int m = 1; setLocal(m); return m; } return "
         "f();",
         "int 9"},
        {"int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } return fib(15);",
         "int 610"},
        {"int g = 4; int readG() { return g; } return readG();", "int 4"},
        {"double half(int x) { return x / 2.0; } return half(3);", "double 1.500000"},
        {"int trunc2(int x) { return x; } return trunc2(2.7);", "int 2"},
        {"string tag(string s, int n) { return s + StrMake(n); } return tag(\"C\", 12);",
         "string C12"},
        {"bool pos(double x) { return x > 0; } return pos(-1);", "bool false"},
        {"void nothing() { } nothing(); return 1;", "int 1"},
        {"int loop(int n) { while (true) { if (n > 3) return n; n++; } } return loop(0);", "int 4"},
        {"int spin(int n) { for (;;) { if (n > 3) return n; n++; } } return spin(0);", "int 4"},
        // A call before the definition knows which parameters are references.
        {"int k = 1; bump(k); bump(k); return k; void bump(int& n) { n = n + 1; }", "int 3"},
        {"string s = \"a\"; add(s, \"b\"); return s; void add(string& t, string u) { t += u; }",
         "string ab"},
        {"int sign(int x) { if (x < 0) return -1; else return 1; } return sign(-5);", "int -1"},
    };
    RunTable(cases, std::size(cases));
}

// Stands outside the tests because two of them run it: once as it is and once under a
// decimal-comma locale. A new row must therefore have an expected text that does not depend on the
// locale.
const Case kBuiltInCases[] = {
    {"string answer = StrMake(10);\n return answer;\n", "string 10"},
    {"return StrMake(2.5) + \" \" + StrMake(true) + StrMake(\"x\");", "string 2.500000 1x"},
    {"return StrMakeF(\"%5.2f|\", 3.14159);", "string  3.14|"},
    {"return StrMakeF(\"%2.10f\", -0.25);", "string -0.2500000000"},
    {"return StrMakeF(\"[%04d] 100%%\", 42);", "string [0042] 100%"},
    {"return StrMakeF(\"%x\", 255) + StrMakeF(\"%-4s|\", \"ab\") + StrMakeF(\"%.1s\", "
     "\"xyz\");",
     "string ffab  |x"},
    {"return StrMakeF(\"%d\", 2.9);", "string 2"},
    {"return StrMakeF(\"%.1f\", 3) + StrMakeF(\"|%e\", 1);", "string 3.0|1.000000e+00"},
    {"return StrMakeF(\"[%-12.10s]\", \"abcdefghijklmnop\") + StrMakeF(\"[%11s]\", \"ab\");",
     "string [abcdefghij  ][         ab]"},
    {"return StrMakeF(\"[%12.11f]\", 0.5);", "string [0.50000000000]"},
    {"return StrFixed(2.0 / 3, 3);", "string 0.667"},
    {"return sqrt(16) + pow(2, 10) + fabs(-1.5) + abs(-2.5);", "double 1032.000000"},
    {"return abs(-7) + min(3, 4) + max(3, 4);", "int 14"},
    {"return min(1, 2.5) + max(1.5, 2);", "double 3.000000"},
    {"return round(2.5) + round(-2.5) + floor(-1.5) + ceil(1.2) + trunc(-1.7);",
     "double -1.000000"},
    {"return iround(2.5) + iround(-0.4);", "int 3"},
    {"return clamp(15, 0, 10) + clamp(-3.5, -1.0, 1.0);", "double 9.000000"},
    {"return exp(0) + log(M_E) + log10(1000) + log2(8) + sin(0) + cos(0) + tan(0);",
     "double 9.000000"},
    {"return atan2(1, 1) * 4 - PI < 1e-12;", "bool true"},
    {"return asin(1) + acos(1) + atan(0) + sinh(0) + cosh(0) + tanh(0) + hypot(3, 4) + fmod(7, "
     "4);",
     "double 10.570796"},
    {"return isnan(nan) && isinf(inf) && !isnan(1.0);", "bool true"},
    // a NaN or infinite argument is carried through, not a domain error
    {"double x = nan; return isnan(sin(x)) && isnan(pow(x, 2)) && isnan(sqrt(x)) && "
     "isinf(exp(inf)) && isinf(log(inf));",
     "bool true"},
    {"return StrLen(\"hello\") + StrFind(\"hello\", \"l\") + StrFindFrom(\"hello\", \"l\", 3) "
     "+ StrFind(\"a\", \"z\");",
     "int 9"},
    {"return StrMid(\"abcdef\", 2, 3) + StrLeft(\"abc\", 2) + StrRight(\"abc\", 2) + "
     "StrMid(\"ab\", 5, 9) + StrLeft(\"ab\", -1);",
     "string cdeabbc"},
    {"return StrToInt(\"  42xyz\") + StrToInt(\"none\") + StrToDouble(\"2.5e1V\");",
     "double 67.000000"},
    {"return StrUpper(\"aB\") + StrLower(\"Cd\") + \"[\" + StrTrim(\"  t \\n\") + \"]\";",
     "string ABcd[t]"},
    {"return StrReplace(\"a-b-c\", \"-\", \"+\") + StrReplace(\"x\", \"\", \"y\");",
     "string a+b+cx"},
    {"return StrChar(65) + StrChar(0) + StrMake(StrCode(\"AB\", 1)) + StrMake(StrCode(\"AB\", "
     "5));",
     "string A66-1"},
    {"string t = LutTextMake(3, 0.5); return t;",
     "string ;003;2;10;, 0.5000000 0.5000000 0.5000000"},
    {"string t = LutTextMake(3, 0); t = LutTextSetValue(1, t, -1.25); return "
     "StrMake(LutTextGetSize(t)) + \" \" + StrMake(LutTextGetValue(1, t)) + \" \" + "
     "StrMake(LutTextGetValue(9, t));",
     "string 3 -1.250000 0.000000"},
    {"return LutTextSetValue(0, \";001;2;10;, 0.0000000\", 12345.678);",
     "string ;001;2;10;, 12345.678"},
    {"return LutTextGetSize(\"garbage\") + LutTextGetValue(0, \"\");", "double 0.000000"},
    // literals the lexer reads with the C library: an exponent, more than 15 digits
    {"return StrMakeF(\"%.17g\", 1.25e-2 + 0.12345678901234567890);", "string 0.13595678901234567"},
};

// Int arguments keep an int result where the function allows it, as in abs(-7) + min(3, 4) +
// max(3, 4) = 14, while one double among them makes the result a double. Halves round away from
// zero: round(2.5) is 3 and round(-2.5) is -3. Positions or indexes outside a text raise no error
// but give an empty text, 0 or, from StrCode, -1.
TEST(EvalxLanguage, BuiltIns) {
    RunTable(kBuiltInCases, std::size(kBuiltInCases));
}

// The program texts and the texts they make read and write "." before the decimals whatever
// the locale: a user's decimal-comma desktop changes nothing.
TEST(EvalxLanguage, BuiltInsIgnoreADecimalCommaLocale) {
    // Results are gathered first and compared after the block, so that the checks themselves run
    // outside the comma locale.
    std::vector<std::string> results;
    {
        // The object's lifetime bounds the block in which the programs run; moving the loop out of
        // it would test nothing new.
        kvtest::DecimalCommaLocale comma;
        // Without such a locale the programs would run just as in BuiltIns, so the test reports
        // itself as skipped instead of passing. The skip also leaves the function, so the
        // comparison below does not meet an empty vector.
        if (!comma.active)
            GTEST_SKIP() << "no decimal-comma locale on this machine";
        for (const Case& c : kBuiltInCases)
            results.push_back(RunText(c.program));
    }
    // Exactly one result was added per row in table order, so the same index fits both.
    for (std::size_t i = 0; i < std::size(kBuiltInCases); ++i)
        EXPECT_EQ(results[i], kBuiltInCases[i].expected) << kBuiltInCases[i].program;
}

// The lexer finds keywords without the keyword table: every keyword of the table must come
// out as its own token, and a longer or shorter word as a name.
TEST(EvalxLanguage, KeywordsOfTheTable) {
    // The rows are generated from the keyword list itself, so a keyword added there is tested
    // without a change here, and one that the lexer does not recognise fails.
    struct Row {
        evalx::Tok kind;
        const char* text;
    } rows[] = {
#define EVALX_KW_ROW(name, text) {evalx::Tok::name, text},
        EVALX_KEYWORDS(EVALX_KW_ROW)
#undef EVALX_KW_ROW
    };
    // Gives the kind of the first token only. A failed Lex is reported but does not stop the
    // helper, so front() needs at least one token to be there.
    auto first = [](const std::string& text) {
        evalx::LexResult lex;
        EXPECT_TRUE(evalx::Lex(text, lex).Ok()) << text;
        return lex.tokens.front().kind;
    };
    for (const Row& r : rows) {
        EXPECT_EQ(first(r.text), r.kind) << r.text;
        // A keyword followed by another letter must be read as one longer name: "ifx" is not "if"
        // and then "x".
        EXPECT_EQ(first(std::string(r.text) + "x"), evalx::Tok::Ident) << r.text;
        // Dropping the first letter turns "if" into "f". This assumes that no keyword is the tail
        // of another and that none has a single letter; a new keyword that broke this would fail
        // here although the lexer was right.
        EXPECT_EQ(first(std::string(r.text).substr(1)), evalx::Tok::Ident) << r.text;
        // Replaces the last letter, so the word keeps the keyword's length, as "i_" for "if". A
        // lexer that looked only at length and first letters would be caught by this.
        EXPECT_EQ(first(std::string(r.text, std::strlen(r.text) - 1) + "_"), evalx::Tok::Ident)
            << r.text;
    }
}

// Number constants read exactly as the C library reads them.
TEST(EvalxLanguage, NumberConstantsMatchStrtod) {
    // The constants sit around the points where reading a number gets hard: more than 15 digits,
    // many leading zeros, exponents, a missing digit before or after the point, and integers just
    // past the int range. 9007199254740993 is 2^53 + 1, which no double can hold, so it has to be
    // rounded the way the library does it.
    static const char* const texts[] = {
        "0.750000", "12.50000", "0.001000000", "100.00000000", "3.14159265358979", "007.5",
        "0.1", "0.3", "2.675", "1.", ".5", "123456789012345.0", "1234567890123456.7",
        "0.000000000000000000001", "0.00000000000000000000000123", "9007199254740993.0",
        "1e-7", "2.5E+6", "100000000000000000000", "4294967296", "0.0000000",
        "2147483648", "0000000000002147483648", "0.00000012345678901234567", "999999999999999.9",
        "1000000000000000.5", "12345678901234567890123",
    };
    for (const char* t : texts) {
        evalx::Code code;
        // The constant initialises a double, so those read as ints are widened and compared in the
        // same way. Compile and Run are fatal checks, because without them v would hold no result
        // to compare.
        ASSERT_TRUE(evalx::Compile(std::string("double x = ") + t + "; return x;", code).Ok()) << t;
        evalx::Value v;
        ASSERT_TRUE(evalx::Run(code, {}, &v).Ok());
        // The comparison is exact, without a tolerance: a reading that is off by the last bit
        // fails. strtod follows the current C locale, so this line needs one that has a point as
        // its decimal mark.
        EXPECT_EQ(v.d, std::strtod(t, nullptr)) << t;
    }
}

// Strings are shared and counted; these programs pass them every way there is, so that a
// miscount shows as a wrong text (or, under the sanitizers, as a use after free or a leak).
TEST(EvalxLanguage, StringsSurviveEveryRoad) {
    // The rows take strings through results, nested calls, reference and value parameters, loops,
    // recursion, ?: and self-assignment. In the put row with "gone", a becomes "12", and the later
    // write to v must change only the parameter's own text, even in put(a, a), where both start
    // from the same string.
    static const Case cases[] = {
        {"string id(string s) { return s; } string a = \"x\"; string b = id(id(a)); a = \"y\"; "
         "return a + b;",
         "string yx"},
        {"string twice(string s) { s = s + s; return s; } string a = \"ab\"; string b = twice(a); "
         "return a + \"|\" + b;",
         "string ab|abab"},
        {"void put(string& t, string v) { t = v; v = \"gone\"; } string a = \"1\"; put(a, a + "
         "\"2\"); put(a, a); return a;",
         "string 12"},
        {"string pick(bool c, string a, string b) { if (c) return a; return b; } string r; for "
         "(int i = 0; i < 4; i++) r += pick(i % 2 == 0, \"e\", \"o\"); return r;",
         "string eoeo"},
        {"string s = \"\"; for (int i = 0; i < 100; i++) { string t = StrMake(i % 10); s = s + t; "
         "} return StrRight(s, 12);",
         "string 890123456789"},
        {"string a = \"k\"; string b = a; b += \"2\"; string c = b; c = c; return a + b + c;",
         "string kk2k2"},
        {"string g = \"G\"; string f(int n) { if (n == 0) return g; return f(n - 1) + StrMake(n); "
         "} return f(5);",
         "string G12345"},
        {"string s = \"abc\"; return (s == \"abc\" ? s : \"no\") + (s < \"abd\" ? \"<\" : \">\");",
         "string abc<"},
        {"void put(string& t, string v) { string kept = t = v; t = \"x\"; t = kept + t; }\n"
         "string a = \"1\"; put(a, StrMake(2)); return a;",
         "string 2x"},
        {"string s = \"q\"; int i = 0; do { s = StrUpper(s) + StrLower(s); i++; if (i == 2) "
         "continue; } while (i < 3); return s;",
         "string QQQQqqqq"},
    };
    // In the row with kept, t = v is itself a value, so kept holds "2" while t is overwritten with
    // "x", and the join gives "2x". In the do row, continue must go to the condition and not past
    // it: q becomes Qq, QQqq and, after the third pass, QQQQqqqq.
    RunTable(cases, std::size(cases));
}

// Writes a pattern over the stack below the caller, so that what a later call finds in memory it
// did not set is not zero by chance.
[[gnu::noinline]] void DirtyTheStack() {
    // Inlining is turned off so that the array lies in a frame of its own, below the caller, where
    // the frames of the next call will lie. It is volatile because the compiler could otherwise
    // drop stores to an array that nobody reads. 1 << 16 is 64 KiB, which bounds how deep the
    // pattern reaches.
    volatile unsigned char fill[1 << 16];
    for (std::size_t i = 0; i < sizeof fill; ++i)
        fill[i] = 0xA5;
}

// A slot made without a value is zero in every byte, whatever the memory held before: its string
// member is null, not the upper half of an earlier value joined to a zero int.
TEST(EvalxLanguage, SlotsMadeWithoutAValueAreZeroInEveryByte) {
    // The buffers are raw bytes, so placement new needs them aligned for a Slot. There are two
    // because each way of writing the initialiser is tested on memory of its own.
    alignas(evalx::Slot) unsigned char memory[2][sizeof(evalx::Slot)];
    // Has to come before the slots are made: on memory that happened to be zero, a constructor
    // that left bytes unset would pass unnoticed.
    std::memset(memory, 0xA5, sizeof memory);
    // Braces and parentheses can follow different rules in C++. Empty braces on an aggregate
    // initialise its members, and of a union just one, which need not reach the remaining bytes,
    // while empty parentheses zero the whole object first if the type has no default constructor
    // of its own. Hence both are checked.
    const evalx::Slot* braces = new (memory[0]) evalx::Slot{};
    const evalx::Slot* parens = new (memory[1]) evalx::Slot();
    EXPECT_EQ(braces->s, nullptr);
    EXPECT_EQ(parens->s, nullptr);
    const unsigned char zero[sizeof(evalx::Slot)] = {};
    // Compares the full size and not just s, so bytes that belong to a wider member or to padding
    // count as well.
    EXPECT_EQ(std::memcmp(memory[0], zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(memory[1], zero, sizeof zero), 0);
}

// The string locals of the global code start empty: a store into one releases no text it never
// held (carriage returns alone end the lines of the first program), also once the stack has grown.
TEST(EvalxLanguage, StringLocalsOfTheGlobalCodeStartEmpty) {
    // The strings are declared inside blocks, which makes them locals of the global code. In the
    // last row 300 nested calls use a deep stretch of the interpreter's stack before s is
    // declared, so s may land where the calls left their values.
    static const Case cases[] = {
        {";{string\r\r\rs\r\r;}", "void"},
        {"{\rstring s;\rs = \"a\";\r}\rreturn 1;", "int 1"},
        {"{ string s; s = \"a\"; } return 1;", "int 1"},
        {"{ string s; string t; return s + \"|\" + t; }", "string |"},
        {"int deep(int n) { if (n == 0) return 0; return deep(n - 1) + 1; }\n"
         "{ int n = deep(300); string s; s = StrMake(n); return s; }",
         "string 300"},
    };
    for (const Case& c : cases) {
        // Called anew before each program, since running one overwrites part of the pattern; this
        // is why the rows do not go through RunTable.
        DirtyTheStack();
        EXPECT_EQ(RunText(c.program), c.expected) << c.program;
    }
}

// Strings compare byte by byte as unsigned bytes; where one is a prefix of the other, the
// shorter is less. Every operator on every pair.
TEST(EvalxLanguage, StringComparisonWithPrefixesAndHighBytes) {
    // "a\xff" against "ab" decides the signedness: as an unsigned byte 0xff is 255 and greater
    // than 'b', as a signed char it would be -1 and less. "B" is below "a" because 66 is less than
    // 97; letter case is not evened out.
    static const struct {
        const char* a;
        const char* b;
        int order; // -1: a < b, 0: equal, 1: a > b
    } pairs[] = {
        {"ab", "abc", -1}, {"abc", "ab", 1},  {"", "a", -1},     {"a", "", 1},   {"", "", 0},
        {"abc", "abc", 0}, {"abd", "abc", 1}, {"a\xff", "ab", 1}, {"a", "b", -1}, {"B", "a", -1},
    };
    // Each operator comes with the rule that turns the order -1, 0 or 1 into its truth value. The
    // lambdas capture nothing, which is what lets them be stored as plain function pointers.
    static const struct {
        const char* op;
        bool (*holds)(int order);
    } ops[] = {
        {"<", [](int o) { return o < 0; }},   {"<=", [](int o) { return o <= 0; }},
        {">", [](int o) { return o > 0; }},   {">=", [](int o) { return o >= 0; }},
        {"==", [](int o) { return o == 0; }}, {"!=", [](int o) { return o != 0; }},
    };
    // Ten pairs under six operators make 60 programs, so a pair needs only its order and no
    // expected result per operator.
    for (const auto& p : pairs)
        for (const auto& op : ops) {
            // The texts are pasted between the quotes as they are, so a pair with a quote or a
            // backslash in it would need escaping first.
            const std::string program = std::string("return \"") + p.a + "\" " + op.op + " \"" +
                                        p.b + "\";";
            EXPECT_EQ(RunText(program), op.holds(p.order) ? "bool true" : "bool false")
                << program;
        }
}

// A dialog-equation program as the CAM code builds it: declarations, then the script, which
// answers with a reply text that the CAM parses.
TEST(EvalxLanguage, DialogEquationProgram) {
    // Value * 4 is 50, which iround turns into the int cin. Dividing by 4.0 and not by 4 keeps the
    // decimals: 50 / 4.0 is 12.5, written by StrFixed as 12.500, where an int division would give
    // 12. The apostrophe in the script's comment line must not be taken as the start of anything.
    const char* program = "int NumberOfParameters = 7; \n"
                          "double clocka = 1000000;\n"
                          "double clockb = 1000000;\n"
                          "double clockc = 250000;\n"
                          "double clockd = 1000000;\n"
                          "double GBW_MHz = 2.500000;\n"
                          " int firstTime = 1;\n"
                          " int coreChoppingOn = 0;\n"
                          "int Gain = 3;\n"
                          "double Value = 12.50000;\n"
                          "int low_available = 1;\n"
                          "// the CAM's script\n"
                          "int cin = iround(Value * 4);\n"
                          "string reply = \"CIRCUIT: \" + (Gain == 3 ? \"low\" : \"high\");\n"
                          "reply += \" CAPACITOR: Cin \" + StrMake(cin);\n"
                          "reply += \" VALUE: Value \" + StrFixed(cin / 4.0, 3);\n"
                          "return reply;\n";
    // The reply is compared as a whole, because spaces and the words before the colons are part of
    // what the receiver parses.
    EXPECT_EQ(RunText(program), "string CIRCUIT: low CAPACITOR: Cin 50 VALUE: Value 12.500");
}

} // namespace
