// The interfaces of the Formulex component, as its clients see them (the type library of
// the component). Include this and link kvcom; create a Program with CoCreateInstance.
//
//   Program (CLSID_Program)        IProgram, a dual interface: its IDispatch is IProgram
//     .Functions -> IFunctions     the functions that the compiled program defines
//     .Variables -> IVariables     the global variables it declares, with their values
//                                  after the last run
//
// Failures return the Formulex codes (FormulexCodes.h) with error information whose
// source is "Formulex" and whose description names the code's message, the line and
// column in the program text, and what was wrong.
#pragma once

#include "platform/com/KvCom.h"

inline constexpr CLSID CLSID_Program = {
    0x2D8C5F40, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}};
inline constexpr IID IID_IProgram = {
    0x2D8C5F41, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}};
inline constexpr IID IID_IFunctions = {
    0x2D8C5F42, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}};
inline constexpr IID IID_IFunction = {
    0x2D8C5F43, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}};
inline constexpr IID IID_IVariables = {
    0x2D8C5F44, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}};
inline constexpr IID IID_IVariable = {
    0x2D8C5F45, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}};

// Dispatch ids of IProgram's members (IDispatch::GetIDsOfNames gives them by name).
enum ProgramDispId : DISPID {
    DISPID_PROGRAM_TEXT = 1,
    DISPID_PROGRAM_LOADFILE,
    DISPID_PROGRAM_SAVEFILE,
    DISPID_PROGRAM_COMPILE,
    DISPID_PROGRAM_EXECUTE,
    DISPID_PROGRAM_EXECUTEDIRECT,
    DISPID_PROGRAM_STEPLIMIT,
};

struct IFunction : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_ReturnType(BSTR* type) = 0; // "int", "double", "string", "bool", "void"
    virtual HRESULT get_ParameterCount(LONG* count) = 0;
    virtual HRESULT get_ParameterName(LONG index, BSTR* name) = 0;
    virtual HRESULT get_ParameterType(LONG index, BSTR* type) = 0;
    virtual HRESULT get_ParameterByRef(LONG index, VARIANT_BOOL* byRef) = 0;

protected:
    ~IFunction() = default;
};

struct IFunctions : IDispatch {
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IFunction** function) = 0; // index from 0

protected:
    ~IFunctions() = default;
};

struct IVariable : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_Type(BSTR* type) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0; // VT_EMPTY before a successful run

protected:
    ~IVariable() = default;
};

struct IVariables : IDispatch {
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IVariable** variable) = 0; // index from 0

protected:
    ~IVariables() = default;
};

struct IProgram : IDispatch {
    // The program text; setting it drops the compiled code.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Text(BSTR text) = 0;
    // .Fmx files: the program text as 8-bit text. An empty name gives "File name is
    // missing", a file that cannot be read "Invalid file name or cannot access file".
    virtual HRESULT LoadFile(BSTR path) = 0;
    virtual HRESULT SaveFile(BSTR path) = 0;
    // Compiles the text (done by Execute when needed).
    virtual HRESULT Compile() = 0;
    // Runs the global code. S_OK with the returned value in *result (VT_I4, VT_R8, VT_BSTR
    // owned by the caller, VT_BOOL; VT_EMPTY when the code returns nothing). *result is an
    // out value: pass an empty VARIANT, since what it held is overwritten, not freed. On
    // failure *result is left as it was.
    virtual HRESULT Execute(VARIANT* result) = 0;
    // Sets the text, compiles it and runs it: put_Text, then Execute.
    virtual HRESULT ExecuteDirect(BSTR text, VARIANT* result) = 0;
    virtual HRESULT get_Functions(IFunctions** functions) = 0; // after a compile
    virtual HRESULT get_Variables(IVariables** variables) = 0; // after a compile
    // The work one run may do before it is stopped with E_ABORT, in code words: each loop
    // iteration charges the length of the loop's code, each call the callee's length.
    // Default 100,000,000.
    virtual HRESULT get_StepLimit(LONG* limit) = 0;
    virtual HRESULT put_StepLimit(LONG limit) = 0;
    // The value the global variable of that index (in Variables, from 0) starts with in the
    // runs that follow, in place of 0, 0.0, false or the empty string, so that one compiled
    // program runs with new values without being compiled again. A declaration without an
    // initialiser keeps the value; one with an initialiser overwrites it. The value must be
    // of the global's type (VT_I4 int, VT_R8 double, VT_BOOL bool, VT_BSTR string): else
    // E_INVALIDARG and nothing changes. VT_EMPTY forgets the value. Setting the text drops the
    // values with the compiled code. E_UNEXPECTED before a compile.
    virtual HRESULT SetVariableValue(LONG index, const VARIANT* value) = 0;
    // Whether Execute keeps the final values of the globals for Variables (default true);
    // a caller that never reads them saves their copies.
    virtual HRESULT put_KeepVariables(VARIANT_BOOL keep) = 0;

protected:
    ~IProgram() = default;
};
