/*
 * Resolves face names to installed font families, builds QFonts from them and scales dialog units
 * to pixels. Both font builders go through FontFamilyFor, which looks a name up with
 * MetricCompatibleMatch at its first request and then answers from a cache guarded by a mutex.
 * DialogUnits measures its font once, in the constructor, and later conversions use those two base
 * values.
 */
#include "foundation/ui/DesktopFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The family fontconfig matches for the name when that family is the name
// itself or one of its metric-compatible twins; empty otherwise. After
// substitution a pattern lists the asked family, then its metric aliases with
// the same strong binding, then the weakly bound fallbacks of its generic
// family (which keep none of its metrics).
std::string MetricCompatibleMatch(const std::string& face) {
    // An empty result, here or at the end, makes FontFamilyFor use the desktop's general font.
    if (!FcInit())
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    std::vector<std::string> twins;
    for (int i = 0;; ++i) {
        FcValue value;
        FcValueBinding binding;
        if (FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) != FcResultMatch)
            break;
        // Entry 0 is the asked name and is kept whatever its binding; the first weak entry after
        // it ends the list of acceptable twins.
        if (i > 0 && binding == FcValueBindingWeak)
            break;
        if (value.type == FcTypeString)
            twins.push_back(Lower(reinterpret_cast<const char*>(value.u.s)));
    }
    // FcFontMatch expects a pattern that has been through both substitutions. The twins are
    // collected before this step.
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        // The name belongs to the match, so it is copied before the match is destroyed. The
        // comparison ignores case, but the installed spelling is returned.
        const std::string found = reinterpret_cast<const char*>(name);
        for (const std::string& twin : twins)
            if (twin == Lower(found))
                family = found;
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

QString FontFamilyFor(const std::string& face) {
    static std::mutex mutex;
    static std::map<std::string, QString> cache;
    // Held during the fontconfig lookup too, so concurrent callers wait and a face is looked up
    // once. The general-font fallback is cached as well.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(face);
    if (it == cache.end()) {
        const std::string family = face.empty() ? std::string() : MetricCompatibleMatch(face);
        it = cache
                 .emplace(face, family.empty()
                                    ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                    : QString::fromStdString(family))
                 .first;
    }
    return it->second;
}

QFont SystemFont(const std::string& face, double pointSize, int weight, bool italic) {
    QFont font(FontFamilyFor(face));
    font.setPointSizeF(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

QFont SystemPixelFont(const std::string& face, int pixelHeight, int weight, bool italic) {
    QFont font(FontFamilyFor(face));
    // Qt requires a pixel size above zero, so zero or negative heights become 1.
    font.setPixelSize(std::max(1, pixelHeight));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Halves the two-letter average, rounding up: an advance of 390 gives 15, then (15 + 1) / 2 =
    // 8.
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
}

namespace {
// units x base / divisor, rounded half away from zero.
int MulDiv(int units, int base, int divisor) {
    // The product is widened first so that it cannot overflow int. With base 7 and divisor 4, 50
    // units give (350 + 2) / 4 = 88, and -50 give -88.
    const long long p = static_cast<long long>(units) * base;
    return static_cast<int>(p >= 0 ? (p + divisor / 2) / divisor : (p - divisor / 2) / divisor);
}
} // namespace

int DialogUnits::X(int units) const {
    return MulDiv(units, m_baseX, 4);
}

int DialogUnits::Y(int units) const {
    return MulDiv(units, m_baseY, 8);
}

QRect DialogUnits::Rect(int left, int top, int width, int height) const {
    return QRect(X(left), Y(top), X(width), Y(height));
}
