# pinvale_glob(VAR dir): every .cpp/.c under dir, recursively.
function(pinvale_glob var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()
