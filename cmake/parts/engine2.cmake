# Model kit: procedural meshes, worlds, skinned figures, animations, delta morphs, splines and
# tables of contents written with the engine's writers; used by the disc generator's builders
# and by the engine tests. FreeType (text meshes) is a tool-side dependency only.
pkg_check_modules(MKKIT_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
set(MKKIT_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder of the DejaVu faces the model kit's letters use")
file(GLOB PINVALE_MODELKIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/mkdisc/modelkit/*.cpp)
add_library(pinvale_modelkit STATIC ${PINVALE_MODELKIT_SOURCES})
target_include_directories(pinvale_modelkit PUBLIC ${CMAKE_SOURCE_DIR}/tools/mkdisc/modelkit)
target_link_libraries(pinvale_modelkit PUBLIC pinvale_engine PRIVATE PkgConfig::MKKIT_FREETYPE)
target_compile_definitions(pinvale_modelkit PRIVATE MKKIT_FONT_DIR="${MKKIT_FONT_DIR}")

# The disc generator, the engine tests and the 3-D benchmark are defined later (tools/, tests/).
function(pinvale_modelkit_link)
  foreach(t mkdisc test_engine engine3d_bench)
    if(TARGET ${t})
      target_link_libraries(${t} PRIVATE pinvale_modelkit)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pinvale_modelkit_link)
