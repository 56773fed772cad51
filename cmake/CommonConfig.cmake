# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target that carries the language standard, warnings and Qt strictness for every target.
add_library(tolvane_common INTERFACE)
target_compile_features(tolvane_common INTERFACE cxx_std_20)
target_compile_options(tolvane_common INTERFACE -Wall -Wextra)
target_compile_definitions(tolvane_common INTERFACE
    QT_NO_KEYWORDS
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# A folder's code becomes one or two static libraries: <folder> from the core files beside its
# CMakeLists.txt (Qt Core at most, SOURCES) and <folder>_ui from the widget files in its ui/
# subfolder (forms, controls, windows; UI_SOURCES, named from the folder). Every file is listed, so
# that a misspelt or forgotten name fails the build (the test sources_listed finds files left out).
function(tolvane_folder_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;UI_SOURCES;DEPENDS;UI_DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tolvane_folder_library(${name}): SOURCES missing or unknown arguments "
            "${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC tolvane_common Qt6::Core ${ARG_DEPENDS})
    if(ARG_UI_SOURCES)
        add_library(${name}_ui STATIC ${ARG_UI_SOURCES})
        target_include_directories(${name}_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ui)
        target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Widgets ${ARG_UI_DEPENDS})
    endif()
endfunction()

# Sanitizers for every target, e.g. "address,undefined"; every report they make ends the program.
set(TOLVANE_SANITIZE "" CACHE STRING "Sanitizers to build every target with (every report is fatal)")
if(TOLVANE_SANITIZE)
    add_compile_options(-fsanitize=${TOLVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TOLVANE_SANITIZE})
endif()

# Source files that this configuration leaves out on purpose (an option turned off); the check that
# every source file is listed accepts them.
function(tolvane_unbuilt_sources)
    foreach(file ${ARGN})
        set_property(GLOBAL APPEND PROPERTY TOLVANE_UNBUILT_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
endfunction()
