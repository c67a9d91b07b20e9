# Turns the C code library template into a C++ source holding its bytes, so
# that the program carries the template as a resource of its own.
#   cmake -DINPUT=<template> -DOUTPUT=<generated .cpp> -P EmbedTemplate.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR count "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the array into lines of 16 bytes.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ccode/library/ApiLibrary.c by EmbedTemplate.cmake; do not edit.
#include <string>

#include \"ccode/McuApi.h\"

namespace {
const unsigned char kTemplate[] = {
    ${bytes}
};
} // namespace

const std::string& McuLibraryTemplate() {
    static const std::string text(reinterpret_cast<const char*>(kTemplate), ${count});
    return text;
}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
