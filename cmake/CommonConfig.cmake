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

# A folder's code becomes two static libraries: <folder> from the core files beside its
# CMakeLists.txt (Qt Core at most) and <folder>_ui from the widget files in its ui/ subfolder
# (forms, controls, windows). Either is left out while it has no source.
function(tolvane_folder_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
    file(GLOB core_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB ui_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
    set(core_cpp ${core_sources})
    list(FILTER core_cpp INCLUDE REGEX "\\.cpp$")
    if(core_cpp)
        add_library(${name} STATIC ${core_sources})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC tolvane_common Qt6::Core ${ARG_DEPENDS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE tolvane_common Qt6::Core ${ARG_DEPENDS})
    endif()
    if(ui_sources)
        add_library(${name}_ui STATIC ${ui_sources})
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
