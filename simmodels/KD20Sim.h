/*
 * KD20Sim.h: the call interface of KD20.sim, the library of compiled simulation models.
 *
 * The simulator loads bin/KD20.sim with dlopen and binds the two exports by name:
 *
 *   ExecuteFunction  (in place of ordinal 1): runs one step of model `id` and returns its result
 *   FindFunctionID   (in place of ordinal 2): the model id of a CAM's simulation-equation text
 *
 * Plain C so that any caller (and any CAM's own ".sim" library of the same contract) can share it.
 *
 * Ownership
 *   - The caller owns both input sequences and every name and text they point to; they must stay
 *     valid and unchanged for the duration of the call. The library only reads them, never past
 *     `count` entries, and keeps nothing of them after the call returns.
 *   - The result text belongs to the caller. It was allocated with malloc and is released with
 *     free(), most simply through SimFreeResultText below (the library and the program share the
 *     C runtime on Linux, so freeing on the caller's side is safe).
 *   - An empty result (unknown id, a model that does not run, memory exhausted) is
 *     { NULL, 0 }; a non-empty one is NUL-terminated and `length` excludes the NUL.
 *
 * Threads
 *   The library has no state at all: every call is a pure function of its arguments and may run
 *   on any thread, concurrently with other calls.
 */
#ifndef KD20SIM_H
#define KD20SIM_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A model id: 0 to 151 name a model, -1 means that there is none. */
typedef int32_t SimModelId;

/* One numeric input: a CAM variable's name (NUL-terminated) and its value. Integer variables and
 * flags travel as doubles. A NULL name matches nothing. */
typedef struct SimNumericInput {
    const char* name;
    double value;
} SimNumericInput;

/* The numeric inputs of one call, in the caller's order; a name given twice: the later wins. */
typedef struct SimNumericInputs {
    const SimNumericInput* items; /* may be NULL when count is 0 */
    size_t count;
} SimNumericInputs;

/* One text input such as "netlist" or "vtable_load": name and value, both NUL-terminated.
 * A NULL value reads as the empty text. */
typedef struct SimTextInput {
    const char* name;
    const char* value;
} SimTextInput;

typedef struct SimTextInputs {
    const SimTextInput* items; /* may be NULL when count is 0 */
    size_t count;
} SimTextInputs;

/* The result of a model step: label and value tokens separated by blanks, such as
 * "A1out 0.1200000000 Out -1.0000000000". Owned by the caller, see above. */
typedef struct SimResultText {
    char* text;
    size_t length;
} SimResultText;

/* Runs one step of model `id`. NULL sequences read as empty ones; missing inputs read as 0.0
 * (missing texts as empty). Returns the empty result for an id that names no model. */
SimResultText ExecuteFunction(SimModelId id, const SimNumericInputs* numeric,
                              const SimTextInputs* texts);

/* The id of the model whose whole simulation-equation text this is, or -1 (also for NULL). */
SimModelId FindFunctionID(const char* equationText);

/* The export names and their types, for dlsym. */
#define KD20SIM_EXECUTE_FUNCTION "ExecuteFunction"
#define KD20SIM_FIND_FUNCTION_ID "FindFunctionID"
typedef SimResultText (*SimExecuteFunctionProc)(SimModelId, const SimNumericInputs*,
                                                const SimTextInputs*);
typedef SimModelId (*SimFindFunctionIdProc)(const char*);

/* Releases a result text and leaves it empty; safe on an empty result. */
static inline void SimFreeResultText(SimResultText* result) {
    if (result) {
        free(result->text);
        result->text = NULL;
        result->length = 0;
    }
}

#ifdef __cplusplus
}
#endif

#endif /* KD20SIM_H */
