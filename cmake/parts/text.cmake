# Fonts: the atlases and their metrics tables are baked together at build time from the DejaVu
# faces of the build machine (FreeType is a build-time tool dependency only; the game never links
# it). The metrics become a generated source of the game; the atlases go into the disc archives.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

set(PINVALE_FONT_FACES "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder of the DejaVu font files")
set(PINVALE_FONT_ATLAS_DIR "${CMAKE_BINARY_DIR}/fonts")
set(PINVALE_FONT_METRICS "${CMAKE_BINARY_DIR}/generated/fontmetrics.cpp")
set(PINVALE_FONT_ATLASES "")
foreach(name GCFONT ARIALBD4 ARIALNARROW AMGRAF CLOI DIGITAL FRESCPT JAPANFNT LUCIDA PAPYRUS SIGGY WESTFNT)
  list(APPEND PINVALE_FONT_ATLASES "${PINVALE_FONT_ATLAS_DIR}/${name}.DDS")
endforeach()

add_executable(fontbake ${CMAKE_SOURCE_DIR}/tools/mkdisc/fonts/fontbake.cpp)
target_link_libraries(fontbake PRIVATE PkgConfig::FREETYPE)

add_custom_command(
  OUTPUT ${PINVALE_FONT_METRICS} ${PINVALE_FONT_ATLASES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PINVALE_FONT_ATLAS_DIR} ${CMAKE_BINARY_DIR}/generated
  COMMAND fontbake ${PINVALE_FONT_FACES} ${PINVALE_FONT_ATLAS_DIR} ${PINVALE_FONT_METRICS}
  DEPENDS fontbake
  COMMENT "Baking font atlases and metrics"
  VERBATIM)
add_custom_target(pinvale_fonts DEPENDS ${PINVALE_FONT_METRICS} ${PINVALE_FONT_ATLASES})
target_sources(pinvale_game PRIVATE ${PINVALE_FONT_METRICS})

# The disc generator packs the atlases (builder `fontatlas`); it is defined later, under tools/.
function(pinvale_text_hook_mkdisc)
  if(TARGET mkdisc)
    target_compile_definitions(mkdisc PRIVATE PINVALE_FONT_ATLAS_DIR="${PINVALE_FONT_ATLAS_DIR}")
    add_dependencies(mkdisc pinvale_fonts)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pinvale_text_hook_mkdisc)
