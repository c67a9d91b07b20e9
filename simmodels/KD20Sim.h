/*
 * KD20Sim.h: the call interface of KD20.sim, the library of compiled simulation models.
 *
 * The simulator loads bin/KD20.sim with dlopen and binds the exports by name:
 *
 *   ExecuteFunction  (in place of ordinal 1): runs one step of model `id` and returns its result
 *   FindFunctionID   (in place of ordinal 2): the model id of a CAM's simulation-equation text
 *
 * These two are the text contract that other programs (and any CAM's own ".sim" library) share.
 * Beside them the numeric entry (SimBindModel, SimStepModel, SimUnknownOutputName,
 * SimReleaseBinding, SimPrepareModel, SimPreparedStep and the ones after it, below) runs the
 * same models without text, for a caller that steps a model many times: its names are resolved
 * once, then every step exchanges arrays of doubles. A library without the numeric entry is
 * called through the text contract.
 *
 * Plain C so that any caller can share it.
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

/* ---- The numeric entry ------------------------------------------------------------------
 *
 * A model bound to the names of one caller: its numeric input names, its text input names and
 * the output names it takes, each in the caller's order. A step computes exactly what
 * ExecuteFunction computes with inputs of those names and values (in that order: a name given
 * twice reads the later value, a name the model does not read is ignored, a name the caller
 * does not give reads as 0 or the empty text); the outputs are the doubles of which the result
 * text holds the 10-decimal form, integer outputs as whole numbers.
 *
 * The binding copies the names; a step allocates nothing once the model has read every name it
 * reads (the first step, as a rule). A binding serves one step at a time; separate bindings are
 * independent of each other and of the text entry. */
typedef struct SimModelBinding SimModelBinding;

/* The binding of model `id`, or NULL for an id that names no model (or when memory is short).
 * Null name arrays are empty ones; a null name matches nothing. */
SimModelBinding* SimBindModel(SimModelId id, const char* const* numericNames, size_t numericCount,
                              const char* const* textNames, size_t textCount,
                              const char* const* outputNames, size_t outputCount);

/* What a step did. */
enum {
    SIM_STEP_NOTHING = 0,        /* the model gave no result (its result text is empty) */
    SIM_STEP_DONE = 1,           /* the model ran; its outputs are written */
    SIM_STEP_UNKNOWN_OUTPUT = -1 /* the model ran and gave an output the caller did not name */
};

/* One step: numeric[i] is the value of numeric name i, texts[i] that of text name i (NULL: the
 * empty text; texts may be NULL without text names). For every output name j that the model
 * writes in this step, outputs[j] receives its value and written[j] is set to 1; the other
 * entries of written are 0 and those of outputs are left as they were. */
int SimStepModel(SimModelBinding* binding, const double* numeric, const char* const* texts,
                 double* outputs, unsigned char* written);

/* The output of the last step that the caller did not name (SIM_STEP_UNKNOWN_OUTPUT), without
 * the blanks of its label; "" otherwise. Valid until the next step or the release. */
const char* SimUnknownOutputName(const SimModelBinding* binding);

/* Releases a binding; NULL is ignored. */
void SimReleaseBinding(SimModelBinding* binding);

/* Tells a binding that the numeric inputs i with fixed[i] != 0, and every text, keep the values
 * given here (numeric[i], texts[i]) at every later step: the arrays of those steps still hold
 * them, and a caller that changes one prepares again or binds anew. A model with a prepared
 * form then works out once what depends only on them, and its steps compute the same outputs
 * to the bit with only the arithmetic left. Returns 1 when the model is prepared, 0 when it
 * steps as before (no prepared form, an input it needs fixed is not, an output it writes was
 * not named, NULL arrays); either way the steps' results are those described above. fixed may
 * be NULL: nothing is fixed. */
int SimPrepareModel(SimModelBinding* binding, const double* numeric, const char* const* texts,
                    const unsigned char* fixed);

/* A prepared binding's step as a plain function over the binding's prepared state, for a caller
 * that calls it directly at every step: step(state, numeric, outputs, written) computes what
 * SimStepModel computes on the binding (SIM_STEP_DONE or SIM_STEP_NOTHING, the same outputs to
 * the bit) but leaves the written flags of the outputs it does not write as they were: the caller
 * clears them before each call. NULL, and *state NULL, when the last SimPrepareModel of the binding
 * did not prepare it (or binding is NULL). Both stay valid until the binding is prepared again or
 * released; numeric and outputs must not be NULL (but for no inputs or no outputs). */
typedef int (*SimPreparedStepProc)(const void* state, const double* numeric, double* outputs,
                                   unsigned char* written);
SimPreparedStepProc SimPreparedStep(const SimModelBinding* binding, const void** state);

/* The numeric inputs a prepared binding's steps read: reads[i] is 1 for an input that its
 * steps (SimStepModel or the prepared step) may read, 0 for one they never read, for the count
 * of numeric names the binding was made with. Returns 1 when it told, 0 (reads unchanged) when
 * the binding is not prepared, count differs or reads is NULL: every named input may be read. */
int SimPreparedReads(const SimModelBinding* binding, unsigned char* reads, size_t count);

/* Whether a prepared binding's step (SimPreparedStep's, and SimStepModel on the binding) writes
 * every output the caller named at every step, whatever the inputs, and always gives
 * SIM_STEP_DONE: 1 when it does; 0 when the model does not promise it (its step may leave an
 * output out at some step: the caller clears and reads the written flags as above) or the
 * binding is not prepared (or is NULL). A caller told 1 need neither clear nor read the flags
 * of the prepared step's calls. Optional: a library without it promises nothing. */
int SimPreparedWritesEvery(const SimModelBinding* binding);

/* The first two outputs the caller named (outputs[0] and outputs[1]) as a prepared step computes
 * them, handed back as values rather than through the outputs array (second is +0 when the
 * caller named one output). */
typedef struct SimPreparedPair {
    double first, second;
} SimPreparedPair;

/* For a prepared binding whose step writes every output at every step (SimPreparedWritesEvery
 * 1), the same step handing its first two outputs back: pair(state, numeric, outputs, written)
 * returns outputs 0 and 1 to the bit as the prepared step computes them, and writes every
 * further output and its flag as that step does; outputs[0], outputs[1] and their flags may be
 * left as they were. The state is SimPreparedStep's. NULL (and *state NULL) when the binding is
 * not prepared, its step does not write every output, or it names no output. Valid as
 * SimPreparedStep's. Optional: a library without it offers only the step above. */
typedef SimPreparedPair (*SimPreparedPairProc)(const void* state, const double* numeric,
                                               double* outputs, unsigned char* written);
SimPreparedPairProc SimPreparedPairStep(const SimModelBinding* binding, const void** state);

/* The export names and their types, for dlsym. */
#define KD20SIM_EXECUTE_FUNCTION "ExecuteFunction"
#define KD20SIM_FIND_FUNCTION_ID "FindFunctionID"
#define KD20SIM_BIND_MODEL "SimBindModel"
#define KD20SIM_STEP_MODEL "SimStepModel"
#define KD20SIM_UNKNOWN_OUTPUT_NAME "SimUnknownOutputName"
#define KD20SIM_RELEASE_BINDING "SimReleaseBinding"
#define KD20SIM_PREPARE_MODEL "SimPrepareModel"
#define KD20SIM_PREPARED_STEP "SimPreparedStep"
#define KD20SIM_PREPARED_READS "SimPreparedReads"
#define KD20SIM_PREPARED_WRITES_EVERY "SimPreparedWritesEvery"
#define KD20SIM_PREPARED_PAIR_STEP "SimPreparedPairStep"
typedef SimResultText (*SimExecuteFunctionProc)(SimModelId, const SimNumericInputs*,
                                                const SimTextInputs*);
typedef SimModelId (*SimFindFunctionIdProc)(const char*);
typedef SimModelBinding* (*SimBindModelProc)(SimModelId, const char* const*, size_t,
                                             const char* const*, size_t, const char* const*,
                                             size_t);
typedef int (*SimStepModelProc)(SimModelBinding*, const double*, const char* const*, double*,
                                unsigned char*);
typedef const char* (*SimUnknownOutputNameProc)(const SimModelBinding*);
typedef void (*SimReleaseBindingProc)(SimModelBinding*);
typedef int (*SimPrepareModelProc)(SimModelBinding*, const double*, const char* const*,
                                   const unsigned char*);
typedef SimPreparedStepProc (*SimPreparedStepLookupProc)(const SimModelBinding*, const void**);
typedef int (*SimPreparedReadsProc)(const SimModelBinding*, unsigned char*, size_t);
typedef int (*SimPreparedWritesEveryProc)(const SimModelBinding*);
typedef SimPreparedPairProc (*SimPreparedPairLookupProc)(const SimModelBinding*, const void**);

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
