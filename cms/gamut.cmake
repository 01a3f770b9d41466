# Soft proof and gamut check.
add_library(cms_gamut STATIC ${CMAKE_CURRENT_LIST_DIR}/gamut.cpp)
target_include_directories(cms_gamut PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cms_gamut PUBLIC cms_core cms_profiles cms_transform)
target_link_libraries(cms INTERFACE cms_gamut)
target_compile_options(cms_gamut PRIVATE -ffp-contract=off)
