# The physics gives the same results bit for bit at every optimisation level (tests/physics
# compares -O0, -O2 and -O3 builds), so optimised builds compile it at -O3, where it runs faster.
file(GLOB _physics_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Code/physics/*.cpp)
set_source_files_properties(${_physics_sources} PROPERTIES
    COMPILE_OPTIONS "$<$<CONFIG:Release,RelWithDebInfo>:-O3>")
