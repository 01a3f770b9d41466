# Colour engine core: profile model and ICC reader, tone curves, CLUTs.
add_library(cms_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/clut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fatal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icc_curve_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icc_lut_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icc_text_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_codec.cpp
)
target_include_directories(cms_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cms INTERFACE cms_core)
# Interpolation results are compared byte for byte: no fused multiply-add.
target_compile_options(cms_core PRIVATE -ffp-contract=off)
