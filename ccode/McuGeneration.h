// McuGeneration: the working state of one C code generation. McuFileWriter
// makes a new one for every generation and hands it to every part that builds
// the files (the file model, the template engine, the file makers, the
// component tables, the CAM functions and the host project writers), so that
// nothing of one generation is left for the next and no registry is emptied
// by hand.
//
// It owns, in the order they are made:
//   names         the registry of output identifiers (prefix and truncation
//                 from the options as the generation begins)
//   components    the structure definitions of the component types used
//   dependencies  the data tables the included library calls need
//   dataTypes     the basic data types required so far
//   enumerations  the enumerations required so far
//   api           the C code library template, read anew, with the calls
//                 required and expanded by this generation
//   model         the generated-file model of the circuit
// The options are the document's (McuFileCodeOptions, not owned); a
// generation reads them and notes the per-chip settings it looked at.
//
// One generation is used by one thread; the file model points at the
// circuit's chips and CAMs and is valid until they change.
#pragma once

#include "ccode/McuApi.h"
#include "ccode/McuApiTypes.h"
#include "ccode/McuFileCode.h"
#include "ccode/McuNameChecker.h"

class McuFileCodeOptions;

class McuGeneration {
public:
    explicit McuGeneration(McuFileCodeOptions& options);
    McuGeneration(const McuGeneration&) = delete;
    McuGeneration& operator=(const McuGeneration&) = delete;

    McuFileCodeOptions& options;
    McuNameChecker names;
    McuComponentDefinitions components;
    McuApiDependencyManager dependencies;
    McuApiDataTypes dataTypes;
    McuApiEnumerations enumerations;
    McuApi api;
    McuFileCode model;
};
