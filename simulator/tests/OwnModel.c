/* A CAM's own model library with the contract of KD20.sim: it knows one
 * equation text ("own model") as model 7, whose step writes back what it was
 * given, "name=value" for each number ("%g") and "name:'text'" for each text,
 * separated by blanks. */
#include "simmodels/KD20Sim.h"

#include <stdio.h>
#include <string.h>

SimModelId FindFunctionID(const char* equationText) {
    return equationText && strcmp(equationText, "own model") == 0 ? 7 : -1;
}

SimResultText ExecuteFunction(SimModelId id, const SimNumericInputs* numeric,
                              const SimTextInputs* texts) {
    SimResultText result = {NULL, 0};
    if (id != 7)
        return result;
    char buffer[4096];
    size_t used = 0;
    buffer[0] = '\0';
    for (size_t i = 0; numeric && i < numeric->count && used < sizeof buffer; ++i)
        used += (size_t)snprintf(buffer + used, sizeof buffer - used, "%s%s=%g", used ? " " : "",
                                 numeric->items[i].name, numeric->items[i].value);
    for (size_t i = 0; texts && i < texts->count && used < sizeof buffer; ++i)
        used += (size_t)snprintf(buffer + used, sizeof buffer - used, "%s%s:'%s'",
                                 used ? " " : "", texts->items[i].name, texts->items[i].value);
    if (used >= sizeof buffer)
        used = sizeof buffer - 1;
    result.text = (char*)malloc(used + 1);
    if (!result.text)
        return result;
    memcpy(result.text, buffer, used + 1);
    result.length = used;
    return result;
}
