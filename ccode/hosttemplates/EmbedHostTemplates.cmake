# Turns the host project templates (every file below this folder) into a C++
# source holding their bytes, so that the program carries them as resources of
# its own. A template's name is its path below this folder with "\" between
# the parts ("Common\CCodeProject\ChipTemplate.h").
#   cmake -DROOT=<this folder> -DOUTPUT=<generated .cpp> -P EmbedHostTemplates.cmake
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/Common/* ${ROOT}/MFC/*)
list(SORT files)
set(arrays "")
set(entries "")
set(index 0)
foreach(file ${files})
    file(READ ${ROOT}/${file} hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR count "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
    string(REPLACE "/" "\\\\" name "${file}")
    string(APPEND arrays "const unsigned char kT${index}[] = {\n    ${bytes} 0x00\n};\n")
    string(APPEND entries "    {\"${name}\", kT${index}, ${count}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from ccode/hosttemplates by EmbedHostTemplates.cmake; do not edit.
#include \"ccode/HostProjectWriter.h\"

namespace {
${arrays}
const HostTemplate kTemplates[] = {
${entries}};
} // namespace

const HostTemplate* HostTemplates(std::size_t& count) {
    count = sizeof(kTemplates) / sizeof(kTemplates[0]);
    return kTemplates;
}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
