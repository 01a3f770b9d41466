# Built-in profiles, the profile writer and the printer model behind the
# default CMYK profile.
set(VELMORA_COATED_CMYK_ICC "${CMAKE_CURRENT_SOURCE_DIR}/data/coated_cmyk.icc")
set(_coated_cpp "${CMAKE_CURRENT_BINARY_DIR}/coated_cmyk_data.cpp")
set(_coated_depends "${CMAKE_CURRENT_SOURCE_DIR}/data/embed_bytes.cmake")
if(EXISTS "${VELMORA_COATED_CMYK_ICC}")
  list(APPEND _coated_depends "${VELMORA_COATED_CMYK_ICC}")
endif()
add_custom_command(
  OUTPUT "${_coated_cpp}"
  COMMAND ${CMAKE_COMMAND} -DINPUT=${VELMORA_COATED_CMYK_ICC} -DOUTPUT=${_coated_cpp}
          -P "${CMAKE_CURRENT_SOURCE_DIR}/data/embed_bytes.cmake"
  DEPENDS ${_coated_depends}
  COMMENT "Embedding the stored coated CMYK profile"
  VERBATIM)

add_library(cms_profiles STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/builtin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/builtin_coated.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/builtin_rgb.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gamut_boundary.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/icc_elements.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ink_solver.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printer_model.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/synth.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/write.cpp
  "${_coated_cpp}")
target_include_directories(cms_profiles PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cms_profiles PUBLIC cms_core cms_transform TBB::tbb)
# The stored profile must come out byte for byte the same on every build:
# no fused multiply-add contraction in the model arithmetic.
target_compile_options(cms_profiles PRIVATE -ffp-contract=off)
target_link_libraries(cms INTERFACE cms_profiles)

# `cmake --build <dir> --target regenerate_coated_cmyk` rewrites the stored
# bytes from the model; the cms_profiles tests check that they still match.
add_executable(velmora_write_coated_cmyk EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/tools/write_coated_cmyk.cpp)
target_link_libraries(velmora_write_coated_cmyk PRIVATE cms_profiles)
target_compile_options(velmora_write_coated_cmyk PRIVATE -ffp-contract=off)
add_custom_target(regenerate_coated_cmyk
  COMMAND velmora_write_coated_cmyk "${VELMORA_COATED_CMYK_ICC}"
  COMMENT "Synthesising the stored coated CMYK profile"
  VERBATIM)
