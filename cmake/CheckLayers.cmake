# cmake -DSOURCE_DIR=<top> -P CheckLayers.cmake
#
# Fails when a source file of the kit or of the program includes a header of
# a layer above its own, so the order the folders promise holds at every
# build, not only by habit. Lowest first:
#
#   kit:      support, kernel, storage, app, interface, translation, qt
#   program:  base, then povray and image, then settings and render, then
#             cluster, then ui and app; gather (the cluster job's gathering
#             step) on cluster
#
# povray (POV-Ray's language and its texts) and image (the image files) see
# only the kit's support, kernel and storage: they read and write files, and
# know no messages or windows. render knows no cluster: it hands a render to
# an engine through an interface of its own, and the application hands it
# the cluster's.
#
# The program sees the whole kit except its Qt backend; only main installs
# that backend, through its one Qt-free header. Qt itself is fenced by the
# targets: only kit_qt links it.

cmake_minimum_required(VERSION 3.25)

set(kit_layers support kernel storage app interface translation qt)

# The kit folders a folder of the kit may include: itself and those below.
function(kit_allowed layer out)
    set(allowed "")
    foreach(candidate IN LISTS kit_layers)
        list(APPEND allowed ${candidate})
        if(candidate STREQUAL layer)
            break()
        endif()
    endforeach()
    set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# The kit a program area may use: the lower areas know no windows.
set(kit_for_base support kernel storage app)
set(kit_for_povray support kernel storage)
set(kit_for_image support kernel storage)
set(kit_for_settings ${kit_for_base})
set(kit_for_render ${kit_for_base})
set(kit_for_cluster ${kit_for_base})
set(kit_for_gather ${kit_for_base})
set(kit_for_ui ${kit_for_base} interface translation)
set(kit_for_app ${kit_for_ui})
set(allowed_base "")
set(allowed_povray base)
set(allowed_image base)
set(allowed_settings base)
set(allowed_render base povray image)
set(allowed_cluster base povray image render)
set(allowed_gather base povray image render cluster)
set(allowed_ui base povray image settings render cluster ui app)
set(allowed_app base povray image settings render cluster ui app)
set(program_areas base povray image settings render cluster gather ui app)

set(problems "")

function(check_file file kit_allowed_list program_allowed_list)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    foreach(line IN LISTS includes)
        if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|qt6?/)")
            list(APPEND problems "${shown}: includes Qt (${line}), which only kit/qt may")
        elseif(line MATCHES "#[ \t]*include[ \t]*\"kit/([a-z]+)/([^\"]*)\"")
            set(layer ${CMAKE_MATCH_1})
            set(header ${CMAKE_MATCH_2})
            list(FIND kit_allowed_list ${layer} found)
            if(found LESS 0 AND NOT (shown STREQUAL "src/app/main.cpp" AND layer STREQUAL "qt"
                                     AND header STREQUAL "QtBackend.h"))
                list(APPEND problems "${shown}: includes kit/${layer}/${header}, a layer above its own")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/([^\"]*)\"")
            set(area ${CMAKE_MATCH_1})
            list(FIND program_areas ${area} is_area)
            list(FIND program_allowed_list ${area} found)
            if(is_area GREATER_EQUAL 0 AND found LESS 0)
                list(APPEND problems "${shown}: includes ${area}/${CMAKE_MATCH_2}, a layer above its own")
            endif()
        endif()
    endforeach()
    set(problems ${problems} PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS kit_layers)
    kit_allowed(${layer} allowed)
    file(GLOB files ${SOURCE_DIR}/kit/${layer}/*.h ${SOURCE_DIR}/kit/${layer}/*.cpp)
    foreach(file IN LISTS files)
        if(NOT layer STREQUAL "qt")
            check_file(${file} "${allowed}" "")
        endif()
    endforeach()
endforeach()

foreach(area IN LISTS program_areas)
    file(GLOB files ${SOURCE_DIR}/src/${area}/*.h ${SOURCE_DIR}/src/${area}/*.cpp)
    foreach(file IN LISTS files)
        check_file(${file} "${kit_for_${area}}" "${area};${allowed_${area}}")
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layers out of order:\n  ${text}")
endif()
