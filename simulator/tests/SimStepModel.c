/* The compiled model of the test module TestSimStep (data/TestSimStep.cam):
 * the same step as its SIMEQUATIONS: text, answering "path 2". */
#include "simmodels/KD20Sim.h"

#include <stdio.h>
#include <string.h>

/* Recognises one equation text and computes the same step natively. A caller first turns the text
   into an id, then passes that id with named numeric inputs to get the answer as heap-allocated
   text. */
static const char* const kEquations =
    "// path 1: interpreted (the compiled model answers 2)\n"
    "double out = Gain * Vin_CLOCKA_0 + Vin_CLOCKA_1 - Vout_CLOCKA_1;\n"
    "double n = steps_CLOCKA_1 + 1;\n"
    "return \"Vout \" + StrMakeF(\"%.17g\", out) + \" steps \" + StrMake(iround(n)) + \" path 1\";";

/* The match is byte for byte, comment line included, so changing even a space on either side
   yields -1. */
SimModelId FindFunctionID(const char* equationText) {
    return equationText && strcmp(equationText, kEquations) == 0 ? 0 : -1;
}

/* A missing name reads as 0, and the last of duplicate names wins. */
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
    if (id != 0)
        return result;
    const double out = Value(numeric, "Gain") * Value(numeric, "Vin_CLOCKA_0") +
                       Value(numeric, "Vin_CLOCKA_1") - Value(numeric, "Vout_CLOCKA_1");
    const double n = Value(numeric, "steps_CLOCKA_1") + 1;
    char buffer[256];
    /* Gain 2, inputs 3 and 1, previous output 0.5 and 4 steps give "Vout 6.5 steps 5 path 2". */
    const int used = snprintf(buffer, sizeof buffer, "Vout %.17g steps %d path 2", out, (int)n);
    result.text = (char*)malloc((size_t)used + 1);
    if (!result.text)
        return result;
    memcpy(result.text, buffer, (size_t)used + 1);
    result.length = (size_t)used;
    return result;
}
