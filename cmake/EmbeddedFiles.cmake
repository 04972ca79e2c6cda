# embed_files(<target> <header> <file>...): builds the files' bytes into
# target. Each file becomes embedded::<name> and embedded::<name>_size,
# where name is the file's name with every character other than a letter or
# a digit made an underscore (RDAbout.jpg: embedded::RDAbout_jpg); <header>,
# written into the target's build folder, declares them all.
function(embed_files target header)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    set(declarations "")
    foreach(file IN LISTS ARGN)
        get_filename_component(name ${file} NAME)
        string(MAKE_C_IDENTIFIER "${name}" symbol)
        set(source ${folder}/${symbol}.cpp)
        add_custom_command(OUTPUT ${source}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${source} -DSYMBOL=${symbol}
                    -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
            DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
            COMMENT "Building ${name} into ${target}"
            VERBATIM)
        target_sources(${target} PRIVATE ${source})
        string(APPEND declarations
            "extern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}_size;\n")
    endforeach()
    file(CONFIGURE OUTPUT ${folder}/${header} CONTENT
"// The files built into the program, written by cmake/EmbeddedFiles.cmake.
#pragma once

#include <cstddef>

namespace embedded {

${declarations}
}
" @ONLY)
    target_include_directories(${target} PRIVATE ${folder})
endfunction()
