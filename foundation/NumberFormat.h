// Reals written and read with a power-of-1000 unit prefix ("1.5 k", "500 m",
// "4 M") or its exponent form ("1.5E+3 "), as the dialogs, reports and plots
// show them. Both directions use the C locale whatever the process locale is.
#pragma once

#include <string>
#include <string_view>

// The suffix forms of FormatWithUnitPrefix.
enum UnitPrefixForm : int {
    // The number, the exponent of its power of 1000 ("E-15" ... "E+15", nothing
    // for the unscaled range) and a blank: "1.5E+3 ".
    kUnitExponentForm = 0,
    // The number, a blank and the prefix letter (a blank alone for the
    // unscaled range), so that a unit can follow directly: "1.5 k".
    kUnitPrefixForm = 1,
    // The number directly followed by the prefix letter: "1.5k"; the signal
    // generator's fields and description use it.
    kUnitPrefixJoinedForm = 2,
};

// The text of a real scaled to a power of 1000. A magnitude below 1e-15 (zero
// included) or at least 1e18 (and a value that is not finite) is written as
// "%.*G " with decimals as the precision. Otherwise the first bound of 1e-12,
// 1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12, 1e15 that the magnitude is below
// selects femto to tera (peta when none is); the scaled value is printed with
// "%.*f", trailing "0" characters and then a trailing "." are removed, and the
// form's suffix is appended. When rounding carries the printed value up to
// 1000 (999.9996 with 3 decimals), the next power of 1000 is taken instead, so
// that the text reads "1 k" rather than "1000 "; peta stays peta.
std::string FormatWithUnitPrefix(double value, int decimals, int form);

// Reads such a text back: all blanks removed; an empty text fails; a last
// character out of "fpnumkMGTP" (or the micro sign, in Latin-1 or UTF-8) is
// replaced by its exponent ("u" means "E-6"); the rest must read completely as
// a decimal number. On failure value is left untouched.
bool ParseWithUnitPrefix(std::string_view text, double& value);
