# Writes a C++ source that holds one file's bytes, for the executable to
# carry the file inside it:
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DSYMBOL=<name> -P EmbedFile.cmake
# The source defines embedded::<name> (the bytes) and embedded::<name>_size.
# It is rewritten only when its text changes, so an unchanged file does not
# rebuild the program.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(size EQUAL 0)
    # An array needs one element; the size still says there are none.
    set(bytes "0x00,")
else()
    # Sixteen bytes a line: a line break after every 32 digits, then each
    # pair of digits made a byte.
    string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1;" hex "${hex}")
    set(lines "")
    set(line "")
    set(count 0)
    foreach(group IN LISTS hex)
        string(APPEND line "${group}")
        math(EXPR count "${count} + 1")
        if(count EQUAL 4)
            string(APPEND lines "${line}\n")
            set(line "")
            set(count 0)
        endif()
    endforeach()
    string(APPEND lines "${line}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${lines}")
    string(REPLACE "\n" "\n    " bytes "${bytes}")
endif()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
"// The bytes of ${name}, written by cmake/EmbedFile.cmake at build time.
#include <cstddef>

namespace embedded {

extern const unsigned char ${SYMBOL}[] = {
    ${bytes}
};
extern const std::size_t ${SYMBOL}_size = ${size};

}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
