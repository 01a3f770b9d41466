# Pipelines (stage evaluation, building per intent, black point detection)
# and their compilation into fast 8-bit transforms.
add_library(cms_transform STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/black_point.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pipeline_build.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pipeline_eval.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/transform_apply.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/transform_apply_any.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/transform_compile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/transform_kernels.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/white.cpp)
target_include_directories(cms_transform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cms_transform PUBLIC cms_core TBB::tbb)
# Pixel results are compared byte for byte: no fused multiply-add. Nothing
# here reads errno, so square roots may compile to plain instructions.
target_compile_options(cms_transform PRIVATE -ffp-contract=off -fno-math-errno)
target_link_libraries(cms INTERFACE cms_transform)
