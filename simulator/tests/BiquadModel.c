/* The compiled model of the test module TestLowPassBiquad
 * (data/TestLowPassBiquad.cam): the same difference equation as its
 * SIMEQUATIONS: text, with the same operations in the same order. */
#include "simmodels/KD20Sim.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* FindFunctionID compares this text byte for byte with the equations it is given, so a changed
   space, comment or line break here or in the module stops the match. The arithmetic in
   ExecuteFunction has to change together with it. */
static const char* const kEquations =
    "// y = (b0 x0 + b1 x1 + b2 x2 - a1 y1 - a2 y2) / a0 with the bilinear low-pass terms\n"
    "double w0 = 2 * PI * Fc / Fs;\n"
    "double cw = cos(w0);\n"
    "double alpha = sin(w0) / (2 * Q);\n"
    "double b0 = (1 - cw) / 2;\n"
    "double b1 = 1 - cw;\n"
    "double a0 = 1 + alpha;\n"
    "double a1 = -2 * cw;\n"
    "double a2 = 1 - alpha;\n"
    "double y = (b0 * Vin_CLOCKA_0 + b1 * Vin_CLOCKA_1 + b0 * Vin_CLOCKA_2 - a1 * Vout_CLOCKA_1 "
    "- a2 * Vout_CLOCKA_2) / a0;\n"
    "return \"Vout \" + StrMakeF(\"%.17g\", y);";

SimModelId FindFunctionID(const char* equationText) {
    return equationText && strcmp(equationText, kEquations) == 0 ? 0 : -1;
}

/* Scans the whole list without stopping, so the last entry of a repeated name wins; a null list or
   a missing name gives 0. */
static double Value(const SimNumericInputs* in, const char* name) {
    double v = 0;
    for (size_t i = 0; in && i < in->count; ++i)
        if (in->items[i].name && strcmp(in->items[i].name, name) == 0)
            v = in->items[i].value;
    return v;
}

SimResultText ExecuteFunction(SimModelId id, const SimNumericInputs* numeric,
                              const SimTextInputs* texts) {
    SimResultText result = {NULL, 0};
    (void)texts;
    /* An id other than 0, such as the -1 of a failed match, yields null text and length 0, as does
       a failed allocation below. */
    if (id != 0)
        return result;
    const double pi = 3.14159265358979323846;
    const double w0 = 2 * pi * Value(numeric, "Fc") / Value(numeric, "Fs");
    const double cw = cos(w0);
    const double alpha = sin(w0) / (2 * Value(numeric, "Q"));
    const double b0 = (1 - cw) / 2;
    const double b1 = 1 - cw;
    const double a0 = 1 + alpha;
    const double a1 = -2 * cw;
    const double a2 = 1 - alpha;
    /* b0 also serves as b2, the two being equal. With Fc/Fs = 1/4 and Q = 0.5, cw is about 0 and
       alpha 1, so y is about (0.5 x0 + x1 + 0.5 x2) / 2: a constant input of 1 settles at 1. */
    const double y = (b0 * Value(numeric, "Vin_CLOCKA_0") + b1 * Value(numeric, "Vin_CLOCKA_1") +
                      b0 * Value(numeric, "Vin_CLOCKA_2") - a1 * Value(numeric, "Vout_CLOCKA_1") -
                      a2 * Value(numeric, "Vout_CLOCKA_2")) /
                     a0;
    char buffer[128];
    /* Seventeen significant digits let the double be read back exactly; the text needs at most 29
       characters. */
    const int used = snprintf(buffer, sizeof buffer, "Vout %.17g", y);
    result.text = (char*)malloc((size_t)used + 1);
    if (!result.text)
        return result;
    memcpy(result.text, buffer, (size_t)used + 1);
    /* The length leaves out the terminating zero that was copied with the text. */
    result.length = (size_t)used;
    return result;
}
