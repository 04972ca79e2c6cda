# Fuzz targets: libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# built only with -DSCENECASTER_FUZZERS=ON (and clang). scripts/fuzz builds
# them all (the target `fuzzers`) and runs each for a bounded time, starting
# from the inputs kept in tests/fuzz/<name>/: inputs that once crashed a
# reader stay there, so every run tries them again first.
#
#   scenecaster_fuzz_target(<name> SOURCES <files...> LIBRARIES <targets...>)

if(SCENECASTER_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CC=clang CXX=clang++")
endif()

function(scenecaster_fuzz_target name)
    if(NOT SCENECASTER_FUZZERS)
        return()
    endif()
    cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${FUZZ_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES})
    set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(${name} PRIVATE ${fuzz_flags})
    target_link_options(${name} PRIVATE ${fuzz_flags})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY SCENECASTER_FUZZ_TARGETS ${name})
endfunction()
